// Records the target ghost of every level: the autopilot's drive with the first car, kept the way a
// player's best run is (played again until it makes its time), written to assets/ghosts/levelNN.ghost.
// Run it again whenever a level changes; the test suite fails when a shipped target no longer makes
// its time.
//
//     make_targets ASSETS_DIR [FIRST [LAST]]

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "app/AutoPlayer.h"
#include "app/GhostReplayer.h"
#include "app/Runtime.h"
#include "engine/Engine.h"
#include "game/ghost/BestDrive.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "usage: make_targets ASSETS_DIR [FIRST [LAST]]\n";
        return 2;
    }
    const std::filesystem::path assets = argv[1];
    const int first = argc > 2 ? std::atoi(argv[2]) : 1;
    const int last = argc > 3 ? std::atoi(argv[3]) : 40;
    std::filesystem::create_directories(assets / "ghosts");
    int code = 0;
    for (int level = first; level <= last; ++level) {
        app::RuntimeConfig config;
        config.memory_store = true;
        config.console_log = false;
        config.assets_dir = assets;
        config.start_scene = "GamePlay";
        config.ghosts = true;
        app::Runtime runtime(config);
        app::AutoPlayer::Options ao;
        ao.first_level = ao.last_level = level;
        ao.car = 0;
        ao.start_in_level = true;
        app::AutoPlayer::prepare_save(runtime.prefs(), ao);
        app::AutoPlayer player(runtime, ao);
        runtime.set_auto_player([&] { player.step(); });
        if (!runtime.start()) return 1;
        while (!player.done() && !runtime.engine().quit_requested()) runtime.frame();
        const std::string bytes = runtime.prefs().read_blob(game::drive_key(level));
        if (bytes.empty()) {
            std::cout << "level " << level << ": no drive kept ("
                      << (player.results().empty() ? player.error() : app::AutoPlayer::describe(player.results().back()))
                      << ")\n";
            code = 1;
            continue;
        }
        game::BestDrive drive = game::decode_drive(bytes);
        drive.target = true;
        const std::string target = game::encode_drive(drive);
        std::ofstream(app::GhostReplayer::target_file(assets, level), std::ios::binary) << target;
        std::printf("level %d: %d.%02d s, %zu steps, %zu bytes\n", level, drive.hundredths / 100, drive.hundredths % 100,
                    drive.steps.size(), target.size());
    }
    return code;
}
