/*
 * Turns the command line into Options, or into an exit code with a text to print when the run
 * should end there. CLI11 only splits the arguments: values arrive as strings, which are then read
 * and checked here one flag at a time. Flags that exclude each other are compared after the ones
 * they refer to have been stored, so the order of the blocks matters. The first problem found ends
 * the parse with code 2, help and version with 0.
 */
#include "app/Options.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include <CLI/CLI.hpp>

#include "app/AssetsLocation.h"
#include "engine/core/NumberText.h"
#include "engine/core/Printable.h"

namespace app {

ParseResult parse_options(int argc, const char* const* argv) {
    Options o;
    // Set before parsing, so that it stands unless --assets replaces it.
    o.assets_dir = default_assets_dir();
    CLI::App cli("Stuntline: drive stunt levels of elevated roads, ramps and containers.", "stuntline");
    cli.set_version_flag("--version", std::string("stuntline ") + STUNTLINE_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window, on a virtual clock (each frame lasts 1/target rate)");
    // CLI11 keeps a reference to each of these strings and fills it during parse, so they must
    // live in this scope until then.
    std::string data_dir;
    cli.add_option("--data-dir", data_dir, "Keep the save store in DIR instead of the user's data directory")
        ->type_name("DIR");
    cli.add_flag("--offline", o.offline, "Report the network as unreachable");
    std::string script;
    cli.add_option("--script", script, "Run driver commands from FILE ('-' for standard input), then quit")
        ->type_name("FILE");
    // Numbers are taken as text and read here: CLI11 would take "", hexadecimal and out-of-range values.
    std::string seconds;
    cli.add_option("--seconds", seconds, "Stop after S seconds of game time")->type_name("S");
    std::string frames;
    cli.add_option("--frames", frames, "Stop after N frames")->type_name("N");
    std::string assets;
    cli.add_option("--assets", assets, "Read the game's content from DIR")->type_name("DIR");
    std::string scene;
    cli.add_option("--scene", scene, "Open scene NAME straight away instead of the start-up scene (e.g. Proving)")
        ->type_name("NAME");
    std::string autoplay, car, record, replay;
    // May stand alone, which leaves the string empty; count tells that apart from a flag not
    // given.
    cli.add_option("--autoplay", autoplay,
                   "The autopilot plays from the menu, from LEVEL on (default 1), on a scratch save")
        ->type_name("[LEVEL]")
        ->expected(0, 1);
    cli.add_option("--car", car, "The car --autoplay picks in the garage, 0 to 9")->type_name("N");
    cli.add_option("--record", record, "Write the controls of every fixed step to FILE at the end")->type_name("FILE");
    cli.add_option("--replay", replay, "Play back the controls recorded in FILE, from the menu, on a scratch save")
        ->type_name("FILE");
    std::string windowed;
    cli.add_option("--windowed", windowed, "Open a window of WxH pixels (default 1280x720)")->type_name("WxH");
    cli.add_flag("--fullscreen", o.fullscreen, "Start in fullscreen (F11 switches)");
    std::string safe_area;
    cli.add_option("--safe-area", safe_area,
                   "Keep the interface clear of L,T,R,B window pixels at the left, top, right and bottom edges, "
                   "as a phone's notch or rounded corners need (default 0,0,0,0)")
        ->type_name("L,T,R,B");
    std::string screenshot;
    cli.add_option("--screenshot", screenshot,
                   "Write a PNG of the window to FILE at the end of the run (after --frames N, or the script)")
        ->type_name("FILE");
    cli.add_flag("--frame-stats", o.frame_stats, "Print the renderer's per-frame figures at exit");
    std::string bridge;
    cli.add_option("--bridge", bridge,
                   "The Java bridge of the advert library: in-process (default; no Java needed) or jvm (a JDK's JVM)")
        ->type_name("NAME");

    std::vector<std::string> export_ghost;
    cli.add_option("--export-ghost", export_ghost, "Write the best run of LEVEL to FILE, to share it")
        ->type_name("LEVEL FILE")
        ->expected(2);
    std::string import_ghost;
    cli.add_option("--import-ghost", import_ghost, "Make the run in FILE its level's ghost to race")->type_name("FILE");

    // Help and version are thrown as exceptions and derive from ParseError, so their handlers must
    // come first or asking for help would end with code 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, 0, cli.help()};
    } catch (const CLI::CallForVersion&) {
        return {std::nullopt, 0, std::string("stuntline ") + STUNTLINE_VERSION + "\n"};
    } catch (const CLI::ParseError& e) {
        return {std::nullopt, 2,
                std::string("stuntline: ") + engine::printable(e.what()) + "\nRun 'stuntline --help' for the flags.\n"};
    }
    // Text from the command line goes through printable, as it may hold whatever the user typed.
    auto bad = [](const std::string& what) {
        return ParseResult{std::nullopt, 2,
                           "stuntline: " + engine::printable(what) + "\nRun 'stuntline --help' for the flags.\n"};
    };
    // count tells a flag that was given with an empty value from one left out, which the string
    // alone cannot do.
    if (cli.count("--bridge")) {
        if (bridge != "in-process" && bridge != "jvm") return bad("--bridge must be in-process or jvm, not '" + bridge + "'");
        // Only the two names get this far, so anything but jvm means in-process.
        o.jvm_bridge = bridge == "jvm";
    }
    if (cli.count("--data-dir")) {
        if (data_dir.empty()) return bad("--data-dir needs a directory");
        o.data_dir = data_dir;
    }
    if (cli.count("--script")) {
        if (script.empty()) return bad("--script needs a file, or '-' for standard input");
        // With an error code the test does not throw; a path that cannot be examined counts as no
        // directory and passes on.
        std::error_code ec;
        if (script != "-" && std::filesystem::is_directory(script, ec))
            return bad("--script needs a file; " + script + " is a directory");
        o.script = script;
    }
    if (cli.count("--seconds")) {
        const auto value = engine::read_number<double>(seconds);
        if (!value || value.value < 0)
            return bad("--seconds must be a number of seconds, 0 or more, in decimal (got '" + seconds + "')");
        o.seconds = value.value;
    }
    if (cli.count("--frames")) {
        const auto value = engine::read_number<long long>(frames);
        // A count above the limit, such as 9223372036854775808, gets a message of its own. A
        // negative one of that size is out of range too but belongs to the next message, which
        // asks for 0 or more.
        if (value.error == engine::NumberError::OutOfRange && !frames.starts_with('-'))
            return bad("--frames " + frames + " is too many; at most " +
                       std::to_string(std::numeric_limits<long long>::max()));
        if (!value || value.value < 0)
            return bad("--frames must be a whole number, 0 or more, in decimal (got '" + frames + "')");
        o.frames = value.value;
    }
    if (cli.count("--assets")) o.assets_dir = assets;
    // Both bounds are allowed; text that is no number and a number outside them both give nullopt.
    auto small_number = [](const std::string& text, int lo, int hi) -> std::optional<int> {
        const auto value = engine::read_number<int>(text);
        if (!value || value.value < lo || value.value > hi) return std::nullopt;
        return value.value;
    };
    if (cli.count("--autoplay")) {
        // A bare --autoplay means level 1, while "0" or "41" leaves the option empty and is
        // refused on the next line.
        o.autoplay = autoplay.empty() ? std::optional<int>(1) : small_number(autoplay, 1, 40);
        if (!o.autoplay) return bad("--autoplay takes a level from 1 to 40 (got '" + autoplay + "')");
    }
    if (cli.count("--car")) {
        o.car = small_number(car, 0, 9);
        if (!o.car) return bad("--car takes a car from 0 to 9 (got '" + car + "')");
        // Relies on --autoplay having been read above.
        if (!o.autoplay) return bad("--car goes with --autoplay");
    }
    if (cli.count("--record")) {
        if (record.empty()) return bad("--record needs a file");
        o.record = record;
    }
    if (cli.count("--replay")) {
        if (replay.empty()) return bad("--replay needs a file");
        if (o.autoplay) return bad("--replay and --autoplay exclude each other: the replay drives");
        o.replay = replay;
    }
    if ((o.autoplay || o.replay) && o.script) return bad("--script does not go with --autoplay or --replay");
    if (cli.count("--scene")) {
        if (scene.empty()) return bad("--scene needs a scene name");
        // Any scene name is stored without a check that it exists; only the two level-playing
        // modes narrow the choice.
        o.scene = scene;
        // They play levels: from the menu, or from the level scene straight away; nothing else has levels.
        if ((o.autoplay || o.replay) && scene != "Main" && scene != "GamePlay")
            return bad(std::string(o.autoplay ? "--autoplay" : "--replay") +
                       " plays the levels: with --scene, only Main or GamePlay (got '" + scene + "')");
    }
    if (cli.count("--windowed")) {
        // Yields exactly two numbers or nothing: "1280x720" becomes 1280 and 720.
        const auto size = engine::read_numbers<int, 2>(windowed, 'x');
        auto fits = [](int v) { return v >= 64 && v <= 16384; };
        if (!size || !fits((*size)[0]) || !fits((*size)[1]))
            return bad("--windowed takes a size in pixels as WIDTHxHEIGHT, each 64 to 16384, e.g. 1280x720");
        o.windowed = Options::Size{(*size)[0], (*size)[1]};
    }
    if (cli.count("--safe-area")) {
        const auto v = engine::read_numbers<int, 4>(safe_area, ',');
        // Unlike the window size, 0 is allowed, and it is the default at each edge.
        if (!v || std::any_of(v->begin(), v->end(), [](int inset) { return inset < 0 || inset > 4096; }))
            return bad("--safe-area takes four insets in pixels as LEFT,TOP,RIGHT,BOTTOM, each 0 to 4096, e.g. 0,0,0,40");
        o.safe_area = Options::Insets{(*v)[0], (*v)[1], (*v)[2], (*v)[3]};
    }
    if (cli.count("--screenshot")) {
        if (screenshot.empty()) return bad("--screenshot needs a file name");
        o.screenshot = screenshot;
    }
    if (cli.count("--export-ghost")) {
        // Guards the index: without exactly two values an empty text is read and fails, so past
        // the next check export_ghost[1] is known to exist.
        const auto level = small_number(export_ghost.size() == 2 ? export_ghost[0] : "", 1, 999);
        if (!level) return bad("--export-ghost takes a level number and a file (got '" +
                               (export_ghost.empty() ? std::string() : export_ghost[0]) + "')");
        if (export_ghost[1].empty()) return bad("--export-ghost needs a file");
        o.export_ghost = Options::GhostExport{*level, export_ghost[1]};
    }
    if (cli.count("--import-ghost")) {
        if (import_ghost.empty()) return bad("--import-ghost needs a file");
        // Only this block compares the two, which works because --export-ghost was stored just
        // before.
        if (o.export_ghost) return bad("--export-ghost and --import-ghost exclude each other");
        o.import_ghost = import_ghost;
    }
    // Compares stored options, so it has to follow all five blocks.
    if ((o.export_ghost || o.import_ghost) && (o.autoplay || o.replay || o.script))
        return bad("--export-ghost and --import-ghost do not go with --autoplay, --replay or --script");
    if (o.windowed && o.fullscreen) return bad("--windowed and --fullscreen exclude each other");
    if (o.headless) {
        // Goes by what was typed, not by the stored options, so --safe-area 0,0,0,0 is refused as
        // well.
        for (const char* flag : {"--windowed", "--fullscreen", "--safe-area", "--screenshot", "--frame-stats"})
            if (cli.count(flag)) return bad(std::string(flag) + " needs a window; leave out --headless");
    }
    // Only here do options come back; the other returns leave them empty.
    return {o, 0, ""};
}

}  // namespace app
