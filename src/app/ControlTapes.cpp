#include "app/ControlTapes.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace app {

namespace {

constexpr const char* kMagic = "stuntline controls 1";

std::string hex(float x) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%a", static_cast<double>(x));
    return buf;
}

}  // namespace

std::vector<TapeSection> read_tape(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw TapeError("cannot read the controls file '" + file.string() + "'");
    auto fail = [&](int line, const std::string& what) {
        throw TapeError("controls file '" + file.string() + "', line " + std::to_string(line) + ": " + what);
    };
    std::string text;
    int n = 1;
    if (!std::getline(in, text) || text != kMagic) fail(1, std::string("expected \"") + kMagic + "\"");
    std::vector<TapeSection> sections;
    std::size_t expected = 0;
    while (std::getline(in, text)) {
        ++n;
        if (text.empty()) continue;
        std::istringstream words(text);
        if (text.rfind("level ", 0) == 0) {
            if (!sections.empty() && sections.back().steps.size() != expected)
                fail(n, "the section before has " + std::to_string(sections.back().steps.size()) + " steps, not " +
                            std::to_string(expected));
            std::string w1, w2, w3;
            TapeSection s;
            long long steps = -1;
            if (!(words >> w1 >> s.level >> w2 >> s.car >> w3 >> steps) || w2 != "car" || w3 != "steps" || !words.eof())
                fail(n, "expected \"level L car C steps N\"");
            if (s.level < 1 || s.level > 40 || s.car < 0 || s.car > 9 || steps < 0 || steps > 100'000'000)
                fail(n, "level 1 to 40, car 0 to 9 and a step count, 0 or more");
            expected = static_cast<std::size_t>(steps);
            s.steps.reserve(expected);
            sections.push_back(std::move(s));
            continue;
        }
        if (sections.empty()) fail(n, "a step before the first \"level\" line");
        std::string t, b, st;
        int hand = -1;
        if (!(words >> t >> b >> st >> hand) || !words.eof() || (hand != 0 && hand != 1))
            fail(n, "expected throttle, brake, steer and 0 or 1");
        auto number = [&](const std::string& w, float lo, float hi) {
            char* end = nullptr;
            double v = std::strtod(w.c_str(), &end);
            if (end != w.c_str() + w.size() || !std::isfinite(v) || v < lo || v > hi)
                fail(n, "'" + w + "' is not a number from " + std::to_string(lo) + " to " + std::to_string(hi));
            return static_cast<float>(v);
        };
        vehicle::CarControls c;
        c.throttle = number(t, 0, 1);
        c.brake = number(b, 0, 1);
        c.steer = number(st, -1, 1);
        c.handbrake = hand == 1;
        if (sections.back().steps.size() >= expected) fail(n, "more steps than the section's header says");
        sections.back().steps.push_back(c);
    }
    if (sections.empty()) fail(n, "no section");
    if (sections.back().steps.size() != expected)
        fail(n, "the last section has " + std::to_string(sections.back().steps.size()) + " steps, not " +
                    std::to_string(expected));
    return sections;
}

void write_tape(const std::filesystem::path& file, const std::vector<TapeSection>& sections) {
    std::ofstream out(file);
    if (!out) throw TapeError("cannot write the controls file '" + file.string() + "'");
    out << kMagic << "\n";
    for (const TapeSection& s : sections) {
        out << "level " << s.level << " car " << s.car << " steps " << s.steps.size() << "\n";
        for (const auto& c : s.steps)
            out << hex(c.throttle) << ' ' << hex(c.brake) << ' ' << hex(c.steer) << ' ' << (c.handbrake ? 1 : 0) << "\n";
    }
    if (!out.flush()) throw TapeError("could not finish writing the controls file '" + file.string() + "'");
}

void TapeRecorder::step(const vehicle::CarController& car, vehicle::CarControls& controls) {
    if (car_.get() != &car) {
        car_ = &car;
        sections_.push_back({prefs_.read("OpenedLevel"), prefs_.read("Player"), {}});
    }
    sections_.back().steps.push_back(controls);
}

void TapePlayer::step(const vehicle::CarController& car, vehicle::CarControls& controls) {
    if (car_.get() != &car) {
        car_ = &car;
        ++section_;
        next_ = 0;
    }
    if (section_ < 0 || static_cast<std::size_t>(section_) >= sections_.size()) {
        controls = {};
        return;
    }
    const auto& steps = sections_[static_cast<std::size_t>(section_)].steps;
    controls = next_ < steps.size() ? steps[next_] : vehicle::CarControls{};
    ++next_;
}

}  // namespace app
