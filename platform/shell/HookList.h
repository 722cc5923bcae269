#pragma once
// The installed procedures of one kind of in-process hook, in the order of installing. Handles
// are small numbers never handed out twice while the process lives. A procedure may unhook
// itself or another one while the list is being called: each is looked up again before its call.
// The list tells its watch function at each install (true) and when it holds no procedure any
// more (false), so the source of the events is watched only while someone listens.

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename Handle, typename Entry>
class HookList {
public:
    explicit HookList(void (*watch)(bool on)) : m_watch(watch) { }

    // Stores entry under a new handle (written into entry.handle) and returns the handle.
    Handle Add(Entry entry)
    {
        entry.handle = reinterpret_cast<Handle>(m_next++);
        m_entries.push_back(entry);
        m_watch(true);
        return entry.handle;
    }
    // False when no entry has that handle.
    bool Remove(Handle handle)
    {
        if (std::erase_if(m_entries, [handle](const Entry& e) { return e.handle == handle; }) == 0)
            return false;
        if (m_entries.empty())
            m_watch(false);
        return true;
    }
    // Removes every procedure (the watch is told, also when there was none).
    void Clear()
    {
        m_entries.clear();
        m_watch(false);
    }

    // Calls call(entry) for each entry installed when the round began and still installed when
    // its turn comes.
    template <typename Call>
    void ForEachLive(Call call) const
    {
        for (const Entry& entry : std::vector<Entry>(m_entries)) {
            if (std::any_of(m_entries.begin(), m_entries.end(),
                    [&entry](const Entry& e) { return e.handle == entry.handle; }))
                call(entry);
        }
    }

private:
    void (*m_watch)(bool on);
    std::vector<Entry> m_entries;
    std::uintptr_t m_next = 0x100;
};
