/*
 * Answers questions about running processes from /proc, or from a table that a test has put in its
 * place. Both queries look at the shared state under its mutex first and answer from the injected
 * table when one is set; otherwise they release the lock and read /proc afresh, so nothing is
 * cached between calls. Listing collects the numeric folder names and reads each process without
 * its modules, while a lookup by id also parses the memory map.
 */
#include "platform/proc/ProcessTable.h"

#include "platform/base/Platform.h"
#include "platform/base/Utf.h"
#include "platform/fs/NativeFile.h"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <set>
#include <string_view>

#include <dirent.h>
#include <unistd.h>

namespace {

struct TableState {
    std::mutex mutex;
    // An injected table that is empty still replaces /proc, which is why this is an optional and
    // not an emptiness test.
    std::optional<std::vector<ProcessRecord>> injected;
};

TableState& State()
{
    // Built on first use, so a call made from another file's static initialiser finds it ready.
    static TableState state;
    return state;
}

void ResetTable()
{
    ProcessTableUseSystem();
}

const bool g_registered = [] {
    PlatformRegisterReset(ResetTable);
    return true;
}();

std::optional<DWORD> ParseId(std::string_view text)
{
    DWORD id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    // The whole name must be a number: "123" passes, "12a" stops before its end, "self" fails at
    // once, and a value too large for a DWORD reports an error.
    if (error != std::errc() || end != text.data() + text.size() || id == 0)
        return std::nullopt;
    return id;
}

std::string ReadFirstLine(const std::string& path)
{
    std::string text = ReadNativeFile(path).value_or("");
    // Without a line end, find gives npos and min keeps the whole text; an unreadable file gives
    // an empty string.
    text.resize(std::min(text.find('\n'), text.size()));
    return text;
}

std::string ReadLink(const std::string& path)
{
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    // readlink cuts a long target silently, so a result that fills the buffer may be incomplete
    // and counts as unknown.
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    target.resize(static_cast<std::size_t>(length));
    // A file replaced or deleted while mapped keeps its old path with this mark.
    constexpr std::string_view deleted = " (deleted)";
    if (target.ends_with(deleted))
        target.resize(target.size() - deleted.size());
    return target;
}

// The parent id from /proc/<pid>/stat: the field after the state, which follows the ")" that
// ends the name (a name may hold spaces and parentheses itself).
DWORD ParentOf(const std::string& folder)
{
    const std::string stat = ReadFirstLine(folder + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    // For "12 (a) b) S 7 1" the rest is " S 7 1", so field 0 is the state and field 1 the parent
    // id, 7.
    const std::vector<std::string_view> fields = TextFields(std::string_view(stat).substr(close + 1));
    const std::optional<DWORD> parent
        = fields.size() >= 2 ? FieldNumber<DWORD>(fields[1]) : std::nullopt;
    return parent.value_or(0);
}

std::optional<ProcessRecord> ReadProcess(DWORD id, bool withModules)
{
    const std::string folder = "/proc/" + std::to_string(id);
    // The process can still end after this check; the reads below then fall back to 0 or empty
    // values instead of failing.
    if (::access(folder.c_str(), F_OK) != 0)
        return std::nullopt;
    ProcessRecord record;
    record.id = id;
    record.parentId = ParentOf(folder);
    const std::string exePath = ReadLink(folder + "/exe");
    record.executable = Utf8ToWide(exePath.empty() ? ReadFirstLine(folder + "/comm") : exePath);
    if (!withModules)
        return record;

    const std::string maps = ReadNativeFile(folder + "/maps").value_or("");
    std::set<std::string> seen;
    std::vector<std::string> modules;
    if (!exePath.empty()) {
        modules.push_back(exePath);
        // Entered up front so that the executable's own mapping does not list it a second time.
        seen.insert(exePath);
    }
    for (std::size_t start = 0; start < maps.size();) {
        const std::size_t end = std::min(maps.find('\n', start), maps.size());
        const std::string_view line = std::string_view(maps).substr(start, end - start);
        start = end + 1;
        // address perms offset device inode path (the path may hold blanks)
        const std::vector<std::string_view> fields = TextFields(line);
        // Mappings without a name have only five fields.
        if (fields.size() < 6)
            continue;
        const std::string_view perms = fields[1];
        // The field is a view into the line, so the pointer difference is the path's offset;
        // taking the rest of the line from there keeps blanks in the path.
        const std::size_t pathStart = static_cast<std::size_t>(fields[5].data() - line.data());
        std::string path(line.substr(pathStart));
        // In "r-xp" index 2 is the execute flag. The slash test drops special names such as
        // "[vdso]".
        if (perms.size() < 3 || perms[2] != 'x' || !path.starts_with('/'))
            continue;
        constexpr std::string_view deleted = " (deleted)";
        // Cut before the duplicate check, because ReadLink has cut the executable's path in the
        // same way and the two must compare equal.
        if (path.ends_with(deleted))
            path.resize(path.size() - deleted.size());
        if (seen.insert(path).second)
            modules.push_back(path);
    }
    for (const std::string& module : modules)
        record.modules.push_back(Utf8ToWide(module));
    return record;
}

} // namespace

std::vector<ProcessRecord> ProcessTableList()
{
    {
        TableState& state = State();
        const std::lock_guard lock(state.mutex);
        if (state.injected) {
            // Works on a copy, so the injected table keeps its modules for ProcessTableFind while
            // the list matches what /proc would give.
            std::vector<ProcessRecord> list = *state.injected;
            for (ProcessRecord& record : list)
                record.modules.clear();
            return list;
        }
    }
    std::vector<DWORD> ids;
    if (DIR* proc = ::opendir("/proc")) {
        while (const dirent* entry = ::readdir(proc)) {
            if (const std::optional<DWORD> id = ParseId(entry->d_name))
                ids.push_back(*id);
        }
        ::closedir(proc);
    }
    // readdir promises no order, but the list must come with ascending ids.
    std::sort(ids.begin(), ids.end());
    std::vector<ProcessRecord> list;
    for (const DWORD id : ids) {
        // A process that ended while the list was read is left out.
        if (std::optional<ProcessRecord> record = ReadProcess(id, false))
            list.push_back(std::move(*record));
    }
    return list;
}

std::optional<ProcessRecord> ProcessTableFind(DWORD id)
{
    {
        TableState& state = State();
        const std::lock_guard lock(state.mutex);
        if (state.injected) {
            for (const ProcessRecord& record : *state.injected) {
                if (record.id == id)
                    return record;
            }
            return std::nullopt;
        }
    }
    return id == 0 ? std::nullopt : ReadProcess(id, true);
}

void ProcessTableSetForTests(std::vector<ProcessRecord> table)
{
    // Sorted here once, so that ProcessTableList can hand the table out in id order as it stands.
    std::sort(table.begin(), table.end(),
        [](const ProcessRecord& a, const ProcessRecord& b) { return a.id < b.id; });
    TableState& state = State();
    const std::lock_guard lock(state.mutex);
    state.injected = std::move(table);
}

void ProcessTableUseSystem()
{
    TableState& state = State();
    const std::lock_guard lock(state.mutex);
    state.injected.reset();
}
