/*
 * Declares two layers: private overrides that receive window handles and format sets, and public
 * virtual handlers that receive the wrapped objects. Callbacks start once Register succeeds and
 * end with Revoke, which the destructor also calls.
 */
#pragma once
// A drop target of the MFC subset: register it for a window and override the handlers.

#include "platform/mfc/OleDataObject.h"
#include "platform/mfc/Wnd.h"
#include "platform/shell/DropTargets.h"

class COleDropTarget : private DropSink {
public:
    COleDropTarget() = default;
    ~COleDropTarget() override;
    // Registration uses this object's address, and a copied m_window would make the copy's
    // destructor revoke the original's window.
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    BOOL Register(CWnd* window);
    void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* window, COleDataObject* data, DWORD keyState, POINT point);
    virtual DROPEFFECT OnDragOver(CWnd* window, COleDataObject* data, DWORD keyState, POINT point);
    virtual void OnDragLeave(CWnd* window);
    // -1: use OnDrop.
    virtual DROPEFFECT OnDropEx(CWnd* window, COleDataObject* data, DROPEFFECT defaultEffect,
        DROPEFFECT effects, POINT point);
    virtual BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT effect, POINT point);

private:
    DROPEFFECT DragEnter(HWND window, const FormatSet& data, DWORD keyState, POINT point) override;
    DROPEFFECT DragOver(HWND window, const FormatSet& data, DWORD keyState, POINT point) override;
    void DragLeave(HWND window) override;
    BOOL Drop(HWND window, const FormatSet& data, DROPEFFECT effect, POINT point) override;

    // Null while unregistered. Holding the handle lets Revoke work after the CWnd given to
    // Register is gone.
    HWND m_window = nullptr;
};
