// The `stuntline` executable: parses the command line and runs the game, headless or in a window.

#include <fstream>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "app/AutoPlayer.h"
#include "app/ControlTapes.h"
#include "app/Driver.h"
#include "app/GhostFiles.h"
#include "app/Options.h"
#include "app/Runtime.h"
#include "app/frontend/Frontend.h"
#include "app/frontend/MixerAudio.h"
#include "engine/core/Printable.h"
#include "engine/platform/DataDir.h"
#include "engine/platform/DataDirLock.h"

namespace {

// Under AddressSanitizer: the leak check, while the GL driver is still loaded. What the driver holds
// is then still reachable; once the window closes the driver unloads itself and leaves allocations
// that the leak checker at exit can neither name nor tell apart from ours.
void check_leaks_before_the_window_closes() {
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
}

// Runs the started game to its end: the script, the autoplay or replay, or frames until the limits or a quit.
int play(const app::Options& o, app::Runtime& runtime, app::Frontend* frontend, std::istream* script,
         app::AutoPlayer* auto_player) {
    int code = 0;
    if (script) {
        app::Driver driver(runtime, std::cout, std::cerr);
        if (frontend) driver.set_screenshot([frontend](const std::string& file) { frontend->screenshot(file); });
        code = driver.run(*script);
    } else {
        auto& engine = runtime.engine();
        const double start = engine.time().unscaled_time();
        long long frames = 0;
        while (!engine.quit_requested() && !(auto_player && auto_player->done())) {
            if (o.frames && frames >= *o.frames) break;
            if (o.seconds && engine.time().unscaled_time() - start + 1e-9 >= *o.seconds) break;
            runtime.frame();
            ++frames;
        }
    }
    if (auto_player) {
        for (const auto& r : auto_player->results()) std::cout << app::AutoPlayer::describe(r) << "\n";
        const auto& results = auto_player->results();
        if (results.empty() || !results.back().finished) code = 1;
        if (!auto_player->error().empty()) std::cerr << "stuntline: " << engine::printable(auto_player->error()) << "\n";
    }
    if (frontend && o.screenshot) {
        try {
            frontend->screenshot(*o.screenshot);
        } catch (const std::exception& e) {
            std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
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
    if (o.export_ghost) return app::export_ghost(o, std::cout, std::cerr);
    if (o.import_ghost) return app::import_ghost(o, std::cout, std::cerr);

    std::ifstream script_file;
    std::istream* script = nullptr;
    if (o.script) {
        if (*o.script == "-") {
            script = &std::cin;
        } else {
            script_file.open(*o.script);
            if (!script_file) {
                std::cerr << "stuntline: cannot read the script '" << engine::printable(*o.script) << "'\n";
                return 2;
            }
            script = &script_file;
        }
    }

    // A replay is read whole and the record file opened before anything starts: a damaged or
    // misfitting drive, or a path that cannot take the recording, is refused at once.
    std::vector<app::TapeSection> tape;
    std::unique_ptr<app::TapeFile> record_file;
    try {
        if (o.replay) tape = app::read_tape(*o.replay);
        if (o.record) record_file = std::make_unique<app::TapeFile>(*o.record);
    } catch (const app::TapeError& e) {
        std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
        return 2;
    }

    // Before the window: a second copy of the game on the same save is refused at once.
    std::shared_ptr<engine::DataDirLock> data_dir_lock;
    if (!o.autoplay && !o.replay) {
        try {
            const auto store = engine::pref_store_path(o.data_dir ? *o.data_dir : engine::default_data_dir());
            data_dir_lock = std::make_shared<engine::DataDirLock>(engine::DataDirLock::take(store));
        } catch (const std::exception& e) {
            std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
            return 1;
        }
    }

    // The window first: without a display there is nothing else to set up.
    std::unique_ptr<app::Frontend> frontend;
    if (!o.headless) {
        try {
            app::FrontendConfig fc;
            if (o.windowed) fc.window_size = glm::ivec2(o.windowed->width, o.windowed->height);
            fc.fullscreen = o.fullscreen;
            if (auto a = o.safe_area) fc.safe_inset = glm::vec4(a->left, a->top, a->right, a->bottom);
            frontend = std::make_unique<app::Frontend>(fc);
        } catch (const app::NoDisplayError& e) {
            std::cerr << e.what() << "\n";
            return 2;
        } catch (const std::exception& e) {
            std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
            return 1;
        }
    }

    std::unique_ptr<app::Runtime> runtime;
    try {
        app::RuntimeConfig config;
        config.headless = o.headless;
        config.data_dir = o.data_dir;
        config.data_dir_lock = data_dir_lock;
        config.offline = o.offline;
        config.assets_dir = o.assets_dir;
        config.start_scene = o.scene;
        config.ad_bridge = o.jvm_bridge ? app::AdBridge::Jvm : app::AdBridge::InProcess;
        // The autopilot and replays play on a scratch save: a demo never changes the player's progress.
        if (o.autoplay || o.replay) config.memory_store = true;
        config.ghosts = !o.autoplay && !o.replay;
        if (frontend) {
            config.audio_backend = [assets = o.assets_dir](engine::Log& log) -> std::unique_ptr<engine::AudioBackend> {
                return app::MixerAudio::open(log, assets);
            };
        }
        runtime = std::make_unique<app::Runtime>(config);
        if (frontend) frontend->attach(*runtime);
    } catch (const std::exception& e) {
        std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
        if (frontend) frontend->detach();
        return 1;
    }
    std::unique_ptr<app::AutoPlayer> auto_player;
    std::unique_ptr<app::TapePlayer> tape_player;
    std::unique_ptr<app::TapeRecorder> recorder;
    if (o.autoplay || o.replay) {
        app::AutoPlayer::Options ao;
        ao.start_in_level = o.scene == "GamePlay";
        if (o.autoplay) {
            ao.first_level = *o.autoplay;
            ao.car = o.car;
        } else {
            ao.first_level = tape.front().level;
            ao.last_level = tape.back().level;
            ao.car = tape.front().car;
            ao.driving = app::AutoPlayer::Driving::Tape;
            tape_player = std::make_unique<app::TapePlayer>(tape);
            runtime->engine().provide<vehicle::ControlTape>(*tape_player);
        }
        app::AutoPlayer::prepare_save(runtime->prefs(), ao);
        auto_player = std::make_unique<app::AutoPlayer>(*runtime, ao);
        runtime->set_auto_player([p = auto_player.get()] { p->step(); });
    }
    if (record_file) {
        // Of a replay, it records the drive played back.
        recorder = std::make_unique<app::TapeRecorder>(runtime->prefs(), tape_player.get());
        runtime->engine().provide<vehicle::ControlTape>(*recorder);
    }
    int code = 0;
    if (!runtime->start()) {
        std::cerr << "stuntline: the first scene could not start (see the log above)\n";
        code = 1;
    } else {
        code = play(o, *runtime, frontend.get(), script, auto_player.get());
    }
    if (recorder) {
        try {
            record_file->write(recorder->sections());
        } catch (const app::TapeError& e) {
            std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
            if (code == 0) code = 1;
        }
    }
    // The window lets go of the game before the game goes, and the game goes before the window.
    if (frontend) frontend->detach();
    runtime.reset();
    if (frontend) check_leaks_before_the_window_closes();
    frontend.reset();
    return code;
}
