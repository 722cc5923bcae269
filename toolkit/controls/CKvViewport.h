#pragma once
// The window through which a scroll panel shows its view: it remembers the view position, moves
// it as the bars it follows tell, and tells the view where to draw from and how large it is. It
// leaves the followers of every bar it follows when its window goes.

#include "toolkit/controls/CKvScrollListener.h"
#include "toolkit/core/CKvWndSimple.h"

#include <vector>

class CKvScrollBar;

class CKvViewport : public CKvWndSimple, public CKvScrollListener {
public:
    static constexpr const WCHAR* kTypeName = u"CKvViewport";

    // The flags say that the panel never scrolls vertically or horizontally: such steps are
    // ignored.
    CKvViewport(bool noVerticalScrolling, bool noHorizontalScrolling);

    // A view that is not a viewed component is kept but told nothing.
    void SetView(CKvWndSimple* view);
    CKvWndSimple* GetView() const;
    // When the position differs it is stored and the view told; with repaint the window is
    // repainted at once.
    virtual void SetViewPosition(INT x, INT y, bool repaint);
    INT GetViewX() const { return m_viewX; }
    INT GetViewY() const { return m_viewY; }
    // Becomes, or stops being, a follower of the bar.
    void Follow(CKvScrollBar* bar);
    void Unfollow(CKvScrollBar* bar);

    void OnSize(UINT type, INT width, INT height, bool relayout) override;
    void OnDestroy() override;
    void Scrolled(UINT message, INT code, INT value) override;
    void ScrolledTo(UINT message, INT oldValue, INT newValue) override;

private:
    HWND m_view = nullptr;
    INT m_viewX = 0;
    INT m_viewY = 0;
    bool m_noVerticalScrolling;
    bool m_noHorizontalScrolling;
    std::vector<HWND> m_followed;
};
