// The system libraries whose calls this area provides, offered as built-in modules so that code
// binding them by name at run time finds them.

#include "platform/module/Module.h"
#include "platform/proc/Psapi.h"
#include "platform/proc/ToolHelp.h"

namespace {

void AddModules()
{
    ModuleRegisterBuiltin(u"psapi.dll",
        {
            {"EnumProcessModules", AsExport(&EnumProcessModules)},
            {"GetModuleFileNameExW", AsExport(&GetModuleFileNameExW)},
        });
    ModuleRegisterBuiltin(u"kernel32.dll",
        {
            {"CreateToolhelp32Snapshot", AsExport(&CreateToolhelp32Snapshot)},
            {"Process32FirstW", AsExport(&Process32FirstW)},
            {"Process32NextW", AsExport(&Process32NextW)},
            {"Module32FirstW", AsExport(&Module32FirstW)},
            {"Module32NextW", AsExport(&Module32NextW)},
        });
}

const bool kRegistered = (ModuleRegisterBuiltinSource(&AddModules), true);

} // namespace
