/*
 * Fetches a dictionary entry into the window's text buffer and shows it in a body view, with an
 * optional head view above it. DisplayEntry leads the way: it announces the id, has the document
 * fill the buffer, hands the text to the views through ShowText and ShowMarkup, then calls
 * OnNewEntry. Child components are kept as window handles and looked up again at each use, so
 * setters called before CreateChildren find no view or panel and pass over it. The divider is
 * driven by paint: ViewPainted sizes the head from its painted height until DividerMoved records a
 * position that did not come from this window, and OnNewEntry clears that record.
 */
#include "entryview/window/CKvEntryWnd.h"

#include "entryview/record/CKvBaseEntry.h"
#include "entryview/view/CKvEntryView.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/CKvBorderI.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvViewport.h"
#include "toolkit/layout/CKvBorderLayout.h"
#include "toolkit/layout/CKvSplitLayout.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

constexpr const WCHAR* kHtmlLinkStart = u"<link style='html'";
constexpr INT kBottomReserve = 20; // the body keeps at least this much below the divider

// Turns a stored handle back into its component. A null or destroyed handle gives nullptr, and so
// does one that now belongs to a component of another type, so callers have to test the result.
template <typename T> T* ComponentAt(HWND window)
{
    return ::IsWindow(window) ? dynamic_cast<T*>(CKvContainer::FromWindow(window)) : nullptr;
}

// Appends `tail` to the terminated narrow text in buffer (size bytes), as far as it fits.
void AppendNarrow(char* buffer, INT size, const WCHAR* tail, INT encoding)
{
    if (!buffer || size < 1 || !tail)
        return;
    const std::size_t used = std::strlen(buffer);
    // There must be room for at least one more character besides the terminator: with size 10 and
    // 9 bytes used, nothing is appended.
    if (used + 1 >= std::size_t(size))
        return;
    WideToNarrow(tail, buffer + used, INT(std::size_t(size) - used), encoding);
}

// The buffer must already hold a terminated text, because its end is found by scanning. With size
// 8 and 5 units used, the copy gets 3 units to work with.
void AppendWide(WCHAR* buffer, INT size, const WCHAR* tail)
{
    if (!buffer || size < 1 || !tail)
        return;
    std::size_t used = 0;
    while (buffer[used])
        ++used;
    if (used + 1 >= std::size_t(size))
        return;
    CopyWideBounded(buffer + used, tail, INT(std::size_t(size) - used));
    // Never end on half a pair.
    std::size_t end = used;
    while (buffer[end])
        ++end;
    // Testing end against used limits the trimming to the appended part; a text that was already
    // in the buffer is left as it was.
    if (end > used && buffer[end - 1] >= 0xD800 && buffer[end - 1] <= 0xDBFF)
        buffer[end - 1] = 0;
}

} // namespace

// Only the layout is set here. The children need a parent window, so they wait for CreateChildren.
CKvEntryWnd::CKvEntryWnd(INT id, bool head, bool drawSplit, INT headHeight, bool multi)
    : CKvBaseEntryWnd(id, head, drawSplit, headHeight, multi)
{
    SetLayout(new CKvBorderLayout(0, 0), true);
}

CKvEntryWnd::~CKvEntryWnd() = default;

CKvEntryView* CKvEntryWnd::GetHeadView() const
{
    return ComponentAt<CKvEntryView>(m_headView);
}

CKvEntryView* CKvEntryWnd::GetBodyView() const
{
    return ComponentAt<CKvEntryView>(m_bodyView);
}

CKvSplitPanel* CKvEntryWnd::GetSplitPanel() const
{
    return ComponentAt<CKvSplitPanel>(m_splitPanel);
}

CKvScrollPanel* CKvEntryWnd::GetHeadScrollPanel() const
{
    return ComponentAt<CKvScrollPanel>(m_headPanel);
}

CKvScrollPanel* CKvEntryWnd::GetBodyScrollPanel() const
{
    return ComponentAt<CKvScrollPanel>(m_bodyPanel);
}

CKvEntryView* CKvEntryWnd::ViewOfPart(INT part) const
{
    return part == kHeadPart ? GetHeadView() : part == kBodyPart ? GetBodyView() : nullptr;
}

CKvScrollPanel* CKvEntryWnd::ScrollPanelOfPart(INT part) const
{
    return part == kHeadPart ? GetHeadScrollPanel()
        : part == kBodyPart  ? GetBodyScrollPanel()
                             : nullptr;
}

// The document is asked about sound only for a nonzero id; without a document or an id the event
// reports nIsSound as 0.
void CKvEntryWnd::SetEntryIndex(EntryId id)
{
    CKvBaseEntryWnd::SetEntryIndex(id);
    m_scratch.fill(0);
    CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent();
    const bool sound = document && id != 0 && document->HasSound(id);
    FireWithVariables(u"EntryWndNewIndex", {{u"nIndex", INT(id)}, {u"nIsSound", sound ? 1 : 0}});
}

// Both views' records must carry the same view number as the window, so a change is passed on at
// once to the views that exist.
void CKvEntryWnd::SetCurrentView(INT view)
{
    CKvBaseEntryWnd::SetCurrentView(view);
    for (CKvEntryView* part : {GetHeadView(), GetBodyView()})
        if (part)
            part->SetRecordView(view);
}

// A view of -1 keeps the current view; any other value becomes the current one before the entry is
// announced.
void CKvEntryWnd::DisplayEntry(EntryId id, INT view)
{
    if (view == -1)
        view = GetCurrentView();
    else
        SetCurrentView(view);
    // The handle is kept in a local because SetEntryIndex fires an event, and what handles it may
    // destroy the window. If that happened, the method returns without touching the buffer or the
    // views. A window that was not yet created has a null handle and carries on.
    const HWND window = GetSafeHwnd();
    SetEntryIndex(id);
    if (window && !::IsWindow(window))
        return;
    SetLanguageFlag((id >> 31) != 0);
    WCHAR* text = GetWritableTextBuffer();
    // Emptying the buffer first means that without a document the views are given an empty text of
    // length 0, not the previous entry.
    text[0] = 0;
    INT length = 0;
    if (CKvDictDocumentI* document = CKvDictDocumentI::GetCurrent()) {
        length = document->GetEntryText(text, GetTextCapacity(), id, view, 0);
        // Whatever the document answered, the buffer stays terminated within its capacity and
        // never ends on half a surrogate pair.
        text[GetTextCapacity() - 1] = 0;
        // The length is counted up to the terminator and replaces the number the document
        // returned. At the default capacity of 320000 it can be 319999 at most.
        length = INT(std::u16string_view(text).size());
        if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
            text[--length] = 0;
        std::array<WCHAR, kHeadwordCapacity> headword {};
        document->GetHeadword(headword.data(), kHeadwordCapacity, INT(id));
        headword.back() = 0;
        SetEntryWord(headword.data());
    } else {
        SetEntryWord(nullptr);
    }
    // The length has to be stored before ShowText, which reads it back together with the buffer.
    SetTextBufferLength(length);
    ShowText();
    OnNewEntry(kBothParts, id, view == 5);
}

void CKvEntryWnd::ShowEntry(EntryId id, INT view, INT, bool)
{
    DisplayEntry(id, view);
}

void CKvEntryWnd::SetTextKind(const WCHAR* text)
{
    if (!text || !text[0])
        return;
    const std::u16string_view view(text);
    INT kind = kTextPlain;
    // The link prefix is tested before the single character because it also begins with '<'. So
    // "<b>" fails the first test and becomes kTextTagged, while a text starting with 0x7F becomes
    // kTextMarkup.
    if (view.starts_with(kHtmlLinkStart))
        kind = kTextHtmlLink;
    else if (view.front() == u'<')
        kind = kTextTagged;
    else if (view.front() == 0x7F)
        kind = kTextMarkup;
    // The kind starts at -1, which none of the cases yields, so the first text that isn't empty
    // always reaches the views.
    if (kind == m_textKind)
        return;
    m_textKind = kind;
    for (CKvEntryView* part : {GetHeadView(), GetBodyView()})
        if (part)
            part->SetTextKind(kind);
}

// The kind goes to the views before the mark-up, and each record gets its view number before its
// text. Negative options leave the views' option alone, which is how ShowText calls it.
void CKvEntryWnd::ShowMarkup(const WCHAR* text, INT length, INT options)
{
    SetTextKind(text);
    for (CKvEntryView* part : {GetHeadView(), GetBodyView()}) {
        if (!part)
            continue;
        if (options >= 0)
            part->SetViewOption(options);
        part->SetRecordView(GetCurrentView());
        part->SetRecordMarkup(text, length, 0);
    }
}

void CKvEntryWnd::ShowText()
{
    ShowMarkup(GetTextBuffer(), GetTextBufferLength(), -1);
}

void CKvEntryWnd::ResetBodyStep()
{
    if (CKvScrollPanel* panel = GetBodyScrollPanel())
        panel->SetLineStep(1, kBodyLineStep);
    // RDW_ALLCHILDREN is needed because the text is drawn by child windows. Without RDW_UPDATENOW
    // the area is only marked, and painting follows with the next paint message.
    if (::IsWindow(GetSafeHwnd()))
        ::RedrawWindow(GetSafeHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
}

void CKvEntryWnd::RefreshBody()
{
    Repaint(kBodyPart, true);
}

void CKvEntryWnd::Copy(char* engineText, INT engineSize, char* narrowText, INT narrowSize,
    WCHAR* wideText, INT wideSize, bool withNotice)
{
    // All three results are emptied before the body view is looked up, so a window without one
    // returns empty texts and no notice.
    if (engineText && engineSize > 0)
        engineText[0] = 0;
    if (narrowText && narrowSize > 0)
        narrowText[0] = 0;
    if (wideText && wideSize > 0)
        wideText[0] = 0;
    CKvEntryView* body = GetBodyView();
    if (!body)
        return;
    // The selection, else the whole entry where its dictionary allows it.
    if (engineText && body->CopySelection(engineText, engineSize, true, 0) != 0)
        body->CopySelection(engineText, engineSize, false, 0);
    if (narrowText && body->CopySelectionNarrow(narrowText, narrowSize, true, 0) != 0)
        body->CopySelectionNarrow(narrowText, narrowSize, false, 0);
    if (wideText && body->CopySelectionWide(wideText, wideSize, true, 0) != 0)
        body->CopySelectionWide(wideText, wideSize, false, 0);
    if (!withNotice)
        return;
    const CKvConfigFile* config = GetConfigFile();
    // The duplicated strings are the caller's to release with KvFree, which the deleters do on
    // every way out. Without a configuration both stay null and the append helpers do nothing.
    std::unique_ptr<WCHAR, decltype(&KvFree)> narrowNotice(
        config ? config->DupString(u"strings", u"copyrightA") : nullptr, &KvFree);
    std::unique_ptr<WCHAR, decltype(&KvFree)> wideNotice(
        config ? config->DupString(u"strings", u"copyrightU") : nullptr, &KvFree);
    // The same notice is converted twice, since the engine text and the narrow text use different
    // encodings.
    AppendNarrow(engineText, engineSize, narrowNotice.get(), kEncodingEngine);
    AppendNarrow(narrowText, narrowSize, narrowNotice.get(), kEncodingAnsi);
    AppendWide(wideText, wideSize, wideNotice.get());
}

// The divider choice is dropped before the base repaints the parts, so the head's next paint may
// size it again. nExeContinue exists only around the base call, which fires "newEntry": handlers
// find it at 0, with no strExeType left from before, and it is freed afterwards.
void CKvEntryWnd::OnNewEntry(INT parts, EntryId id, bool executed)
{
    m_chosenDivider = -1;
    if (CKvAppSI* script = CKvAppSI::Get()) {
        script->SetVariableInt(u"nExeContinue", 0);
        script->FreeVariable(u"strExeType");
    }
    CKvBaseEntryWnd::OnNewEntry(parts, id, executed);
    // The script interface is fetched again because event handlers have run since the first call.
    if (CKvAppSI* script = CKvAppSI::Get())
        script->FreeVariable(u"nExeContinue");
}

void CKvEntryWnd::SetTextCapacity(INT capacity)
{
    CKvBaseEntryWnd::SetTextCapacity(capacity);
    RefreshBody();
}

// Builds the component tree once, and only when the window exists. With a head the nesting is
// split panel, scroll panel, view for each part; without one the body's scroll panel is a direct
// child of the window. Each handle is stored right after Create, since the getters used further
// down depend on it.
void CKvEntryWnd::CreateChildren(INT, INT, INT)
{
    if (HasChildren() || !::IsWindow(GetSafeHwnd()))
        return;
    // Set before anything is built, so a nested call during creation returns at once.
    SetChildrenMade();
    RECT area {};
    GetContentRect(&area, 0, nullptr);
    // Width and height are kept at 1 or more, so the children are never created with an empty
    // area.
    const RECT place {
        0, 0, std::max<LONG>(1, area.right - area.left), std::max<LONG>(1, area.bottom - area.top)};
    CKvWndSimple* bodyParent = this;
    CKvSplitPanel* split = nullptr;
    if (HasHead()) {
        split = new CKvSplitPanel(0, CKvSplitPanel::kHorizontal, kDividerThickness);
        split->Create(place, this);
        m_splitPanel = split->GetSafeHwnd();
        AddChild(split, CKvBorderLayout::kCenter, true);
        split->AddSplitListener(this);
        bodyParent = split;

        auto* panel = new CKvScrollPanel(
            0, CKvScrollPanel::kVerticalAsNeeded, CKvScrollPanel::kHorizontalNever);
        panel->Create(place, split, WS_CHILD | WS_VISIBLE);
        m_headPanel = panel->GetSafeHwnd();
        auto* head = new CKvEntryView(CKvBaseEntryView::kHeadView, kHeadViewId);
        head->SetHoldDelay(kHoldDelay);
        head->SetViewOption(GetViewOption());
        head->Create(
            place, panel->GetViewport(true), u"KvEntryView", u"EntryView", WS_CHILD | WS_VISIBLE);
        m_headView = head->GetSafeHwnd();
        split->AddComponent(panel, CKvSplitLayout::kFirstPane);
    }

    auto* panel = new CKvScrollPanel(
        0, CKvScrollPanel::kVerticalAsNeeded, CKvScrollPanel::kHorizontalNever);
    panel->Create(place, bodyParent, WS_CHILD | WS_VISIBLE);
    m_bodyPanel = panel->GetSafeHwnd();
    auto* body = new CKvEntryView(
        HasHead() ? CKvBaseEntryView::kBodyUnderHead : CKvBaseEntryView::kBodyAlone, kBodyViewId);
    body->SetHoldDelay(kHoldDelay);
    body->SetViewOption(GetViewOption());
    body->Create(place, panel->GetViewport(true), IsMulti() ? u"KvEntryViewMulti" : u"KvEntryView",
        IsMulti() ? u"EntryViewMulti" : u"EntryView", WS_CHILD | WS_VISIBLE);
    m_bodyView = body->GetSafeHwnd();

    // The body panel can join the split only now, as the second pane. For a content height of 400
    // the divider may go down to 380; OnSize works this limit out again whenever the height
    // changes.
    if (split) {
        split->AddComponent(panel, CKvSplitLayout::kSecondPane);
        split->SetDividerLocation(GetHeadHeight());
        if (CKvSplitLayout* layout = split->GetSplitLayout()) {
            layout->SetMinimumLocation(GetHeadHeight());
            layout->SetMaximumLocation(INT(place.bottom) - kBottomReserve);
        }
        split->DoLayout();
    } else {
        AddChild(panel, CKvBorderLayout::kCenter, true);
    }
    DoLayout();
    // The views are wired up after both exist and the layout has run. Each is tied to its own
    // scroll panel, and the paint listener is what later brings ViewPainted its calls.
    for (CKvEntryView* view : {GetHeadView(), GetBodyView()}) {
        if (!view)
            continue;
        view->SetEntryWindow(this);
        view->SetupScrollPanel(ScrollPanelOfPart(view == GetHeadView() ? kHeadPart : kBodyPart));
        view->AddPaintListener(this);
        view->SetRecordView(GetCurrentView());
    }
    // A kind chosen before the views existed has to be repeated here: ShowText below would find it
    // unchanged and not tell them. ShowText then delivers the text already in the buffer.
    if (m_textKind >= 0)
        for (CKvEntryView* view : {GetHeadView(), GetBodyView()})
            if (view)
                view->SetTextKind(m_textKind);
    ShowText();
}

void CKvEntryWnd::ViewPainted(INT componentId, INT paintedHeight)
{
    CKvSplitPanel* split = GetSplitPanel();
    // The head view's id: the one it was made with, or the one a skin gave it since.
    const CKvEntryView* head = GetHeadView();
    if (!head || componentId != head->GetId() || !split)
        return;
    // A recorded divider position wins over the painted height until the next entry.
    if (m_chosenDivider != -1) {
        if (CKvScrollPanel* panel = GetHeadScrollPanel())
            ::InvalidateRect(panel->GetSafeHwnd(), nullptr, TRUE);
        return;
    }
    INT splitHeight = 0;
    if (::IsWindow(split->GetSafeHwnd())) {
        RECT client {};
        ::GetClientRect(split->GetSafeHwnd(), &client);
        splitHeight = client.bottom - client.top;
    }
    // An empty head takes no room: the divider's top edge meets the panel's.
    const INT thickness = split->GetDividerWidth();
    // With a divider of 10 and a split height of 300, a head painted 120 high puts the divider at
    // 130, one painted 200 high is held to 150 and gives 160, and an empty one gives 5.
    const INT position = paintedHeight > 0 ? thickness + std::min(paintedHeight, splitHeight / 2)
                                           : thickness / 2;
    // The window's own move is no choice of the user's: the next entry sizes the head again.
    m_sizingHead = true;
    split->SetDividerLocation(position);
    m_sizingHead = false;
}

// Moves made by ViewPainted arrive with m_sizingHead set and are ignored. Any other move is
// stored, which stops the automatic sizing until OnNewEntry puts -1 back.
void CKvEntryWnd::DividerMoved(INT newPosition, INT)
{
    if (!m_sizingHead)
        m_chosenDivider = newPosition;
}

void CKvEntryWnd::OnSize(UINT type, INT width, INT height, bool relayout)
{
    CKvBaseEntryWnd::OnSize(type, width, height, relayout);
    if (CKvSplitPanel* split = GetSplitPanel())
        if (CKvSplitLayout* layout = split->GetSplitLayout())
            layout->SetMaximumLocation(
                std::max(height - kBottomReserve, layout->GetMinimumLocation()));
}

// Leaves the followed font names untouched, so that NamedFontChanged can apply a new font without
// ending the following.
void CKvEntryWnd::ApplyPartFont(INT part, CKvFont* font)
{
    if (CKvEntryView* view = ViewOfPart(part)) {
        view->SetPartFont(0, font);
        view->InvalidateView(false);
    }
}

void CKvEntryWnd::SetPartFont(INT part, CKvFont* font)
{
    // Part 1 maps to index 0 and part 2 to index 1; the check keeps other values, such as
    // kBothParts, out of the array. Clearing the name stops a later font change from replacing
    // this fixed font.
    if (part == kHeadPart || part == kBodyPart)
        m_partFontNames[std::size_t(part - 1)].clear();
    ApplyPartFont(part, font);
}

void CKvEntryWnd::SetPartFontByName(INT part, const WCHAR* name)
{
    if ((part != kHeadPart && part != kBodyPart) || !name || !*name)
        return;
    // The name is stored before the lookup, so a font that isn't found now is still applied when
    // NamedFontChanged reports it.
    m_partFontNames[std::size_t(part - 1)] = name;
    CKvAppSI* script = CKvAppSI::Get();
    if (!script)
        return;
    if (CKvFont* font = script->GetNamedFont(name))
        ApplyPartFont(part, font);
    script->AddFontClient(this);
}

void CKvEntryWnd::NamedFontChanged(const WCHAR* name, CKvFont* font, bool repaint)
{
    CKvBaseEntryWnd::NamedFontChanged(name, font, repaint);
    if (!name || !font)
        return;
    // Both parts are compared because head and body may follow the same name.
    for (INT part : {kHeadPart, kBodyPart})
        if (m_partFontNames[std::size_t(part - 1)] == name)
            ApplyPartFont(part, font);
}

// The view and its scroll panel are coloured separately, so each part's surroundings match its
// text area.
void CKvEntryWnd::SetPartColor(INT part, INT state, CKvColor* foreground, CKvColor* background)
{
    if (CKvEntryView* view = ViewOfPart(part))
        view->SetColor(state, foreground, background);
    if (CKvScrollPanel* panel = ScrollPanelOfPart(part))
        panel->SetColor(state, foreground, background);
}

void CKvEntryWnd::SetPartBorder(INT part, CKvBorderI* border)
{
    if (CKvScrollPanel* panel = ScrollPanelOfPart(part))
        panel->SetBorder(border, true);
}

CKvEntryWnd* MakeEntryWnd(INT id, const CKvEntryWndSetup& setup)
{
    return new CKvEntryWnd(id, setup.split, setup.drawSplit, setup.dividerPos, setup.multi);
}

// The order matters. CreateChildren copies the view option into the new views, so the option comes
// first. The divider size, click mode and part setters reach existing children only, so they come
// after it.
void ApplyEntryWndSetup(CKvEntryWnd& window, const CKvEntryWndSetup& setup)
{
    window.SetViewOption(setup.lineSpacing);
    if (!window.HasChildren())
        window.CreateChildren(setup.click, setup.hand, setup.picture);
    window.SetCurrentView(setup.view);
    // A negative size leaves the divider at the thickness CreateChildren gave it,
    // kDividerThickness.
    if (setup.drawSplit && setup.dividerSize >= 0)
        if (CKvSplitPanel* split = window.GetSplitPanel())
            split->SetDividerWidth(setup.dividerSize);
    window.SetClickMode(CKvBaseEntryWnd::kBothParts, setup.dragMode);
    // Null values are skipped, so a part keeps what it has for anything the setup leaves out.
    // Colours are set for state 0 only.
    for (const auto& [part, values] : {std::pair {CKvBaseEntryWnd::kHeadPart, &setup.head},
             std::pair {CKvBaseEntryWnd::kBodyPart, &setup.body}}) {
        if (values->font)
            window.SetPartFont(part, values->font);
        if (values->foreground || values->background)
            window.SetPartColor(part, 0, values->foreground, values->background);
        if (values->border)
            window.SetPartBorder(part, values->border);
    }
}
