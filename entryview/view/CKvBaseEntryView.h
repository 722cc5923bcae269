#pragma once
// The entry view: the component that shows one entry record inside an entry window. It makes the
// record that suits the window's text, gives it fonts and the DC, paints it scrolled, passes
// mouse input to it (hover, selection, click and hold, double click), scrolls to a target,
// forwards keys to its parent window and tells the skin what it drew ("viewDrawn",
// "entryDoubleClick", fired through the entry window's action table with the view as source).
// Scrolling goes to the scroll panel the window made (the view is the panel's viewed component).

#include "entryview/record/CKvEntryRecordOwnerI.h"
#include "framework/graphics/CKvScrollableI.h"
#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/controls/CKvCheckBoxListener.h"
#include "toolkit/controls/CKvSlideBarListener.h"
#include "toolkit/controls/CKvViewedComponentI.h"
#include "toolkit/core/CKvDragTargetListener.h"
#include "toolkit/core/CKvFocusListener.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/lists/CKvComboBoxListener.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CClientDC;
class CKvBaseEntry;
class CKvEntryViewListener;
class CKvEntryViewOwnerI;
class CKvScrollPanel;

class CKvBaseEntryView : public CKvWndSimple,
                         public CKvFocusListener,
                         public CKvComboBoxListener,
                         public CKvButtonListener,
                         public CKvScrollableI,
                         public CKvCheckBoxListener,
                         public CKvSlideBarListener,
                         public CKvDragTargetListener,
                         public CKvViewedComponentI,
                         public CKvEntryRecordOwnerI {
public:
    // View kinds.
    static constexpr INT kHeadView = 1;
    static constexpr INT kBodyUnderHead = 2;
    static constexpr INT kBodyAlone = 3;
    static constexpr UINT_PTR kHoldTimer = 1111;
    static constexpr INT kMarkedMax = 64;
    static constexpr INT kPartFonts = 5;
    static constexpr INT kHoldSlack = 3; // pixels the pointer may move during click and hold
    static constexpr INT kEdgeScrollZone = 10;
    static constexpr INT kWordUnits = 256;

    CKvBaseEntryView(INT kind, INT id);
    ~CKvBaseEntryView() override;

    // Draws the entry at once on the DC given, else on the view's own, when the window has text.
    // On a printing DC the whole entry is laid out from the top for the DC's width and drawn
    // directly, by a record of its own: the view's screen state stays as it was.
    virtual void DrawNow(CDC* dc);
    // Paints the entry; nothing in the base.
    virtual void PaintEntry(CDC* dc);
    // The selection through entry record 2; -1 without a record.
    virtual INT CopySelection(char* buffer, INT size, bool rangeGiven, INT range);
    virtual INT CopySelectionNarrow(char* buffer, INT size, bool rangeGiven, INT range);
    virtual INT CopySelectionWide(WCHAR* buffer, INT size, bool rangeGiven, INT range);
    virtual void SetEntryWindow(CKvEntryViewOwnerI* window) { m_window = window; }
    virtual CKvEntryViewOwnerI* GetEntryWindow() const { return m_window; }
    // Set and get the current view of entry record 0.
    virtual void SetRecordView(INT view);
    virtual INT GetRecordView() const;
    virtual CKvBaseEntry* GetEntryObject(INT index) const;
    virtual INT GetScrollX() const { return m_scrollX; }
    virtual INT GetScrollY() const { return m_scrollY; }
    virtual void SetViewKind(INT kind) { m_kind = kind; }
    INT GetViewKind() const { return m_kind; }
    virtual void SetViewOption(INT option) { m_viewOption = option; }
    INT GetViewOption() const { return m_viewOption; }
    // The part flags a skin gives the view: kPartHead, kPartBody.
    static constexpr INT kPartHead = 1;
    static constexpr INT kPartBody = 2;
    void SetPartFlags(INT flags) { m_partFlags = flags; }
    INT GetPartFlags() const { return m_partFlags; }
    // The window's text kind: a change replaces the records (kind 3 makes the dictionary record).
    virtual void SetTextKind(INT kind);
    INT GetTextKind() const { return m_textKind; }
    // At most 64.
    virtual void SetMarkedCount(INT count);
    virtual INT GetMarkedCount() const { return m_markedCount; }
    virtual void ClearMarked() { m_markedCount = 0; }
    virtual void AddPaintListener(CKvEntryViewListener* listener);
    // Once: the panel shows this view and becomes its scroll target.
    virtual void SetupScrollPanel(CKvScrollPanel* panel);
    virtual void ScrollToY(INT y, bool repaint);
    virtual void RequestScrollToWord(const WCHAR* word);
    virtual void RequestScrollToLine(INT line) { m_pendingLine = line; }
    virtual INT GetRequestedLine() const { return m_pendingLine; }
    virtual const WCHAR* GetRequestedWord() const;
    virtual void SetPendingScroll(INT position) { m_pendingScroll = position; }
    virtual INT TakePendingScroll();
    // Answers the previous mode.
    virtual INT SetClickMode(INT mode);
    virtual INT GetClickMode() const { return m_clickMode; }
    virtual void SetRecordMode(INT mode);
    virtual void SetRecordState(INT state);
    // Setting it kills a running hold timer.
    virtual void SetHoldDelay(INT delay);
    virtual INT GetHoldDelay() const { return m_holdDelay; }
    virtual bool IsDragSelecting() const { return m_dragSelecting; }
    // Drags the selected word of entry record 0 (at most 255 characters) as text, with the copy
    // effect; the drop effect, DROPEFFECT_NONE when nothing was dragged.
    virtual DWORD StartWordDrag();
    // The click-and-hold timer came: a drag when the pointer stayed within 3 pixels.
    virtual void CheckHold();
    virtual void InvalidateView(bool now);
    virtual const WCHAR* GetSelectionText() const;
    // The part fonts (0 to 4; the font cache's).
    virtual void SetPartFont(INT index, CKvFont* font);
    CKvFont* GetPartFont(INT index) const;
    INT GetPaintedHeight() const { return m_paintedHeight; }
    // The record's mark-up is the window's text.
    virtual void SetRecordMarkup(const WCHAR* text, INT length, INT which);

    // ---- CKvContainer / CKvWndSimple ----
    void PaintComponent(CDC* dc) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnTimer(UINT_PTR id) override;
    void OnDestroy() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // ---- Listeners the view answers with nothing ----
    void CheckBoxSelected(INT) override { }
    void CheckBoxDeselected(INT) override { }
    void SlideBarValueChanged(INT, INT) override { }

    // ---- CKvViewedComponentI ----
    INT GetViewExtent(INT which) override;
    INT GetViewMinimum(INT) override { return 0; }
    void ScrollViewTo(INT x, INT y, bool repaint) override;
    void ViewResized(INT width, INT height) override;

    // ---- CKvEntryRecordOwnerI ----
    CKvFont* GetRecordFont() const override;
    CKvBaseEntryWnd* GetRecordWindow() const override;
    void RestoreCursor() override;
    RECT GetRecordClientRect() const override;
    CDC* GetRecordDC() override;
    void ReleaseRecordDC(CDC* dc) override;
    POINT GetRecordScroll() const override { return POINT {m_scrollX, m_scrollY}; }

protected:
    // The point in the content (scroll offsets added).
    POINT ContentPoint(POINT point) const { return POINT {point.x + m_scrollX, point.y + m_scrollY}; }
    // Fires one of the view's events through the window's table with the variables set on the
    // script interface before and freed after.
    void FireViewEvent(const WCHAR* event,
        const std::vector<std::pair<const WCHAR*, std::u16string>>& variables);
    void TellPaintListeners();
    void KillHoldTimer();
    void ReleaseDragCapture();
    CKvBaseEntry* Record() const { return m_records[0]; }
    void SetPaintedHeight(INT height) { m_paintedHeight = height; }
    INT m_measuredHeight = 0;
    INT m_measuredWidth = -1; // the width m_measuredHeight was measured at

private:
    void DeleteRecords();
    void PrintEntry(CDC* dc);

    INT m_kind;
    INT m_paintedHeight = 0;
    std::array<CKvFont*, kPartFonts> m_partFonts {};
    CKvEntryViewOwnerI* m_window = nullptr;
    std::array<CKvBaseEntry*, 3> m_records {}; // one record may fill several slots
    std::unique_ptr<CKvBaseEntry> m_ownedRecord;
    INT m_textKind = -1; // unset: the first text makes its record
    POINT m_downPoint {};
    INT m_clickMode = 0;
    INT m_holdDelay = 0;
    bool m_timerRunning = false;
    std::vector<CKvEntryViewListener*> m_paintListeners;
    INT m_markedCount = 0;
    INT m_pendingLine = -1;
    std::optional<std::u16string> m_pendingWord;
    INT m_pendingScroll = 0;
    bool m_dragSelecting = false;
    bool m_servingHold = false;
    bool m_dragging = false;
    INT m_viewOption = 0;
    INT m_partFlags = 0;
    INT m_scrollX = 0;
    INT m_scrollY = 0;
    bool m_panelSet = false;
    std::vector<std::unique_ptr<CClientDC>> m_outsideDcs; // taken for drawing outside a paint
};
