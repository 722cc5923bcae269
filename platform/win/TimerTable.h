#pragma once
// The timers of the window core: found by (window, id) through a hash and ordered by due time
// through an ordered set, so setting, restarting and killing a timer cost O(log n) however many
// timers run (a timer restarted on every pointer move stays cheap).

#include "platform/win/WinUserTypes.h"

#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <utility>

struct TimerEntry {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    TIMERPROC procedure = nullptr;
    std::uint64_t due = 0;
};

class TimerTable {
public:
    // Starts or replaces the timer (window, id); intervals below 10 ms become 10.
    void Set(HWND window, UINT_PTR id, UINT interval, TIMERPROC procedure, std::uint64_t now);
    bool Kill(HWND window, UINT_PTR id);
    // Every timer of the window dies with it.
    void KillAllOf(HWND window);
    bool Has(HWND window, UINT_PTR id) const;
    // A new id for a timer without a window: non-zero and not in use.
    UINT_PTR NewThreadTimerId();

    // The earliest timer due at `now` that passes the window filter (null: any), or none.
    std::optional<TimerEntry> FirstDue(std::uint64_t now, HWND filter, bool anyWindow) const;
    // After its WM_TIMER was generated the next due time is now + interval, so a long handler
    // causes no burst of catch-up ticks.
    void Reschedule(HWND window, UINT_PTR id, std::uint64_t now);
    std::optional<std::uint64_t> NextDue() const;
    void Clear();

private:
    using Key = std::pair<std::uintptr_t, UINT_PTR>;
    struct KeyHash {
        std::size_t operator()(const Key& key) const
        {
            return std::hash<std::uintptr_t>()(key.first) * 31 + std::hash<UINT_PTR>()(key.second);
        }
    };
    using DueKey = std::pair<std::uint64_t, Key>;

    static Key MakeKey(HWND window, UINT_PTR id);

    std::unordered_map<Key, TimerEntry, KeyHash> m_timers;
    std::set<DueKey> m_byDue;
    std::unordered_map<std::uintptr_t, std::set<UINT_PTR>> m_byWindow;
    UINT_PTR m_nextThreadId = 1;
};
