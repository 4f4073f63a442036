#pragma once
// A drive kept with a best time: the car, and the controls of each fixed step from the moment the
// run's clock started to the finish, in a compact binary form for the save store and for ghost files.
//
// The bytes: "STGHOST" and a format byte (2; 1 is read too); the level, the car, the time in
// hundredths and whether it is a shipped target; the game's version; from format 2 on the maths it was
// computed with (STUNTLINE_MATHS, a byte of length and its text); the number of steps; then runs of
// equal steps (a length,
// a byte saying which of throttle, brake and steer change and the handbrake, the changed values as
// exact float bits); a CRC-32 of everything before it. Reading checks every size against a bound
// first, so no damaged or hostile blob can make it allocate much, loop long or read past its end.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "vehicle/CarControls.h"

namespace game {

struct BestDrive {
    std::int32_t level = 1;
    std::int32_t car = 0;
    std::int32_t hundredths = 0;  // the run's time, as the store keeps it
    bool target = false;          // shipped with the game rather than driven by the player
    std::string version;          // of the game that recorded it
    std::string maths;            // the maths library it was computed with; empty in a format 1 drive
    std::vector<vehicle::CarControls> steps;

    bool operator==(const BestDrive&) const = default;
};

// No kept drive is longer: 20 minutes of fixed steps.
inline constexpr std::size_t kMaxDriveSteps = 60000;

// Thrown for bytes that are not a drive; the message says what is wrong.
class DriveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

[[nodiscard]] std::string encode_drive(const BestDrive& drive);  // in the newest format
[[nodiscard]] BestDrive decode_drive(std::string_view bytes);  // throws DriveError

// The store's names of a level's drives: the player's best, and a run imported from a file.
[[nodiscard]] std::string drive_key(std::int32_t level);
[[nodiscard]] std::string imported_key(std::int32_t level);
// Where a drive that no longer reproduces its time is kept aside: the name with ".setaside".
[[nodiscard]] std::string set_aside_key(std::string_view key);

// Why `drive` may not play the same in this game: recorded with other maths (a different rounding in
// the last place of a sine moves a run after a while); empty when its maths are this game's.
[[nodiscard]] std::string maths_note(const BestDrive& drive);

}  // namespace game
