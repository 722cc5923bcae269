#pragma once
// The integration installer: reads the description beside the program, carries out the steps its
// command line names (shortcuts, registrations, the browser's pieces, the word processor's and the
// PDF reader's add-ins, the language and sound-folder values), records every change in the
// installation's journal, and undoes exactly those changes for "/U". One report line per item
// goes to `report`: "<step>: <item>: <outcome>", the outcome being "done", "already present",
// "not found: ...", "skipped: ...", "failed: ..." or, when removing, "removed", "restored",
// "kept: ..." and "already gone".

#include "platform/base/WinTypes.h"

#include <ostream>
#include <string>
#include <vector>

namespace vistrel {

struct Options {
    std::u16string programPath; // the program's own file; the description file is beside it
    DWORD registrationTimeoutMs = 30000; // how long a registration may take before it is ended
};

// Exit codes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitNoDescription = 1;
inline constexpr int kExitFailed = 2;

// `arguments` without the program's name.
int RunVistrel(const std::vector<std::string>& arguments, const Options& options, std::ostream& report);

} // namespace vistrel
