/*
 * Keeps one registrar callback in an atomic pointer and runs it on every request; both init
 * functions ignore its result, so they succeed even before one is set.
 */
#include "platform/win/CommonControls.h"

#include <atomic>

namespace {

std::atomic<void (*)()> g_registrar {nullptr};

} // namespace

void SetStandardControlRegistrar(void (*registrar)())
{
    g_registrar.store(registrar);
}

bool RegisterStandardControls()
{
    void (*registrar)() = g_registrar.load();
    if (!registrar)
        return false;
    registrar();
    return true;
}

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX*)
{
    RegisterStandardControls();
    return TRUE;
}

void InitCommonControls()
{
    RegisterStandardControls();
}
