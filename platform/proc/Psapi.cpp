/*
 * Lists the modules of a process and turns the handles it gave out back into paths. Listing reads
 * the process table afresh and stores the paths under the process id; a name lookup reads only
 * that stored list, so it fails until the id has been listed. Each new listing replaces the former
 * one, and handles are then read against the new one. One mutex guards the lists, and the platform
 * reset empties them.
 */
#include "platform/proc/Psapi.h"

#include "platform/base/Platform.h"
#include "platform/proc/Process.h"
#include "platform/proc/ProcessTable.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

struct PsapiState {
    std::mutex mutex;
    std::map<DWORD, std::vector<std::u16string>> lists; // the last list read, by process id
};

PsapiState& State()
{
    static PsapiState state;
    return state;
}

void ResetLists()
{
    PsapiState& state = State();
    const std::lock_guard lock(state.mutex);
    state.lists.clear();
}

const bool g_registered = [] {
    PlatformRegisterReset(ResetLists);
    return true;
}();

// One is added so that the first module, index 0, does not get a null handle.
HMODULE ModuleHandle(std::size_t index)
{
    return reinterpret_cast<HMODULE>(index + 1);
}

} // namespace

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD bytesNeeded)
{
    const DWORD id = GetProcessId(process);
    // A null array is accepted when bytes is 0, which lets a caller ask for the needed size first.
    if (id == 0 || !bytesNeeded || (bytes > 0 && !modules)) {
        SetLastError(id == 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::optional<ProcessRecord> record = ProcessTableFind(id);
    if (!record) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::size_t count = record->modules.size();
    *bytesNeeded = static_cast<DWORD>(count * sizeof(HMODULE));
    // Only whole handles count: with 8-byte handles, 20 bytes and 5 modules, 2 are written while
    // bytesNeeded says 40.
    const std::size_t room = std::min<std::size_t>(count, bytes / sizeof(HMODULE));
    for (std::size_t index = 0; index < room; ++index)
        modules[index] = ModuleHandle(index);
    PsapiState& state = State();
    const std::lock_guard lock(state.mutex);
    state.lists[id] = std::move(record->modules);
    return TRUE;
}

DWORD GetModuleFileNameExW(HANDLE process, HMODULE module, LPWSTR fileName, DWORD size)
{
    const DWORD id = GetProcessId(process);
    if (id == 0 || !fileName || size == 0) {
        SetLastError(id == 0 ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return 0;
    }
    PsapiState& state = State();
    const std::lock_guard lock(state.mutex);
    const auto list = state.lists.find(id);
    // A null handle wraps to the largest index here and is refused below.
    const std::size_t index = reinterpret_cast<std::uintptr_t>(module) - 1;
    if (list == state.lists.end() || !module || index >= list->second.size()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const std::u16string& path = list->second[index];
    // One place is kept for the terminator: a path of 10 characters with size 8 is cut to 7, and 7
    // is returned.
    const std::size_t length = std::min<std::size_t>(path.size(), size - 1);
    std::copy_n(path.data(), length, fileName);
    fileName[length] = 0;
    return static_cast<DWORD>(length);
}
