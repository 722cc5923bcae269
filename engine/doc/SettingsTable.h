#pragma once
// The process-wide SettingsTable: every persistent setting of the document as a named engine-text
// value. It is built from fixed default rows, filled from the registry (SettingsRegistry.h), read
// and changed by name while the program runs, and written back at exit, changed rows only.
//
// The live table holds, in order: the numbered "Dict" rows (set specifications) and "Hist" rows
// (history), the engine's default rows whose groups pass the caller's group set, and the caller's
// own rows. Values are engine text, in which a backslash is escaped as two backslashes.

#include <cstdint>
#include <span>
#include <string>

inline constexpr std::size_t kConfigNameMax = 11; // a row name or key holds at most 11 bytes
inline constexpr int kConfigListRows = 64; // "Dict" and "Hist" rows of the engine's table
inline constexpr std::uint16_t kConfigRowChanged = 1;

// One row. In a table of default rows `flags` is the row's group mask (0: every group) and
// `value` its default text; in the live table `flags` bit 0 marks a row changed since start.
struct ConfigRow {
    std::uint16_t flags = 0;
    std::string name;
    std::string value;
};

// Builds the table anew (a previous table is freed) with `dictRows` "Dict" and `histRows` "Hist"
// rows (at most 64 each), the engine rows whose groups are 0 or share a bit with `groups`, and
// `extraRows` up to the first row with an empty name. `exePath` (UTF-16, may be empty) gives the
// program folder that an empty "DirBin" stands for: the path up to and including its last
// backslash, as engine text of at most 254 bytes.
void DocConfigCreate(int dictRows, int histRows, std::uint16_t groups,
    std::span<const ConfigRow> extraRows, std::u16string_view exePath);
// The engine's own form: 64 rows each.
void DocConfigCreate(
    std::uint16_t groups, std::span<const ConfigRow> extraRows, std::u16string_view exePath);
void DocConfigFree();
bool DocConfigExists();

// The key of a setting: "Dict", "Hist" and "DirExt" take index + 1 in decimal ("Dict" with index
// 0 is "Dict1"); other names are used as they are. Empty when the key would exceed 11 bytes or
// the index is negative.
std::string ConfigKeyName(const char* name, int index);

// The row of that key (exact, case-sensitive match), or null.
ConfigRow* DocConfigFindRow(const char* name, int index);
// Every row of the live table in order (empty when there is no table).
std::span<ConfigRow> DocConfigRows();
// The executable's folder as engine text ending in an escaped backslash, or empty.
const std::string& DocConfigExeFolder();

// The row's value. With `out` the value is copied there (cut at its size, terminated) and
// out.data() is returned; without, the stored value itself, valid until the row changes. Null
// when no row has that key (then `out` is untouched).
const char* DocConfigGet(const char* name, int index, std::span<char> out = {});
// Stores the value and marks the row changed; nothing happens without such a row.
void DocConfigSet(const char* name, int index, const char* value);
void DocConfigSetInt(const char* name, std::int32_t value);
// Stores the value without marking the row changed.
void ConfigRowSetValue(ConfigRow& row, const char* value);
