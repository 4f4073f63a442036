#pragma once
// Recording and replaying the controls of every fixed step of the car in play, level by level.
//
// The file is text, one section per level driven:
//     stuntline controls 1
//     maths musl-1.2
//     level 3 car 0 steps 4821
//     0x1p+0 0x0p+0 -0x1.99999ap-3 0
//     ...
// Each step line holds throttle, brake and steer as hexadecimal floats (exact to the bit) and the
// handbrake as 0 or 1. A section starts with the first step of a car of a freshly loaded level.
// The maths line names the maths library the run was computed with (STUNTLINE_MATHS); files written
// before there was one have none, and still play.
// Only regular files are read or written: a FIFO or a device would block the game or never end.

#include <filesystem>
#include <functional>
#include <istream>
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
    int line = 0;  // of its header, in the file it was read from
};

// No valid line is longer; a longer one is refused as soon as it is seen.
inline constexpr std::size_t max_tape_line = 200;

// Thrown for a file that is not a tape of controls; the message names the file and the line.
class TapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a controls file for a replay: parsed, then checked as one drive (check_drive). `maths`, when
// given, gets the file's maths line (empty without one).
[[nodiscard]] std::vector<TapeSection> read_tape(const std::filesystem::path& file, std::string* maths = nullptr);
// The text of a controls file; `label` names it in errors.
[[nodiscard]] std::vector<TapeSection> parse_tape(std::istream& in, const std::string& label,
                                                  std::string* maths = nullptr);
// The text of a controls file holding `sections`, computed with this game's maths.
[[nodiscard]] std::string tape_text(const std::vector<TapeSection>& sections);
// Why a drive recorded with `maths` (a file's maths line) may not play the same here; empty when it
// was computed with this game's.
[[nodiscard]] std::string tape_maths_note(const std::string& maths);
// A replay drives the sections as one run from the menu: the first section's level, then Next after
// every finish, with the first section's car. Refuses sections out of order, a level twice, a level
// missing and a change of car, naming the section's line.
void check_drive(const std::vector<TapeSection>& sections, const std::string& label);

// A controls file to write, opened at once so that a path that cannot take it (a missing folder, a
// folder, a device, a FIFO, no permission) is found before a run rather than after it. The file is
// written only by `write`; until then what was there stays.
class TapeFile {
public:
    explicit TapeFile(std::filesystem::path file);  // throws TapeError
    ~TapeFile();
    TapeFile(const TapeFile&) = delete;
    TapeFile& operator=(const TapeFile&) = delete;
    void write(const std::vector<TapeSection>& sections);  // throws TapeError

private:
    std::filesystem::path file_;
    int fd_ = -1;
    bool created_ = false;  // by this object: removed again when nothing was written
    bool written_ = false;
};

void write_tape(const std::filesystem::path& file, const std::vector<TapeSection>& sections);

// Starts the section of a newly driven car so that what is recorded stays one drive a replay can play:
// a restart of the level drops its earlier attempt, and a level other than the next one (or a change of
// car) starts the drive anew from there.
void begin_section(std::vector<TapeSection>& sections, int level, int car);

// Records every step of whichever car is driven: the controls it takes, after `source` (a tape being
// played back, when there is one) has given them.
class TapeRecorder final : public vehicle::ControlTape {
public:
    explicit TapeRecorder(engine::PrefStore& prefs, vehicle::ControlTape* source = nullptr)
        : prefs_(prefs), source_(source) {}
    void step(const vehicle::CarController& car, vehicle::CarControls& controls) override;
    [[nodiscard]] const std::vector<TapeSection>& sections() const { return sections_; }

private:
    engine::PrefStore& prefs_;
    vehicle::ControlTape* source_;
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
