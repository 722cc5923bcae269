#pragma once
// The performance data of the process list, as the NT family serves it through the registry: the
// counter names (the "Counters" value of the English perflib key, pairs of index and name) and,
// under HKEY_PERFORMANCE_DATA, a data block for the "Process" object with one instance per process
// of the process table (named by its executable's file name without extension) and the "_Total"
// instance. Both are registered with the registry when the platform starts.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr DWORD kPerfProcessObjectIndex = 230;
inline constexpr DWORD kPerfIdProcessCounterIndex = 784;

// The data block for a value name: the "Process" object for its index ("230"), else a block
// without objects.
std::vector<std::uint8_t> BuildProcessPerfData(std::u16string_view valueName);
