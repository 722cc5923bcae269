#pragma once
// Two components side by side or one above the other, with a divider between them that the user
// drags. The split layout places them; the panel owns the divider, clamps and moves it, draws the
// drag line, tells its split listeners and fires "dividerPosChanged" with "nDividerPos". A
// position is a client coordinate of the panel: the divider's centre line.

#include "toolkit/core/CKvMouseListener.h"
#include "toolkit/windows/CKvPanel.h"

#include <memory>
#include <vector>

class CKvSplitLayout;
class CKvSplitListener;

class CKvSplitPanel : public CKvPanel, public CKvMouseListener {
public:
    static constexpr INT kHorizontal = 0; // one above the other; positions are y
    static constexpr INT kVertical = 1; // side by side; positions are x
    static constexpr INT kDividerId = 1001;

    // Fires "dividerPosChanged" at once (position 0).
    CKvSplitPanel(INT id, INT orientation, INT dividerWidth);
    ~CKvSplitPanel() override;

    BOOL Create(const RECT& rect, CWnd* parent);
    using CKvPanel::Create;
    // Clamped to half the divider's width from either edge, then to the layout's own bounds;
    // fires on every call, changed or not.
    void SetDividerLocation(INT position);
    INT GetDividerLocation() const { return m_dividerPos; }
    // The divider's thickness, the panel's and its layout's alike; the divider stays where it is
    // until it is next moved.
    void SetDividerWidth(INT width);
    INT GetDividerWidth() const { return m_dividerWidth; }
    // percent / 100, clamped to 0..1.
    void SetResizeWeight(INT percent);
    void AddSplitListener(CKvSplitListener* listener);
    virtual void StartResizing();
    virtual void StopResizing(POINT point);
    virtual void ShowResizeCursor();
    virtual void AddComponent(CKvWndSimple* component, INT constraint);

    void SetContinuous(bool on) { m_continuous = on; }
    bool IsContinuous() const { return m_continuous; }
    // Takes effect at Create.
    void SetResizeAnywhere(bool on) { m_resizeAnywhere = on; }
    bool IsResizeAnywhere() const { return m_resizeAnywhere; }
    bool IsDragging() const { return m_dragging; }
    INT GetOrientation() const { return m_orientation; }
    CKvPanel* GetDivider() const { return m_divider; }
    CKvSplitLayout* GetSplitLayout() const { return m_layout.get(); }

    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void MouseButton(CWnd* window, UINT message, UINT flags, POINT screenPoint) override;
    void MouseMoved(CWnd* window, UINT flags, POINT screenPoint) override;

private:
    void DragTo(POINT point);
    void DrawDragLine(POINT point);
    void EraseDragLine();
    INT Along(POINT point) const { return m_orientation == kHorizontal ? point.y : point.x; }
    void Relayout() override;

    INT m_orientation;
    INT m_dividerPos = 0;
    INT m_dividerWidth;
    bool m_continuous = false;
    bool m_resizeAnywhere = true;
    std::unique_ptr<CKvSplitLayout> m_layout;
    CKvPanel* m_divider; // owned until its window exists, then by its window
    bool m_dividerHasWindow = false;
    std::vector<CKvSplitListener*> m_listeners;
    RECT m_dragRect {};
    bool m_dragging = false;
};
