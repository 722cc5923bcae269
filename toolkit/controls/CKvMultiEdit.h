#pragma once
// The multi-line text edit: the text kept as rows (CKvMultiEditRows) wrapped to the edit's width
// and scrolled by whole displayed lines, a blinking caret painted by inversion, selection by keys
// and mouse, the clipboard with CR LF line ends and text drops. Enter inserts a line break and
// never presses a frame's default button. A vertical scroll bar at the right follows the top line,
// and the wheel moves both. Scripts hear "textSet" and the key events.

#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvMultiEditRows.h"
#include "toolkit/controls/CKvScrollListener.h"

#include <optional>

class CKvFont;
class CKvIcon;
class CKvScrollBar;

class CKvMultiEdit : public CKvBaseEdit, public CKvScrollListener {
public:
    using CKvTextIndex = ::CKvTextIndex;
    using CKvRow = CKvMultiEditRows::CKvRow;
    using CKvRowView = CKvMultiEditRows::CKvRowView;

    static constexpr UINT_PTR kCaretTimerId = 1;
    static constexpr UINT kCaretBlinkMilliseconds = 400;
    static constexpr const WCHAR* kTypeName = u"KvMultiEditClass";

    CKvMultiEdit(INT id, const WCHAR* text);
    explicit CKvMultiEdit(CKvWndSettings* settings);
    ~CKvMultiEdit() override;

    using CKvWndSimple::Create;
    // A child window (WS_CHILD is added) of the type "KvMultiEditClass", named "EditWindow", with
    // its vertical scroll bar.
    BOOL Create(const RECT& rect, CWnd* parent, DWORD style);
    // Null before Create and after the bar's window went away.
    CKvScrollBar* GetScrollBar() const;

    // ---- Edit operations ----
    void InsertText(const WCHAR* text) override;
    // The position is cut to the text; false when negative or where the caret already stands.
    bool SetCaretPosition(INT index) override;
    INT GetCaretPosition() const override { return m_caret; }
    void SetMaxLength(INT length) override;
    INT GetMaxLength() const override { return m_rows.GetMaxLength(); }
    // Displayed lines, plus the empty line after a final line break.
    INT GetLineCount() const override;
    void SetSelection(INT anchor, INT end) override;
    // A read-only edit takes nothing from the clipboard.
    void Paste() override;
    void DrawCaret(CDC* dc) override;
    void SelectionChanged() override { }
    // Where the caret stands before the character at index, in window coordinates (the top of
    // its displayed line).
    virtual void GetCaretPoint(INT index, POINT* point);
    // The character position a window point falls on; below the text the end.
    virtual INT PositionFromPoint(INT x, INT y);
    // The selection, or the whole text when it is empty, with CR LF line ends.
    virtual void CopySelection();
    void GetSelection(INT* anchor, INT* end) const;
    INT GetTopLine() const { return m_topLine; }
    bool IsCaretShown() const { return m_caretShown; }
    const CKvMultiEditRows& Rows() const { return m_rows; }

    // ---- Text model ----
    // At most size - 1 characters and the terminator, line breaks as CR LF.
    void GetText(WCHAR* buffer, INT size) override;
    INT GetTextLength() override { return m_rows.GetTextLength(); }
    // CR LF and lone CRs become one line break each; the caret goes to the end.
    void SetText(const WCHAR* text, bool notify) override;
    void AppendText(const WCHAR* text, const WCHAR* separator) override;
    // No event is fired.
    void Replace(INT start, INT end, const WCHAR* text, INT length) override;
    // The characters start..end as stored (LF line breaks); without a buffer into a new one, freed
    // by the caller with KvFree.
    WCHAR* CopyText(INT start, INT end, WCHAR* buffer) const;

    // ---- Component ----
    void PaintComponent(CDC* dc) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnKeyTyped(UINT character, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnLButtonDblClk(UINT flags, POINT point) override;
    void OnMouseMove(UINT flags, POINT point) override;
    void OnFocusGained(CWnd* losing) override;
    void OnFocusLost(CWnd* gaining) override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, INT width, INT height, bool repaint) override;
    void OnMouseWheel(UINT flags, INT delta, POINT screenPoint) override;
    bool ScrollsByWheel() const override { return true; }
    // Keeps the scroll bar at the right inner edge.
    void DoLayout() override;
    void SetFont(CKvFont* font, bool repaint, INT state) override;
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, POINT point) override;
    // Enter and Space belong to the text, not to the frame's buttons.
    void PressDefaultButton(LPARAM) override { }
    void OnSpaceKey(LPARAM) override { }

    // ---- Scroll bar ----
    void Scrolled(UINT message, INT code, INT value) override;
    // The wheel's move, so text and thumb move together.
    void ScrolledTo(UINT message, INT oldValue, INT newValue) override;
    void ScrollBarHidden(bool hidden) override;

private:
    // Where a position shows: its displayed line (counted over the whole text), that line's
    // pixel top in the text, its height and the x within the line.
    struct Spot {
        INT line = 0;
        INT top = 0;
        INT height = 0;
        INT x = 0;
    };

    void Initialize();
    // The text's area: the content rectangle less the scroll bar while it shows.
    RECT ContentRect() const;
    INT LineHeight() const;
    INT PageLines() const;
    void Wrap();
    Spot SpotOf(INT index);
    // The pixel top of a displayed line and the line at a pixel row of the text.
    INT LineTop(INT line);
    INT LineAt(INT pixel, INT* top);
    // The position in a displayed line under an x within the line.
    INT PositionInLine(INT line, INT x);
    INT RowStart(INT index);
    INT RowEnd(INT index);
    bool HasSelection() const { return m_selAnchor != m_selEnd; }
    INT SelectionStart() const { return std::min(m_selAnchor, m_selEnd); }
    INT SelectionEnd() const { return std::max(m_selAnchor, m_selEnd); }
    void CollapseAt(INT index);
    void DeleteRange(INT from, INT to);
    void MoveVertically(INT lines);
    void MovePage(INT direction);
    void EnsureCaretVisible();
    void SetTopLine(INT line);
    // The bar's range and page after the text or the size changed.
    void UpdateScrollBar();
    // The selection's moving end and the caret under the pointer; true when the caret moved.
    bool FollowPointer(POINT point);
    void EndMouseSelection();
    void Refresh();

    static constexpr INT kScrollBarWidth = 16;

    CKvMultiEditRows m_rows;
    HWND m_scrollBar = nullptr; // its window owns the bar
    INT m_caret = 0;
    INT m_selAnchor = 0;
    INT m_selEnd = 0;
    INT m_topLine = 0;
    bool m_selecting = false;
    UINT_PTR m_caretTimer = 0;
    bool m_caretShown = true;
    CKvIcon* m_caretImage = nullptr; // the UI defaults'
    // Kept across consecutive vertical moves so they keep their column.
    std::optional<POINT> m_rememberedPoint;
    INT m_descent = -1;
};
