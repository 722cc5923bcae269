/*
 * Reads folder settings from the settings rows and brings them into the form the callers can
 * append a file name to. One DocConfigGetDir works on a copy in the caller's buffer, the other
 * rewrites the row's value and returns a pointer into it. DirListMerge is separate from the rows:
 * it turns a semicolon list in memory into zero-separated names and adds further ones.
 */
#include "engine/doc/FolderSettings.h"

#include "engine/doc/SettingsTable.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A separator appended by the engine is an escaped backslash.
constexpr std::string_view kSeparator = "\\\\";

bool EndsWithSeparator(std::string_view folder)
{
    // One trailing backslash is enough, so the escaped pair counts as well, and so does a forward
    // slash.
    return !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
}

// Empty items stay empty: in "a;;b/" only "a" gets a separator. Running it on its own result
// changes nothing, which lets DocConfigGetDir store the result back on every call.
std::string WithSeparators(std::string_view list)
{
    std::string result;
    for (;;) {
        const std::size_t semicolon = list.find(';');
        const std::string_view folder = list.substr(0, semicolon);
        result += folder;
        if (!folder.empty() && !EndsWithSeparator(folder))
            result += kSeparator;
        if (semicolon == std::string_view::npos)
            return result;
        result += ';';
        list.remove_prefix(semicolon + 1);
    }
}

std::string FolderValue(const ConfigRow& row)
{
    if (row.name == "DirBin" && row.value.empty())
        return DocConfigExeFolder();
    return WithSeparators(row.value);
}

} // namespace

const char* DocConfigGetDir(const char* name, std::span<char> out, const char* subfolder)
{
    const ConfigRow* row = DocConfigFindRow(name, 0);
    if (!row || out.empty())
        return nullptr;
    std::string folder = FolderValue(*row);
    if (subfolder && *subfolder) {
        // The name goes after the whole value, so in a list of folders only the last one gets the
        // subfolder.
        folder += subfolder;
        if (!EndsWithSeparator(folder))
            folder += kSeparator;
    }
    if (folder.size() >= out.size())
        folder.clear();
    std::memcpy(out.data(), folder.c_str(), folder.size() + 1);
    return out.data();
}

const char* DocConfigGetDir(const char* name)
{
    ConfigRow* row = DocConfigFindRow(name, 0);
    if (!row)
        return nullptr;
    if (row->name == "DirBin" && row->value.empty())
        return DocConfigExeFolder().c_str();
    // Assigning to the value can move its text, so pointers returned by an earlier call for the
    // same row should not be kept.
    row->value = WithSeparators(row->value);
    return row->value.c_str();
}

const char* DocGetBinSubdir(std::span<char> out, const char* subfolder)
{
    return DocConfigGetDir("DirBin", out, subfolder);
}

void DocConfigSetDirWbx(const char* value)
{
    if (ConfigRow* row = DocConfigFindRow("DirWbx", 0))
        ConfigRowSetValue(*row, value);
}

void DirListMerge(std::span<char> list, const char* extra)
{
    if (list.empty())
        return;
    // The names are copied out first because the result is written over the same memory they are
    // read from.
    std::vector<std::string> names;
    const std::string_view text(list.data(),
        static_cast<std::size_t>(std::find(list.begin(), list.end(), 0) - list.begin()));
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t semicolon = std::min(text.find(';', start), text.size());
        if (semicolon > start)
            names.emplace_back(text.substr(start, semicolon - start));
        start = semicolon + 1;
    }
    for (const char* name = extra; name && *name; name += std::strlen(name) + 1) {
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.emplace_back(name);
    }
    // Each name takes its length and a zero; the list ends with one more zero.
    std::size_t at = 0;
    for (const std::string& name : names) {
        // The 2 covers the name's own zero and the final one, so there is room left for the end of
        // the list after each copy. In a list of 8 bytes a first name of 6 fits and one of 7 is
        // dropped; a shorter name after it can still go in.
        if (name.size() + 2 > list.size() - at)
            continue;
        std::memcpy(list.data() + at, name.c_str(), name.size() + 1);
        at += name.size() + 1;
    }
    list[at] = 0;
}
