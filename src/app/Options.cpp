#include "app/Options.h"

#include <cmath>
#include <sstream>

#include <CLI/CLI.hpp>

namespace app {

ParseResult parse_options(int argc, const char* const* argv) {
    Options o;
    o.assets_dir = STUNTLINE_ASSETS_DIR;
    CLI::App cli("Stuntline: drive stunt levels of elevated roads, ramps and containers.", "stuntline");
    cli.set_version_flag("--version", std::string("stuntline ") + STUNTLINE_VERSION);
    cli.add_flag("--headless", o.headless, "Run without a window, on a virtual clock (each frame lasts 1/target rate)");
    std::string data_dir;
    cli.add_option("--data-dir", data_dir, "Keep the save store in DIR instead of the user's data directory")
        ->type_name("DIR");
    cli.add_flag("--offline", o.offline, "Report the network as unreachable");
    std::string script;
    cli.add_option("--script", script, "Run driver commands from FILE ('-' for standard input), then quit")
        ->type_name("FILE");
    double seconds = -1;
    cli.add_option("--seconds", seconds, "Stop after S seconds of game time")->type_name("S");
    long long frames = -1;
    cli.add_option("--frames", frames, "Stop after N frames")->type_name("N");
    std::string assets;
    cli.add_option("--assets", assets, "Read the game's content from DIR")->type_name("DIR");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        return {std::nullopt, 0, cli.help()};
    } catch (const CLI::CallForVersion&) {
        return {std::nullopt, 0, std::string("stuntline ") + STUNTLINE_VERSION + "\n"};
    } catch (const CLI::ParseError& e) {
        return {std::nullopt, 2, std::string("stuntline: ") + e.what() + "\nRun 'stuntline --help' for the flags.\n"};
    }
    auto bad = [](const std::string& what) {
        return ParseResult{std::nullopt, 2, "stuntline: " + what + "\nRun 'stuntline --help' for the flags.\n"};
    };
    if (cli.count("--data-dir")) {
        if (data_dir.empty()) return bad("--data-dir needs a directory");
        o.data_dir = data_dir;
    }
    if (cli.count("--script")) {
        if (script.empty()) return bad("--script needs a file, or '-' for standard input");
        o.script = script;
    }
    if (cli.count("--seconds")) {
        if (!std::isfinite(seconds) || seconds < 0) return bad("--seconds must be a number of seconds, 0 or more");
        o.seconds = seconds;
    }
    if (cli.count("--frames")) {
        if (frames < 0) return bad("--frames must be a whole number, 0 or more");
        o.frames = frames;
    }
    if (cli.count("--assets")) o.assets_dir = assets;
    return {o, 0, ""};
}

}  // namespace app
