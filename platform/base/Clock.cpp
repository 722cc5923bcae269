/*
 * Serves Windows-style time calls from one of two sources: the system's clocks, or a pair of
 * counters kept in a single state behind a mutex. A reader checks the mode under the lock, returns
 * the counter if the clock is virtual, and otherwise lets go of the lock before asking the system.
 * Calendar fields are computed from a millisecond count since 1970, and local time is the same
 * computation on a count shifted by the zone offset.
 */
#include "platform/base/Clock.h"

#include "platform/base/Platform.h"

#include <ctime>
#include <mutex>
#include <optional>

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kMillisecondsPerDay = 86'400'000;

struct ClockState {
    std::mutex lock;
    bool isVirtual = false;
    std::int64_t virtualUnixMilliseconds = 0;
    std::uint64_t virtualTickMilliseconds = 0;
    std::optional<int> zoneOffsetMinutes; // none: the system's zone
};

// Built on the first call, so a static initialiser in another file that touches the clock still
// finds a constructed mutex.
ClockState& State()
{
    static ClockState state;
    return state;
}

// Each of the two calls takes the lock itself. The mutex is not recursive, so this must not run
// with the lock held.
void ResetClock()
{
    ClockSetReal();
    ClockUseSystemTimeZone();
}

// Registers the reset while static objects are initialised; the comma expression only gives the
// constant a value.
[[maybe_unused]] const bool kResetRegistered = (PlatformRegisterReset(&ResetClock), true);

std::int64_t ReadMilliseconds(clockid_t clock)
{
    timespec now {};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * kMillisecondsPerSecond + now.tv_nsec / 1'000'000;
}

std::int64_t UnixMilliseconds()
{
    ClockState& state = State();
    {
        std::lock_guard guard(state.lock);
        if (state.isVirtual)
            return state.virtualUnixMilliseconds;
    }
    return ReadMilliseconds(CLOCK_REALTIME);
}

// Floor division, so times before 1970 fall into the right day and second.
std::int64_t FloorDivide(std::int64_t value, std::int64_t divisor)
{
    const std::int64_t quotient = value / divisor;
    // C++ division rounds toward zero, so an inexact quotient of mixed signs is one too high: -1 /
    // 86,400,000 gives 0 and is corrected to -1.
    return (value % divisor != 0 && (value < 0) != (divisor < 0)) ? quotient - 1 : quotient;
}

// The proleptic Gregorian date of a day count since 1970-01-01 (Howard Hinnant's algorithm).
void CivilFromDays(std::int64_t days, SYSTEMTIME& out)
{
    // Moves the origin to 1 March of year 0. With years starting in March the leap day comes last,
    // so it does not shift the months before it.
    days += 719468;
    const std::int64_t era = FloorDivide(days, 146097);
    const std::int64_t dayOfEra = days - era * 146097;
    // Takes out the leap days gathered so far before dividing by 365. For 1970-01-01, dayOfEra is
    // 135080 in era 4, and (135080 - 92 + 3 - 0) / 365 gives 369.
    const std::int64_t yearOfEra
        = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
    // Month index 0 is March, so 10 and 11 are January and February, which belong to the next
    // calendar year. Day 306 of year 369 gives index 10, hence January of 369 + 1600 + 1 = 1970.
    const std::int64_t month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    out.wYear = static_cast<WORD>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
    out.wMonth = static_cast<WORD>(month);
    out.wDay = static_cast<WORD>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
}

SYSTEMTIME ToSystemTime(std::int64_t unixMilliseconds)
{
    SYSTEMTIME time {};
    const std::int64_t days = FloorDivide(unixMilliseconds, kMillisecondsPerDay);
    const std::int64_t inDay = unixMilliseconds - days * kMillisecondsPerDay;
    CivilFromDays(days, time);
    // The remainder lies between -6 and 6; adding 11 makes it positive and shifts it by Thursday's
    // 4. Day -1 gives 10 % 7 = 3, a Wednesday.
    time.wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday
    time.wHour = static_cast<WORD>(inDay / 3'600'000);
    time.wMinute = static_cast<WORD>(inDay / 60'000 % 60);
    time.wSecond = static_cast<WORD>(inDay / 1000 % 60);
    time.wMilliseconds = static_cast<WORD>(inDay % 1000);
    return time;
}

// The system zone is asked for its offset at the given instant, not at the present one, so
// daylight saving follows the date. If the conversion fails, the offset is 0 and local time equals
// UTC.
std::int64_t ZoneOffsetMilliseconds(std::int64_t unixMilliseconds)
{
    ClockState& state = State();
    {
        std::lock_guard guard(state.lock);
        if (state.zoneOffsetMinutes)
            return static_cast<std::int64_t>(*state.zoneOffsetMinutes) * 60'000;
    }
    const time_t seconds = static_cast<time_t>(FloorDivide(unixMilliseconds, 1000));
    tm local {};
    if (!localtime_r(&seconds, &local))
        return 0;
    return static_cast<std::int64_t>(local.tm_gmtoff) * kMillisecondsPerSecond;
}

} // namespace

DWORD GetTickCount()
{
    return static_cast<DWORD>(GetTickCount64());
}

ULONGLONG GetTickCount64()
{
    ClockState& state = State();
    {
        std::lock_guard guard(state.lock);
        if (state.isVirtual)
            return state.virtualTickMilliseconds;
    }
    return static_cast<ULONGLONG>(ReadMilliseconds(CLOCK_MONOTONIC));
}

void GetSystemTime(SYSTEMTIME* time)
{
    *time = ToSystemTime(UnixMilliseconds());
}

void GetLocalTime(SYSTEMTIME* time)
{
    // Read once, so that the offset and the time it is added to belong to the same instant.
    const std::int64_t now = UnixMilliseconds();
    *time = ToSystemTime(now + ZoneOffsetMilliseconds(now));
}

void Sleep(DWORD milliseconds)
{
    if (ClockIsVirtual()) {
        ClockAdvance(milliseconds);
        return;
    }
    // nanosleep needs the nanoseconds below one second, hence the split: 2500 ms becomes 2 s and
    // 500,000,000 ns.
    timespec wait {static_cast<time_t>(milliseconds / 1000),
        static_cast<long>(milliseconds % 1000) * 1'000'000};
    while (nanosleep(&wait, &wait) != 0) {
        // interrupted by a signal: sleep on for what remains
    }
}

std::int64_t ClockUnixSeconds()
{
    return FloorDivide(UnixMilliseconds(), kMillisecondsPerSecond);
}

void ClockSetVirtual(std::int64_t unixMilliseconds, std::uint64_t tickMilliseconds)
{
    ClockState& state = State();
    std::lock_guard guard(state.lock);
    state.isVirtual = true;
    state.virtualUnixMilliseconds = unixMilliseconds;
    state.virtualTickMilliseconds = tickMilliseconds;
}

void ClockAdvance(std::uint64_t milliseconds)
{
    ClockState& state = State();
    std::lock_guard guard(state.lock);
    if (!state.isVirtual)
        return;
    state.virtualUnixMilliseconds += static_cast<std::int64_t>(milliseconds);
    state.virtualTickMilliseconds += milliseconds;
}

void ClockSetReal()
{
    ClockState& state = State();
    std::lock_guard guard(state.lock);
    state.isVirtual = false;
}

bool ClockIsVirtual()
{
    ClockState& state = State();
    std::lock_guard guard(state.lock);
    return state.isVirtual;
}

void ClockSetTimeZoneOffset(int minutesEastOfUtc)
{
    ClockState& state = State();
    std::lock_guard guard(state.lock);
    state.zoneOffsetMinutes = minutesEastOfUtc;
}

void ClockUseSystemTimeZone()
{
    ClockState& state = State();
    std::lock_guard guard(state.lock);
    state.zoneOffsetMinutes.reset();
}
