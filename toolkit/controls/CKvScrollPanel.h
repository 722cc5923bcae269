#pragma once
// A panel that shows a larger view through a viewport with a vertical bar on its east side and a
// horizontal bar on its south side. Policies decide when each bar shows; keys, the wheel and the
// bars all scroll by the same road: the bars step and tell the viewport, which moves the view.
// "which" is 1 for the vertical and 0 for the horizontal bar; without the bar an operation does
// nothing and answers 0.

#include "framework/graphics/CKvScrollableI.h"
#include "toolkit/core/CKvKeyListener.h"
#include "toolkit/windows/CKvPanel.h"

#include <memory>

class CKvBorderLayout2;
class CKvScrollBar;
class CKvViewport;

class CKvScrollPanel : public CKvPanel, public CKvKeyListener {
public:
    static constexpr const WCHAR* kTypeName = u"CKvScrollPanel";
    // Horizontal policies.
    static constexpr INT kHorizontalAsNeeded = 0;
    static constexpr INT kHorizontalNever = 1;
    static constexpr INT kHorizontalAlways = 2;
    // Vertical policies.
    static constexpr INT kVerticalAsNeeded = 3;
    static constexpr INT kVerticalNever = 4;
    static constexpr INT kVerticalAlways = 5;
    // A bar's breadth before its parts give it one.
    static constexpr INT kDefaultBarBreadth = 16;

    explicit CKvScrollPanel(
        INT id, INT verticalPolicy = kVerticalAsNeeded, INT horizontalPolicy = kHorizontalAsNeeded);
    ~CKvScrollPanel() override;

    // Makes the bars the policies allow; an as-needed bar starts hidden.
    virtual BOOL Create(
        const RECT& rect, CWnd* parent, DWORD style, const WCHAR* typeName = kTypeName);
    // The old bar leaves the layout and the viewport's sources and is destroyed; the new one
    // takes its place and the viewport follows it.
    virtual void SetScrollBar(INT which, CKvScrollBar* bar);
    virtual CKvViewport* GetViewport(bool create);
    // The old viewport stops following the bars and is destroyed.
    virtual void SetViewport(CKvViewport* viewport);
    // Each bar takes its range from the view's extent, a page of 10 and a line step of 1.
    virtual void SetView(CKvWndSimple* view);
    virtual CKvWndSimple* GetView() const;
    virtual CKvScrollBar* GetScrollBar(INT which) const;
    // Content extent, page and line step of both bars (heights for the vertical one); a value
    // the new range moved is passed on to the view.
    virtual void SetScrollMetrics(
        INT contentWidth, INT contentHeight, SIZE pageSize, SIZE lineSize);
    // Clamps both values into the bars' ranges, tells the viewport, then moves the bars.
    virtual void SetScrollPosition(INT x, INT y, bool repaint);
    virtual void ScrollTo(INT which, INT value, bool repaint);
    virtual INT GetScrollPosition(INT which) const;
    virtual void SetBarFlag(INT which, bool on);
    // -1 keeps a policy; "always" and "never" show or hide the bar at once.
    virtual void SetScrollPolicy(INT vertical, INT horizontal);
    virtual void SetPage(INT which, INT page, bool relayout);
    virtual INT GetPage(INT which) const;
    virtual void SetLineStep(INT which, INT step);
    virtual INT GetLineStep(INT which) const;
    virtual void SetRange(INT which, INT minimum, INT maximum, bool relayout);
    virtual void GetRange(INT which, INT* minimum, INT* maximum) const;
    INT GetVerticalPolicy() const { return m_verticalPolicy; }
    INT GetHorizontalPolicy() const { return m_horizontalPolicy; }
    // What entry views forward their scrolling to.
    CKvScrollPanelI* GetScrollTarget() { return &m_scrollTarget; }

    void SetDoubleBuffered(bool on) override;
    void SetColor(INT state, CKvColor* foreground, CKvColor* background) override;
    void SetVisible(bool visible, bool activate, bool repaint) override;
    void OnMouseWheel(UINT flags, INT delta, POINT screenPoint) override;
    bool ScrollsByWheel() const override { return true; }
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnFocusGained(CWnd* losing) override;
    void KeyPressed(INT id, UINT key, UINT repeat, UINT flags) override;

private:
    // The framework's five scroll calls mapped onto the panel.
    class ScrollTarget : public CKvScrollPanelI {
    public:
        explicit ScrollTarget(CKvScrollPanel& panel)
            : m_panel(panel)
        {
        }
        void SetScrollPosition(INT axis, INT value, bool notify) override;
        INT GetScrollPosition(INT axis) const override;
        void SetScrollRange(INT axis, INT minimum, INT maximum, INT visible) override;
        void GetScrollRange(INT axis, INT* minimum, INT* maximum) const override;
        INT GetScrollStep(INT axis) const override;

    private:
        CKvScrollPanel& m_panel;
    };

    CKvScrollBar* MakeBar(INT which);
    // An as-needed bar shows while its page is smaller than its range.
    void UpdateVisibility(INT which);
    void ScrollByKey(UINT key);
    static INT SlotOf(INT which);

    std::unique_ptr<CKvBorderLayout2> m_layout;
    HWND m_bars[2] {};
    HWND m_viewport = nullptr;
    INT m_verticalPolicy;
    INT m_horizontalPolicy;
    ScrollTarget m_scrollTarget {*this};
};
