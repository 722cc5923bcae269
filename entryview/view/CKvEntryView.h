#pragma once
// The entry view the entry windows create: paints the dictionary record through the layout with
// the target scroll, the scroll range and the line step, and extends a mouse selection that is
// being dragged, scrolling a line when the pointer nears the top or bottom edge. The first one
// made registers the entry views' UI defaults. The entry is measured again whenever the view's
// width differs from the one it was measured at; when setting the scroll range shows or hides the
// bar, the paint stops and the next one lays the entry out at the final width. A resize that
// keeps the width only sets the scroll page, at once: nothing is laid out again. An entry laid
// out again at another width keeps the line at the top of the view in view.

#include "entryview/view/CKvBaseEntryView.h"

class CKvEntryView : public CKvBaseEntryView {
public:
    CKvEntryView(INT kind, INT id);

    void PaintEntry(CDC* dc) override;
    void SetRecordMarkup(const WCHAR* text, INT length, INT which) override;
    bool HitTest(INT x, INT y, WCHAR* word);
    // The rectangle of record `which` (the client rectangle).
    RECT GetRecordRect(INT which) const;
    // A drag selection follows the pointer.
    void ContinueDragSelection(POINT point);
    void ExtendSelection(POINT point);
    // One line up or down when the point is within 10 pixels of the top or bottom edge.
    bool ScrollNearEdge(POINT point);
    void OnMouseMove(UINT flags, POINT point) override;
    void ViewResized(INT width, INT height) override;

    // Registers the UI defaults of the entry views into the system defaults, unless the current
    // defaults have them.
    static void RegisterUIDefaults();

private:
    // The scroll panel whose viewport shows the view; null outside one.
    CKvScrollPanel* ScrollPanelAround() const;
    // The whole view and its scroll bars painted again, background included.
    void RepaintAll();
    // The vertical range from the measured height and the page from the view's height, set when
    // either differs from what the bar was given.
    void UpdateScrollRange(INT page);
    // The view and its viewport follow the bar, which a new range or page may have clamped.
    void FollowScrollBar(bool repaint);

    // Before the entry is laid out again at another width: the line break at or above the top of
    // the view, kept by its text offset. After: the scroll position that shows it at the top.
    void KeepTopLine();
    INT TopLineY() const;

    INT m_rangePage = -1; // the page the bar was last given
    INT m_topOffset = -1; // the kept line break's text offset; -1: none kept
    INT m_topInset = 0;   // how far below that break the top of the view was
};
