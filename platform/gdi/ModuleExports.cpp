// The functions that callers bind at run time by module and name: MSIMG32's blits and USER32's
// monitor functions.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/module/Module.h"

namespace {

const bool kRegistered = [] {
    ModuleRegisterBuiltin(u"msimg32.dll",
        {
            {"TransparentBlt", AsExport(&TransparentBlt)},
            {"AlphaBlend", AsExport(&AlphaBlend)},
        });
    ModuleRegisterBuiltin(u"user32.dll",
        {
            {"MonitorFromPoint", AsExport(&MonitorFromPoint)},
            {"GetMonitorInfoW", AsExport(&GetMonitorInfoW)},
        });
    return true;
}();

} // namespace
