// The functions that callers bind at run time by module and name: MSIMG32's blits and USER32's
// monitor functions.
#include "platform/base/Module.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"

namespace {

const bool kRegistered = [] {
    RegisterBuiltinExport(u"MSIMG32.DLL", "TransparentBlt", AsFarProc(&TransparentBlt));
    RegisterBuiltinExport(u"MSIMG32.DLL", "AlphaBlend", AsFarProc(&AlphaBlend));
    RegisterBuiltinExport(u"USER32.DLL", "MonitorFromPoint", AsFarProc(&MonitorFromPoint));
    RegisterBuiltinExport(u"USER32.DLL", "GetMonitorInfoW", AsFarProc(&GetMonitorInfoW));
    return true;
}();

} // namespace
