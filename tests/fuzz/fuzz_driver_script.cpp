// The scripted driver on any script, against the real game headless with a save store in memory:
// every line runs or is refused with "line N: ...", and nothing else. Time commands are capped so
// that one input stays short; the game is started again when a script quits it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "app/Driver.h"
#include "app/Runtime.h"

namespace {

std::unique_ptr<app::Runtime> start_game() {
    app::RuntimeConfig config;
    config.memory_store = true;
    config.console_log = false;
    auto runtime = std::make_unique<app::Runtime>(config);
    runtime->start();
    return runtime;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static std::unique_ptr<app::Runtime> runtime;
    static int runs = 0;
    if (!runtime || runtime->engine().quit_requested() || ++runs % 2000 == 0) {
        runtime.reset();
        runtime = start_game();
    }
    std::ostringstream out, err;
    app::Driver driver(*runtime, out, err);
    driver.set_limits({0.5, 15});
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    (void)driver.run(script);
    return 0;
}
