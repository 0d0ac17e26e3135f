/*
 * Converts between UTC fields, time points and local fields under a chosen zone offset, and checks
 * a clock that stands still until it is advanced. Both the offset and the fixed time are static
 * overrides.
 */
#include "engine/device/WallClock.h"

#include <gtest/gtest.h>

using engine::LocalDateTime;
using engine::WallClock;
using namespace std::chrono_literals;

namespace {

struct ZoneCase {
    LocalDateTime utc;
    int offsetMinutes;
    LocalDateTime local;
};

class WallClockTest : public ::testing::Test {
protected:
    // Without this a fixed time or offset would carry over into the next test in the process.
    void TearDown() override {
        WallClock::SetFixedNow(std::nullopt);
        WallClock::SetZoneOffset(std::nullopt);
    }
};

TEST_F(WallClockTest, LocalFieldsFollowTheZoneOffsetAcrossDayMonthAndYearEdges) {
    // For example, 04:00 on 1 March at -330 minutes is 5 h 30 min earlier, 22:30 on 28 February,
    // as 2026 is no leap year.
    const ZoneCase cases[] = {
        {{2026, 12, 27, 15, 30, 0}, 0, {2026, 12, 27, 15, 30, 0}},
        {{2026, 12, 31, 23, 30, 0}, 60, {2027, 1, 1, 0, 30, 0}},
        {{2027, 1, 1, 0, 15, 0}, -120, {2026, 12, 31, 22, 15, 0}},
        {{2028, 2, 28, 22, 0, 0}, 180, {2028, 2, 29, 1, 0, 0}}, // leap day
        {{2026, 3, 1, 4, 0, 0}, -330, {2026, 2, 28, 22, 30, 0}},
    };
    for (const auto& c : cases) {
        WallClock::SetZoneOffset(std::chrono::minutes(c.offsetMinutes));
        const auto time = WallClock::FromUtc(c.utc);
        const LocalDateTime local = WallClock::ToLocal(time);
        EXPECT_EQ(local.year, c.local.year);
        EXPECT_EQ(local.month, c.local.month);
        EXPECT_EQ(local.day, c.local.day);
        EXPECT_EQ(local.hour, c.local.hour);
        EXPECT_EQ(local.minute, c.local.minute);
        // Converting back must give the very same time point, which also covers the seconds not
        // compared above.
        EXPECT_EQ(WallClock::FromLocal(local), time);
    }
}

TEST_F(WallClockTest, FixedNowMovesOnlyWhenAdvanced) {
    const auto start = WallClock::FromUtc({2026, 12, 27, 10, 0, 0});
    WallClock::SetFixedNow(start);
    EXPECT_EQ(WallClock::UtcNow(), start);
    WallClock::Advance(90s);
    EXPECT_EQ(WallClock::UtcNow(), start + 90s);
    // 10:00:00 plus 90 seconds carries into the minutes: 10:01:30.
    EXPECT_EQ(WallClock::ToIso8601(WallClock::UtcNow()), "2026-12-27T10:01:30Z");
}

} // namespace
