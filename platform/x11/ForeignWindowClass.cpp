/*
 * Keeps a table from process id to declared window class behind one mutex, so that assigning,
 * looking up and resetting may happen on different threads. Lookups return a copy, which stays
 * good after the lock is released.
 */
#include "platform/x11/ForeignWindowClass.h"

#include "platform/base/Platform.h"

#include <map>
#include <mutex>

namespace {

struct Assigned {
    std::mutex mutex;
    std::map<DWORD, std::u16string> classes;
};

Assigned& Table()
{
    static auto* table = new Assigned;
    return *table;
}

void ResetAssigned()
{
    Assigned& table = Table();
    std::lock_guard lock(table.mutex);
    table.classes.clear();
}

// Registered during static initialization; Table() builds its object on first use, so
// initialization order does not matter.
const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetAssigned);
    return true;
}();

} // namespace

void AssignForeignWindowClass(DWORD processId, std::u16string_view className)
{
    Assigned& table = Table();
    std::lock_guard lock(table.mutex);
    if (className.empty())
        table.classes.erase(processId);
    else
        table.classes[processId] = std::u16string(className);
}

std::u16string AssignedForeignWindowClass(DWORD processId)
{
    Assigned& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.classes.find(processId);
    return found == table.classes.end() ? std::u16string() : found->second;
}
