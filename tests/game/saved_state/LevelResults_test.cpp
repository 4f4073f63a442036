/*
 * Checks how a level time is shown on the running clock, on the finish screen and as a par, and
 * how it is stored.
 */
#include "game/saved_state/LevelResults.h"

#include <gtest/gtest.h>

namespace saved_state {
namespace {

TEST(LevelResults, TimesReadAsAClockAndKeepInWholeHundredths) {
    struct Case {
        double seconds;
        const char* clock;   // tenths, never ahead of the time
        const char* finish;  // hundredths
        std::int32_t stored;
    };
    // 9.999 is cut to 0:09.9 on the clock but rounded to 0:10.00 at the finish, stored as 1000. A
    // time of 0 is stored as 1.
    for (auto c : {Case{0, "0:00.0", "0:00.00", 1}, Case{9.999, "0:09.9", "0:10.00", 1000},
                   Case{65.326, "1:05.3", "1:05.33", 6533}, Case{600, "10:00.0", "10:00.00", 60000}}) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(format_time(c.seconds), c.clock);
        EXPECT_EQ(format_time(c.seconds, true), c.finish);
        EXPECT_EQ(to_hundredths(c.seconds), c.stored) << "0 would mean never finished";
    }
    EXPECT_EQ(format_par(40), "0:40");
    EXPECT_EQ(format_par(125), "2:05");
}

}  // namespace
}  // namespace saved_state
