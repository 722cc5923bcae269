/*
 * Maps handle values to shared objects in one process-wide table behind a mutex. The lock covers
 * only the table itself: objects are closed and destroyed outside it, and callers keep them alive
 * through the shared pointers they were given.
 */
#include "platform/base/Handle.h"

#include <mutex>
#include <unordered_map>

namespace {

// Handle values count up in steps of 4 (as Windows handles do) and are never reused, so a stale
// handle can never name a newer object.
constexpr std::uintptr_t kHandleStep = 4;

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    // Starting at one step keeps 0 unused, so a null handle is never found.
    std::uintptr_t nextValue = kHandleStep;
};

HandleTable& Table()
{
    static HandleTable table;
    return table;
}

} // namespace

HANDLE HandleTableInsert(std::shared_ptr<KernelObject> object)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const std::uintptr_t value = table.nextValue;
    table.nextValue += kHandleStep;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> HandleTableLookup(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    if (found == table.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The pointer is copied before the lock is released, so a removal on another thread cannot
    // destroy the object in between.
    return found->second;
}

bool HandleTableRemove(HANDLE handle)
{
    // Destroying it under the lock would deadlock if its destructor came back to this table, as
    // the mutex is not recursive.
    std::shared_ptr<KernelObject> removed; // destroyed after the lock is released
    HandleTable& table = Table();
    {
        std::lock_guard lock(table.mutex);
        const auto found = table.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (found == table.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        removed = std::move(found->second);
        table.objects.erase(found);
    }
    return true;
}

BOOL CloseHandle(HANDLE handle)
{
    std::shared_ptr<KernelObject> object = HandleTableLookup(handle);
    // Two threads closing the same handle may both find the object, but only one removal succeeds,
    // so Close runs once for the handle.
    if (!object || !HandleTableRemove(handle))
        return FALSE;
    return object->Close() ? TRUE : FALSE;
}
