#pragma once
// Drop targets: a drag over our windows reaches the sink of the deepest registered window at the
// point (the window itself or its nearest registered ancestor), with the point in that window's
// client coordinates and the MK_* key state.

#include "platform/shell/FormatSet.h"
#include "platform/win/WinUserTypes.h"

using DROPEFFECT = DWORD;
inline constexpr DROPEFFECT DROPEFFECT_NONE = 0;
inline constexpr DROPEFFECT DROPEFFECT_COPY = 1;
inline constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
inline constexpr DROPEFFECT DROPEFFECT_LINK = 4;

class DropSink {
public:
    virtual ~DropSink() = default;
    virtual DROPEFFECT DragEnter(HWND window, const FormatSet& data, DWORD keyState, POINT point)
        = 0;
    virtual DROPEFFECT DragOver(HWND window, const FormatSet& data, DWORD keyState, POINT point)
        = 0;
    virtual void DragLeave(HWND window) = 0;
    virtual BOOL Drop(HWND window, const FormatSet& data, DROPEFFECT effect, POINT point) = 0;
};

bool RegisterDropSink(HWND window, DropSink* sink);
void RevokeDropSink(HWND window);
// A drag event from the backend (DragOver, DragLeave, Drop).
void DeliverDrag(const RawInput& event);

// A drag of this program over its own windows (screen coordinates), driving the same sinks as a
// drag from another program. Whether one of our registered windows lies under the point; the
// effect the sink under the point answers (DROPEFFECT_NONE without one); leaving the current
// sink; dropping, which answers the effect the sink took (DROPEFFECT_NONE when it refused).
bool IsOwnDropTargetAt(POINT screen);
DROPEFFECT OwnDragOver(const FormatSet& data, DWORD keyState, POINT screen);
void OwnDragLeave();
DROPEFFECT OwnDrop(const FormatSet& data, DWORD keyState, POINT screen);
