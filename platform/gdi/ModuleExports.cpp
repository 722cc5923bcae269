// The graphics functions that callers bind at run time by module and name.
#include "platform/base/Module.h"
#include "platform/gdi/Gdi.h"

namespace {

const bool kRegistered = [] {
    RegisterBuiltinExport(u"MSIMG32.DLL", "TransparentBlt", AsFarProc(&TransparentBlt));
    RegisterBuiltinExport(u"MSIMG32.DLL", "AlphaBlend", AsFarProc(&AlphaBlend));
    return true;
}();

} // namespace
