/*
 * Keeps a list of file operations that are to fail and picks the fault that fires for a given
 * call. A firing fault comes back from FsFaultCheck as a hit, whose exit or error the caller then
 * carries out; FsFaultFires does both steps for calls with no partial result. The list and its
 * counters change under one mutex, while a flag read without it skips the search when no fault was
 * added.
 */
#include "platform/fs/FaultInjection.h"

#include "platform/base/Platform.h"
#include "platform/base/Utf.h"
#include "platform/fs/FsInternal.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <vector>

// Read without the lock on every file call, so a run without faults pays one load.
std::atomic<bool> fsinternal::g_anyFault {false};

namespace {

struct ListedFault {
    FsFault fault;
    std::optional<int> exitCode;
};

struct FaultList {
    std::mutex mutex;
    std::vector<ListedFault> faults;
    int firedCount = 0;
};

FaultList& Faults()
{
    static FaultList list;
    return list;
}

const bool kResetRegistered = (PlatformRegisterReset(&FsFaultClear), true);

void AddFault(FsFault fault, std::optional<int> exitCode)
{
    FaultList& list = Faults();
    std::lock_guard lock(list.mutex);
    list.faults.push_back({std::move(fault), exitCode});
    fsinternal::g_anyFault.store(true, std::memory_order_relaxed);
}

} // namespace

void FsFaultAdd(FsFault fault)
{
    AddFault(std::move(fault), std::nullopt);
}

void FsFaultAddExit(FsFault fault, int exitCode)
{
    AddFault(std::move(fault), exitCode);
}

void FsFaultClear()
{
    FaultList& list = Faults();
    std::lock_guard lock(list.mutex);
    list.faults.clear();
    list.firedCount = 0;
    // Only clearing lowers the flag; a list of spent faults still takes the full check.
    fsinternal::g_anyFault.store(false, std::memory_order_relaxed);
}

int FsFaultFiredCount()
{
    FaultList& list = Faults();
    std::lock_guard lock(list.mutex);
    return list.firedCount;
}

void FsFaultExitIfAsked(const FsFaultHit& hit)
{
    // _Exit runs no destructors or exit handlers, so no cleanup tidies what a killed process would
    // leave behind.
    if (hit.exitCode)
        std::_Exit(*hit.exitCode);
}

std::optional<FsFaultHit> FsFaultCheck(FsOperation operation, std::string_view nativePath)
{
    if (!fsinternal::AnyFaultSet())
        return std::nullopt;
    const std::u16string path = Utf8ToWide(nativePath);
    FaultList& list = Faults();
    std::lock_guard lock(list.mutex);
    for (ListedFault& listed : list.faults) {
        FsFault& fault = listed.fault;
        if (fault.operation != operation || fault.times == 0
            || !fsinternal::MatchesPathPattern(fault.pathPattern, path))
            continue;
        // With passFirst 2 and times 1, two matching calls pass, the third fires and later ones
        // find the fault spent. A call let through here can still meet a fault further down the
        // list.
        if (fault.passFirst > 0) {
            --fault.passFirst;
            continue;
        }
        if (fault.times > 0)
            --fault.times;
        ++list.firedCount;
        return FsFaultHit {fault.error, fault.bytesWrittenFirst, listed.exitCode};
    }
    return std::nullopt;
}

bool FsFaultFires(FsOperation operation, std::string_view nativePath)
{
    const std::optional<FsFaultHit> hit = FsFaultCheck(operation, nativePath);
    if (!hit)
        return false;
    FsFaultExitIfAsked(*hit);
    SetLastError(hit->error);
    return true;
}
