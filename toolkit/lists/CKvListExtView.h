#pragma once
// The row area of a list: a child window in the list's viewport that paints the visible rows and
// takes the mouse; keys, focus and clicks are decided by the owning list.

#include "toolkit/core/CKvWndSimple.h"

class CKvListExt;

class CKvListExtView : public CKvWndSimple {
public:
    static constexpr const WCHAR* kTypeName = u"KvListExtView";
    static constexpr const WCHAR* kWindowName = u"ListExtView";

    explicit CKvListExtView(CKvListExt* list);

    // Always a visible child, whatever style is asked.
    BOOL Create(const RECT& rect, CWnd* parent, const WCHAR* typeName, const WCHAR* windowName,
        DWORD style) override;
    void ShowToolTip(bool show) override;
    // Fills what lies below the last row with the list's background; the rows paint the rest.
    bool OnEraseBackground(CDC* dc) override;
    void PaintComponent(CDC* dc) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    // The wheel scrolls the list: its vertical bar steps and the rows follow.
    void OnMouseWheel(UINT flags, INT delta, POINT screenPoint) override;
    bool ScrollsByWheel() const override { return true; }
    void OnFocusLost(CWnd* gaining) override;
    void OnFocusGained(CWnd* losing) override;

    // The base handlers, for the list that decides what the row area's input means.
    void BaseLButtonDown(UINT flags, POINT point) { CKvWndSimple::OnLButtonDown(flags, point); }
    void BaseLButtonDblClk(UINT flags, POINT point) { CKvWndSimple::OnLButtonDblClk(flags, point); }

private:
    CKvListExt* m_list;
};
