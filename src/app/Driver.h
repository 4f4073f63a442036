#pragma once
// The scripted driver: one command a line, one result line per query. Automation, QA and the game's
// own tests play the game through it, so its commands and output form stay stable.
//
//   advance SECONDS        run frames until that much unscaled time has passed
//   frames N               run N frames
//   press PATH             a click at the centre of the UI element at PATH, through hit testing; when
//                          no button ran, prints "press PATH hit nothing" (or "was taken by OTHER",
//                          or "reached BUTTON, which is not interactable")
//   call REF [ARG]         call a handler; ARG is an integer, a number, true/false, "text", an
//                          enumeration value's name or an object path
//   get REF                prints REF = VALUE
//   expect REF VALUE       exits 1 with both values when they differ
//   pref KEY               prints KEY = VALUE
//   setpref KEY VALUE      writes a save-store key
//   network on|off         network reachability
//   scene                  prints scene = "Name"
//   timescale              prints timescale = 1
//   ghost                  prints the ghost raced: ghost = level 3, 41.26 s, car 2, own (or
//                          imported, or target), or ghost = none
//   log [N]                the last N log lines (default 20) as LEVEL text
//   screen [WxH]           lays the interface out as on a screen of that shape (headless runs; a
//                          window has its own); without WxH prints the canvas, screen = 1920x1080
//   screenshot FILE        a PNG of the window as it shows now (runs with a window only)
// `#` at the start of a word begins a comment. An unknown command, a reference that does not resolve
// or a bad argument prints "line N: what is wrong" and ends the run with exit code 2.

#include <functional>
#include <iosfwd>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "app/Inspector.h"
#include "app/Runtime.h"
#include "engine/ui/UiElements.h"

namespace app {

class Driver {
public:
    Driver(Runtime& runtime, std::ostream& out, std::ostream& err);

    // Runs every line of the script; returns the exit code (0; 1 for a failed expect or a value that
    // could not be saved; 2 for an error).
    int run(std::istream& script);
    // Runs one line; returns -1 to go on, otherwise the exit code to stop with.
    int run_line(std::string_view line, int line_number);
    // How `screenshot FILE` takes its picture (the window's); it throws std::runtime_error when it
    // cannot. Without one the command is an error: a headless run has nothing to show.
    void set_screenshot(std::function<void(const std::string&)> take) { screenshot_ = std::move(take); }
    // The longest `advance` and `frames` one line may ask for; more is refused like a bad argument.
    // Unlimited unless set (the fuzz target keeps each input short with it).
    struct Limits {
        double advance_seconds = std::numeric_limits<double>::infinity();
        long long frames = std::numeric_limits<long long>::max();
    };
    void set_limits(Limits limits) { limits_ = limits; }

private:
    struct Token {
        std::string text;
        std::size_t begin, end;  // in the line
    };
    std::vector<Token> tokenize(std::string_view line, int line_number) const;
    // 1, with a line that says so, when values of the game could not be saved; otherwise 0.
    int unsaved_at_end();

    Runtime& runtime_;
    Inspector inspector_;
    std::ostream& out_;
    std::ostream& err_;
    std::function<void(const std::string&)> screenshot_;
    Limits limits_;
};

// Thrown by the tokenizer and the commands for a line that cannot run.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace app
