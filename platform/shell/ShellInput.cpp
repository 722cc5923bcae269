// Routes the backend's clipboard, drag and tray reports to the shell services.
#include "platform/shell/Clipboard.h"
#include "platform/shell/DropTargets.h"
#include "platform/shell/Tray.h"
#include "platform/win/WindowCore.h"

namespace {

// The drag kinds share one path because DeliverDrag tells them apart from the event itself; other
// kinds are ignored here.
void DeliverShellInput(const RawInput& event)
{
    switch (event.kind) {
    case RawInputKind::ClipboardChanged:
        ClipboardChangedElsewhere(event.data, event.owner);
        break;
    case RawInputKind::DragOver:
    case RawInputKind::DragLeave:
    case RawInputKind::Drop:
        DeliverDrag(event);
        break;
    case RawInputKind::TrayEvent:
        DeliverTrayEvent(event.trayId, event.trayMessage);
        break;
    default:
        break;
    }
}

// Runs during static initialisation, so the route is set before main without a call from
// elsewhere.
const bool kRegistered = [] {
    WindowCore::SetShellInput(&DeliverShellInput);
    return true;
}();

} // namespace
