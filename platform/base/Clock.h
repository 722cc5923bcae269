#pragma once
// The one clock of the whole program. Code above platform/ reads time only through these calls,
// never through the C library, so tests can hold time still and move it on.
//
// Two modes:
// - real (the default): GetTickCount follows the system's monotonic clock, the time of day
//   follows the system clock, and Sleep waits.
// - virtual: time stands still until a test moves it. ClockSetVirtual fixes the time of day and
//   the tick count; ClockAdvance and Sleep move both forward together, and Sleep returns at once.
//
// Local time is UTC plus the zone's offset. By default the zone is the system's (with its
// daylight-saving rules); ClockSetTimeZoneOffset fixes it to a whole offset in minutes.
//
// The platform's reset (PlatformResetForTests) puts the clock back to real mode and the zone back
// to the system's.

#include "platform/base/WinTypes.h"

#include <cstdint>

// Milliseconds since an arbitrary start, wrapping around after 2^32 (about 49.7 days).
DWORD GetTickCount();
// The same count without the wrap-around (timers are scheduled on it).
ULONGLONG GetTickCount64();

// The time of day in UTC and in the local zone.
void GetSystemTime(SYSTEMTIME* time);
void GetLocalTime(SYSTEMTIME* time);

// Waits the given milliseconds; in virtual mode advances the clock instead.
void Sleep(DWORD milliseconds);

// Seconds since 1970-01-01 00:00 UTC, in place of the C library's time().
std::int64_t ClockUnixSeconds();

// --- For tests and platform backends ---

// Switches to virtual mode at the given time of day (milliseconds since 1970 in UTC) with the
// given tick count.
void ClockSetVirtual(std::int64_t unixMilliseconds, std::uint64_t tickMilliseconds = 0);

// Virtual mode: moves the time of day and the tick count forward. Ignored in real mode.
void ClockAdvance(std::uint64_t milliseconds);

// Back to real mode.
void ClockSetReal();
bool ClockIsVirtual();

// Fixes the local zone at UTC plus the given minutes (east of Greenwich positive: +60 for
// central Europe in winter), or returns it to the system's zone.
void ClockSetTimeZoneOffset(int minutesEastOfUtc);
void ClockUseSystemTimeZone();
