#pragma once
// The names of a NUL-separated list ended by an empty name, for comparing lists in tests.

#include <cstring>
#include <string>
#include <vector>

inline std::vector<std::string> Names(const char* list)
{
    std::vector<std::string> names;
    for (const char* name = list; *name; name += std::strlen(name) + 1)
        names.emplace_back(name);
    return names;
}
