#pragma once
// Data offered to the clipboard by the MFC subset.

#include "platform/shell/FormatSet.h"
#include "platform/shell/DropTargets.h"
#include "platform/shell/GlobalMemory.h"

class COleDataSource {
public:
    // Takes the block (freed by the source).
    void CacheGlobalData(UINT format, HGLOBAL memory);
    // Puts everything cached on the clipboard.
    BOOL SetClipboard();
    // Drags the cached data until the left button goes up (a drop), Esc is pressed or the
    // capture is lost (both cancel): a nested loop holding the capture, over our windows' drop
    // targets and, outside them, other programs' through the backend. Answers the effect the
    // target took, DROPEFFECT_NONE when nothing was dropped. The start rectangle and the drop
    // source object are accepted and not used.
    DROPEFFECT DoDragDrop(DWORD effects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
        const RECT* startRect = nullptr, void* dropSource = nullptr);

private:
    FormatSet m_data;
};
