// The `stuntline` executable: parses the command line and runs the game, headless or in real time.

#include <fstream>
#include <iostream>

#include "app/Driver.h"
#include "app/Options.h"
#include "app/Runtime.h"

int main(int argc, char** argv) {
    auto parsed = app::parse_options(argc, argv);
    if (!parsed.options) {
        (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message;
        return parsed.exit_code;
    }
    const app::Options& o = *parsed.options;

    std::ifstream script_file;
    std::istream* script = nullptr;
    if (o.script) {
        if (*o.script == "-") {
            script = &std::cin;
        } else {
            script_file.open(*o.script);
            if (!script_file) {
                std::cerr << "stuntline: cannot read the script '" << *o.script << "'\n";
                return 2;
            }
            script = &script_file;
        }
    }

    std::unique_ptr<app::Runtime> runtime;
    try {
        app::RuntimeConfig config;
        config.headless = o.headless;
        config.data_dir = o.data_dir;
        config.offline = o.offline;
        config.assets_dir = o.assets_dir;
        runtime = std::make_unique<app::Runtime>(config);
    } catch (const std::exception& e) {
        std::cerr << "stuntline: " << e.what() << "\n";
        return 1;
    }
    if (!runtime->start()) {
        std::cerr << "stuntline: the first scene could not start (see the log above)\n";
        return 1;
    }

    if (script) {
        app::Driver driver(*runtime, std::cout, std::cerr);
        return driver.run(*script);
    }
    auto& engine = runtime->engine();
    const double start = engine.time().unscaled_time();
    long long frames = 0;
    while (!engine.quit_requested()) {
        if (o.frames && frames >= *o.frames) break;
        if (o.seconds && engine.time().unscaled_time() - start + 1e-9 >= *o.seconds) break;
        runtime->frame();
        ++frames;
    }
    return 0;
}
