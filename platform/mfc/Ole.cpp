/*
 * Keeps an atomic test switch that decides the answer of AfxOleInit, and registers a platform
 * reset callback that clears it.
 */
#include "platform/mfc/Ole.h"

#include "platform/base/Platform.h"

#include <atomic>

namespace {

std::atomic<bool> g_oleInitFails {false};

const bool kResetRegistered = [] {
    PlatformRegisterReset([] { g_oleInitFails = false; });
    return true;
}();

} // namespace

BOOL AfxOleInit()
{
    return g_oleInitFails.load() ? FALSE : TRUE;
}

void AfxEnableControlContainer()
{
}

void AfxSetOleInitFailsForTests(bool fails)
{
    g_oleInitFails.store(fails);
}
