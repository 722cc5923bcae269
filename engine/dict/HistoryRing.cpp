/*
 * Keeps a browsing history in a ring where `current` is the entry shown and `newest` the end of
 * the forward path. The moves first ask CanGoBack or CanGoForward for a target place and change
 * `current` only when that succeeds. Both positions must stay within 0 to 31, since they index
 * `entries` directly.
 */
#include "engine/dict/HistoryRing.h"

#include <algorithm>

namespace {

// The remainder of a negative number is negative in C++, hence the added turn: -1 gives -1, then
// 31.
int Wrap(int position)
{
    return ((position % kHistoryPlaces) + kHistoryPlaces) % kHistoryPlaces;
}

int Steps(std::uint32_t argument)
{
    // More than a full turn can never be possible; keep the arithmetic small.
    return argument == 0 ? 1
                         : static_cast<int>(argument > kHistoryPlaces ? kHistoryPlaces : argument);
}

bool CanGoBack(const HistoryRing& ring, int steps, int& target)
{
    if (steps >= kHistoryPlaces)
        return false;
    target = Wrap(ring.current - steps);
    // Every place passed on the way must hold an entry and none may be the newest.
    for (int step = 1; step <= steps; ++step) {
        // In a full ring the place behind the oldest entry is the newest one. With newest = 5 and
        // current = 3, 29 steps reach place 6, but a 30th would land on 5 and is refused.
        const int place = Wrap(ring.current - step);
        if (place == ring.newest || ring.entries[place] == 0)
            return false;
    }
    return true;
}

bool CanGoForward(const HistoryRing& ring, int steps, int& target)
{
    // The distance may cross the ring's end: newest = 2 and current = 30 give Wrap(-28) = 4 steps
    // ahead.
    const int ahead = Wrap(ring.newest - ring.current);
    if (steps > ahead)
        return false;
    target = Wrap(ring.current + steps);
    return true;
}

} // namespace

std::int32_t HistCommand(std::uint32_t argument, int code, HistoryRing& ring)
{
    int target = 0;
    switch (code) {
    case kHistReset:
        ring = HistoryRing {};
        return 0;
    case kHistAdd:
        // Clearing comes before the store so that kHistContains cannot find an abandoned branch.
        // With current = 3 and newest = 5, places 5 and 4 are emptied and the new id goes into 4.
        while (ring.newest != ring.current) {
            ring.entries[ring.newest] = 0;
            ring.newest = static_cast<std::uint8_t>(Wrap(ring.newest - 1));
        }
        ring.current = ring.newest = static_cast<std::uint8_t>(Wrap(ring.current + 1));
        ring.entries[ring.current] = argument;
        return static_cast<std::int32_t>(argument);
    case kHistContains:
        if (argument == 0)
            return 0;
        // Every held place is reachable history (a reset and a new branch empty the others).
        return std::find(ring.entries.begin(), ring.entries.end(), argument) != ring.entries.end()
            ? 1
            : 0;
    case kHistCanGoBack:
        return CanGoBack(ring, Steps(argument), target) ? 1 : 0;
    case kHistGoBack:
        if (!CanGoBack(ring, Steps(argument), target))
            return 0;
        ring.current = static_cast<std::uint8_t>(target);
        return static_cast<std::int32_t>(ring.entries[target]);
    case kHistCanGoForward:
        return CanGoForward(ring, Steps(argument), target) ? 1 : 0;
    case kHistGoForward:
        if (!CanGoForward(ring, Steps(argument), target))
            return 0;
        ring.current = static_cast<std::uint8_t>(target);
        return static_cast<std::int32_t>(ring.entries[target]);
    default:
        return 0;
    }
}
