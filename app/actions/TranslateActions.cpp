/*
 * Runs the dictionary lookup side of the window: it looks up typed or pasted words, keeps tab and
 * view buttons in step with the document, fills the hint list under the search field, opens the
 * entry menu at the pointer and scrolls the index panel. Handlers read their parameters, fetch the
 * main parts and the current document anew, pass the lookup to the document and then refresh the
 * controls with their events off. Two things outlive a call: the entry window the menu was opened
 * for, which the selected-word handler reads later, and the cached hint list. Both are borrowed
 * pointers and must be reset when their components go.
 */
#include "app/actions/TranslateActions.h"

#include "app/actions/MiniWindow.h"
#include "app/document/Histories.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "engine/doc/DocResults.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/graphics/CKvBorderI.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace pdkactions {
namespace {

using namespace kvactions;

// An entry id's special-entry bit.
constexpr std::uint32_t kSpecialEntry = 0x800000;
// DocPosInfo codes: the display byte of the slot, the defined views.
constexpr int kPosDisplayByte = 36;
// The two codes answer in different forms: the display byte is compared with a view number, while
// the defined views come back as a bit mask tested with 1 << view.
constexpr int kPosDefinedViews = 38;
// The views of the view buttons.
constexpr INT kViewFirst = 1;
constexpr INT kViewSecond = 2;
// These are the document's view numbers, not button positions, so they need not be consecutive:
// the third button tests bit 6 (value 64) of the mask.
constexpr INT kViewThird = 6;
// The rows of the entry menu, and the one shown without a selection.
constexpr INT kMenuRows = 7;
// Menu rows are zero-based child positions in "MenuList", so 5 is the sixth child. Reordering the
// children in the skin means changing these constants too.
constexpr INT kMenuRowAlways = 5;
constexpr INT kMenuRowMorphology = 2;
constexpr INT kMenuRowHidden = 6;

// Borrowed, and null when the menu was opened without a window. It stays set after the menu has
// closed, until a call with "show" false, another opening or a reset.
CKvBaseEntryWnd* g_menuEntryWindow = nullptr;
CKvListWnd* g_whisper = nullptr;
// Becomes true only once the list was found, so a call made before the skin has it leaves the
// search to be repeated by the next call.
bool g_whisperReady = false;

PdkMainParts* Parts()
{
    return PdkMainPartsBlock();
}

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

bool Shown(const CKvContainer* component)
{
    return component && component->IsVisible(false);
}

// Selects or deselects a two-state button without its events.
void SetSelectedQuietly(CKvToggleButton* button, bool selected)
{
    if (!button)
        return;
    QuietScope quiet(button, true);
    if (button->IsSelected() != selected)
        button->SetSelected(selected, true);
}

// The component of a parameter naming it, as the class the action drives.
template <class T>
T* Named(Params* params, const WCHAR* name, void* context, std::u16string_view action)
{
    return Component<T>(params, name, context, action);
}

// The registered component of a skin name, as the class wanted; nullptr otherwise.
template <class T> T* ByName(const WCHAR* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<T*>(script->FindComponent(name)) : nullptr;
}

// The children of a container, in order.
std::vector<CKvContainer*> Rows(CKvContainer* container)
{
    std::vector<CKvContainer*> rows;
    if (!container)
        return rows;
    for (CKvContainer* child = container->GetFirstChild(); child;
         child = child->GetNextSibling(false))
        rows.push_back(child);
    return rows;
}

// The rows of the index panel in row order (their ids count from the template's): its two-state
// children but the template. Showing a row puts it first among its sibling windows, so the
// window order is not the rows' order.
std::vector<CKvContainer*> IndexRows(CKvContainer* list)
{
    // The template shares the list with its copies and is left out by pointer. The remaining rows
    // then start at index 0 with the lowest id.
    const CKvContainer* first = ByName<CKvContainer>(u"IndexItem");
    std::vector<CKvContainer*> rows;
    for (CKvContainer* row : Rows(list))
        if (row != first && row->AsSelectableModel())
            rows.push_back(row);
    std::stable_sort(rows.begin(), rows.end(),
        [](const CKvContainer* a, const CKvContainer* b) { return a->GetId() < b->GetId(); });
    return rows;
}

// Adds a word to a combo box's history with the combo box's events off.
void AddWordToHistory(CKvComboBox* combo, const std::u16string& word)
{
    if (!combo || word.empty())
        return;
    QuietScope quiet(combo, true);
    AddToHistoryCombo(word.c_str(), combo);
}

// The first line of a pasted text, at most kPastedWordMax units (never half a surrogate pair).
std::u16string PastedWord(const std::u16string& text)
{
    // Without a line break the search gives npos and substr takes the whole text. A text that
    // begins with a line break gives an empty word.
    std::u16string word = text.substr(0, text.find_first_of(u"\r\n"));
    if (word.size() > std::size_t(kPastedWordMax)) {
        std::size_t cut = std::size_t(kPastedWordMax);
        // A high surrogate as the last kept unit would lose its low half to the cut, so the cut
        // moves back by one and the word ends one unit short of the limit.
        if (word[cut - 1] >= 0xD800 && word[cut - 1] <= 0xDBFF)
            --cut;
        word.resize(cut);
    }
    return word;
}

} // namespace

// ---- Shared rules ----

CKvBaseEdit* ActiveSearchEdit()
{
    PdkMainParts* parts = Parts();
    if (!parts)
        return nullptr;
    // Each layout has its own search field; the first one visible is taken, and with neither shown
    // the result is null, which callers have to check.
    for (CKvBaseEdit* edit : {parts->dictEdit, parts->dictEdit2}) {
        if (Shown(edit))
            return edit;
    }
    return nullptr;
}

// Candidates are tried in a fixed order: the mini window's, the dictionary entry window if shown,
// the full-text one if shown, and last the document's default even when it is hidden. Null is left
// only when none of these exists.
CKvBaseEntryWnd* ActiveEntryWindow()
{
    // In the mini window its own entry window is the active one (the main frame's are hidden
    // with their frame).
    if (IsMiniWindowActive())
        if (CPdkDoc* document = Doc(); document && document->GetDefaultEntryWindow())
            return document->GetDefaultEntryWindow();
    if (PdkMainParts* parts = Parts()) {
        for (CKvBaseEntryWnd* window : {parts->dictEntry, parts->ftxEntryWnd}) {
            if (Shown(window))
                return window;
        }
    }
    CPdkDoc* document = Doc();
    return document ? document->GetDefaultEntryWindow() : nullptr;
}

CKvBaseEntryWnd* MenuEntryWindow()
{
    return g_menuEntryWindow;
}

// Sets both layouts' buttons for each view from the document, so it is called after a lookup. A
// button is enabled when the current entry defines its view and selected when that view is also
// the one displayed.
void UpdateViewButtons()
{
    PdkMainParts* parts = Parts();
    CPdkDoc* document = Doc();
    if (!parts || !document)
        return;
    DictContext& context = document->GetOptions().context;
    const bool open = document->IsOpen();
    const std::uint32_t current = context.currentEntry;
    const std::int32_t views = open ? DocPosInfo(context, kPosDefinedViews, 0) : 0;
    // With a closed document, no current entry or a special entry the value is -1, which equals no
    // view number, so no button ends up selected.
    const std::int32_t chosen = (open && current && !(current & kSpecialEntry))
        ? DocPosInfo(context, kPosDisplayByte, 0)
        : -1;
    struct Pair {
        CKvToggleButton* first;
        CKvToggleButton* second;
        INT view;
    };
    for (const Pair& pair : {Pair {parts->view1, parts->view12, kViewFirst},
             Pair {parts->view2, parts->view22, kViewSecond},
             Pair {parts->view3, parts->view32, kViewThird}}) {
        // For example, a mask of 0x46 has bits 1, 2 and 6 set and enables all three pairs; a mask
        // of 0x02 enables the first pair alone.
        const bool enabled = (views & (1 << pair.view)) != 0;
        for (CKvToggleButton* button : {pair.first, pair.second}) {
            if (!button)
                continue;
            QuietScope quiet(button, true);
            // Disabled equal to wanted-enabled means the button is in the opposite state, so it is
            // switched only when something changes.
            if (button->IsDisabled() == enabled)
                button->SetEnabled(enabled);
            const bool selected = enabled && chosen == pair.view;
            if (button->IsSelected() != selected)
                button->SetSelected(selected, true);
        }
    }
}

void UpdateHistoryButtons()
{
    if (CPdkDoc* document = Doc())
        document->UpdateNavigationButtons();
}

// Finds the hint list on first use, hides it and caches it; later calls return the cached pointer
// without a search. The no-activate style keeps a click on the list from taking activation away
// from the window being typed in.
CKvListWnd* Whisper()
{
    if (!g_whisperReady) {
        g_whisper = ByName<CKvListWnd>(u"Whisper");
        g_whisperReady = g_whisper != nullptr;
        if (g_whisper) {
            g_whisper->SetVisible(false, false, false);
            if (HWND window = g_whisper->GetClientWindow())
                SetWindowLongW(
                    window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_NOACTIVATE);
        }
    }
    return g_whisper;
}

// Returns the number of rows the document found, which may be more than the list shows at once, or
// 0 when there is nothing to show. An empty result also hides a list left over from the previous
// prefix.
INT ShowWhisper(INT x, INT y, const WCHAR* prefix)
{
    CKvListWnd* whisper = Whisper();
    CPdkDoc* document = Doc();
    if (!whisper || !document)
        return 0;
    const INT rows = document->FillNearList(whisper->GetList(), prefix);
    if (rows < 1) {
        HideWhisper();
        return 0;
    }
    whisper->SetVisibleRowCount(std::min(rows, kWhisperRowsMax));
    // SWP_NOSIZE makes the two zero sizes ignored, so only the position changes, and
    // SWP_NOACTIVATE leaves the typing focus where it is.
    if (HWND window = whisper->GetClientWindow())
        SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (!whisper->IsVisible(false))
        whisper->SetVisible(true, false, true);
    return rows;
}

void HideWhisper()
{
    if (CKvListWnd* whisper = Whisper())
        whisper->SetVisible(false, false, true);
}

// Leaving the hint field closes the list whatever gains the focus. Leaving the search field keeps
// it open if the focus goes to the list itself, since otherwise it would vanish before a row could
// be picked.
void FocusLost(INT id, CKvContainer* gaining)
{
    if (id == kFocusHintField) {
        HideWhisper();
    } else if (id == kFocusSearchField) {
        CKvListWnd* whisper = Whisper();
        if (!whisper)
            return;
        if (gaining && (gaining == whisper || gaining == whisper->GetList()))
            return;
        HideWhisper();
    }
    // The dictionary list (id 6) is closed by its own panel.
}

// Drops the pointers without touching the components, so it can run after they are gone. The next
// use of the hint list searches for it again.
void ResetTranslateActions()
{
    g_menuEntryWindow = nullptr;
    g_whisper = nullptr;
    g_whisperReady = false;
}

// ---- Handlers ----

WCHAR* SelectTab(Params* params, void* context)
{
    const INT tab = Int(0, params, u"tab", context);
    const INT panel = Int(0, params, u"tabPanel", context);
    PdkMainParts* parts = Parts();
    CPdkDoc* document = Doc();
    if (!parts || (panel != 0 && panel != 1))
        return nullptr;
    INT selected = tab;
    if (panel == 0) {
        const std::array<CKvToggleButton*, 6> buttons {parts->entries, parts->ftxTab,
            parts->dictsTab, parts->misType, parts->misIndex, parts->gramTab};
        // A tab of -1 asks for the first visible button: with the first hidden and the second
        // shown, the tab becomes 1. If none is visible it stays -1 and is passed on as such.
        if (selected == -1) {
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                if (Shown(buttons[i])) {
                    selected = INT(i);
                    break;
                }
            }
        }
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (Shown(buttons[i]))
                SetSelectedQuietly(buttons[i], INT(i) == selected);
        }
    } else {
        // The numbers of this panel skip 2, so they are paired with the buttons explicitly rather
        // than taken from the array position. Here -1 is not resolved and deselects all four.
        const std::array<std::pair<CKvToggleButton*, INT>, 4> buttons {{{parts->senseTab, 0},
            {parts->derivTab, 1}, {parts->compTab, 3}, {parts->indexTab, 4}}};
        for (const auto& [button, index] : buttons)
            SetSelectedQuietly(button, index == selected);
    }
    if (document && panel == 0)
        document->ShowSidePage(selected);
    if (document)
        document->ShowTabResults(panel, selected);
    return nullptr;
}

WCHAR* MyTranslate(Params* params, void* context)
{
    const std::u16string word = Text(params, u"word", context);
    const std::u16string combo = Text(params, u"combo", context);
    const bool update = Bool(false, params, u"update", context);
    CPdkDoc* document = Doc();
    if (!word.empty() && document) {
        document->FindWordIn(word.c_str(), 0, nullptr);
        UpdateViewButtons();
    }
    // Runs for an empty word too, so clearing the field also closes the list.
    HideWhisper();
    if (!word.empty()) {
        if (CKvBaseEdit* edit = ActiveSearchEdit()) {
            if (update)
                edit->SetText(word.c_str(), true);
            // A word put there from elsewhere, or committed to the history, is selected so the
            // next one replaces it; while the user types (neither), the caret stays where it is,
            // or each character typed would replace the ones before it.
            if (update || !combo.empty())
                edit->SetSelection(0, -1);
        }
    }
    if (!combo.empty() && !word.empty()) {
        PdkMainParts* parts = Parts();
        CKvComboBox* target = nullptr;
        // "DictCombo" stands for the combo box of whichever layout is in use; any other name is
        // looked up as it is.
        if (combo == u"DictCombo" && parts)
            target = parts->secondLayout ? parts->dictCombo2 : parts->dictCombo;
        else
            target = ByName<CKvComboBox>(combo.c_str());
        AddWordToHistory(target, word);
    }
    return nullptr;
}

// Marks the requested view's buttons at once, without asking whether the entry defines that view.
// A missing "view" gives -1 and deselects all six. The window's view is set before the entry is
// shown again so that the redisplay uses it.
WCHAR* MySetView(Params* params, void* context)
{
    CKvBaseEntryWnd* window = Named<CKvBaseEntryWnd>(params, u"entryWnd", context, u"MySetView");
    const INT view = Int(-1, params, u"view", context);
    if (PdkMainParts* parts = Parts()) {
        SetSelectedQuietly(parts->view1, view == kViewFirst);
        SetSelectedQuietly(parts->view12, view == kViewFirst);
        SetSelectedQuietly(parts->view2, view == kViewSecond);
        SetSelectedQuietly(parts->view22, view == kViewSecond);
        SetSelectedQuietly(parts->view3, view == kViewThird);
        SetSelectedQuietly(parts->view32, view == kViewThird);
    }
    if (window)
        window->SetCurrentView(view);
    if (CPdkDoc* document = Doc())
        document->ShowCurrentEntry();
    return nullptr;
}

WCHAR* MakeFtxSamp(Params* params, void* context)
{
    CKvBaseEntryWnd* window = Named<CKvBaseEntryWnd>(params, u"entryWnd", context, u"MakeFtxSamp");
    if (CPdkDoc* document = Doc(); document && window)
        document->ShowRelations(window, 0);
    return nullptr;
}

WCHAR* HistoryAdd(Params* params, void* context)
{
    CKvComboBox* combo = Named<CKvComboBox>(params, u"comboBox", context, u"HistoryAdd");
    const std::u16string word = Text(params, u"word", context);
    AddWordToHistory(combo, word);
    return nullptr;
}

WCHAR* ShowEntryMenu(Params* params, void* context)
{
    CKvBaseEntryWnd* window
        = Named<CKvBaseEntryWnd>(params, u"entryWnd", context, u"ShowEntryMenu");
    if (!Bool(true, params, u"show", context)) {
        g_menuEntryWindow = nullptr;
        return nullptr;
    }
    CKvFrame* menu = FrameNamed(u"EntryMenu", u"ShowEntryMenu");
    CKvContainer* list = ByName<CKvContainer>(u"MenuList");
    if (!menu || !list)
        return nullptr;
    // Stored before the menu appears, because the menu's commands run later and need to know which
    // entry window they belong to.
    g_menuEntryWindow = window;
    CKvEntryView* body = window ? window->GetBodyView() : nullptr;
    const WCHAR* selection = body ? body->GetSelectionText() : nullptr;
    const bool selected = selection && *selection;
    CPdkDoc* document = Doc();
    // The order of the tests matters: the morphology is asked only when there is a selection, so
    // it is not handed a null or empty text.
    const bool morphology = selected && document && document->ShowMorphology(selection) > 0;
    const std::vector<CKvContainer*> rows = Rows(list);
    INT width = 0;
    INT height = 0;
    INT visibleRows = 0;
    // With a selection the morphology does not know, rows 0, 1, 3, 4 and 5 show; without a
    // selection only row 5. Children after the seventh are neither hidden nor measured.
    for (INT row = 0; row < std::min<INT>(kMenuRows, INT(rows.size())); ++row) {
        // The morphology row shows when the morphology knows the selected word.
        const bool visible = selected
            ? (row != kMenuRowHidden && (row != kMenuRowMorphology || morphology))
            : row == kMenuRowAlways;
        CKvContainer* item = rows[std::size_t(row)];
        item->SetVisible(visible, false, false);
        if (!visible)
            continue;
        width = std::max<INT>(width, item->GetPreferredWidth());
        height += item->GetPreferredHeight();
        ++visibleRows;
    }
    // Reached, for example, without a selection when the list has fewer than six children; the
    // menu is then hidden rather than shown empty.
    if (visibleRows == 0) {
        menu->SetVisible(false, false, true);
        return nullptr;
    }
    // A second pass is needed because the widest row is known only after the first; it gives the
    // visible rows one common width.
    for (INT row = 0; row < std::min<INT>(kMenuRows, INT(rows.size())); ++row) {
        CKvContainer* item = rows[std::size_t(row)];
        if (item->IsVisible(false))
            item->SetPreferredSize(width, item->GetPreferredHeight());
    }
    INT left = 0, right = 0, top = 0, bottom = 0;
    if (CKvBorderI* border = menu->GetBorder(false))
        border->GetInsets(&left, &right, &top, &bottom);
    POINT pointer {};
    GetCursorPos(&pointer);
    // The border is added to the rows: a width of 120 and a height of 100 with insets of 2 on
    // every side give a frame of 124 by 104. The minimum of 1 keeps the size positive.
    if (HWND frame = menu->GetClientWindow())
        SetWindowPos(frame, nullptr, pointer.x, pointer.y, std::max<INT>(1, width + left + right),
            std::max<INT>(1, height + top + bottom), SWP_NOZORDER);
    menu->Relayout();
    menu->SetVisible(true, true, true);
    return nullptr;
}

WCHAR* GetSelWord(Params*, void*)
{
    // The window the menu was opened for goes first, since its selection is the one the command is
    // about; the active window serves when none is remembered.
    CKvBaseEntryWnd* window = g_menuEntryWindow ? g_menuEntryWindow : ActiveEntryWindow();
    CKvEntryView* body = window ? window->GetBodyView() : nullptr;
    const WCHAR* selection = body ? body->GetSelectionText() : nullptr;
    return selection && *selection ? NewText(selection) : nullptr;
}

WCHAR* MyPaste(Params* params, void* context)
{
    const std::u16string word = PastedWord(Text(params, u"word", context));
    // The field takes the shortened word even when it is empty, which clears it; the lookup below
    // is skipped in that case.
    if (CKvBaseEdit* edit = ActiveSearchEdit())
        edit->SetText(word.c_str(), true);
    if (!word.empty()) {
        if (CPdkDoc* document = Doc()) {
            document->FindWordIn(word.c_str(), 0, ActiveEntryWindow());
            UpdateViewButtons();
        }
    }
    return nullptr;
}

WCHAR* MyDrawEntry(Params* params, void* context)
{
    const INT id = Int(1, params, u"id", context);
    CKvContainer* first = ByName<CKvContainer>(u"IndexItem");
    CPdkDoc* document = Doc();
    if (!first || !document)
        return nullptr;
    // Rows of the index panel count from 1, as the results they show.
    const INT position = id - first->GetId();
    const std::vector<std::uint32_t>& results = document->GetOptions().context.results;
    // If the template has id 100, row 103 is position 3 and shows results[2]. The template itself
    // gives 0 and is refused, as are positions past the results, for instance from a longer
    // earlier list, and zero entries.
    if (position < 1 || std::size_t(position) > results.size()
        || !results[std::size_t(position - 1)])
        return nullptr;
    document->ShowEntry(results[std::size_t(position - 1)], CPdkDoc::kShowSound,
        CPdkDoc::kShowIndex, ActiveEntryWindow());
    return nullptr;
}

WCHAR* ShowItem(Params* params, void* context)
{
    const bool next = Bool(false, params, u"next", context);
    // Rows count from 1: row n is the list's n-th child.
    const std::vector<CKvContainer*> rows = IndexRows(ByName<CKvContainer>(u"IndexList"));
    INT visibleCount = 0;
    INT firstVisible = -1; // as a child index
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i]->IsVisible(false)) {
            ++visibleCount;
            if (firstVisible < 0)
                firstVisible = INT(i);
        }
    }
    // Scrolling works by hiding rows from the front, so the first visible row marks the scroll
    // position. With none visible there is nothing to move from.
    if (firstVisible < 0)
        return nullptr;
    auto select = [](CKvContainer* row) {
        if (CKvSelectableModel* selectable = row->AsSelectableModel())
            selectable->SetSelected(true, true);
    };
    if (!next) {
        // With rows 0 and 1 hidden, going back shows row 1 and selects it. At row 0 nothing
        // happens.
        if (firstVisible >= 1) {
            CKvContainer* before = rows[std::size_t(firstVisible - 1)];
            before->SetVisible(true, false, true);
            select(before);
        }
    } else if (firstVisible + 1 < INT(rows.size()) && visibleCount > 1) {
        // With row 2 first, going on hides it and selects row 3. The test for more than one
        // visible row keeps the last one from being hidden.
        rows[std::size_t(firstVisible)]->SetVisible(false, false, true);
        select(rows[std::size_t(firstVisible + 1)]);
    }
    return nullptr;
}

} // namespace pdkactions
