#pragma once
// The drop target an edit registers on its window: each drag and drop call goes to the drop
// operations of the component window it is made for.

#include "platform/mfc/OleDropTarget.h"

class CKvOleDropTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(
        CWnd* window, COleDataObject* data, DWORD keyState, POINT point) override;
    DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, POINT point) override;
    void OnDragLeave(CWnd* window) override;
    DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT defaultEffect,
        DROPEFFECT effects, POINT point) override;
    BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, POINT point) override;
};
