#pragma once
// What an entry record asks of the view that owns it: the font to draw with when the record has
// none, the view's own cursor, the view's entry window (for the document's calls), a device
// context for drawing outside a paint, and the view's scroll offsets.

#include "platform/win/WinUserTypes.h"

class CDC;
class CKvBaseEntryWnd;
class CKvFont;

class CKvEntryRecordOwnerI {
public:
    virtual ~CKvEntryRecordOwnerI() = default;
    // The view's first part font that is set, else nullptr.
    virtual CKvFont* GetRecordFont() const = 0;
    virtual CKvBaseEntryWnd* GetRecordWindow() const = 0;
    // Gives the window back the view's own cursor.
    virtual void RestoreCursor() = 0;
    // The view's client rectangle.
    virtual RECT GetRecordClientRect() const = 0;
    // A DC of the view's window for an immediate redraw outside a paint (released by the
    // caller through ReleaseRecordDC), nullptr without a window.
    virtual CDC* GetRecordDC() = 0;
    virtual void ReleaseRecordDC(CDC* dc) = 0;
    virtual POINT GetRecordScroll() const = 0;
};
