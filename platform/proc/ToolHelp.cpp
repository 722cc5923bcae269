/*
 * Offers a frozen view of the process table that callers walk entry by entry. Creating a snapshot
 * copies the requested lists into a kernel object behind a handle, and later changes in the system
 * do not show in it. The First and Next calls share one routine per list, which checks the handle
 * and the entry's size, rewinds for First, and then copies out one record and advances under the
 * object's mutex.
 */
#include "platform/proc/ToolHelp.h"

#include "platform/base/WideString.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/Process.h"
#include "platform/proc/ProcessTable.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

class SnapshotObject : public KernelObject {
public:
    std::mutex mutex;
    DWORD processId = 0;
    std::vector<ProcessRecord> processes;
    std::vector<std::u16string> modules;
    // The read position serves both lists, so a walk of either one has to begin with its First
    // call.
    std::size_t next = 0;
};

// The array's size is deduced, and one place is kept for the terminator: "abcde" in a field of 4
// becomes "abc" and a 0.
template <std::size_t Size> void CopyField(WCHAR (&field)[Size], std::u16string_view text)
{
    const std::size_t length = std::min(text.size(), Size - 1);
    std::copy_n(text.data(), length, field);
    field[length] = 0;
}

template <typename Entry>
std::shared_ptr<SnapshotObject> Start(HANDLE snapshot, Entry* entry, bool first)
{
    auto object = HandleTableLookupAs<SnapshotObject>(snapshot);
    if (!object)
        return nullptr;
    // The size must match exactly, so the caller sets dwSize before the first call. The check
    // comes before the rewind, so a refused call leaves the position alone.
    if (!entry || entry->dwSize != sizeof(Entry)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (first) {
        const std::lock_guard lock(object->mutex);
        object->next = 0;
    }
    return object;
}

BOOL NextProcess(HANDLE snapshot, LPPROCESSENTRY32W entry, bool first)
{
    const auto object = Start(snapshot, entry, first);
    if (!object)
        return FALSE;
    const std::lock_guard lock(object->mutex);
    if (object->next >= object->processes.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const ProcessRecord& process = object->processes[object->next++];
    *entry = PROCESSENTRY32W {};
    // Clearing the entry wiped its size; setting it again lets the caller pass the same entry to
    // the next call.
    entry->dwSize = sizeof(PROCESSENTRY32W);
    entry->th32ProcessID = process.id;
    entry->th32ParentProcessID = process.parentId;
    // A fixed value, as the process table holds no thread count.
    entry->cntThreads = 1;
    CopyField(entry->szExeFile, process.executable);
    return TRUE;
}

BOOL NextModule(HANDLE snapshot, LPMODULEENTRY32W entry, bool first)
{
    const auto object = Start(snapshot, entry, first);
    if (!object)
        return FALSE;
    const std::lock_guard lock(object->mutex);
    if (object->next >= object->modules.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    const std::u16string& path = object->modules[object->next++];
    *entry = MODULEENTRY32W {};
    entry->dwSize = sizeof(MODULEENTRY32W);
    entry->th32ProcessID = object->processId;
    // Both usage counts are fixed as well; the table records only paths.
    entry->GlblcntUsage = 1;
    entry->ProccntUsage = 1;
    // The short name is the last part of the path, and each field is cut to its own size.
    CopyField(entry->szModule, PathFileName(path));
    CopyField(entry->szExePath, path);
    return TRUE;
}

} // namespace

HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId)
{
    auto snapshot = std::make_shared<SnapshotObject>();
    if (flags & TH32CS_SNAPPROCESS)
        snapshot->processes = ProcessTableList();
    if (flags & TH32CS_SNAPMODULE) {
        // processId matters only for the module list; a snapshot of processes alone ignores it.
        // With both flags set, one object carries both lists.
        snapshot->processId = processId == 0 ? GetCurrentProcessId() : processId;
        std::optional<ProcessRecord> process = ProcessTableFind(snapshot->processId);
        if (!process) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        snapshot->modules = std::move(process->modules);
    }
    // With neither flag the steps above did nothing, so the empty object is dropped here without
    // getting a handle.
    if (!(flags & (TH32CS_SNAPPROCESS | TH32CS_SNAPMODULE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    return HandleTableInsert(std::move(snapshot));
}

BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return NextProcess(snapshot, entry, true);
}

BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry)
{
    return NextProcess(snapshot, entry, false);
}

BOOL Module32FirstW(HANDLE snapshot, LPMODULEENTRY32W entry)
{
    return NextModule(snapshot, entry, true);
}

BOOL Module32NextW(HANDLE snapshot, LPMODULEENTRY32W entry)
{
    return NextModule(snapshot, entry, false);
}
