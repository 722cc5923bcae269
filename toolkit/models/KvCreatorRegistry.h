#pragma once
// A process-wide table from an exact, case-sensitive name to a creator function, one per kind of
// object a skin names (data models, cell renderers, cell editors, tooltip renderers). The test
// fixtures empty every registry and register the built-in creators again before each test.

#include "platform/base/WinTypes.h"

#include <map>
#include <string>

template <typename Creator> class KvCreatorRegistry {
public:
    // Registers creator under name, replacing a creator registered before; nullptr unregisters.
    void Register(const WCHAR* name, Creator creator)
    {
        if (!name)
            return;
        if (creator)
            m_creators[name] = creator;
        else
            m_creators.erase(name);
    }
    // nullptr when no creator has that name.
    Creator Find(const WCHAR* name) const
    {
        if (!name)
            return nullptr;
        const auto found = m_creators.find(name);
        return found == m_creators.end() ? nullptr : found->second;
    }
    void Clear() { m_creators.clear(); }

private:
    std::map<std::u16string, Creator, std::less<>> m_creators;
};
