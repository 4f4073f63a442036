/*
 * Plays a text script against a Runtime, one command a line. run feeds each line to run_line,
 * which splits it with tokenize and takes the branch named by the first word; object references go
 * through the Inspector, everything else through the Runtime. A branch reports bad input by
 * throwing, and the catch at the end of run_line turns that into a message on err_ and exit code
 * 2. A failed expectation or a value that could not be saved returns 1 without throwing, and -1
 * means the script goes on.
 */
#include "game/ghost/GhostCar.h"
#include "app/Driver.h"

#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

#include "app/LevelRoute.h"
#include "engine/core/NumberText.h"
#include "engine/core/Printable.h"
#include "engine/platform/Input.h"

namespace app {

namespace {

// Text of blanks alone needs its own return: with b at npos, substr would throw out_of_range.
// Counting '\r' as a blank lets scripts with CRLF line ends work.
std::string trim(std::string_view s) {
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string_view::npos) return "";
    auto e = s.find_last_not_of(" \t\r");
    return std::string(s.substr(b, e - b + 1));
}

// "(1, 2, 3) (0, 90, 0)" as vectors; throws DriverError for anything else.
std::vector<glm::vec3> parse_vectors(std::string_view s) {
    std::vector<glm::vec3> out;
    std::size_t i = 0;
    auto skip = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r')) ++i;
    };
    while (true) {
        skip();
        // The caller passes the raw rest of the line, so a trailing comment has to end the list
        // here. Blank input gives an empty list, not an error; the caller checks the count.
        if (i >= s.size() || s[i] == '#') break;
        if (s[i] != '(') throw DriverError("expected a vector like (1, 2, 3), found '" + std::string(s.substr(i)) + "'");
        auto close = s.find(')', i);
        if (close == std::string_view::npos) throw DriverError("a vector is missing its ')'");
        std::string_view inner = s.substr(i + 1, close - i - 1);
        glm::vec3 v;
        for (int k = 0; k < 3; ++k) {
            auto comma = inner.find(',');
            // The first two numbers need a comma after them and the third must have none. "(1, 2)"
            // fails at k = 1 for want of a comma, and "(1, 2, 3, 4)" fails at k = 2 because one is
            // left over.
            if ((k < 2) != (comma != std::string_view::npos))
                throw DriverError("a vector has three numbers: (x, y, z)");
            std::string_view part = k < 2 ? inner.substr(0, comma) : inner;
            const auto x = engine::read_number<float>(trim(part));
            if (!x) throw DriverError("'" + trim(part) + "' is not a number");
            v[k] = x.value;
            // Drops the number just read with its comma: "1, 2, 3" becomes " 2, 3", and trim takes
            // off the leading blank in the next round.
            if (k < 2) inner.remove_prefix(comma + 1);
        }
        out.push_back(v);
        // Goes on right after the ')', so two vectors may stand together without a blank between
        // them.
        i = close + 1;
    }
    return out;
}

// Keys of the save are names: visible ASCII, at most this long (the game's longest is 26).
constexpr std::size_t kMaxKeyLength = 64;

// Returns the argument itself, so that a command can check and name its key in one step. The
// reference is good only as long as the token it came from.
const std::string& key_arg(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyLength)
        throw DriverError("a key has 1 to " + std::to_string(kMaxKeyLength) + " characters, this one has " +
                          std::to_string(key.size()));
    // As unsigned char, the bytes of a non-ASCII character compare as 128 to 255 and are refused
    // by the upper bound.
    for (unsigned char c : key)
        if (c < 0x21 || c > 0x7e)
            throw DriverError("a key is a name of visible ASCII characters, not '" + engine::printable(key) + "'");
    return key;
}

// Removes every space and tab, not just repeated ones, so "(1, 2, 3)" and "(1,2,3)" come out the
// same. The result is only for comparing, never for printing.
std::string collapse_spaces(std::string_view s) {
    std::string r;
    for (char c : s)
        if (c != ' ' && c != '\t') r += c;
    return r;
}

// Values are equal when they print the same, allowing other spacing and other ways of writing a number.
bool same_value(const std::string& actual, const std::string& expected) {
    if (actual == expected || collapse_spaces(actual) == collapse_spaces(expected)) return true;
    // Numbers are compared only when both sides are numbers. 1.50 and 1.5 differ as text but
    // format alike, and formatting both also hides differences too small to be printed by `get`.
    const auto a = engine::read_number<double>(actual), e = engine::read_number<double>(expected);
    if (a && e) return Inspector::format_number(a.value) == Inspector::format_number(e.value);
    return false;
}

}  // namespace

// Keeps references to the runtime and both streams, which must therefore outlive the driver.
Driver::Driver(Runtime& runtime, std::ostream& out, std::ostream& err)
    : runtime_(runtime), inspector_(runtime.engine()), out_(out), err_(err) {}

// Splits at blanks, except inside quotes. Each token also records where it lies in the line, begin
// included and end excluded, because commands with values of several words cut the raw text out
// again by these offsets.
std::vector<Driver::Token> Driver::tokenize(std::string_view line, int) const {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size() || line[i] == '#') break;  // a comment starts a word
        Token t;
        t.begin = i;
        if (line[i] == '"') {
            // A quoted text keeps its quotes; \" and \\ stand for themselves.
            t.text += '"';
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // i is already past the backslash, so the next character is taken as it is and
                // cannot close the text. A backslash that ends the line has nothing to escape and
                // is kept as a plain character.
                if (c == '\\' && i < line.size()) {
                    t.text += line[i++];
                    continue;
                }
                if (c == '"') {
                    closed = true;
                    break;
                }
                t.text += c;
            }
            if (!closed) throw DriverError("unterminated text");
            // With both quotes kept, an empty text is a token of two characters, which commands
            // can tell from a missing argument. No blank is needed after the closing quote: the
            // next character starts a new token.
            t.text += '"';
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') t.text += line[i++];
        }
        t.end = i;
        tokens.push_back(std::move(t));
    }
    return tokens;
}

int Driver::run(std::istream& script) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Blank and comment lines count too, so the number in a message is the line's place in the
        // script.
        ++number;
        int code = run_line(line, number);
        if (code >= 0) return code;
        // A game that quits ends the script early but not as an error; the check for unsaved
        // values still decides the exit code. A code from run_line, in contrast, returns at once
        // and skips that check.
        if (runtime_.engine().quit_requested()) break;
    }
    return unsaved_at_end();
}

int Driver::unsaved_at_end() {
    const std::size_t unsaved = runtime_.prefs().unsaved_count();
    if (unsaved == 0) return 0;
    // Flushed first so that, where both streams go to the same place, the results printed so far
    // stand before the error.
    out_.flush();
    err_ << "the script ended with " << unsaved << (unsaved == 1 ? " value" : " values")
         << " of the game unsaved: " << runtime_.prefs().save_error() << "\n";
    return 1;
}

// Handles one line from tokens to exit code. Since anything derived from std::exception is caught
// here, helpers and engine calls may throw freely, and the caller sees only a code.
int Driver::run_line(std::string_view line, int number) {
    try {
        auto tokens = tokenize(line, number);
        if (tokens.empty()) return -1;
        const std::string& cmd = tokens[0].text;
        auto args = tokens.size() - 1;
        // args leaves out the command word, and both bounds are inclusive: "log" takes need(0, 1),
        // "setpref" need(2, 2).
        auto need = [&](std::size_t min, std::size_t max, const char* usage) {
            if (args < min || args > max) throw DriverError(std::string("usage: ") + usage);
        };
        auto seconds_arg = [&](const std::string& s) {
            const auto x = engine::read_number<double>(s);
            if (!x || x.value < 0) throw DriverError("'" + s + "' is not a number of seconds");
            return x.value;
        };
        auto count_arg = [&](const std::string& s) {
            const auto n = engine::read_number<long long>(s);
            if (!n || n.value < 0) throw DriverError("'" + s + "' is not a whole number, 0 or more");
            return n.value;
        };

        if (cmd == "advance") {
            need(1, 1, "advance SECONDS");
            const double seconds = seconds_arg(tokens[1].text);
            if (seconds > limits_.advance_seconds)
                throw DriverError("advance " + tokens[1].text + " is longer than this run allows (" +
                                  Inspector::format_number(limits_.advance_seconds) + " s)");
            runtime_.advance(seconds);
        } else if (cmd == "frames") {
            need(1, 1, "frames N");
            const long long n = count_arg(tokens[1].text);
            if (n > limits_.frames)
                throw DriverError("frames " + tokens[1].text + " is more than this run allows (" +
                                  std::to_string(limits_.frames) + ")");
            runtime_.frames(n);
        } else if (cmd == "press") {
            need(1, 1, "press PATH");
            auto& target = inspector_.object(tokens[1].text);
            if (!engine::ui_rect(target)) throw DriverError("'" + tokens[1].text + "' is not a UI element on a canvas");
            auto r = runtime_.engine().press(target);
            // A click that runs no button is reported on out_ and the script goes on; it is not an
            // error. The reasons are tried in order: nothing hit, a button reached that did not
            // fire, then some other element in the way.
            if (!r.fired) {
                std::string why = !r.hit ? "hit nothing"
                                  : r.button ? "reached " + r.button->path() + ", which is not interactable"
                                             : "was taken by " + r.hit->path();
                // The driver's own note: the game's log holds only what the game wrote.
                out_ << "press " << tokens[1].text << " " << why << "\n";
            }
        } else if (cmd == "call") {
            need(1, 2, "call REF [ARG]");
            inspector_.call(tokens[1].text, args == 2 ? std::string_view(tokens[2].text) : std::string_view());
        } else if (cmd == "get") {
            need(1, 1, "get REF");
            // Read before anything is printed, so a reference that throws leaves no half-written
            // "REF =" on the output.
            std::string value = inspector_.get_text(tokens[1].text);
            out_ << tokens[1].text << " = " << value << "\n";
        } else if (cmd == "expect") {
            // There is no upper bound because VALUE may hold blanks: "(1, 2, 3)" alone is three
            // tokens.
            if (args < 2) throw DriverError("usage: expect REF VALUE");
            // Cuts VALUE from the raw line, from its first token to the end of its last. `expect
            // REF (1, 2, 3) # start` compares "(1, 2, 3)", as the comment made no token. Escapes
            // in a quoted text stay as written, unlike in the token's own text.
            std::string expected = trim(line.substr(tokens[2].begin, tokens.back().end - tokens[2].begin));
            std::string actual = inspector_.get_text(tokens[1].text);
            if (!same_value(actual, expected)) {
                err_ << engine::printable("line " + std::to_string(number) + ": expected " + tokens[1].text + " = " +
                                          expected + ", got " + actual)
                     << "\n";
                return 1;
            }
        } else if (cmd == "pref") {
            need(1, 1, "pref KEY");
            const std::string& key = key_arg(tokens[1].text);
            out_ << key << " = " << runtime_.prefs().read(key) << "\n";
        } else if (cmd == "setpref") {
            need(2, 2, "setpref KEY VALUE");
            const std::string& key = key_arg(tokens[1].text);
            auto& s = tokens[2].text;
            const auto read = engine::read_number<std::int32_t>(s);
            if (!read) throw DriverError("'" + s + "' is not a 32-bit integer");
            const std::int32_t v = read.value;
            auto& prefs = runtime_.prefs();
            prefs.write(key, v);
            // A script must not end well with its values lost: a full disk would otherwise pass.
            if (prefs.unsaved_count() > 0) {
                out_.flush();
                err_ << "line " << number << ": could not save " << key << " = " << s << ": "
                     << prefs.save_error() << "\n";
                return 1;
            }
        } else if (cmd == "network") {
            need(1, 1, "network on|off");
            // Checked first because the next line takes everything except "on" as off.
            if (tokens[1].text != "on" && tokens[1].text != "off") throw DriverError("usage: network on|off");
            runtime_.network().set_reachable(tokens[1].text == "on");
        } else if (cmd == "input") {
            need(2, 2, "input throttle|brake|steer|handbrake VALUE");
            const std::string& what = tokens[1].text;
            const auto read = engine::read_number<double>(tokens[2].text);
            if (!read) throw DriverError("'" + tokens[2].text + "' is not a number");
            const double x = read.value;
            // Only steer goes below zero, from -1 to 1; the others run from 0 to 1. An unknown
            // name gets 0 here too, but the next check refuses it before the range is looked at.
            const double lo = what == "steer" ? -1 : 0;
            if (what != "throttle" && what != "brake" && what != "steer" && what != "handbrake")
                throw DriverError("usage: input throttle|brake|steer|handbrake VALUE");
            if (x < lo || x > 1)
                throw DriverError(what + " takes a value from " + Inspector::format_number(lo) + " to 1, not " + tokens[2].text);
            runtime_.input().held[what] = static_cast<float>(x);
        } else if (cmd == "place") {
            if (args < 2) throw DriverError("usage: place PATH (x, y, z) [(ex, ey, ez)]");
            auto& target = inspector_.object(tokens[1].text);
            // Blanks split a vector into several tokens, so the raw line is parsed from the first
            // of them on. All of it is parsed before the object moves, so a mistake in the second
            // vector changes nothing.
            auto vectors = parse_vectors(line.substr(tokens[2].begin));
            if (vectors.empty() || vectors.size() > 2) throw DriverError("usage: place PATH (x, y, z) [(ex, ey, ez)]");
            target.set_position(vectors[0]);
            // With one vector the object keeps its rotation.
            if (vectors.size() == 2) target.set_euler(vectors[1]);
        } else if (cmd == "autopilot") {
            need(0, 1, "autopilot [keys]");
            if (args == 1 && tokens[1].text != "keys") throw DriverError("usage: autopilot [keys]");
            std::string why;
            if (!engage_autopilot(runtime_.engine(), why, args == 1)) throw DriverError("autopilot: " + why);
        } else if (cmd == "scene") {
            need(0, 0, "scene");
            out_ << "scene = " << Inspector::quote(runtime_.engine().active_scene_name()) << "\n";
        } else if (cmd == "ghost") {
            need(0, 0, "ghost");
            out_ << "ghost = " << (game::GhostCar::instance ? game::GhostCar::instance->describe() : "none") << "\n";
        } else if (cmd == "timescale") {
            need(0, 0, "timescale");
            out_ << "timescale = " << Inspector::format_number(runtime_.engine().time().time_scale()) << "\n";
        } else if (cmd == "log") {
            need(0, 1, "log [N]");
            std::size_t n = args ? static_cast<std::size_t>(count_arg(tokens[1].text)) : 20;
            for (auto& l : runtime_.capture().last(n)) out_ << engine::log_level_name(l.level) << " " << l.text << "\n";
        } else if (cmd == "screen") {
            need(0, 1, "screen [WxH]");
            auto& engine = runtime_.engine();
            if (args == 1) {
                // A window lays out for its own shape every frame; only a headless run takes one.
                if (screenshot_) throw DriverError("screen WxH shapes a headless run; a window has its own (--windowed WxH)");
                const auto size = engine::read_numbers<int, 2>(tokens[1].text, 'x');
                auto fits = [](int v) { return v >= 64 && v <= 16384; };
                if (!size || !fits((*size)[0]) || !fits((*size)[1]))
                    throw DriverError("screen takes a size in pixels as WIDTHxHEIGHT, each 64 to 16384, e.g. 1560x720");
                const int w = (*size)[0], h = (*size)[1];
                // Only the shape is passed on, not the pixels: 1560x720 gives an aspect of about
                // 2.17, and 3120x1440 gives the same layout.
                engine.set_ui_screen({static_cast<float>(w) / static_cast<float>(h), glm::vec4(0)});
            } else {
                // Computes the canvas from the 1920 by 1080 reference and the current aspect, so
                // the printed size need not be the one given to an earlier `screen WxH`.
                glm::vec2 canvas = engine::canvas_extent({1920, 1080}, engine.ui_screen().aspect);
                out_ << "screen = " << std::lround(canvas.x) << "x" << std::lround(canvas.y) << "\n";
            }
        } else if (cmd == "screenshot") {
            need(1, 1, "screenshot FILE");
            if (!screenshot_) throw DriverError("screenshot needs a window; this run is headless");
            std::string file = tokens[1].text;
            // The tokenizer leaves the quotes on, and they are not part of the file's name.
            // Quoting is what allows a path with blanks.
            if (file.size() >= 2 && file.front() == '"') file = file.substr(1, file.size() - 2);
            screenshot_(file);
        } else {
            throw DriverError("unknown command '" + cmd + "'");
        }
        // Flushing after each command lets a program that reads the output get each answer as soon
        // as its line has run.
        out_.flush();
        return -1;
    } catch (const std::exception& e) {
        out_.flush();
        err_ << "line " << number << ": " << engine::printable(e.what()) << "\n";
        return 2;
    }
}

}  // namespace app
