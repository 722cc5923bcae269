#pragma once
// A borderless tool window owned by another window: the drop-down list, the tooltip and the
// splash screen are popups. It is shown without activation unless a caller asks for it, and hides
// itself when it loses activation (its close code then says 2).

#include "toolkit/core/CKvWndSimple.h"

class CKvWndPopup : public CKvWndSimple {
public:
    static constexpr INT kClosedByDeactivation = 2;

    // The text becomes the settings' text.
    explicit CKvWndPopup(const WCHAR* text, INT id = 0);
    explicit CKvWndPopup(CKvWndSettings* settings);

    BOOL PreCreateWindow(CREATESTRUCTW& create) override;
    // A WS_POPUP tool window of type "KvWndPopup" over the rectangle, whose size becomes the
    // preferred size.
    virtual BOOL CreatePopup(const RECT& rect, CWnd* parent);
    // At (0, 0) of the preferred size (the minimum size where none is set).
    BOOL Create(CWnd* parent) override;
    using CKvWndSimple::Create;
    virtual void SetHideOnDeactivate(bool on) { m_hideOnDeactivate = on; }
    bool IsHideOnDeactivate() const { return m_hideOnDeactivate; }
    // Off changes nothing for a popup that was never on top.
    virtual void SetOnTop(bool on);
    bool IsOnTop() const { return m_onTop; }
    INT GetCloseCode() const { return m_closeCode; }
    void SetCloseCode(INT code) { m_closeCode = code; }
    void OnActivate(UINT state, CWnd* other, bool minimized) override;

private:
    bool m_hideOnDeactivate = true;
    INT m_closeCode = 0;
    bool m_onTop = false;
};
