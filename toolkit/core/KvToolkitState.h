#pragma once
// The toolkit's process-wide state beside the shared focus manager: what the application shell
// plugs in (its mouse listener, the current document's copy and paste, the frame factory's
// enabling of the other frames), the shared tooltip window, the skin's loaded flag, the tooltip
// delay timer and the frames running a modal loop. All of it is used on the user-interface
// thread only; ResetToolkitState puts it back as at start (the test reset).

#include "platform/win/WinUser.h"

#include <vector>

class CKvContainer;
class CKvMouseListener;

// Set by the application shell; each one null until then, and a missing one does nothing.
struct KvShellHooks {
    // The current document's copy (with argument 0) and paste.
    void (*copyDocument)() = nullptr;
    void (*pasteDocument)() = nullptr;
    // Disables (true) or enables (false) every frame the frame factory made except the one given.
    void (*enableOtherFrames)(CKvContainer* frame, bool disable) = nullptr;
};

const KvShellHooks& GetShellHooks();
void SetShellHooks(const KvShellHooks& hooks);

// Told of every component's mouse input beside the component's own listener.
CKvMouseListener* GetAppMouseListener();
void SetAppMouseListener(CKvMouseListener* listener);

// The one tooltip window that components show over themselves; null until it is made.
CKvContainer* GetSharedToolTip();
void SetSharedToolTip(CKvContainer* toolTip);

// True once the skin loader has read the whole skin.
bool IsSkinLoaded();
void SetSkinLoaded(bool loaded);

// The running tooltip delay timer: the window it was started on and its id (0: none).
struct KvToolTipTimer {
    HWND window = nullptr;
    UINT_PTR id = 0;
};
KvToolTipTimer& ToolTipTimer();

// The frames whose modal loops run, innermost last.
std::vector<CKvContainer*>& ModalFrames();

void ResetToolkitState();
