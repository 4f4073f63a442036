// The `stuntline` executable: parses the command line and runs the game, headless or in a window.

#include <fstream>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/Driver.h"
#include "app/Options.h"
#include "app/Runtime.h"
#include "app/frontend/Frontend.h"
#include "app/frontend/MixerAudio.h"

namespace {

// Under AddressSanitizer: the leak check, while the GL driver is still loaded. What the driver holds
// is then still reachable; once the window closes the driver unloads itself and leaves allocations
// that the leak checker at exit can neither name nor tell apart from ours.
void check_leaks_before_the_window_closes() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

// Runs the started game to its end: the script, or frames until the limits or a quit.
int play(const app::Options& o, app::Runtime& runtime, app::Frontend* frontend, std::istream* script) {
    int code = 0;
    if (script) {
        app::Driver driver(runtime, std::cout, std::cerr);
        if (frontend) driver.set_screenshot([frontend](const std::string& file) { frontend->screenshot(file); });
        code = driver.run(*script);
    } else {
        auto& engine = runtime.engine();
        const double start = engine.time().unscaled_time();
        long long frames = 0;
        while (!engine.quit_requested()) {
            if (o.frames && frames >= *o.frames) break;
            if (o.seconds && engine.time().unscaled_time() - start + 1e-9 >= *o.seconds) break;
            runtime.frame();
            ++frames;
        }
    }
    if (frontend && o.screenshot) {
        try {
            frontend->screenshot(*o.screenshot);
        } catch (const std::exception& e) {
            std::cerr << "stuntline: " << e.what() << "\n";
            if (code == 0) code = 1;
        }
    }
    if (frontend && o.frame_stats) std::cout << frontend->frame_stats() << std::flush;
    return code;
}

}  // namespace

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

    // The window first: without a display there is nothing else to set up.
    std::unique_ptr<app::Frontend> frontend;
    if (!o.headless) {
        try {
            app::FrontendConfig fc;
            if (o.windowed) fc.window_size = glm::ivec2(o.windowed->width, o.windowed->height);
            fc.fullscreen = o.fullscreen;
            frontend = std::make_unique<app::Frontend>(fc);
        } catch (const app::NoDisplayError& e) {
            std::cerr << e.what() << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "stuntline: " << e.what() << "\n";
            return 1;
        }
    }

    std::unique_ptr<app::Runtime> runtime;
    try {
        app::RuntimeConfig config;
        config.headless = o.headless;
        config.data_dir = o.data_dir;
        config.offline = o.offline;
        config.assets_dir = o.assets_dir;
        config.start_scene = o.scene;
        if (frontend) {
            config.audio_backend = [assets = o.assets_dir](engine::Log& log) -> std::unique_ptr<engine::AudioBackend> {
                return app::MixerAudio::open(log, assets);
            };
        }
        runtime = std::make_unique<app::Runtime>(config);
        if (frontend) frontend->attach(*runtime);
    } catch (const std::exception& e) {
        std::cerr << "stuntline: " << e.what() << "\n";
        if (frontend) frontend->detach();
        return 1;
    }
    int code = 0;
    if (!runtime->start()) {
        std::cerr << "stuntline: the first scene could not start (see the log above)\n";
        code = 1;
    } else {
        code = play(o, *runtime, frontend.get(), script);
    }
    // The window lets go of the game before the game goes, and the game goes before the window.
    if (frontend) frontend->detach();
    runtime.reset();
    if (frontend) check_leaks_before_the_window_closes();
    frontend.reset();
    return code;
}
