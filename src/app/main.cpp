// The `stuntline` executable: parses the command line and runs the game, headless or in a window.

#include <chrono>
#include <fstream>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

#include "app/AutoPlayer.h"
#include "app/ControlTapes.h"
#include "app/Driver.h"
#include "app/GhostFiles.h"
#include "app/Inspector.h"
#include "app/Options.h"
#include "app/Runtime.h"
#include "app/frontend/Frontend.h"
#include "app/frontend/MixerAudio.h"
#include "app/frontend/WebPage.h"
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

// Everything one run of the game holds, from the command line to the last frame. On the desktop the
// run is a loop in main; in the browser the page's animation frames step it, so it lives on the heap.
struct Session {
    app::Options o;
    std::ifstream script_file;
    std::istream* script = nullptr;
    std::vector<app::TapeSection> tape;
    std::string tape_maths;  // the replayed file's maths line
    std::unique_ptr<app::TapeFile> record_file;
    std::unique_ptr<app::Frontend> frontend;
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::AutoPlayer> auto_player;
    std::unique_ptr<app::TapePlayer> tape_player;
    std::unique_ptr<app::TapeRecorder> recorder;
    int code = 0;
    double start = 0;
    long long frames = 0;
};

// Runs the scripted driver to its end.
void run_script(Session& s) {
    app::Driver driver(*s.runtime, std::cout, std::cerr);
    if (s.frontend) driver.set_screenshot([f = s.frontend.get()](const std::string& file) { f->screenshot(file); });
    s.code = driver.run(*s.script);
}

// One frame of a run without a script; false once the run is over (the limits, the autoplay, a quit).
bool play_frame(Session& s) {
    auto& engine = s.runtime->engine();
    if (engine.quit_requested() || (s.auto_player && s.auto_player->done())) return false;
    if (s.o.frames && s.frames >= *s.o.frames) return false;
    if (s.o.seconds && engine.time().unscaled_time() - s.start + 1e-9 >= *s.o.seconds) return false;
    s.runtime->frame();
    ++s.frames;
    return true;
}

// What a finished run reports, then the teardown; returns the exit code.
int finish(Session& s) {
    int code = s.code;
    if (s.auto_player) {
        for (const auto& r : s.auto_player->results()) std::cout << app::AutoPlayer::describe(r) << "\n";
        const auto& results = s.auto_player->results();
        if (results.empty() || !results.back().finished) code = 1;
        if (!s.auto_player->error().empty())
            std::cerr << "stuntline: " << engine::printable(s.auto_player->error()) << "\n";
    }
    if (s.frontend && s.o.screenshot) {
        try {
            s.frontend->screenshot(*s.o.screenshot);
        } catch (const std::exception& e) {
            std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
            if (code == 0) code = 1;
        }
    }
    if (s.frontend && s.o.frame_stats) std::cout << s.frontend->frame_stats() << std::flush;
    if (s.recorder) {
        try {
            s.record_file->write(s.recorder->sections());
        } catch (const app::TapeError& e) {
            std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
            if (code == 0) code = 1;
        }
    }
    // The window lets go of the game before the game goes, and the game goes before the window.
    if (s.frontend) s.frontend->detach();
    s.runtime.reset();
    if (s.frontend) check_leaks_before_the_window_closes();
    s.frontend.reset();
    return code;
}

// Sets the run up from the command line; an exit code when it ends before its first frame.
std::optional<int> open(Session& s, int argc, char** argv) {
    auto parsed = app::parse_options(argc, argv);
    if (!parsed.options) {
        (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message;
        return parsed.exit_code;
    }
    s.o = *parsed.options;
    const app::Options& o = s.o;
    if (o.export_ghost) return app::export_ghost(o, std::cout, std::cerr);
    if (o.import_ghost) return app::import_ghost(o, std::cout, std::cerr);

    std::ifstream& script_file = s.script_file;
    std::istream*& script = s.script;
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
    auto& tape = s.tape;
    auto& record_file = s.record_file;
    try {
        if (o.replay) tape = app::read_tape(*o.replay, &s.tape_maths);
        if (o.record) record_file = std::make_unique<app::TapeFile>(*o.record);
    } catch (const app::TapeError& e) {
        std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
        return 2;
    }

    // Before the window: a second copy of the game on the same save is refused at once.
    std::shared_ptr<engine::DataDirLock> data_dir_lock;
#if !defined(__EMSCRIPTEN__)  // a tab's save lives in its own IndexedDB copy, with no file locks to take
    if (!o.autoplay && !o.replay) {
        try {
            const auto store = engine::pref_store_path(o.data_dir ? *o.data_dir : engine::default_data_dir());
            data_dir_lock = std::make_shared<engine::DataDirLock>(engine::DataDirLock::take(store));
        } catch (const std::exception& e) {
            std::cerr << "stuntline: " << engine::printable(e.what()) << "\n";
            return 1;
        }
    }
#endif

    // The window first: without a display there is nothing else to set up.
    auto& frontend = s.frontend;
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

    auto& runtime = s.runtime;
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
    auto& auto_player = s.auto_player;
    auto& tape_player = s.tape_player;
    auto& recorder = s.recorder;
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
            // Played all the same: the same maths is what makes the same run, but most runs survive a
            // difference in the last bit now and then, and the results show whether this one did.
            if (const std::string note = app::tape_maths_note(s.tape_maths); !note.empty())
                runtime->log().warning("Replaying '" + engine::printable(o.replay->string()) + "': " + note);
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
    if (!runtime->start()) {
        std::cerr << "stuntline: the first scene could not start (see the log above)\n";
        s.code = 1;
        return finish(s);
    }
    s.start = runtime->engine().time().unscaled_time();
    return std::nullopt;
}

#if defined(__EMSCRIPTEN__)
Session* page_session = nullptr;  // the run the page's frames step, for stuntline_inspect

// The page's animation frames step the run: a drawn run one frame each when the engine's frame rate
// says one is due, a headless run as many frames as fit in a slice of the page's time, so the tab
// stays responsive and the page's timers (the advert library's) get their turn.
void step_in_page(void* arg) {
    auto* s = static_cast<Session*>(arg);
    bool going = true;
    if (s->o.headless) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(12);
        while (going && std::chrono::steady_clock::now() < until) going = play_frame(*s);
    } else if (s->runtime->frame_due()) {
        going = play_frame(*s);
    }
    app::web::after_frame();
    if (going) return;
    emscripten_cancel_main_loop();
    page_session = nullptr;
    const int code = finish(*s);
    delete s;
    app::web::ended(code);
}
#endif

}  // namespace

#if defined(__EMSCRIPTEN__)
// What the scripted driver's `get REF` prints, for the page's console and the browser tests, which
// read the running game between its frames: Module.ccall("stuntline_inspect", "string", ["string"], [REF]).
extern "C" EMSCRIPTEN_KEEPALIVE const char* stuntline_inspect(const char* ref) {
    static std::string answer;
    if (!page_session || !page_session->runtime) return "error: the game is not running";
    try {
        answer = app::Inspector(page_session->runtime->engine()).get_text(ref);
    } catch (const std::exception& e) {
        answer = std::string("error: ") + e.what();
    }
    return answer.c_str();
}
#endif

int main(int argc, char** argv) {
    auto session = std::make_unique<Session>();
    if (auto code = open(*session, argc, argv)) return *code;
#if defined(__EMSCRIPTEN__)
    if (app::web::storage_refused())
        session->runtime->log().warning("This browser keeps no storage for the page: progress will not be kept");
    if (session->script) {
        run_script(*session);
        const int code = finish(*session);
        app::web::ended(code);
        return code;
    }
    page_session = session.get();
    emscripten_set_main_loop_arg(step_in_page, session.release(), 0, true);
    return 0;
#else
    if (session->script) {
        run_script(*session);
    } else {
        while (play_frame(*session)) {
        }
    }
    return finish(*session);
#endif
}
