#pragma once
// An entry record: the object an entry view paints. It holds one entry's text, keeps the
// selection rectangle and a list of hot rectangles, and offers the operations the views call;
// the base answers most of them with nothing, and the record of a text format (CKvPDKIEntry for
// the dictionary's entry mark-up) gives them their behaviour. A view owns its records; the record
// keeps its owner, the view's component.

#include "framework/base/CKvRect.h"
#include "platform/win/WinUserTypes.h"

#include <memory>
#include <string>

class CDC;
class CKvContainer;
class CKvFont;

// One hot rectangle; `next` is the older node.
struct CKvHotRect {
    INT left = 0;
    INT top = 0;
    INT right = 0;
    INT bottom = 0;
    INT data = 0;
    std::unique_ptr<CKvHotRect> next;
};

class CKvBaseEntry {
public:
    // Modes and states of the views' records (the window sets both to kModeNewText and
    // kStateNewEntry for every new entry).
    static constexpr INT kModeNewText = 2;
    static constexpr INT kStateNewEntry = 2;
    // SplitAroundRect writes this many values.
    static constexpr INT kSplitValues = 36;

    explicit CKvBaseEntry(CKvContainer* owner);
    virtual ~CKvBaseEntry();
    CKvBaseEntry(const CKvBaseEntry&) = delete;
    CKvBaseEntry& operator=(const CKvBaseEntry&) = delete;

    CKvContainer* GetOwner() const { return m_owner; }

    virtual void SetFlag(bool flag) { m_flag = flag; }
    virtual bool GetFlag() const { return m_flag; }
    virtual void SetMode(INT mode) { m_mode = mode; }
    virtual INT GetMode() const { return m_mode; }
    virtual void SetState(INT state) { m_state = state; }
    virtual INT GetState() const { return m_state; }
    virtual bool IsState2() const { return m_state == 2; }

    // The entry window's current view, set through the entry view.
    virtual void SetView(INT view) { m_view = view; }
    virtual INT GetView() const { return m_view; }
    // Bits 0 and 1 of the view option, copied by the view with the mark-up.
    virtual void SetDisplayBytes(BYTE first, BYTE second);
    BYTE GetDisplayByte(INT which) const { return which == 0 ? m_display[0] : m_display[1]; }
    virtual void SetIndex(INT index) { m_index = index; }
    virtual INT GetIndex() const { return m_index; }

    // The font the record draws with instead of the view's; nothing in the base.
    virtual void SetFont(CKvFont* font);
    // The DC and the view's client rectangle of the paint (or of a hit test's immediate redraw).
    virtual void BeginPaint(CDC* dc, const RECT* rect);
    // Ends a paint that draws nothing after all (Paint ends its own): the paint's DC is let go.
    virtual void EndPaint();
    virtual INT GetWidth() const { return 0; }
    // The measured height (-1: not measured) through height; false in the base.
    virtual bool GetHeight(INT* height) const;
    // Selected range (begin, end, first and last item); all -1 in the base.
    virtual void GetSelectionRange(INT* begin, INT* end, INT* first, INT* last) const;
    // The text the record shows; the caller keeps it alive while the record uses it.
    virtual void SetMarkup(const WCHAR* text);
    // Lays out and draws from the scroll offsets down to `bottom` (view coordinates); done tells
    // whether the whole entry fitted. Returns the height laid out.
    virtual INT Paint(INT scrollX, INT scrollY, INT bottom, bool* done);
    // The height of the whole entry, -1 without text.
    virtual INT Measure();
    // The selection (rangeGiven) or the whole entry, when its dictionary allows, as the engine's
    // 8-bit text, the ANSI code page's text or UTF-16, into a buffer of `size` units. `range` is
    // kept for the caller. -1 when nothing was copied, else 0.
    virtual INT CopySelection(char* buffer, INT size, bool rangeGiven, INT range);
    virtual INT CopySelectionNarrow(char* buffer, INT size, bool rangeGiven, INT range);
    virtual INT CopySelectionWide(WCHAR* buffer, INT size, bool rangeGiven, INT range);
    // Input at a point of the view's content (scroll offsets added).
    virtual void OnClick(UINT flags, POINT point);
    virtual void OnMouseUp(UINT flags, POINT point);
    virtual void OnDoubleClick(POINT point, bool act);
    // Sets the cursor for the point; true when the record chose it.
    virtual bool SetCursorAt(POINT point);
    // What lies at (x, y); the hit word goes to `word` (256 units) when given. True on a hit.
    virtual bool HitTest(INT x, INT y, WCHAR* word);
    // Begin and end of the selected text in the mark-up; number and flag are kept for the
    // caller (-1 and false). True when there is a selection.
    virtual bool GetSelectionInfo(INT* begin, INT* end, INT* number, bool* flag) const;
    // The selected text; nullptr in the base.
    virtual const WCHAR* GetSelectionText() const { return nullptr; }
    // Whether the record has a special selection that keeps the click-and-hold timer off.
    virtual bool HasSpecialSelection() const { return false; }

    // An owned copy; nullptr or an empty text leaves none.
    virtual void SetText(const WCHAR* text);
    virtual const WCHAR* GetText() const { return m_text.empty() ? nullptr : m_text.c_str(); }
    // The view keeps the y of the target line to scroll to here.
    virtual void SetValue(INT value) { m_value = value; }
    virtual INT GetValue() const { return m_value; }
    // Set while a drag selection holds the mouse.
    virtual void SetFlag2(bool flag) { m_flag2 = flag; }
    virtual bool GetFlag2() const { return m_flag2; }

    virtual void SetSelection(INT left, INT top, INT right, INT bottom);
    virtual bool IsSelectionEmpty() const;
    virtual void ClearSelection() { SetSelection(-1, -1, -1, -1); }
    const CKvRect& GetSelectionRect() const { return m_selection; }

    virtual void AddHotRect(INT x, INT y, INT width, INT height, INT data);
    virtual void AddHotRect(const RECT& rect, INT data);
    virtual const CKvHotRect* HotRects() const { return m_hotRects.get(); }
    virtual void ClearHotRects();
    // The newest node with left < x < right and top < y < bottom (edges excluded).
    virtual bool HotRectAt(INT x, INT y, const CKvHotRect** node) const;
    // The newest node that overlaps the rectangle.
    virtual bool HotRectIntersecting(
        INT x, INT y, INT width, INT height, const CKvHotRect** node) const;
    virtual bool IsInHotRow(INT y) const;
    virtual bool HotDataAt(INT x, INT y, INT* data) const;
    virtual bool HotDataIntersecting(INT x, INT y, INT width, INT height, INT* data) const;
    // When (x, y, width, height) overlaps `rect`, the nine pieces rect's edges cut it into, row by
    // row, left to right, each as left, top, right, bottom (kSplitValues values), the centre (the
    // part rect covers) as zeros; true. Nothing written and false without an overlap.
    virtual bool SplitAroundRect(INT x, INT y, INT width, INT height, const RECT& rect, INT* out)
        const;
    virtual INT LowestBottom() const { return LowestBottomOf(0); }
    // The smallest top of all nodes, -1 when there are none.
    virtual INT TopmostTop() const;
    // The largest bottom of the nodes with that data (every node for 0), -1 when none.
    virtual INT LowestBottomOf(INT data) const;

    // The alphabetically previous and next entry in the view's entry window; nothing in the base.
    virtual void ShowPrevious();
    virtual void ShowNext();

private:
    CKvContainer* m_owner;
    INT m_view = 1;
    BYTE m_display[2] {1, 1};
    INT m_index = -1;
    std::u16string m_text;
    INT m_value = 0;
    std::unique_ptr<CKvHotRect> m_hotRects;
    bool m_flag2 = false;
    CKvRect m_selection;
    INT m_mode = 2;
    INT m_state = 0;
    bool m_flag = false;
};
