/*
 * Connects a window to the entry record it shows: it passes mouse input to the record, draws on
 * the screen or a printer, and turns the selected text into a drag or a script event. SetTextKind
 * makes the record for kind 3 and leaves the slots empty for other kinds, and the record calls
 * then return a default or do nothing. A left press may start the hold timer; if it runs out near
 * the pressed point, the selected word is dragged, while a release first kills it. Input handlers
 * can run code that destroys the window, so several save its handle and test it before going on.
 */
#include "entryview/view/CKvBaseEntryView.h"

#include "entryview/layout/EntryLayout.h"
#include "entryview/record/CKvPDKIEntry.h"
#include "entryview/view/CKvEntryViewListener.h"
#include "entryview/view/CKvEntryViewOwnerI.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextMarkup.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "platform/mfc/Dc.h"
#include "platform/mfc/OleDataSource.h"
#include "platform/shell/GlobalMemory.h"
#include "toolkit/controls/CKvScrollPanel.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

// At most `units` - 1 units of text, never ending inside a surrogate pair.
std::u16string CutWhole(const WCHAR* text, std::size_t units)
{
    // Null text gives an empty string. The new length is units - 1, so units must be at least 1:
    // with units 4, "abcdef" becomes "abc", while "abc" stays whole.
    std::u16string result = text ? std::u16string(text) : std::u16string();
    if (result.size() >= units) {
        result.resize(units - 1);
        // A unit from D800 to DBFF is the first half of a pair whose second half was just cut off,
        // so it goes too and the result is one unit shorter.
        if (!result.empty() && result.back() >= 0xD800 && result.back() <= 0xDBFF)
            result.pop_back();
    }
    return result;
}

} // namespace

CKvBaseEntryView::CKvBaseEntryView(INT kind, INT id)
    : CKvWndSimple(id, nullptr)
    , m_kind(kind)
{
}

CKvBaseEntryView::~CKvBaseEntryView()
{
    DeleteRecords();
}

void CKvBaseEntryView::DeleteRecords()
{
    // The slots are plain pointers to the record that m_ownedRecord holds, so they are cleared
    // before it is freed and none is left dangling.
    m_records.fill(nullptr);
    m_ownedRecord.reset();
}

void CKvBaseEntryView::SetTextKind(INT kind)
{
    // Setting the same kind again keeps the record with its text and selection; a change of kind
    // throws them away.
    if (kind == m_textKind)
        return;
    m_textKind = kind;
    DeleteRecords();
    if (kind != 3)
        return;
    m_ownedRecord = std::make_unique<CKvPDKIEntry>(this);
    m_ownedRecord->SetFlag(true);
    // All slots share the one record, so the copy methods, which use slot 2, reach the same object
    // as GetEntryObject does for a valid index.
    m_records.fill(m_ownedRecord.get());
}

CKvBaseEntry* CKvBaseEntryView::GetEntryObject(INT index) const
{
    return index >= 0 && index < INT(m_records.size()) ? m_records[std::size_t(index)] : nullptr;
}

void CKvBaseEntryView::SetRecordView(INT view)
{
    if (Record())
        Record()->SetView(view);
}

INT CKvBaseEntryView::GetRecordView() const
{
    return Record() ? Record()->GetView() : 1;
}

void CKvBaseEntryView::SetRecordMarkup(const WCHAR*, INT, INT) { }

void CKvBaseEntryView::SetMarkedCount(INT count)
{
    m_markedCount = std::clamp(count, 0, kMarkedMax);
}

void CKvBaseEntryView::AddPaintListener(CKvEntryViewListener* listener)
{
    // The listener is not owned and duplicates are not filtered: one added twice is told twice
    // about each paint.
    if (listener)
        m_paintListeners.push_back(listener);
}

void CKvBaseEntryView::SetupScrollPanel(CKvScrollPanel* panel)
{
    // The first panel given is the one kept; m_panelSet makes later calls do nothing.
    if (!panel || m_panelSet)
        return;
    m_panelSet = true;
    SetScrollTarget(panel->GetScrollTarget());
    panel->SetView(this);
}

void CKvBaseEntryView::ScrollToY(INT y, bool repaint)
{
    // With a scroll target the position goes through it. Without one the view is moved directly: x
    // stays, and a negative y becomes 0.
    if (GetScrollTarget()) {
        SetScrollPosition(1, y, repaint);
        return;
    }
    ScrollViewTo(m_scrollX, std::max(0, y), repaint);
}

void CKvBaseEntryView::RequestScrollToWord(const WCHAR* word)
{
    // The word is copied. Null withdraws the request, whereas an empty string still counts as one.
    if (word)
        m_pendingWord = word;
    else
        m_pendingWord.reset();
}

const WCHAR* CKvBaseEntryView::GetRequestedWord() const
{
    // The pointer leads into m_pendingWord and is good until the next RequestScrollToWord.
    return m_pendingWord ? m_pendingWord->c_str() : nullptr;
}

INT CKvBaseEntryView::TakePendingScroll()
{
    // Reading resets the value to 0, so a pending scroll is handed out once.
    return std::exchange(m_pendingScroll, 0);
}

INT CKvBaseEntryView::SetClickMode(INT mode)
{
    // The old mode is returned, which lets a caller put it back later.
    return std::exchange(m_clickMode, mode);
}

void CKvBaseEntryView::SetRecordMode(INT mode)
{
    if (Record())
        Record()->SetMode(mode);
}

void CKvBaseEntryView::SetRecordState(INT state)
{
    if (Record())
        Record()->SetState(state);
}

void CKvBaseEntryView::SetHoldDelay(INT delay)
{
    // A running timer still has the old delay, so it is stopped; the new one applies from the next
    // press. Zero or less turns holding off.
    KillHoldTimer();
    m_holdDelay = delay;
}

void CKvBaseEntryView::KillHoldTimer()
{
    // The flag is cleared even when the window is gone, so repeated calls do no harm.
    if (m_timerRunning && ::IsWindow(GetSafeHwnd()))
        ::KillTimer(GetSafeHwnd(), kHoldTimer);
    m_timerRunning = false;
}

void CKvBaseEntryView::ReleaseDragCapture()
{
    if (Record())
        Record()->SetFlag2(false);
    if (!m_dragSelecting)
        return;
    // The flag drops before ReleaseCapture, which notifies the window at once. Capture is given up
    // only while this window has it, as another may have taken it since.
    m_dragSelecting = false;
    if (::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
}

void CKvBaseEntryView::InvalidateView(bool now)
{
    // The check matters: InvalidateRect with a null handle would redraw every window on the
    // desktop.
    const HWND window = GetSafeHwnd();
    if (!::IsWindow(window))
        return;
    ::InvalidateRect(window, nullptr, FALSE);
    if (now)
        ::UpdateWindow(window);
}

const WCHAR* CKvBaseEntryView::GetSelectionText() const
{
    // Null without a record, so callers test for null as well as for an empty text.
    return Record() ? Record()->GetSelectionText() : nullptr;
}

void CKvBaseEntryView::SetPartFont(INT index, CKvFont* font)
{
    if (index < 0 || index >= kPartFonts)
        return;
    m_partFonts[std::size_t(index)] = font;
    // The record draws with the first part font set: its fonts are made again from it.
    if (Record())
        Record()->SetFont(nullptr);
}

CKvFont* CKvBaseEntryView::GetPartFont(INT index) const
{
    return index >= 0 && index < kPartFonts ? m_partFonts[std::size_t(index)] : nullptr;
}

INT CKvBaseEntryView::CopySelection(char* buffer, INT size, bool rangeGiven, INT range)
{
    return m_records[2] ? m_records[2]->CopySelection(buffer, size, rangeGiven, range) : -1;
}

INT CKvBaseEntryView::CopySelectionNarrow(char* buffer, INT size, bool rangeGiven, INT range)
{
    return m_records[2] ? m_records[2]->CopySelectionNarrow(buffer, size, rangeGiven, range) : -1;
}

INT CKvBaseEntryView::CopySelectionWide(WCHAR* buffer, INT size, bool rangeGiven, INT range)
{
    return m_records[2] ? m_records[2]->CopySelectionWide(buffer, size, rangeGiven, range) : -1;
}

void CKvBaseEntryView::PaintEntry(CDC*) { }

void CKvBaseEntryView::PaintComponent(CDC* dc)
{
    if (!dc)
        return;
    if (!GetBackground(0)) {
        // A view without colours of its own paints on white, as a page.
        RECT client = GetRecordClientRect();
        CKvGUIUtils::FillRect(dc, &client, GetColorCache()->GetColor(nullptr, 255, 255, 255));
    }
    PaintEntry(dc);
}

void CKvBaseEntryView::DrawNow(CDC* dc)
{
    // No text means no drawing at all. Otherwise a printing DC gets a separate print layout,
    // another given DC is painted on, and null makes the view take its own client DC for this
    // call.
    if (!m_window || !m_window->GetViewText()[0])
        return;
    if (dc && dc->IsPrinting()) {
        PrintEntry(dc);
        return;
    }
    if (dc) {
        PaintWithBackground(dc, nullptr);
        return;
    }
    if (!::IsWindow(GetSafeHwnd()))
        return;
    CClientDC own(this);
    PaintWithBackground(&own, nullptr);
}

void CKvBaseEntryView::PrintEntry(CDC* dc)
{
    // A record of its own: fonts made at the printer's resolution, the whole entry laid out for
    // the page width from the top, drawn directly; the screen record keeps its state.
    CKvPDKIEntry record(this);
    const WCHAR* text = m_window->GetViewText();
    record.SetView(GetRecordView());
    record.SetMarkup(text);
    // The page is the printable area in the printer's own pixels, so the layout wraps at the
    // paper's width and not at the window's.
    RECT page {0, 0, ::GetDeviceCaps(dc->GetSafeHdc(), HORZRES),
        ::GetDeviceCaps(dc->GetSafeHdc(), VERTRES)};
    record.BeginPaint(dc, &page);
    const INT height = record.Measure();
    record.BeginPaint(dc, &page);
    bool done = false;
    // The limit is the larger of entry and page, so a long entry is not stopped at the page
    // height: 5000 on a page of 3300 passes 5000, 900 passes 3300.
    record.Paint(0, 0, std::max<INT>(height, page.bottom), &done);
}

void CKvBaseEntryView::TellPaintListeners()
{
    const INT id = GetId();
    // The loop runs over a copy, so a listener may add another during the call without upsetting
    // it; the new one is first told at the next paint.
    for (CKvEntryViewListener* listener : std::vector(m_paintListeners))
        listener->ViewPainted(id, m_paintedHeight);
}

void CKvBaseEntryView::FireViewEvent(
    const WCHAR* event, const std::vector<std::pair<const WCHAR*, std::u16string>>& variables)
{
    CKvContainer* table = m_window ? m_window->GetViewOwnerComponent() : nullptr;
    CKvAppSI* script = CKvAppSI::Get();
    // A quiet table gets neither the event nor the variables.
    if (!table || table->IsQuiet())
        return;
    CKvActionClutch::UseScope keep(*table);
    // The variables are set before the event so that its handler can read them.
    if (script)
        for (const auto& [name, value] : variables)
            script->SetVariable(name, value.c_str());
    table->FireEvent(event, this, false);
    // The script object is fetched again because the handler may have ended it. From here on no
    // member of the view is used.
    if (CKvAppSI* after = CKvAppSI::Get())
        for (const auto& [name, value] : variables)
            after->FreeVariable(name);
}

void CKvBaseEntryView::OnMouseMove(UINT flags, POINT point)
{
    CKvWndSimple::OnMouseMove(flags, point);
    if (Record())
        Record()->SetCursorAt(ContentPoint(point));
}

void CKvBaseEntryView::OnLButtonDown(UINT flags, POINT point)
{
    const HWND window = GetSafeHwnd();
    CKvWndSimple::OnLButtonDown(flags, point);
    if (!::IsWindow(window) || !Record())
        return;
    // Kept in client coordinates, the same ones CheckHold compares with.
    m_downPoint = point;
    // Mode 0 allows a hold on every press, mode 2 only while the record has no special selection,
    // and other modes not at all.
    const bool holdMode
        = m_clickMode == 0 || (m_clickMode == 2 && !Record()->HasSpecialSelection());
    if (holdMode && m_holdDelay > 0) {
        KillHoldTimer();
        // SetTimer gives 0 on failure; the flag then stays false and this press has no hold.
        m_timerRunning = ::SetTimer(window, kHoldTimer, UINT(m_holdDelay), nullptr) != 0;
    }
    // Capture brings the button release to this window even when the mouse has left it.
    if (Record()->GetFlag2()) {
        m_dragSelecting = true;
        ::SetCapture(window);
    }
}

void CKvBaseEntryView::OnLButtonUp(UINT flags, POINT point)
{
    const HWND window = GetSafeHwnd();
    CKvWndSimple::OnLButtonUp(flags, point);
    if (!::IsWindow(window))
        return;
    if (Record()) {
        // The record acts on the release, not on the press. The click may close the view, hence
        // the second window test.
        Record()->OnClick(flags, ContentPoint(point));
        if (!::IsWindow(window))
            return;
        InvalidateView(false);
    }
    // Letting go before the delay is over ends the hold, so no drag starts.
    KillHoldTimer();
    if (m_dragSelecting) {
        m_dragSelecting = false;
        if (::GetCapture() == window)
            ::ReleaseCapture();
    }
}

void CKvBaseEntryView::OnLButtonDblClk(UINT flags, POINT point)
{
    const HWND window = GetSafeHwnd();
    CKvWndSimple::OnLButtonDblClk(flags, point);
    if (!::IsWindow(window) || !Record())
        return;
    Record()->OnDoubleClick(ContentPoint(point), true);
    if (!::IsWindow(window) || !Record())
        return;
    const WCHAR* selected = Record()->GetSelectionText();
    if (!selected || !selected[0])
        return;
    // The selection is copied at once, then cut again after its mark-up is stripped, so both texts
    // stay below kWordUnits units.
    const std::u16string word = CutWhole(selected, kWordUnits);
    WCHAR* stripped = StripEntryMarkup(word.c_str(), nullptr);
    const std::u16string plain = CutWhole(stripped, kWordUnits);
    // The stripped text was allocated for this call; plain already has its own copy.
    KvFree(stripped);
    FireViewEvent(u"entryDoubleClick", {{u"strWord", plain}, {u"nHom", u"0"}, {u"nLang", u"-1"}});
}

void CKvBaseEntryView::OnRButtonDown(UINT flags, POINT point)
{
    const HWND window = GetSafeHwnd();
    CKvWndSimple::OnRButtonDown(flags, point);
    if (!::IsWindow(window) || !Record())
        return;
    // A right press is passed to the record's OnMouseUp, while the left release goes to OnClick.
    Record()->OnMouseUp(flags, ContentPoint(point));
    InvalidateView(false);
}

void CKvBaseEntryView::OnTimer(UINT_PTR id)
{
    if (id != kHoldTimer) {
        CKvWndSimple::OnTimer(id);
        return;
    }
    CheckHold();
}

void CKvBaseEntryView::CheckHold()
{
    // A window timer repeats until killed, so stopping it first gives one hold per press.
    KillHoldTimer();
    POINT cursor {};
    ::GetCursorPos(&cursor);
    ::ScreenToClient(GetSafeHwnd(), &cursor);
    // Each axis is checked by itself and the limit is included: with a slack of 4, a move of 4
    // still holds and a move of 5 cancels.
    if (std::abs(cursor.x - m_downPoint.x) > kHoldSlack
        || std::abs(cursor.y - m_downPoint.y) > kHoldSlack)
        return;
    const WCHAR* selected = GetSelectionText();
    if (!selected || !selected[0])
        return;
    m_servingHold = true;
    StartWordDrag();
}

DWORD CKvBaseEntryView::StartWordDrag()
{
    const WCHAR* selected = GetSelectionText();
    if (!selected || !selected[0])
        return DROPEFFECT_NONE;
    // DoDragDrop tracks the mouse itself, so a capture left from selecting has to end first.
    ReleaseDragCapture();
    // The drag carries its own copy: a new entry shown meanwhile changes nothing in it.
    const std::u16string word = CutWhole(selected, kWordUnits);
    // The terminator is included, as the clipboard format requires: a word of 5 units takes (5 +
    // 1) * 2 = 12 bytes.
    std::vector<std::uint8_t> bytes((word.size() + 1) * sizeof(WCHAR));
    std::copy_n(reinterpret_cast<const std::uint8_t*>(word.c_str()), bytes.size(), bytes.data());
    COleDataSource source;
    source.CacheGlobalData(CF_UNICODETEXT, GlobalFromBytes(bytes));
    const HWND window = GetSafeHwnd();
    m_dragging = true;
    // This returns only after the drop or cancel and handles messages meanwhile, so the view may
    // be gone by then; the flags are reset only if its window still exists.
    const DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_COPY);
    if (::IsWindow(window)) {
        m_dragging = false;
        m_servingHold = false;
    }
    return effect;
}

void CKvBaseEntryView::OnDestroy()
{
    // Nothing runs on a dead view: its timer, its capture and its drag end with it.
    KillHoldTimer();
    if (::GetCapture() == GetSafeHwnd())
        ::ReleaseCapture();
    m_dragSelecting = false;
    CKvWndSimple::OnDestroy();
}

LRESULT CKvBaseEntryView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = GetSafeHwnd();
    // The parent is looked up beforehand, since handling the message may destroy this window. Keys
    // are forwarded after the view has handled them, and the view's own result is returned.
    const HWND parent = ::GetParent(window);
    const LRESULT result = CKvWndSimple::WindowProc(message, wParam, lParam);
    // Typing in an entry reaches the components around it.
    if ((message == WM_KEYDOWN || message == WM_CHAR || message == WM_KEYUP) && ::IsWindow(parent))
        ::SendMessageW(parent, message, wParam, lParam);
    return result;
}

INT CKvBaseEntryView::GetViewExtent(INT which)
{
    RECT client = GetRecordClientRect();
    // The height is at least the window's: 200 measured in a window 500 high gives 500. The width
    // is the window's own, so there is nothing to scroll sideways.
    if (which == 1)
        return std::max<INT>(m_measuredHeight, client.bottom);
    return client.right;
}

void CKvBaseEntryView::ScrollViewTo(INT x, INT y, bool repaint)
{
    // The offsets are stored as given, without a range check. With repaint false the caller has to
    // see to the redraw.
    m_scrollX = x;
    m_scrollY = y;
    if (repaint)
        InvalidateView(false);
}

void CKvBaseEntryView::ViewResized(INT width, INT height)
{
    const HWND window = GetSafeHwnd();
    if (!::IsWindow(window))
        return;
    // The old width must be read before the move changes it. Going from 400x300 to 400x500 keeps
    // the width and skips the full redraw; 380x300 triggers it.
    RECT before {};
    ::GetClientRect(window, &before);
    ::MoveWindow(window, 0, 0, std::max(1, width), std::max(1, height), TRUE);
    // At another width every line may wrap elsewhere: all of the view is drawn again, not only
    // what the move uncovered.
    RECT after {};
    ::GetClientRect(window, &after);
    if (after.right - after.left != before.right - before.left)
        ::InvalidateRect(window, nullptr, TRUE);
}

CKvFont* CKvBaseEntryView::GetRecordFont() const
{
    // The lowest index with a font wins: with part 0 empty and parts 1 and 2 set, part 1 is used.
    for (CKvFont* font : m_partFonts)
        if (font)
            return font;
    return nullptr;
}

CKvBaseEntryWnd* CKvBaseEntryView::GetRecordWindow() const
{
    return m_window ? const_cast<CKvEntryViewOwnerI*>(m_window)->GetViewOwnerWindow() : nullptr;
}

void CKvBaseEntryView::RestoreCursor()
{
    ::SetCursor(GetCursorHandle() ? GetCursorHandle() : ::LoadCursorW(nullptr, IDC_ARROW));
}

RECT CKvBaseEntryView::GetRecordClientRect() const
{
    // Without a window the rectangle stays all zero.
    RECT client {};
    if (::IsWindow(GetSafeHwnd()))
        ::GetClientRect(GetSafeHwnd(), &client);
    return client;
}

CDC* CKvBaseEntryView::GetRecordDC()
{
    if (!::IsWindow(GetSafeHwnd()))
        return nullptr;
    // Each call adds a DC of its own, so calls may nest. The caller gives it back through
    // ReleaseRecordDC with the same pointer.
    m_outsideDcs.push_back(std::make_unique<CClientDC>(this));
    CClientDC* dc = m_outsideDcs.back().get();
    if (CKvFont* font = GetRecordFont())
        CKvGUIUtils::SelectFont(dc, font);
    return dc;
}

void CKvBaseEntryView::ReleaseRecordDC(CDC* dc)
{
    // Erasing the holder destroys the client DC and so releases it; a pointer that is not in the
    // list changes nothing.
    std::erase_if(m_outsideDcs, [dc](const auto& held) { return held.get() == dc; });
}
