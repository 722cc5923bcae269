/*
 * Checks the platform clock by setting virtual time in Unix milliseconds and reading it back as
 * calendar fields, tick count and Unix seconds. The clock's mode, time and zone offset are shared
 * state behind these calls, so a test sets what it relies on before reading. The last test returns
 * to real time through PlatformResetForTests and can check only direction and lower bounds there.
 */
#include "platform/base/Clock.h"

#include "platform/base/Platform.h"

#include <gtest/gtest.h>

#include <ctime>
#include <tuple>

namespace {

// SYSTEMTIME has no comparison of its own; a tuple of its eight fields lets EXPECT_EQ compare two
// dates at once.
auto Fields(const SYSTEMTIME& t)
{
    return std::make_tuple(
        t.wYear, t.wMonth, t.wDay, t.wDayOfWeek, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
}

SYSTEMTIME Make(WORD year, WORD month, WORD day, WORD dayOfWeek, WORD hour, WORD minute,
    WORD second, WORD milliseconds)
{
    // The structure stores the day of week before the day, so these two arguments change places
    // here.
    return {year, month, dayOfWeek, day, hour, minute, second, milliseconds};
}

TEST(Clock, VirtualTimeGivesTheCalendarDate)
{
    struct Case {
        const char* what;
        std::int64_t unixMilliseconds;
        SYSTEMTIME utc;
        std::int64_t unixSeconds;
    };
    // Half a second before the epoch must round down: -500 ms is second -1 plus 500 ms, where
    // plain division would give second 0. The last case is one past the largest signed 32-bit
    // second.
    const Case cases[] = {
        {"the epoch", 0, Make(1970, 1, 1, 4, 0, 0, 0, 0), 0},
        {"a leap day", 951868799999, Make(2000, 2, 29, 2, 23, 59, 59, 999), 951868799},
        {"before the epoch", -500, Make(1969, 12, 31, 3, 23, 59, 59, 500), -1},
        {"past 32-bit seconds", 2147483648000, Make(2038, 1, 19, 2, 3, 14, 8, 0), 2147483648},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClockSetVirtual(c.unixMilliseconds);
        // With no offset, local time equals UTC, so one expected value serves both whatever zone
        // the machine is in.
        ClockSetTimeZoneOffset(0);
        SYSTEMTIME utc {};
        SYSTEMTIME local {};
        GetSystemTime(&utc);
        GetLocalTime(&local);
        EXPECT_EQ(Fields(utc), Fields(c.utc));
        EXPECT_EQ(Fields(local), Fields(c.utc));
        EXPECT_EQ(ClockUnixSeconds(), c.unixSeconds);
    }
}

TEST(Clock, AdvanceAndSleepMoveVirtualTimeTogether)
{
    ClockSetVirtual(1735687800000, 1000); // 2024-12-31 23:30:00 UTC, a Tuesday
    ASSERT_TRUE(ClockIsVirtual());
    EXPECT_EQ(GetTickCount(), 1000u);

    ClockAdvance(1500);
    EXPECT_EQ(GetTickCount(), 2500u);
    // Together with the 1500 ms above this makes 1,800,000 ms, so 23:30 becomes midnight and day,
    // month and year all roll over.
    Sleep(30 * 60 * 1000 - 1500); // returns at once, half an hour later
    EXPECT_EQ(GetTickCount(), 2500u + 30 * 60 * 1000 - 1500);
    SYSTEMTIME utc {};
    GetSystemTime(&utc);
    EXPECT_EQ(Fields(utc), Fields(Make(2025, 1, 1, 3, 0, 0, 0, 0)));
    EXPECT_EQ(ClockUnixSeconds(), 1735689600);
}

TEST(Clock, TickCountWrapsAfter32Bits)
{
    // The start is 0xFFFFFFF6; adding 20 gives 0x10000000A, whose low 32 bits are 10.
    ClockSetVirtual(0, 0xFFFFFFFFull - 9);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF6u);
    ClockAdvance(20);
    EXPECT_EQ(GetTickCount(), 10u);
}

TEST(Clock, LocalTimeFollowsTheZone)
{
    // Offsets are minutes added to UTC: 330 turns 23:30 into 05:00 the next day, -300 into 18:30
    // the same day.
    struct Case {
        int offsetMinutes;
        SYSTEMTIME local;
    };
    // 2024-12-31 23:30:00 UTC seen from several zones.
    const Case cases[] = {
        {0, Make(2024, 12, 31, 2, 23, 30, 0, 0)},
        {60, Make(2025, 1, 1, 3, 0, 30, 0, 0)},
        {330, Make(2025, 1, 1, 3, 5, 0, 0, 0)},
        {-300, Make(2024, 12, 31, 2, 18, 30, 0, 0)},
        {-12 * 60, Make(2024, 12, 31, 2, 11, 30, 0, 0)},
    };
    ClockSetVirtual(1735687800000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offsetMinutes);
        ClockSetTimeZoneOffset(c.offsetMinutes);
        SYSTEMTIME local {};
        GetLocalTime(&local);
        EXPECT_EQ(Fields(local), Fields(c.local));
        SYSTEMTIME utc {};
        GetSystemTime(&utc);
        EXPECT_EQ(Fields(utc), Fields(cases[0].local)) << "the zone never moves UTC";
    }
}

TEST(Clock, DefaultZoneIsTheSystems)
{
    // No offset is set here, so localtime_r supplies the expected zone. The extra 250 ms must come
    // through unchanged.
    const std::int64_t seconds = 1797076534; // 2026-12-12 11:55:34 UTC
    ClockSetVirtual(seconds * 1000 + 250);
    const time_t now = static_cast<time_t>(seconds);
    tm expected {};
    ASSERT_NE(localtime_r(&now, &expected), nullptr);
    SYSTEMTIME local {};
    GetLocalTime(&local);
    EXPECT_EQ(Fields(local),
        Fields(Make(static_cast<WORD>(expected.tm_year + 1900),
            static_cast<WORD>(expected.tm_mon + 1), static_cast<WORD>(expected.tm_mday),
            static_cast<WORD>(expected.tm_wday), static_cast<WORD>(expected.tm_hour),
            static_cast<WORD>(expected.tm_min), static_cast<WORD>(expected.tm_sec), 250)));
}

TEST(Clock, RealModeMovesForwardAndResetReturnsToIt)
{
    ClockSetVirtual(0);
    ClockSetTimeZoneOffset(600);
    PlatformResetForTests();
    EXPECT_FALSE(ClockIsVirtual());

    DWORD previous = GetTickCount();
    for (int i = 0; i < 1000; ++i) {
        const DWORD now = GetTickCount();
        // Unsigned subtraction survives a wrap: from 0xFFFFFFFF to 0 is 1, while one step back
        // gives 0xFFFFFFFF and fails.
        EXPECT_LT(static_cast<DWORD>(now - previous), 0x80000000u) << "went backwards";
        previous = now;
    }
    Sleep(1);
    ClockAdvance(1'000'000'000); // ignored outside virtual mode
    EXPECT_LT(static_cast<DWORD>(GetTickCount() - previous), 1'000'000'000u);

    SYSTEMTIME utc {};
    GetSystemTime(&utc);
    EXPECT_GE(utc.wYear, 2024);
    EXPECT_GE(ClockUnixSeconds(), 1704067200); // 2024-01-01
}

} // namespace
