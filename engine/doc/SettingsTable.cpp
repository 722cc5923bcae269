/*
 * Holds the settings in one heap-allocated table behind a file-level pointer that is null until
 * creation and again after a free or an engine reset. Readers and writers turn a name and index
 * into a key and scan the rows for it. Row pointers, spans and stored text handed out point into
 * the table, so none may be kept across a create, free or reset.
 */
#include "engine/doc/SettingsTable.h"

#include "engine/EngineReset.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

namespace {

inline constexpr std::size_t kExeFolderMax = 254;

struct SettingsTable {
    // Rows are added only while the table is being built, so their addresses stay fixed for the
    // table's life.
    std::vector<ConfigRow> rows;
    std::string exeFolder;
};

std::unique_ptr<SettingsTable> g_table;

struct EngineDefaultRow {
    std::uint16_t groups;
    const char* name;
    const char* defaultText;
};

// The first number is a group mask. With groups 6, the rows of masks 2 and 4 join those of mask 0,
// while "ActLang" and the rows of mask 16 stay out.
constexpr std::array<EngineDefaultRow, 12> kEngineRows {{
    {0, "DirBin", ""},
    {0, "DirWbx", ""},
    {0, "DirUsr", ""},
    {0, "ActDict", "0"},
    {0, "ActFont", ""},
    {1, "ActLang", "en"},
    {2, "OptFind", "BMF"},
    {2, "OptFull", "ETXDCSYNU+"},
    {16, "OptRels", "STUMCO*"},
    {16, "OptTeac", "A"},
    {4, "WinMini", ""},
    {4, "WinStnd", ""},
}};

std::string ExeFolderOf(std::u16string_view exePath)
{
    const std::string path = EngineTextFromWide(exePath, kExeFolderMax);
    const std::size_t last = path.find_last_of("\\/");
    // Keeps the separator itself. Since a backslash is escaped as two, the last one found is the
    // second of its pair and both stay.
    return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

void ResetSettingsTable()
{
    g_table.reset();
}

// Initializing this constant registers the reset during static initialization, so no caller has to
// do it.
const bool kResetRegistered = [] {
    EngineRegisterReset(&ResetSettingsTable);
    return true;
}();

} // namespace

void DocConfigCreate(int dictRows, int histRows, std::uint16_t groups,
    std::span<const ConfigRow> extraRows, std::u16string_view exePath)
{
    auto table = std::make_unique<SettingsTable>();
    // Every row at once: grown by doubling, the table's earlier copies would touch three times
    // the memory of the rows at every start.
    table->rows.reserve(static_cast<std::size_t>(std::clamp(dictRows, 0, kConfigListRows)
                            + std::clamp(histRows, 0, kConfigListRows))
        + kEngineRows.size() + extraRows.size());
    // A list's keys ("Dict1" to "Dict64") written in place: ConfigKeyName's checks and number
    // conversion for each of the 128 rows took more instructions than the rest of the table.
    const auto addList = [&](std::string_view name, int count) {
        char key[kConfigNameMax];
        const auto digits = std::copy(name.begin(), name.end(), key);
        for (int index = 0; index < std::clamp(count, 0, kConfigListRows); ++index) {
            // Each turn overwrites the digits behind the fixed prefix. The buffer has no
            // terminator, so the name is taken by length: "Dict64" is 6 bytes.
            char* end = std::to_chars(digits, key + sizeof key, index + 1).ptr;
            table->rows.emplace_back().name.assign(key, static_cast<std::size_t>(end - key));
        }
    };
    addList("Dict", dictRows);
    addList("Hist", histRows);
    for (const EngineDefaultRow& row : kEngineRows) {
        // The flags start at 0 instead of copying the mask: in a live row bit 0 means changed, so
        // mask 1 would get "ActLang" written back at every save.
        if (row.groups == 0 || (row.groups & groups) != 0)
            table->rows.push_back(ConfigRow {0, row.name, row.defaultText});
    }
    for (const ConfigRow& row : extraRows) {
        if (row.name.empty())
            break;
        // Extra rows are not tested against the groups, and their flags are dropped too.
        table->rows.push_back(ConfigRow {0, row.name.substr(0, kConfigNameMax), row.value});
    }
    table->exeFolder = ExeFolderOf(exePath);
    // The old table is freed only here, so a failed allocation above leaves it in use, and the
    // extra rows are read before it goes.
    g_table = std::move(table);
}

void DocConfigCreate(
    std::uint16_t groups, std::span<const ConfigRow> extraRows, std::u16string_view exePath)
{
    DocConfigCreate(kConfigListRows, kConfigListRows, groups, extraRows, exePath);
}

void DocConfigFree()
{
    g_table.reset();
}

bool DocConfigExists()
{
    return g_table != nullptr;
}

std::string ConfigKeyName(const char* name, int index)
{
    if (!name)
        return {};
    std::string key = name;
    if (key == "Dict" || key == "Hist" || key == "DirExt") {
        if (index < 0)
            return {};
        // Widened before adding, so the largest int cannot overflow; its key is then longer than
        // 11 bytes and comes back empty. The last "Dict" index that fits is 9999998, giving
        // "Dict9999999".
        key += std::to_string(static_cast<long long>(index) + 1);
    }
    return key.size() <= kConfigNameMax ? key : std::string();
}

ConfigRow* DocConfigFindRow(const char* name, int index)
{
    if (!g_table)
        return nullptr;
    const std::string key = ConfigKeyName(name, index);
    if (key.empty())
        return nullptr;
    for (ConfigRow& row : g_table->rows) {
        // The first match wins, so an extra row named like an engine row is never reached by name.
        if (row.name == key)
            return &row;
    }
    return nullptr;
}

std::span<ConfigRow> DocConfigRows()
{
    if (!g_table)
        return {};
    return g_table->rows;
}

const std::string& DocConfigExeFolder()
{
    // A static empty string gives the returned reference something to refer to when there is no
    // table.
    static const std::string kNone;
    return g_table ? g_table->exeFolder : kNone;
}

const char* DocConfigGet(const char* name, int index, std::span<char> out)
{
    const ConfigRow* row = DocConfigFindRow(name, index);
    if (!row)
        return nullptr;
    if (out.empty())
        return row->value.c_str();
    TextStrCopy(out.data(), out.size(), row->value.c_str());
    return out.data();
}

void DocConfigSet(const char* name, int index, const char* value)
{
    ConfigRow* row = DocConfigFindRow(name, index);
    if (!row)
        return;
    ConfigRowSetValue(*row, value);
    // The mark is set even when the new value equals the old one.
    row->flags |= kConfigRowChanged;
}

void DocConfigSetInt(const char* name, std::int32_t value)
{
    // Index 0 matters only for the numbered names, where it selects the first row.
    DocConfigSet(name, 0, std::to_string(value).c_str());
}

void ConfigRowSetValue(ConfigRow& row, const char* value)
{
    row.value = value ? value : "";
}
