#pragma once
// A level's results: the time of a run against the level's par, the three stars a run earns (within
// par, every coin, no fall) and the best of them kept in the save store ("BestTime" + N, "Stars" + N).

#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/Log.h"
#include "engine/platform/PrefStore.h"

namespace saved_state {

inline constexpr std::int32_t kMaxStars = 3;

struct RunOutcome {
    double seconds = 0;       // scaled seconds from the HUD's first showing to the finish
    double par_seconds = 0;   // the level's par; 0: the level has none, so the par star is earned
    std::int32_t coins = 0;   // picked up in the run
    std::int32_t coins_in_level = 0;
    bool fell = false;        // entered a fail zone in the run

    [[nodiscard]] bool within_par() const { return par_seconds <= 0 || seconds <= par_seconds; }
    [[nodiscard]] bool every_coin() const { return coins >= coins_in_level; }
    [[nodiscard]] std::int32_t stars() const { return (within_par() ? 1 : 0) + (every_coin() ? 1 : 0) + (fell ? 0 : 1); }
};

struct LevelRecord {
    std::int32_t best_hundredths = 0;  // 0: never finished
    std::int32_t stars = 0;
};

// A run's time as the store keeps it: whole hundredths, at least 1 (0 means never finished).
[[nodiscard]] std::int32_t to_hundredths(double seconds);

// The level's record, with stored values outside their range (a store edited by hand) clamped and
// a warning logged.
[[nodiscard]] LevelRecord read_record(engine::PrefStore& prefs, engine::Log& log, std::int32_t level);

struct RecordChange {
    LevelRecord before, after;
    [[nodiscard]] bool new_best() const { return after.best_hundredths != before.best_hundredths; }
};
// Keeps a finished run: the best time only ever goes down, the stars only ever up. With `drive`, a
// new best is kept in one commit with what it gives for the time (the run's drive; nothing removes
// the drive of the best it beat).
RecordChange record_finish(engine::PrefStore& prefs, engine::Log& log, std::int32_t level, double seconds,
                           std::int32_t stars, const std::function<std::string(std::int32_t)>& drive = {});

// A par of whole seconds: "0:40".
[[nodiscard]] std::string format_par(std::int32_t seconds);
// "1:05.3" (tenths), or with `hundredths` "1:05.32".
[[nodiscard]] std::string format_time(double seconds, bool hundredths = false);
[[nodiscard]] std::string format_hundredths(std::int32_t hundredths);

}  // namespace saved_state
