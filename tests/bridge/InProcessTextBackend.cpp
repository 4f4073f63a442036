/*
 * Builds an in-process runtime with a single class whose echo method returns its argument
 * untouched, so a change in the text can only come from the bridge's own conversion.
 */
#include "bridge/InProcessRuntime.h"
#include "bridge/TextBackend.h"

namespace bridge_test {

namespace {
struct Echo {};
}  // namespace

TextBackend make_text_backend() {
    auto runtime = std::make_shared<bridge::InProcessRuntime>();
    bridge::InProcessClass<Echo> echo("com.example.Echo");
    echo.constructor([] { return std::make_shared<Echo>(); })
        .method("echo", [](Echo&, const bridge::JavaValue& v) { return v; });
    runtime->define_class(std::move(echo));
    return {runtime, "com.example.Echo"};
}

}  // namespace bridge_test
