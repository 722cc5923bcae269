#include "platform/mfc/Ole.h"

#include <atomic>

namespace {

std::atomic<bool> g_oleInitFails {false};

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
