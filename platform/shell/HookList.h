#pragma once
// The installed procedures of one kind of in-process hook, in the order of installing. Handles
// are small numbers never handed out twice while the process lives. A procedure may unhook
// itself or another one while the list is being called: each is looked up again before its call.

#include <algorithm>
#include <cstdint>
#include <vector>

template <typename Handle, typename Entry>
class HookList {
public:
    // Stores entry under a new handle (written into entry.handle) and returns the handle.
    Handle Add(Entry entry)
    {
        entry.handle = reinterpret_cast<Handle>(m_next++);
        m_entries.push_back(entry);
        return entry.handle;
    }
    // False when no entry has that handle.
    bool Remove(Handle handle)
    {
        return std::erase_if(m_entries, [handle](const Entry& e) { return e.handle == handle; })
            != 0;
    }
    bool Empty() const { return m_entries.empty(); }
    void Clear() { m_entries.clear(); }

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
    std::vector<Entry> m_entries;
    std::uintptr_t m_next = 0x100;
};
