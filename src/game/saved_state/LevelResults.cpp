/*
 * Turns run times into whole hundredths, keeps each level's best time and stars in the preference
 * store, and formats times for display. A finished run is compared with the record read back
 * through the clamping reader, and just the values that improved are written. The comparison is
 * made in hundredths, the unit that is stored.
 */
#include "game/saved_state/LevelResults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "game/saved_state/SavedStateKeys.h"

namespace saved_state {

std::int32_t to_hundredths(double seconds) {
    // The negated test also catches NaN, for which every comparison is false. Returning 1 keeps 0
    // free to mean never finished.
    if (!(seconds > 0)) return 1;
    const double h = std::round(seconds * 100);
    // Checked while still a double, because casting a value too large for the integer is
    // undefined. Infinity ends here too.
    if (h >= static_cast<double>(std::numeric_limits<std::int32_t>::max())) return std::numeric_limits<std::int32_t>::max();
    // A run of 0.004 s rounds to 0 and is raised to 1.
    return std::max<std::int32_t>(1, static_cast<std::int32_t>(h));
}

namespace {
std::int32_t read_clamped(engine::PrefStore& prefs, engine::Log& log, const std::string& key, std::int32_t lo,
                          std::int32_t hi) {
    const std::int32_t stored = prefs.read(key);
    const std::int32_t value = std::clamp(stored, lo, hi);
    if (value != stored)
        log.warning("saved \"" + key + "\" " + std::to_string(stored) + " is out of range; using " + std::to_string(value));
    return value;
}
}  // namespace

LevelRecord read_record(engine::PrefStore& prefs, engine::Log& log, std::int32_t level) {
    LevelRecord r;
    r.best_hundredths = read_clamped(prefs, log, keys::best_time(level), 0, std::numeric_limits<std::int32_t>::max());
    r.stars = read_clamped(prefs, log, keys::stars(level), 0, kMaxStars);
    return r;
}

RecordChange record_finish(engine::PrefStore& prefs, engine::Log& log, std::int32_t level, double seconds,
                           std::int32_t stars, const std::function<std::string(std::int32_t)>& drive) {
    RecordChange c;
    c.before = read_record(prefs, log, level);
    c.after = c.before;
    const std::int32_t time = to_hundredths(seconds);
    // Runs of 40.001 s and 40.004 s both give 4000, so the second is no new best and the stored
    // drive stays.
    if (c.before.best_hundredths == 0 || time < c.before.best_hundredths) {
        c.after.best_hundredths = time;
        if (drive)
            prefs.write_with_blob(keys::best_time(level), time, keys::drive(level), drive(time));
        else
            prefs.write(keys::best_time(level), time);
    }
    const std::int32_t earned = std::clamp(stars, 0, kMaxStars);
    // Stars are judged apart from the time: a slower run that earns more stars raises them and
    // leaves the best time alone.
    if (earned > c.before.stars) {
        c.after.stars = earned;
        prefs.write(keys::stars(level), earned);
    }
    return c;
}

std::string format_par(std::int32_t seconds) {
    const std::int32_t s = std::max(0, seconds);
    return std::to_string(s / 60) + (s % 60 < 10 ? ":0" : ":") + std::to_string(s % 60);
}

std::string format_hundredths(std::int32_t hundredths) {
    const std::int64_t h = std::max<std::int64_t>(0, hundredths);
    char buf[40];
    // 6532 splits into 1 minute, 65 % 60 = 5 seconds and 32 hundredths: "1:05.32".
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%02lld", static_cast<long long>(h / 6000),
                  static_cast<long long>(h / 100 % 60), static_cast<long long>(h % 100));
    return buf;
}

std::string format_time(double seconds, bool hundredths) {
    if (!(seconds > 0)) seconds = 0;
    // The cap of 2.0e9 lies below the 32-bit maximum, so the cast is defined for huge or infinite
    // times.
    if (hundredths) return format_hundredths(static_cast<std::int32_t>(std::min(std::round(seconds * 100), 2.0e9)));
    // Tenths, cut rather than rounded, so a running clock never shows a tenth it has not reached.
    const auto t = static_cast<std::int64_t>(std::min(std::floor(seconds * 10), 2.0e10));
    char buf[40];
    // 65.39 s is cut to 653 tenths, which gives "1:05.3".
    std::snprintf(buf, sizeof buf, "%lld:%02lld.%lld", static_cast<long long>(t / 600), static_cast<long long>(t / 10 % 60),
                  static_cast<long long>(t % 10));
    return buf;
}

}  // namespace saved_state
