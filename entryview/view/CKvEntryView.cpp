#include "entryview/view/CKvEntryView.h"

#include "entryview/record/CKvBaseEntry.h"
#include "entryview/record/CKvPDKIEntry.h"
#include "entryview/view/CKvEntryViewOwnerI.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/mfc/Dc.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvViewport.h"

#include <algorithm>
#include <string>

namespace {

constexpr const WCHAR* kScrollThresholdKey = u"entryView.target.scrollThreshold";
constexpr INT kDefaultScrollThreshold = 60;

struct NumberDefault {
    const WCHAR* key;
    INT value;
};
constexpr NumberDefault kNumberDefaults[] = {
    {u"entryView.single.xbeg", 0},
    {u"entryView.single.ybeg", 5},
    {kScrollThresholdKey, kDefaultScrollThreshold},
};

struct ColourDefault {
    const WCHAR* key;
    INT red;
    INT green;
    INT blue;
};
constexpr ColourDefault kColourDefaults[] = {
    {u"entryView.target.background", 0xA7, 0xD0, 0xE3},
    {u"entryView.exercise.text.color", 0, 0, 0},
    {u"entryView.exercise.back.color", 255, 255, 255},
    {u"entryView.exercise.checkcorrect.text.color", 0, 200, 0},
    {u"entryView.exercise.checkcorrect.back.color", 255, 255, 255},
    {u"entryView.exercise.checkmissing.text.color", 200, 0, 0},
    {u"entryView.exercise.checkmissing.back.color", 255, 255, 255},
    {u"entryView.exercise.checkincorrect.text.color", 200, 0, 0},
    {u"entryView.exercise.checkincorrect.back.color", 255, 255, 255},
    {u"entryView.exercise.showcorrect.text.color", 0, 200, 0},
    {u"entryView.exercise.showcorrect.back.color", 255, 255, 255},
    {u"entryView.exercise.showmissing.text.color", 200, 0, 0},
    {u"entryView.exercise.showmissing.back.color", 255, 255, 255},
    {u"entryView.exercise.showincorrect.text.color", 200, 0, 0},
    {u"entryView.exercise.showincorrect.back.color", 255, 255, 255},
    {u"entryView.exercise.wordselect.text.color", 0, 0, 0},
    {u"entryView.exercise.wordselect.back.color", 255, 255, 255},
    {u"entryView.exercise.wordselect.selectedtext.color", 0, 0, 255},
    {u"entryView.exercise.wordselect.selectedback.color", 255, 255, 255},
};

std::u16string Decimal(INT value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

INT ScrollThreshold()
{
    const KvUIValue value = GetUIDefault(kScrollThresholdKey);
    return value.kind == KvUIValue::Kind::Number ? value.number : kDefaultScrollThreshold;
}

} // namespace

CKvEntryView::CKvEntryView(INT kind, INT id)
    : CKvBaseEntryView(kind, id)
{
    RegisterUIDefaults();
}

void CKvEntryView::RegisterUIDefaults()
{
    CKvUIDefaults* defaults = GetUIManager()->GetDefaults();
    if (!defaults || defaults->Get(kScrollThresholdKey).kind != KvUIValue::Kind::None)
        return;
    for (const NumberDefault& entry : kNumberDefaults)
        defaults->Put(entry.key, KvUIValue::Number(entry.value), true);
    for (const ColourDefault& entry : kColourDefaults)
        defaults->Put(entry.key,
            KvUIValue::Color(GetColorCache()->GetColor(nullptr, entry.red, entry.green, entry.blue)),
            true);
}

void CKvEntryView::SetRecordMarkup(const WCHAR* text, INT, INT which)
{
    CKvBaseEntry* record = GetEntryObject(which);
    if (!record)
        return;
    record->SetDisplayBytes(BYTE(GetViewOption() & 1), BYTE((GetViewOption() >> 1) & 1));
    // A head view shows the entry's head, the body view under it the rest: one text, two parts.
    if (auto* dictionary = dynamic_cast<CKvPDKIEntry*>(record))
        dictionary->SetPart(GetViewKind() == kHeadView ? CKvPDKIEntry::Part::Head
                : GetViewKind() == kBodyUnderHead ? CKvPDKIEntry::Part::AfterHead
                                                           : CKvPDKIEntry::Part::Whole);
    record->SetMarkup(text);
}

bool CKvEntryView::HitTest(INT x, INT y, WCHAR* word)
{
    return Record() ? Record()->HitTest(x, y, word) : false;
}

RECT CKvEntryView::GetRecordRect(INT) const
{
    return GetRecordClientRect();
}

CKvScrollPanel* CKvEntryView::ScrollPanelAround() const
{
    // The view lies in the panel's viewport.
    return dynamic_cast<CKvScrollPanel*>(
        CKvContainer::FromWindow(::GetParent(::GetParent(GetSafeHwnd()))));
}

void CKvEntryView::RepaintAll()
{
    const CKvScrollPanel* panel = ScrollPanelAround();
    const HWND window = panel ? panel->GetSafeHwnd() : GetSafeHwnd();
    if (::IsWindow(window))
        ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CKvEntryView::PaintEntry(CDC* dc)
{
    CKvBaseEntry* record = Record();
    if (!record || !dc)
        return;
    const bool newEntry = record->GetState() == CKvBaseEntry::kStateNewEntry;
    const RECT client = GetRecordClientRect();
    const CKvEntryViewOwnerI* window = GetEntryWindow();
    const WCHAR* text = window ? window->GetViewText() : nullptr;
    if (text && text[0] && GetViewKind() != 0) {
        if (CKvFont* font = GetRecordFont())
            CKvGUIUtils::SelectFont(dc, font);
        // The line step is a line of the view's font, whatever fonts the record selects.
        SIZE line {};
        ::GetTextExtentPoint32W(dc->GetSafeHdc(), u"X", 1, &line);
        record->BeginPaint(dc, &client);
        // The lines wrap at the view's width: a new text, or a width other than the one the
        // entry was measured at, measures it again.
        const INT width = client.right - client.left;
        if (record->GetMode() != 0 || width != m_measuredWidth) {
            const INT mode = record->GetMode();
            const bool rewrap = mode == 0 && m_measuredWidth >= 0; // the same text, wider or not
            if (!rewrap)
                m_topOffset = -1;
            else if (m_topOffset < 0)
                KeepTopLine();
            m_measuredHeight = record->Measure();
            if (mode == 1)
                m_measuredHeight = record->Measure();
            m_measuredWidth = width;
            record->SetMode(0);
            if (auto* dictionary = dynamic_cast<CKvPDKIEntry*>(record))
                SetMarkedCount(dictionary->GetLayoutState().buffers->highlightCount);
        }
        const INT height = client.bottom - client.top;
        if (GetScrollTarget()) {
            UpdateScrollRange(height);
            if (auto* scrollPanel = ScrollPanelAround())
                scrollPanel->SetLineStep(1, std::max<INT>(1, line.cy));
        }
        // The range may have shown or hidden the scroll bar "as needed", and so changed the
        // view's width: nothing is drawn at the old one. The next paint measures and draws the
        // entry at the new width, over the whole view and its bar.
        const RECT now = GetRecordClientRect();
        if (now.right - now.left != width || now.bottom - now.top != height) {
            record->EndPaint();
            RepaintAll();
            return;
        }
        // A target line far enough down is scrolled to; a nearer one leaves the entry at the top.
        const INT target = record->GetValue();
        SetPendingScroll(target >= ScrollThreshold() ? target : 0);
        record->SetValue(0);

        const INT pending = TakePendingScroll();
        if (pending > 0 || newEntry || m_topOffset >= 0) {
            const INT y = pending > 0 ? pending : newEntry ? 0 : TopLineY();
            m_topOffset = -1;
            if (GetScrollTarget())
                GetScrollTarget()->SetScrollPosition(1, y, false);
            else
                ScrollViewTo(GetScrollX(), y, false);
        }
        RequestScrollToLine(-1);
        RequestScrollToWord(nullptr);
        // The view's position may have been clamped by the bar.
        FollowScrollBar(false);
        bool done = false;
        SetPaintedHeight(record->Paint(GetScrollX(), GetScrollY(), GetScrollY() + height, &done));
    }
    record->SetState(0);
    TellPaintListeners();
    FireViewEvent(u"viewDrawn",
        {{u"nView", Decimal(GetViewKind())}, {u"nId", Decimal(GetId())}, {u"nHeight", u"0"},
            {u"nWidth", u"0"},
            {u"bNewEntry", newEntry ? u"1" : u"0"}});
}

void CKvEntryView::UpdateScrollRange(INT page)
{
    CKvScrollPanelI* target = GetScrollTarget();
    if (!target)
        return;
    const INT extent = std::max(m_measuredHeight, 1);
    INT minimum = 0;
    INT maximum = 0;
    target->GetScrollRange(1, &minimum, &maximum);
    if (minimum == 0 && maximum == extent - 1 && page == m_rangePage)
        return;
    // Kept first: the range may show or hide the bar and so resize the view again.
    m_rangePage = page;
    target->SetScrollRange(1, 0, extent - 1, page);
}

void CKvEntryView::FollowScrollBar(bool repaint)
{
    CKvScrollPanelI* target = GetScrollTarget();
    if (!target)
        return;
    const INT y = target->GetScrollPosition(1);
    const bool moved = y != GetScrollY();
    if (CKvScrollPanel* panel = ScrollPanelAround())
        if (CKvViewport* viewport = panel->GetViewport(false))
            viewport->SetViewPosition(viewport->GetViewX(), y, false);
    ScrollViewTo(GetScrollX(), y, repaint && moved);
}

void CKvEntryView::KeepTopLine()
{
    auto* dictionary = dynamic_cast<CKvPDKIEntry*>(Record());
    if (!dictionary || GetScrollY() <= 0 || !dictionary->GetLayoutState().buffers)
        return;
    const EntryLayoutBuffers& buffers = *dictionary->GetLayoutState().buffers;
    const LayoutRestartPoint* above = nullptr;
    for (std::int32_t index = 0; index < buffers.restartCount; ++index)
        if (buffers.restarts[index].y <= GetScrollY())
            above = &buffers.restarts[index];
    if (!above)
        return;
    m_topOffset = above->offset;
    m_topInset = GetScrollY() - above->y;
}

INT CKvEntryView::TopLineY() const
{
    auto* dictionary = dynamic_cast<CKvPDKIEntry*>(Record());
    if (!dictionary || !dictionary->GetLayoutState().buffers)
        return GetScrollY();
    const EntryLayoutBuffers& buffers = *dictionary->GetLayoutState().buffers;
    for (std::int32_t index = 0; index < buffers.restartCount; ++index) {
        const LayoutRestartPoint& point = buffers.restarts[index];
        if (point.offset != m_topOffset)
            continue;
        // Not past the next break: the lines between may have become fewer.
        INT inset = m_topInset;
        if (index + 1 < buffers.restartCount)
            inset = std::min<INT>(inset, std::max(0, buffers.restarts[index + 1].y - point.y - 1));
        return point.y + inset;
    }
    return GetScrollY();
}

void CKvEntryView::ViewResized(INT width, INT height)
{
    const RECT before = GetRecordClientRect();
    CKvBaseEntryView::ViewResized(width, height);
    const RECT after = GetRecordClientRect();
    // At another width the entry wraps elsewhere: the view was invalidated, and its paint lays
    // the entry out again and sets the range from the new height. Nothing measured, nothing to do.
    if (!Record() || m_measuredWidth < 0 || after.right - after.left != m_measuredWidth)
        return;
    if (after.bottom - after.top == before.bottom - before.top)
        return;
    // A new height alone: the lines stay where they are, only the page changes. A lower view
    // may need the bar now, a higher one may show the end of the entry from further up.
    UpdateScrollRange(after.bottom - after.top);
    FollowScrollBar(true);
}

void CKvEntryView::ContinueDragSelection(POINT point)
{
    ExtendSelection(point);
    ScrollNearEdge(point);
}

void CKvEntryView::ExtendSelection(POINT point)
{
    if (Record())
        Record()->OnMouseUp(MK_SHIFT, ContentPoint(point));
    InvalidateView(false);
}

bool CKvEntryView::ScrollNearEdge(POINT point)
{
    const RECT client = GetRecordClientRect();
    const INT step = GetScrollTarget() ? std::max(1, GetScrollTarget()->GetScrollStep(1)) : 1;
    if (point.y < client.top + kEdgeScrollZone) {
        ScrollToY(GetScrollY() - step, true);
        return true;
    }
    if (point.y > client.bottom - kEdgeScrollZone) {
        ScrollToY(GetScrollY() + step, true);
        return true;
    }
    return false;
}

void CKvEntryView::OnMouseMove(UINT flags, POINT point)
{
    const HWND window = GetSafeHwnd();
    CKvBaseEntryView::OnMouseMove(flags, point);
    if (::IsWindow(window) && IsDragSelecting())
        ContinueDragSelection(point);
}
