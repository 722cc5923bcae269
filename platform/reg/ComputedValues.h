#pragma once
// Values the registry computes instead of storing: other platform areas answer them from the
// system (the "Shell Folders" from the XDG folders, the performance counter names). A stored value
// of the same name wins, so a hive can pin one. The key of a computed value opens for reading even
// when the hive holds no such key; opening it for writing, or RegCreateKeyExW, makes the stored
// key as usual.
//
// HKEY_PERFORMANCE_DATA answers RegQueryValueExW from one performance-data source, by value name.

#include "platform/base/WinTypes.h"
#include "platform/reg/Registry.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RegComputedData {
    DWORD type = REG_SZ;
    std::vector<std::uint8_t> data; // REG_SZ text with its terminator
};

// nullopt when the value has no answer now (it then counts as missing).
using RegComputeFunction = std::function<std::optional<RegComputedData>()>;

// Adds a computed value of HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE or HKEY_CLASSES_ROOT. Key paths
// and value names compare ignoring ASCII case. Platform areas call it from a static initialiser.
void RegistryAddComputedValue(HKEY root, std::u16string_view keyPath, std::u16string_view valueName,
    RegComputeFunction compute);

// Adds the "Shell Folders" and program folders (reg/ShellFolders.cpp). The computed values call
// it once, before their first lookup: a program that never reads one does not build them at start.
void RegistryAddShellFolders();

// The REG_SZ data of a text (its UTF-16 units and a terminator).
RegComputedData RegTextData(std::u16string_view text);

// The source of HKEY_PERFORMANCE_DATA: the data block for a value name. The first source set is
// the platform's own; a later one (a test's) lasts until the test reset.
using RegPerformanceSource
    = std::function<std::vector<std::uint8_t>(std::u16string_view valueName)>;
void RegistrySetPerformanceData(RegPerformanceSource source);

// For the registry calls: whether a key path (names below the root) is a computed key or lies on
// the way to one; the computed value, if any; the performance data of a value name.
bool RegComputedKeyExists(HKEY root, const std::vector<std::u16string>& path);
std::optional<RegComputedData> RegComputedFind(
    HKEY root, const std::vector<std::u16string>& path, std::u16string_view valueName);
std::optional<std::vector<std::uint8_t>> RegPerformanceData(std::u16string_view valueName);
