/*
 * Holds timers by window and id, with a second index ordered by due time and a third listing the
 * ids of each window. Set, Kill and Reschedule must keep the indexes in step. FirstDue changes
 * nothing, so a caller that fires a timer must call Reschedule or Kill, or the same entry comes
 * back.
 */
#include "platform/win/TimerTable.h"

namespace {

constexpr UINT kMinimumInterval = 10;

} // namespace

TimerTable::Key TimerTable::MakeKey(HWND window, UINT_PTR id)
{
    return Key {reinterpret_cast<std::uintptr_t>(window), id};
}

void TimerTable::Set(
    HWND window, UINT_PTR id, UINT interval, TIMERPROC procedure, std::uint64_t now)
{
    const Key key = MakeKey(window, id);
    // The due time is part of the ordered key, so the old key must go before the entry's due time
    // is overwritten; otherwise a stale one would remain.
    if (const auto found = m_timers.find(key); found != m_timers.end())
        m_byDue.erase(DueKey {found->second.due, key});
    TimerEntry& entry = m_timers[key];
    entry.window = window;
    entry.id = id;
    // An interval of 3 becomes 10, so a timer set at 1000 is due at 1010.
    entry.interval = interval < kMinimumInterval ? kMinimumInterval : interval;
    entry.procedure = procedure;
    entry.due = now + entry.interval;
    m_byDue.insert(DueKey {entry.due, key});
    m_byWindow[key.first].insert(id);
}

bool TimerTable::Kill(HWND window, UINT_PTR id)
{
    const Key key = MakeKey(window, id);
    const auto found = m_timers.find(key);
    if (found == m_timers.end())
        return false;
    m_byDue.erase(DueKey {found->second.due, key});
    m_timers.erase(found);
    if (const auto ids = m_byWindow.find(key.first); ids != m_byWindow.end()) {
        ids->second.erase(id);
        if (ids->second.empty())
            m_byWindow.erase(ids);
    }
    return true;
}

void TimerTable::KillAllOf(HWND window)
{
    const auto ids = m_byWindow.find(reinterpret_cast<std::uintptr_t>(window));
    if (ids == m_byWindow.end())
        return;
    // Kill erases from this very set and may remove it altogether, so the loop runs over a copy.
    const std::set<UINT_PTR> copy = ids->second;
    for (const UINT_PTR id : copy)
        Kill(window, id);
}

bool TimerTable::Has(HWND window, UINT_PTR id) const
{
    return m_timers.count(MakeKey(window, id)) != 0;
}

UINT_PTR TimerTable::NewThreadTimerId()
{
    // Zero is skipped, also after the counter wraps, and so are ids still in use.
    while (m_nextThreadId == 0 || Has(nullptr, m_nextThreadId))
        ++m_nextThreadId;
    return m_nextThreadId++;
}

std::optional<TimerEntry> TimerTable::FirstDue(std::uint64_t now, HWND filter, bool anyWindow) const
{
    for (const DueKey& due : m_byDue) {
        // Entries come in due order, so the first one in the future ends the search.
        if (due.first > now)
            return std::nullopt;
        const TimerEntry& entry = m_timers.at(due.second);
        if (anyWindow || entry.window == filter)
            return entry;
    }
    return std::nullopt;
}

void TimerTable::Reschedule(HWND window, UINT_PTR id, std::uint64_t now)
{
    const Key key = MakeKey(window, id);
    const auto found = m_timers.find(key);
    if (found == m_timers.end())
        return;
    m_byDue.erase(DueKey {found->second.due, key});
    // Counted from now, not from the old due time, so missed periods are not made up: interval
    // 100, due 1000, handled at 1350, gives 1450.
    found->second.due = now + found->second.interval;
    m_byDue.insert(DueKey {found->second.due, key});
}

std::optional<std::uint64_t> TimerTable::NextDue() const
{
    if (m_byDue.empty())
        return std::nullopt;
    return m_byDue.begin()->first;
}

void TimerTable::Clear()
{
    m_timers.clear();
    m_byDue.clear();
    m_byWindow.clear();
    m_nextThreadId = 1;
}
