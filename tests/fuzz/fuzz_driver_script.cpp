// The scripted driver on any script, against the real game headless with a save store in memory:
// every line runs or is refused with "line N: ...", and nothing else. Time commands are capped so
// that one input stays short; the game is started again when a script quits it.

#include <cstddef>
#include <cstdlib>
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
    // Line by line, going on after a refused line, so that one bad line does not hide the rest.
    std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
    std::string line;
    for (int number = 1; std::getline(script, line) && !runtime->engine().quit_requested(); ++number) {
        const int code = driver.run_line(line, number);
        if (code > 0 && err.str().rfind("line " + std::to_string(number) + ": ", 0) == std::string::npos &&
            err.str().find("\nline " + std::to_string(number) + ": ") == std::string::npos)
            std::abort();  // refused without saying which line
    }
    return 0;
}
