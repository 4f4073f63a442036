#pragma once
// Recording and replaying the controls of every fixed step of the car in play, level by level.
//
// The file is text, one section per level driven:
//     stuntline controls 1
//     level 3 car 0 steps 4821
//     0x1p+0 0x0p+0 -0x1.99999ap-3 0
//     ...
// Each step line holds throttle, brake and steer as hexadecimal floats (exact to the bit) and the
// handbrake as 0 or 1. A section starts with the first step of a car of a freshly loaded level.

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/PrefStore.h"
#include "vehicle/CarController.h"
#include "vehicle/ControlTape.h"

namespace app {

struct TapeSection {
    int level = 1;
    int car = 0;
    std::vector<vehicle::CarControls> steps;
};

// Thrown for a file that is not a tape of controls; the message names the file and the line.
class TapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] std::vector<TapeSection> read_tape(const std::filesystem::path& file);
void write_tape(const std::filesystem::path& file, const std::vector<TapeSection>& sections);

// Records every step of whichever car is driven.
class TapeRecorder final : public vehicle::ControlTape {
public:
    explicit TapeRecorder(engine::PrefStore& prefs) : prefs_(prefs) {}
    void step(const vehicle::CarController& car, vehicle::CarControls& controls) override;
    [[nodiscard]] const std::vector<TapeSection>& sections() const { return sections_; }

private:
    engine::PrefStore& prefs_;
    engine::Ref<const vehicle::CarController> car_;
    std::vector<TapeSection> sections_;
};

// Plays sections back in order, one to each newly driven car; after a section's last step the car
// gets no controls at all.
class TapePlayer final : public vehicle::ControlTape {
public:
    explicit TapePlayer(std::vector<TapeSection> sections) : sections_(std::move(sections)) {}
    void step(const vehicle::CarController& car, vehicle::CarControls& controls) override;
    [[nodiscard]] const std::vector<TapeSection>& sections() const { return sections_; }
    // The section being played (-1 before the first car).
    [[nodiscard]] int section() const { return section_; }

private:
    std::vector<TapeSection> sections_;
    engine::Ref<const vehicle::CarController> car_;
    int section_ = -1;
    std::size_t next_ = 0;
};

}  // namespace app
