#pragma once
// Told of another program's drag over a component window registered as a drop target; the window
// comes first. Every operation does nothing unless a listener overrides it.

#include "platform/shell/DropTargets.h"

class COleDataObject;
class CWnd;

class CKvDragTargetListener {
public:
    virtual ~CKvDragTargetListener() = default;
    virtual void DragEnter(CWnd* window, COleDataObject* data, DWORD keyState, POINT point);
    virtual void DragOver(CWnd* window, COleDataObject* data, DWORD keyState, POINT point);
    virtual void DragLeave(CWnd* window);
    virtual void Drop(CWnd* window, COleDataObject* data, DROPEFFECT effect, POINT point);
};
