// The functions that callers bind at run time by module and name: MSIMG32's blits and USER32's
// monitor functions.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/module/Module.h"

namespace {

void AddModules()
{
    ModuleRegisterBuiltin(u"MSIMG32.DLL",
        {
            {"TransparentBlt", AsExport(&TransparentBlt)},
            {"AlphaBlend", AsExport(&AlphaBlend)},
        });
    ModuleRegisterBuiltin(u"USER32.DLL",
        {
            {"MonitorFromPoint", AsExport(&MonitorFromPoint)},
            {"GetMonitorInfoW", AsExport(&GetMonitorInfoW)},
        });
}

const bool kRegistered = (ModuleRegisterBuiltinSource(&AddModules), true);

} // namespace
