/*
 * Fills, sizes and places the pop-up lists of dictionary sets and appendix items, switches the
 * main window between its full and compact tool bars, and loads the dictionary icons. Handlers
 * take their arguments from a parameter map and find the controls by skin name or through the main
 * window's parts block. The split ratios in the installed record tie the layout code together:
 * SplitResized measures a ratio once and applies it at later resizes, while HidePanel and
 * ResetRatio put it back to 0 so that it is measured again. Switching the set or the direction
 * ends by bringing the tool-bar buttons in line with the document.
 */
#include "app/actions/DictionaryList.h"

#include "app/actions/MiniWindow.h"
#include "app/actions/PanelSupport.h"
#include "app/actions/TeacherActions.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "app/models/ListIcons.h"
#include "app/actions/TranslateActions.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/SettingsTable.h"
#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "platform/image/Picture.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/layout/CKvSplitLayout.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace pdkactions {
namespace {

using namespace kvactions;
using pdkpanels::ByName;

// How far the pop-up's corner lies left of and above the anchor's bottom-left corner.
constexpr INT kPopupOffset = 3;
// The longest set name read for a row.
constexpr std::size_t kSetNameUnits = 256;
// The width a list without a "DictItem" template gets beyond its widest row.
constexpr INT kListSlack = 24;

// Not owned: whoever installs the record keeps it alive until another record or nullptr is
// installed. The icon painters reach it too, through CurrentDictionaryIcon.
PdkDictionaryListState* g_state = nullptr;

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

// The list of a component that is a list or a list window.
CKvListExt* ListOf(CKvContainer* component)
{
    if (auto* list = dynamic_cast<CKvListExt*>(component))
        return list;
    if (auto* window = dynamic_cast<CKvListWnd*>(component))
        return window->GetList();
    return nullptr;
}

// The anchor of a pop-up: the named component, else the mini or main window's button.
CKvContainer* AnchorOf(Params* params, void* context, const WCHAR* mini, const WCHAR* main)
{
    const std::u16string name = Text(params, u"component", context);
    // A component the caller names is used even if it cannot be found; the result is then nullptr
    // and not the window's own button.
    if (!name.empty())
        return ByName<CKvContainer>(name.c_str());
    return ByName<CKvContainer>(IsMiniWindowActive() ? mini : main);
}

// Places a pop-up frame of that size under its anchor, top-most, shown and activated.
void PlacePopup(CKvFrame* frame, CKvContainer* anchor, INT width, INT height)
{
    RECT anchorRect {};
    // Stays at the screen's origin when the anchor has no screen rectangle. Otherwise an anchor
    // with left 200 and bottom 60 gives the corner 197, 57, so the pop-up overlaps the button
    // slightly.
    POINT corner {0, 0};
    if (pdkpanels::ScreenRect(anchor, &anchorRect))
        corner = POINT {anchorRect.left - kPopupOffset, anchorRect.bottom - kPopupOffset};
    // Whole on the screen, also under a button at the screen's edge (the mini window's corner).
    corner = KeptOnMonitor(corner, SIZE {width, height});
    if (HWND window = frame->GetSafeHwnd())
        SetWindowPos(window, HWND_TOPMOST, corner.x, corner.y, std::max<INT>(1, width),
            std::max<INT>(1, height), SWP_SHOWWINDOW);
    frame->Relayout();
    frame->SetVisible(true, true, true);
}

void HidePopup(CKvFrame* frame, CKvContainer* anchor)
{
    if (frame)
        frame->SetVisible(false, false, true);
    pdkpanels::SetSelectedQuietly(anchor, false);
}

// The split's first pane (the divider is not one).
CKvContainer* FirstPane(CKvSplitPanel* split)
{
    CKvSplitLayout* layout = split ? split->GetSplitLayout() : nullptr;
    return layout ? layout->GetComponent(CKvSplitLayout::kFirstPane) : nullptr;
}

// Moves a split with its events off.
void MoveQuietly(CKvSplitPanel* split, INT position)
{
    if (!split)
        return;
    QuietScope quiet(split, true);
    // A negative position becomes 0. There is no upper bound here: a caller that needs one clamps
    // beforehand, as StoredSplit and PositionOfRatio do.
    split->SetDividerLocation(std::max<INT>(0, position));
}

// "WinSplit" as a number above the compact threshold, clamped to the split's extent; nothing
// for an empty, damaged or small value.
std::optional<INT> StoredSplit(CKvSplitPanel* split)
{
    const char* text = DocConfigGet("WinSplit", 0);
    if (!text || !*text)
        return std::nullopt;
    INT value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    // The number must take up the whole text: "300px" stops at the "p" and is refused. So is 135
    // itself; 136 is the smallest value accepted, which means a restored position leads to the
    // full tool bar unless the clamp below shortens it.
    if (error != std::errc {} || last != end || value <= kCompactLayoutBelow)
        return std::nullopt;
    // A split without a window has the extent 0; the stored value is then returned unclamped
    // instead of being cut to nothing.
    const INT extent = SplitExtent(split);
    if (extent > 0)
        value = std::min(value, extent);
    return value;
}

} // namespace

void SetDictionaryListRecord(PdkDictionaryListState* state)
{
    g_state = state;
    // The painters draw the record's icons by number.
    pdkmodels::SetListIconSource(state ? &CurrentDictionaryIcon : nullptr);
}

// Handed to the painters as a plain function, which is why it reads the record anew at each call.
// DictionaryIcon does the range check, so a number beyond the loaded icons gives nullptr.
const IPicture* CurrentDictionaryIcon(INT position)
{
    return g_state ? DictionaryIcon(g_state->icons, position) : nullptr;
}

PdkDictionaryListState* DictionaryListRecord()
{
    return g_state;
}

std::u16string SetRowText(const std::u16string& name, INT index)
{
    std::u16string text(DictSetDisplayName(name));
    if (index >= 0 && index < kSetHints) {
        text += u"\tAlt+";
        // The sum stays a single digit because kSetHints is 9: index 0 gives "1", index 8 gives
        // "9", and index 9 no longer enters this branch.
        text += char16_t(u'1' + index);
        text += u' ';
    }
    return text;
}

// Leaves the anchor button as it is; a caller that wants it released does that itself, as SelDef
// does for both buttons.
void CloseDictionaryList()
{
    if (g_state && g_state->setsFrame)
        g_state->setsFrame->SetVisible(false, false, true);
}

// A ratio of 25 in an extent of 800 gives 200; fractions of a pixel are cut off. Infinite and
// not-a-number values are refused first, because std::clamp lets a NaN through and converting that
// to an integer is undefined.
std::optional<INT> PositionOfRatio(double ratio, INT extent)
{
    if (extent <= 0 || !std::isfinite(ratio))
        return std::nullopt;
    return static_cast<INT>(std::clamp(ratio, 0.0, 100.0) * extent / 100.0);
}

std::optional<double> RatioOfPosition(INT position, INT extent)
{
    if (extent <= 0)
        return std::nullopt;
    // The factor 100.0 makes the whole calculation floating-point; with integers the ratio would
    // lose its fraction and the divider would drift when the ratio is applied again. Position 200
    // of 800 gives 25.0.
    return std::clamp(100.0 * position / extent, 0.0, 100.0);
}

INT SplitExtent(CKvSplitPanel* split)
{
    RECT rect {};
    if (!pdkpanels::ScreenRect(split, &rect))
        return 0;
    return split->GetOrientation() == CKvSplitPanel::kHorizontal ? rect.bottom - rect.top
                                                                 : rect.right - rect.left;
}

// Keeps the divider at the same share of the split while the view option asks for it. A ratio of 0
// means "not measured yet": a divider at 200 of 800 stores 25, and when the split later grows to
// 1200 the divider moves to 300. A divider that stands at 0 stores 0 and is therefore measured
// again next time.
void SplitResized(CKvSplitPanel* split)
{
    PdkMainParts* parts = PdkMainPartsBlock();
    CPdkDoc* document = Doc();
    if (!g_state || !parts || !split || !document)
        return;
    const bool keep = (document->GetViewOptions() & kViewResizeNavigation) != 0;
    const INT extent = SplitExtent(split);
    if (split == parts->relsSplit || split == parts->ftxSplit) {
        // A reference into the record, so that a first measurement below is kept for the next
        // resize. The indexes 1 and 2 must match those that ResetRatio clears.
        double& ratio = g_state->ratios[split == parts->relsSplit ? 1 : 2];
        if (!keep) {
            split->SetResizeWeight(100);
            return;
        }
        split->SetResizeWeight(0);
        if (ratio == 0)
            ratio = RatioOfPosition(split->GetDividerLocation(), extent).value_or(0);
        // Directly after a first measurement this puts the divider back where it was, give or take
        // the pixel lost to truncation.
        if (const auto position = PositionOfRatio(ratio, extent))
            MoveQuietly(split, *position);
    } else if (split == parts->mainSplit && keep) {
        double& ratio = g_state->ratios[0];
        if (ratio == 0)
            ratio = RatioOfPosition(split->GetDividerLocation(), extent).value_or(0);
        const auto position = PositionOfRatio(ratio, extent);
        CKvContainer* first = FirstPane(split);
        // The main split goes through ApplyToolbarLayout, so that the tool split moves along with
        // it. The test demands a position above the compact threshold and a visible first pane, so
        // a resize can neither switch to the compact bar nor leave it.
        if (position && *position > kCompactLayoutBelow && first && first->IsVisible(false))
            ApplyToolbarLayout(*position, true);
    }
}

// Chooses the bar by position (134 is compact, 135 is full), then moves the splits, shows or hides
// the main split's first pane, and leaves one of the two bars visible with secondLayout telling
// which. Without both bars nothing is changed.
void ApplyToolbarLayout(INT position, bool moveMain)
{
    PdkMainParts* parts = PdkMainPartsBlock();
    if (!parts || !parts->toolbar || !parts->toolbar2)
        return;
    // Resolved before the threshold test; -1 itself would count as compact. Without a tool split
    // the position becomes 0, which does select the compact bar.
    if (position == -1)
        position = parts->toolSplit ? parts->toolSplit->GetDividerLocation() : 0;
    auto* hideSplit = parts->hideSplit;
    if (position < kCompactLayoutBelow) {
        if (moveMain)
            MoveQuietly(parts->mainSplit, position);
        MoveQuietly(parts->toolSplit, position);
        if (CKvContainer* first = FirstPane(parts->mainSplit))
            first->SetVisible(false, false, true);
        // Read before the bar is hidden, since afterwards it would be false every time. The
        // history is carried over only when the bar really changes; applying the compact layout
        // twice must not replace the visible box's newer history with that of the hidden one.
        const bool wasFull = parts->toolbar->IsVisible(false);
        parts->toolbar->SetVisible(false, false, true);
        parts->toolbar2->SetVisible(true, false, true);
        pdkpanels::SetSelectedQuietly(hideSplit, true);
        if (wasFull)
            pdkpanels::CopyComboHistory(parts->dictCombo, parts->dictCombo2);
        parts->secondLayout = 1;
    } else {
        // Unlike the other split moves in this function, this one is made with the split's events
        // on.
        if (parts->toolSplit)
            parts->toolSplit->SetDividerLocation(position);
        if (CKvContainer* first = FirstPane(parts->mainSplit))
            first->SetVisible(true, false, true);
        MoveQuietly(parts->mainSplit, position);
        // The mirror image of the compact branch: the state is taken before the bars are switched,
        // and the history goes from the second box to the first.
        const bool wasCompact = parts->toolbar2->IsVisible(false);
        parts->toolbar->SetVisible(true, false, true);
        parts->toolbar2->SetVisible(false, false, true);
        pdkpanels::SetSelectedQuietly(hideSplit, false);
        if (wasCompact)
            pdkpanels::CopyComboHistory(parts->dictCombo2, parts->dictCombo);
        parts->secondLayout = 0;
    }
    // The other bar, or the buttons' new width, may need another number of rows: the frame
    // gives the top strip their height.
    if (CKvContainer* frame = parts->toolbar->GetFrame())
        frame->Relayout();
}

void UpdateGrammarButtons(bool shown, bool selected)
{
    // The buttons are looked up at each call, because the frame that holds one of them may be
    // built later than the others. All get the same two states, so that they agree whichever is on
    // screen.
    for (const WCHAR* name : {u"Gram", u"GramTool", u"GramTool2"}) {
        auto* button = ByName<CKvContainer>(name);
        pdkpanels::SetShown(button, shown);
        pdkpanels::SetSelectedQuietly(button, selected);
    }
}

// ---- Handlers ----

WCHAR* ShowDictList(Params* params, void* context)
{
    const bool show = Bool(false, params, u"show", context);
    CKvContainer* anchor = AnchorOf(params, context, u"EasyDicts", u"Dicts");
    if (!g_state)
        return nullptr;
    // Looked up on first use and then kept in the record. Both the frame and the list are needed;
    // without either the handler does nothing, for hiding as well as for showing.
    if (!g_state->setsFrame) {
        g_state->setsFrame = pdkpanels::FrameOf(u"DictsListFrm");
        g_state->setsList = ListOf(ByName<CKvContainer>(u"DictsList"));
    }
    CKvFrame* frame = g_state->setsFrame;
    CKvListExt* list = g_state->setsList;
    if (!frame || !list)
        return nullptr;
    if (!show) {
        HidePopup(frame, anchor);
        return nullptr;
    }
    CPdkDoc* document = Doc();
    const INT count = document ? std::min(document->GetOptions().setCount, kConfigListRows) : 0;
    const INT current = document ? document->GetOptions().activeSet : -1;
    g_state->setRows.clear();
    {
        // The block ends the quiet scope before the pop-up is measured and shown, so only the
        // refilling and the preselection run without events.
        QuietScope quiet(list, true);
        list->RemoveAllItems();
        for (INT index = 0; index < count; ++index) {
            // A fresh, zeroed buffer for each row: a name that is not filled in reads as empty,
            // not as the previous row's name.
            std::array<char16_t, kSetNameUnits> name {};
            DictGetSetName(index, name);
            g_state->setRows.push_back(SetRowText(name.data(), index));
            list->AddItem(g_state->setRows.back().c_str(), nullptr, true);
        }
        if (current >= 0 && current < count)
            list->SetSelectedIndex(current, false);
    }
    // The size: the template's width, widened to the widest row (a name is never cut), by a
    // row per set and one more.
    auto* item = ByName<CKvContainer>(u"DictItem");
    // The template decides the height only if it has a positive one; otherwise the list's own row
    // height is used.
    const INT rowHeight = item && item->GetPreferredHeight() > 0 ? item->GetPreferredHeight()
                                                                 : list->GetRowHeight();
    // With a template 180 wide and a widest row of 200 the result is 224, since the slack is added
    // before the two are compared.
    const INT rowWidth = std::max<INT>(item ? item->GetPreferredWidth() : 0,
        list->ComputeMaxItemWidth() + kListSlack);
    const pdkpanels::Insets insets = pdkpanels::FrameInsets(frame);
    const INT width = rowWidth + std::max<INT>(1, insets.left) + std::max<INT>(1, insets.right);
    // Three sets with rows 18 high and insets of 0 give (18 + 2) * 4 + 1 + 1 = 82. The spare row
    // keeps the height above zero when there are no sets.
    const INT height = (rowHeight + 2) * (count + 1) + std::max<INT>(1, insets.top)
        + std::max<INT>(1, insets.bottom);
    PlacePopup(frame, anchor, width, height);
    return nullptr;
}

// Sizes the pop-up by the items visible at that moment, so a change in which items are shown takes
// effect at the next opening. It uses no part of the installed record and works without one.
WCHAR* ShowAppeList(Params* params, void* context)
{
    const bool show = Bool(false, params, u"show", context);
    CKvContainer* anchor = AnchorOf(params, context, u"EasyAppe", u"Appe");
    CKvFrame* frame = pdkpanels::FrameOf(u"AppeListFrame");
    if (!frame)
        return nullptr;
    if (!show) {
        HidePopup(frame, anchor);
        return nullptr;
    }
    // The grammar item is offered while the set has a grammar, selected while it is shown (the
    // list may be built after the set was opened or switched).
    CPdkDoc* document = Doc();
    const bool grammar = document && (document->GetDisplayFlags() & kGrammarBit);
    // Must come before the count below: the grammar item is one of the counted children, and
    // showing or hiding it changes the height.
    UpdateGrammarButtons(grammar, grammar && document->IsGrammarMode());
    INT widest = 0;
    INT lastHeight = 0;
    INT visible = 0;
    if (CKvContainer* items = AppendixItems()) {
        for (CKvContainer* child = items->GetFirstChild(); child;
             child = child->GetNextSibling(false)) {
            if (!child->IsVisible(false))
                continue;
            ++visible;
            widest = std::max<INT>(widest, child->GetPreferredWidth());
            // The last visible item's height stands for all rows, so the items are expected to be
            // equally high. Three items of 20 give (20 + 2) * 3 = 66, plus the insets.
            lastHeight = child->GetPreferredHeight();
        }
    }
    // Nothing to offer: no empty pop-up; the anchor comes back up.
    if (visible == 0) {
        HidePopup(frame, anchor);
        return nullptr;
    }
    const pdkpanels::Insets insets = pdkpanels::FrameInsets(frame);
    PlacePopup(frame, anchor, widest + insets.left + insets.right,
        (lastHeight + 2) * visible + insets.top + insets.bottom);
    return nullptr;
}

CKvContainer* AppendixItems()
{
    // "Gram" is the grammar item itself (a two-state button that the grammar flag selects), so
    // the list's items are its parent's children.
    auto* grammar = ByName<CKvContainer>(u"Gram");
    return grammar ? grammar->GetParentComponent() : nullptr;
}

// Position -2 stores the divider and goes compact, -1 restores the stored divider, and other
// values are applied as given. If -1 finds no usable stored value it is passed on, and
// ApplyToolbarLayout takes the current divider position for it.
WCHAR* HidePanel(Params* params, void* context)
{
    INT position = Int(-1, params, u"pos", context);
    PdkMainParts* parts = PdkMainPartsBlock();
    // The layout is about to change by request, so the old ratio no longer holds; SplitResized
    // measures the new one.
    if (g_state)
        g_state->ratios[0] = 0;
    if (!parts)
        return nullptr;
    // Without a tool split there is nothing to store, and -2 falls through to the general call,
    // where it lies below the threshold and gives the compact bar too.
    if (position == -2 && parts->toolSplit) {
        // Stored before the layout call, which moves the divider to 0. Stored afterwards, the
        // value would be 0 and StoredSplit would refuse it.
        DocConfigSet("WinSplit", 0, std::to_string(parts->toolSplit->GetDividerLocation()).c_str());
        ApplyToolbarLayout(0, false);
        return nullptr;
    }
    if (position == -1) {
        if (const auto stored = StoredSplit(parts->toolSplit))
            position = *stored;
    }
    ApplyToolbarLayout(position, true);
    return nullptr;
}

// The ratio set to 0 here is measured anew from the divider at the next size change of its split.
// An unknown id changes nothing.
WCHAR* ResetRatio(Params* params, void* context)
{
    const INT id = Int(-1, params, u"id", context);
    if (!g_state)
        return nullptr;
    if (id == kResetRelationsRatio)
        g_state->ratios[1] = 0;
    else if (id == kResetFullTextRatio)
        g_state->ratios[2] = 0;
    return nullptr;
}

WCHAR* ShowGram(Params* params, void* context)
{
    const bool show = Bool(false, params, u"show", context);
    CPdkDoc* document = Doc();
    // A set without a grammar list is refused for hiding as well as for showing.
    if (!document || !(document->GetDisplayFlags() & kGrammarBit))
        return nullptr;
    // The results tree shows the grammar list (or the results again).
    document->SetGrammarMode(show);
    if (show) {
        // The grammar takes the place of the teacher and of the full-text results.
        if (TeacherPanel().panelShown)
            ShowTeacherPanel(false);
        ShowFullTextPanel(false, false);
    } else {
        // Leaving the grammar brings the full-text panel back only as the view option says. The
        // teacher panel, which showing the grammar closed, is not reopened.
        ShowFullTextPanel((document->GetViewOptions() & kViewFullTextPanel) != 0, false);
    }
    // The request may have come from one of these buttons or from elsewhere; setting all of them
    // keeps the list and both bars in agreement.
    for (const WCHAR* name : {u"Gram", u"GramTool", u"GramTool2"})
        pdkpanels::SetSelectedQuietly(ByName<CKvContainer>(name), show);
    return nullptr;
}

// The word is read from the search box before the set is switched, then written back and looked up
// in the new set. With id -1 no set is switched and the word is only looked up again. The pop-up
// is closed first, also when no document is there.
WCHAR* SelDef(Params* params, void* context)
{
    const INT id = Int(-1, params, u"id", context);
    CPdkDoc* document = Doc();
    CloseDictionaryList();
    for (const WCHAR* name : {u"Dicts", u"EasyDicts"})
        pdkpanels::SetSelectedQuietly(ByName<CKvContainer>(name), false);
    CKvBaseEdit* edit = ActiveSearchEdit();
    std::u16string word;
    if (edit) {
        word.assign(std::size_t(kSearchWordUnits), u'\0');
        edit->GetText(word.data(), kSearchWordUnits);
        // Cuts the buffer at the first zero. The string keeps a terminator of its own behind the
        // 256 units, so the length cannot run past the end even if the text fills them all.
        word.resize(std::char_traits<char16_t>::length(word.c_str()));
    }
    if (!document)
        return nullptr;
    if (id != -1) {
        if (PdkMainParts* parts = PdkMainPartsBlock(); parts && parts->toolSplit)
            DocConfigSet(
                "WinSplit", 0, std::to_string(parts->toolSplit->GetDividerLocation()).c_str());
        // A set that cannot be selected ends the handler here: the options are not saved and the
        // word is not looked up.
        if (!document->SelectDictionarySet(id))
            return nullptr;
        document->SaveOptions();
        UpdateExerciseButton();
    }
    // A non-empty word implies that the edit was found, so it can be used without another check.
    if (!word.empty()) {
        QuietScope quiet(edit, true);
        edit->SetText(word.c_str(), false);
        document->FindWordIn(word.c_str(), 0, nullptr);
        UpdateViewButtons();
        HideWhisper();
    }
    return nullptr;
}

// Changes the direction first and derives the button states afterwards, because the display flags
// and the morphology result are read from the document in its new state.
WCHAR* MyChangeLang(Params*, void*)
{
    CPdkDoc* document = Doc();
    if (!document)
        return nullptr;
    document->ChangeLanguage();
    PdkMainParts* parts = PdkMainPartsBlock();
    if (parts) {
        pdkpanels::SetSelectedQuietly(parts->chngLng, false);
        pdkpanels::SetSelectedQuietly(parts->chngLng2, false);
    }
    UpdateViewButtons();
    const bool morphology = document->IsOpen() && (document->GetDisplayFlags() & kMorphologyBit);
    // ShowMorphology runs only for an open dictionary that has a morphology. The buttons are then
    // shown for the dictionary's sake but enabled only if something was found.
    const bool found = morphology && document->ShowMorphology(nullptr) > 0;
    if (parts) {
        for (CKvContainer* button : {parts->morf, parts->morf2}) {
            pdkpanels::SetShown(button, morphology);
            pdkpanels::SetEnabled(button, found);
        }
    }
    UpdateExerciseButton();
    return nullptr;
}

} // namespace pdkactions

// These four are defaulted here and not in the header, where IPicture is only declared: destroying
// a std::unique_ptr needs the complete type, which Picture.h supplies here.
PdkDictionaryIcons::PdkDictionaryIcons() = default;
PdkDictionaryIcons::~PdkDictionaryIcons() = default;
PdkDictionaryIcons::PdkDictionaryIcons(PdkDictionaryIcons&&) noexcept = default;
PdkDictionaryIcons& PdkDictionaryIcons::operator=(PdkDictionaryIcons&&) noexcept = default;

namespace pdkactions {
namespace {

void LogIcon(const std::u16string& path, const char* reason)
{
    std::fprintf(stderr, "icons: %s %s, skipped\n", WideToUtf8(path).c_str(), reason);
}

// The whole file, or nothing (with the reason) when it is missing, empty or beyond the limit.
std::optional<std::vector<std::uint8_t>> ReadIconFile(
    const std::u16string& path, const char** reason)
{
    const HANDLE file = CreateFileW(
        path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *reason = "cannot be opened";
        return std::nullopt;
    }
    // Closes the handle on each of the returns below, failures included.
    struct Closer {
        HANDLE handle;
        ~Closer() { CloseHandle(handle); }
    } closer {file};
    LARGE_INTEGER size {};
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) {
        *reason = "is empty";
        return std::nullopt;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory. The limit also
    // keeps the size within the DWORD that ReadFile takes. A file of exactly kIconFileLimit bytes
    // is still accepted.
    if (static_cast<ULONGLONG>(size.QuadPart) > kIconFileLimit) {
        *reason = "is larger than an icon may be";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    // A short read counts as a failure, since the file may have shrunk after its size was taken.
    if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)
        || read != bytes.size()) {
        *reason = "cannot be read";
        return std::nullopt;
    }
    return bytes;
}

// Compares without regard to the case of the letters A to Z: "a.ICX" passes. The bare name ".icx"
// does not, because nothing would be left as the icon's name.
bool HasIconExtension(std::u16string_view name)
{
    const std::u16string_view extension(kIconExtension);
    if (name.size() <= extension.size())
        return false;
    const std::u16string_view tail = name.substr(name.size() - extension.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char16_t c = tail[i];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != extension[i])
            return false;
    }
    return true;
}

} // namespace

// Keeps images, names and ids in step: nothing is stored until the picture has decoded, so
// positions have no gaps and a failed icon leaves no trace.
bool AddDictionaryIcon(
    PdkDictionaryIcons& icons, const std::u16string& name, std::span<const std::uint8_t> bytes)
{
    if (name.empty() || icons.ids.count(name) != 0 || bytes.empty())
        return false;
    std::unique_ptr<IPicture> picture;
    if (OleLoadPicture(bytes, &picture) != S_OK || !picture)
        return false;
    // The id is the image count before the picture is appended; with two icons loaded the third
    // gets id 2. Appending first would make each id one too high.
    icons.ids.emplace(name, static_cast<INT>(icons.images.size()));
    icons.images.push_back(std::move(picture));
    icons.names += name;
    icons.names += u';';
    return true;
}

// Builds the whole order of names before reading a file, because an icon's id is its position
// among those that load. If "book1" is absent, "book2" moves up into its place.
INT LoadDictionaryIcons(const std::u16string& folder, PdkDictionaryIcons& icons)
{
    icons = PdkDictionaryIcons();
    std::u16string base = folder;
    if (!base.empty() && base.back() != u'/')
        base += u'/';

    std::vector<std::u16string> order;
    for (const char16_t* first : kFirstIcons)
        order.emplace_back(first);
    std::vector<std::u16string> others;
    WIN32_FIND_DATAW found {};
    const std::u16string pattern = base + u"*" + kIconExtension;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string_view file(found.cFileName);
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !HasIconExtension(file))
                continue;
            std::u16string name(file.substr(0, file.size() - std::u16string_view(kIconExtension).size()));
            // The first icons already have their place in the order; adding them again would only
            // make AddDictionaryIcon refuse the repeated name and log it.
            if (std::find(order.begin(), order.end(), name) == order.end())
                others.push_back(std::move(name));
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // A folder search promises no order, so the names are sorted to give the same ids for the same
    // files. The order is by code unit, which puts "B" before "a".
    std::sort(others.begin(), others.end());
    // Taken before the other names are appended, so that the loop below can still tell the first
    // icons by their index.
    const std::size_t firstCount = order.size();
    order.insert(order.end(), others.begin(), others.end());

    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::u16string path = base + order[i] + kIconExtension;
        // The first icons are looked for by name; their absence is not worth a line.
        if (i < firstCount && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
            continue;
        const char* reason = nullptr;
        const auto bytes = ReadIconFile(path, &reason);
        if (!bytes) {
            LogIcon(path, reason);
            continue;
        }
        if (!AddDictionaryIcon(icons, order[i], *bytes))
            LogIcon(path, "cannot be decoded");
    }
    return static_cast<INT>(icons.images.size());
}

const IPicture* DictionaryIcon(const PdkDictionaryIcons& icons, INT position)
{
    if (position < 0 || static_cast<std::size_t>(position) >= icons.images.size())
        return nullptr;
    return icons.images[static_cast<std::size_t>(position)].get();
}

INT DictionaryIconId(const PdkDictionaryIcons& icons, const std::u16string& name)
{
    const auto it = icons.ids.find(name);
    return it == icons.ids.end() ? -1 : it->second;
}

} // namespace pdkactions
