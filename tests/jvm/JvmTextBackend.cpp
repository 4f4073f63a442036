// The text cases of tests/bridge/JavaText_test.cpp through a JVM: the probe's echo(Object).

#include "bridge/JniRuntime.h"
#include "bridge/TextBackend.h"
#include "jvm/JvmFixture.h"

namespace bridge_test {

TextBackend make_text_backend() {
    return {std::make_shared<bridge::JniRuntime>(jvm_test::checked_settings(),
                                                 std::vector{jvm_test::jar("stuntline-probe")}),
            "com.stuntline.probe.Probe"};
}

}  // namespace bridge_test
