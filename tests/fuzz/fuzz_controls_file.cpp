// The controls-file reader on any text: a drive is read and checked, or refused with a TapeError that
// names the line; nothing else. What it reads, written out again, reads back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "app/ControlTapes.h"

namespace {

bool same(const std::vector<app::TapeSection>& a, const std::vector<app::TapeSection>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].level != b[i].level || a[i].car != b[i].car || a[i].steps.size() != b[i].steps.size()) return false;
        for (std::size_t k = 0; k < a[i].steps.size(); ++k) {
            const auto &x = a[i].steps[k], &y = b[i].steps[k];
            if (x.throttle != y.throttle || x.brake != y.brake || x.steer != y.steer || x.handbrake != y.handbrake)
                return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<app::TapeSection> sections;
    try {
        sections = app::parse_tape(in, "'fuzz'");
        app::check_drive(sections, "'fuzz'");
    } catch (const app::TapeError& e) {
        if (std::string(e.what()).rfind("controls file 'fuzz', line ", 0) != 0) std::abort();  // no line named
        return 0;
    }
    std::istringstream again(app::tape_text(sections));
    if (!same(app::parse_tape(again, "'again'"), sections)) std::abort();
    return 0;
}
