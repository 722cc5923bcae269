/*
 * Gives an entry record its neutral behaviour: painting, measuring, copying and input calls do
 * nothing or report that there is nothing. What it really implements is state: an owned copy of a
 * text, a selection rectangle whose cleared form is -1 on all four sides, and a linked list of hot
 * rectangles. New nodes go in at the head, and the searches walk from the head and stop at the
 * first match, so the newest of several overlapping nodes wins. The data lookups run on top of the
 * node searches and so follow the same edge rules.
 */
#include "entryview/record/CKvBaseEntry.h"

#include <algorithm>

CKvBaseEntry::CKvBaseEntry(CKvContainer* owner)
    : m_owner(owner)
{
    // A virtual call made in a constructor reaches this class's version, so an override of
    // ClearSelection does not run here.
    ClearSelection();
}

CKvBaseEntry::~CKvBaseEntry()
{
    ClearHotRects();
}

void CKvBaseEntry::SetDisplayBytes(BYTE first, BYTE second)
{
    m_display[0] = first;
    m_display[1] = second;
}

void CKvBaseEntry::SetFont(CKvFont*) { }

void CKvBaseEntry::BeginPaint(CDC*, const RECT*) { }

void CKvBaseEntry::EndPaint() { }

bool CKvBaseEntry::GetHeight(INT*) const
{
    return false;
}

void CKvBaseEntry::GetSelectionRange(INT* begin, INT* end, INT* first, INT* last) const
{
    for (INT* value : {begin, end, first, last})
        if (value)
            *value = -1;
}

void CKvBaseEntry::SetMarkup(const WCHAR*) { }

INT CKvBaseEntry::Paint(INT, INT, INT, bool* done)
{
    // Height 0 with done set tells the caller that nothing is left to lay out.
    if (done)
        *done = true;
    return 0;
}

INT CKvBaseEntry::Measure()
{
    return -1;
}

INT CKvBaseEntry::CopySelection(char*, INT, bool, INT)
{
    return -1;
}

INT CKvBaseEntry::CopySelectionNarrow(char*, INT, bool, INT)
{
    return -1;
}

INT CKvBaseEntry::CopySelectionWide(WCHAR*, INT, bool, INT)
{
    return -1;
}

void CKvBaseEntry::OnClick(UINT, POINT) { }

void CKvBaseEntry::OnMouseUp(UINT, POINT) { }

void CKvBaseEntry::OnDoubleClick(POINT, bool) { }

bool CKvBaseEntry::SetCursorAt(POINT)
{
    return false;
}

bool CKvBaseEntry::HitTest(INT, INT, WCHAR* word)
{
    // Emptied on a miss too, so the caller does not read what the buffer held before.
    if (word)
        word[0] = 0;
    return false;
}

bool CKvBaseEntry::GetSelectionInfo(INT* begin, INT* end, INT* number, bool* flag) const
{
    if (begin)
        *begin = 0;
    if (end)
        *end = 0;
    if (number)
        *number = -1;
    if (flag)
        *flag = false;
    return false;
}

void CKvBaseEntry::SetText(const WCHAR* text)
{
    // The new string is built before the assignment, so text may point into m_text itself, as the
    // pointer from GetText does.
    m_text = text ? std::u16string(text) : std::u16string();
}

void CKvBaseEntry::SetSelection(INT left, INT top, INT right, INT bottom)
{
    m_selection.Set(left, top, right, bottom);
}

bool CKvBaseEntry::IsSelectionEmpty() const
{
    if (m_selection.left == -1 && m_selection.right == -1)
        return true;
    // A rectangle with left 50 and right 20 counts as empty as well: the edges are not swapped
    // here.
    return m_selection.right <= m_selection.left || m_selection.bottom <= m_selection.top;
}

void CKvBaseEntry::AddHotRect(INT x, INT y, INT width, INT height, INT data)
{
    auto node = std::make_unique<CKvHotRect>();
    node->left = x;
    node->top = y;
    node->right = x + width;
    node->bottom = y + height;
    node->data = data;
    // The old head must move into next before the node becomes the head; the other order would
    // destroy the existing list.
    node->next = std::move(m_hotRects);
    m_hotRects = std::move(node);
}

void CKvBaseEntry::AddHotRect(const RECT& rect, INT data)
{
    AddHotRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, data);
}

void CKvBaseEntry::ClearHotRects()
{
    // Unlinked one by one, so a long list never recurses through its destructors.
    while (m_hotRects)
        m_hotRects = std::move(m_hotRects->next);
}

bool CKvBaseEntry::HotRectAt(INT x, INT y, const CKvHotRect** node) const
{
    for (const CKvHotRect* rect = m_hotRects.get(); rect; rect = rect->next.get()) {
        // Both edges are excluded: a node added with x 10 and width 20 spans 10 to 30 and is hit
        // from 11 to 29, so one of width 1 cannot be hit at all.
        if (rect->left < x && x < rect->right && rect->top < y && y < rect->bottom) {
            if (node)
                *node = rect;
            return true;
        }
    }
    return false;
}

bool CKvBaseEntry::HotRectIntersecting(
    INT x, INT y, INT width, INT height, const CKvHotRect** node) const
{
    for (const CKvHotRect* rect = m_hotRects.get(); rect; rect = rect->next.get()) {
        // Touching is not overlapping: a node that spans 10 to 30 is not found by an area that
        // starts at x 30.
        if (rect->left < x + width && x < rect->right && rect->top < y + height
            && y < rect->bottom) {
            if (node)
                *node = rect;
            return true;
        }
    }
    return false;
}

bool CKvBaseEntry::IsInHotRow(INT y) const
{
    for (const CKvHotRect* rect = m_hotRects.get(); rect; rect = rect->next.get())
        if (rect->top < y && y < rect->bottom)
            return true;
    return false;
}

bool CKvBaseEntry::HotDataAt(INT x, INT y, INT* data) const
{
    const CKvHotRect* node = nullptr;
    // On a miss data keeps the caller's value, so the return value has to be checked first.
    if (!HotRectAt(x, y, &node))
        return false;
    if (data)
        *data = node->data;
    return true;
}

bool CKvBaseEntry::HotDataIntersecting(INT x, INT y, INT width, INT height, INT* data) const
{
    const CKvHotRect* node = nullptr;
    if (!HotRectIntersecting(x, y, width, height, &node))
        return false;
    if (data)
        *data = node->data;
    return true;
}

bool CKvBaseEntry::SplitAroundRect(
    INT x, INT y, INT width, INT height, const RECT& rect, INT* out) const
{
    const INT right = x + width;
    const INT bottom = y + height;
    if (!out || rect.left >= right || x >= rect.right || rect.top >= bottom || y >= rect.bottom)
        return false;
    // The cuts along each axis: the outer edges and R's edges clamped into them.
    const INT columns[4] = {x, std::clamp<INT>(rect.left, x, right),
        std::clamp<INT>(rect.right, x, right), right};
    const INT rows[4] = {y, std::clamp<INT>(rect.top, y, bottom),
        std::clamp<INT>(rect.bottom, y, bottom), bottom};
    // For the area 0, 0, 100, 50 and a rect of 20, 10, 60, 30 the columns are 0, 20, 60, 100 and
    // the rows 0, 10, 30, 50. The first piece is then 0, 0, 20, 10 and the last 60, 30, 100, 50.
    // Where rect reaches past an outer edge, two cuts coincide and the pieces there have no width
    // or height.
    INT* value = out;
    for (INT row = 0; row < 3; ++row) {
        for (INT column = 0; column < 3; ++column) {
            const bool centre = row == 1 && column == 1;
            *value++ = centre ? 0 : columns[column];
            *value++ = centre ? 0 : rows[row];
            *value++ = centre ? 0 : columns[column + 1];
            *value++ = centre ? 0 : rows[row + 1];
        }
    }
    return true;
}

INT CKvBaseEntry::TopmostTop() const
{
    INT top = -1;
    for (const CKvHotRect* rect = m_hotRects.get(); rect; rect = rect->next.get())
        if (top == -1 || rect->top < top)
            top = rect->top;
    return top;
}

INT CKvBaseEntry::LowestBottomOf(INT data) const
{
    INT bottom = -1;
    // Since 0 stands for every node, nodes stored with data 0 cannot be asked for on their own.
    for (const CKvHotRect* rect = m_hotRects.get(); rect; rect = rect->next.get())
        if ((data == 0 || rect->data == data) && rect->bottom > bottom)
            bottom = rect->bottom;
    return bottom;
}

void CKvBaseEntry::ShowPrevious() { }

void CKvBaseEntry::ShowNext() { }
