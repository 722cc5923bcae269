// The word-capture hook library `Trevane`, loaded by the program from its syst/ folder under the
// name "Trevane.dll". Export 1 is the mouse procedure the program sets as its global mouse hook:
// it keeps the last pointer position and passes every event on. Export 3 sets the capture mode
// of the word-capture object (0 pauses it, anything else enables it) and answers the previous
// one. The exports are found by number through the ordinal table.
#include "platform/com/ComServerModule.h"
#include "platform/com/LookupRelay.h"
#include "platform/module/Module.h"
#include "platform/shell/MouseHook.h"

#include <atomic>

namespace {

std::atomic<LONG> g_lastX {0};
std::atomic<LONG> g_lastY {0};

LRESULT SpyMouseProc(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION && lParam) {
        const auto* event = reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam);
        g_lastX = event->pt.x;
        g_lastY = event->pt.y;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

INT HookSetAction(INT mode)
{
    return LookupRelaySetCaptureMode(mode);
}

} // namespace

PDK_SERVER_EXPORT const PdkModuleOrdinal PdkModuleOrdinals[] = {
    {1, AsExport(&SpyMouseProc)},
    {3, AsExport(&HookSetAction)},
    {0, nullptr},
};
