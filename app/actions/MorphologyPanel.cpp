/*
 * Shows the inflected forms of a word in a panel of tabs, text labels and a combo box that chooses
 * between paradigms. QueryMorphology empties the panel, hands the engine a fresh table with a set
 * of callbacks, and lets it lay out the tabs and the first table. The engine draws through those
 * callbacks, which place child windows and count them in a shared record. Buttons and labels are
 * kept and reused from one table to the next, and the counters tell which of them are in use. The
 * tab and combo handlers work on the table left by the last query and do nothing once it is freed.
 */
#include "app/actions/MorphologyPanel.h"

#include "app/actions/TranslateActions.h"
#include "app/document/PdkDoc.h"
#include "engine/doc/DocMorphology.h"
#include "engine/morph/MorphTables.h"
#include "engine/text/EngineText.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvCheckBoxGroup.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace pdkactions {
namespace {

using namespace kvactions;

// While this is null, MorphologyPanel falls back to the record of OwnRecord, so the code always
// has one to work on.
MorphologyPanelState* g_record = nullptr;

MorphologyPanelState& OwnRecord()
{
    static MorphologyPanelState record;
    return record;
}

// Null when there is no application, no such component, or one of another type, so a skin may
// leave any of these controls out.
template <class T> T* ByName(const WCHAR* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<T*>(script->FindComponent(name)) : nullptr;
}

CKvComboBox* Chooser()
{
    return ByName<CKvComboBox>(u"MorfCombo");
}

CKvFont* CurrentFont()
{
    CKvSkinAppSI* script = CKvSkinAppSI::Get();
    return script ? script->GetNamedFont(u"current") : nullptr;
}

std::u16string WideOf(const char* text, std::size_t max)
{
    // Filled with zeros, so a null text gives an empty string and the length search below finds an
    // end. The text conversion is given room for max units, with one more kept for the terminator.
    std::u16string wide(max + 1, u'\0');
    if (text)
        TextToWide(text, wide.data(), wide.data() + max, 0);
    wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
    return wide;
}

SIZE Measure(const std::u16string& text, CKvFont* font)
{
    SIZE size {0, 0};
    if (!text.empty())
        CKvGUIUtils::MeasureFormattedText(nullptr, text.c_str(), font, &size);
    return size;
}

void Resize(CKvContainer* component, INT width, INT height)
{
    // A component without a window is skipped. Sizes below 1 are raised to 1.
    if (HWND window = component ? component->GetClientWindow() : nullptr)
        SetWindowPos(window, nullptr, 0, 0, std::max(width, 1), std::max(height, 1),
            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Place(CKvContainer* component, INT x, INT y, INT width, INT height)
{
    if (HWND window = component ? component->GetClientWindow() : nullptr)
        SetWindowPos(window, nullptr, x, y, std::max(width, 1), std::max(height, 1),
            SWP_NOZORDER | SWP_NOACTIVATE);
}

// Labels from `first` on are hidden.
void HideLabels(MorphologyPanelState& state, INT first)
{
    // The labels are hidden, not destroyed, so that OnDraw can use them again; a negative start
    // counts as 0.
    for (std::size_t i = std::size_t(std::max(first, 0)); i < state.labels.size(); ++i)
        state.labels[i]->SetVisible(false, false, false);
}

void ResetChooser()
{
    // Besides clearing the names this hides the combo box, and FillMorphologyTable relies on that:
    // if it is visible after the layout, the engine has added names.
    if (CKvComboBox* combo = Chooser()) {
        QuietScope quiet(combo, true);
        combo->SetVisible(false, false, false);
        combo->RemoveAllItems(true);
    }
}

// ---- The engine's callbacks ----

void OnLabelArea(int x, int y, int width, int, void*)
{
    CKvComboBox* combo = Chooser();
    if (!combo)
        return;
    // The engine's height is ignored; the combo box has its own fixed height.
    Place(combo, x, y, width, kMorphComboHeight);
    QuietScope quiet(combo, true);
    // Emptied here so that the names OnGroupLabel adds start at index 0, which MTCombo passes on
    // as the group number.
    combo->RemoveAllItems(true);
}

void OnGroupLabel(const char* name, void*)
{
    CKvComboBox* combo = Chooser();
    if (!combo)
        return;
    const std::u16string text = WideOf(name, kMorphParadigmMax);
    QuietScope quiet(combo, true);
    combo->AddItem(text.c_str(), nullptr, true);
    // The visible rows grow with each name, so the dropped list shows all of them without
    // scrolling.
    combo->SetVisibleItemCount(combo->GetItemCount());
    if (!combo->IsVisible(false))
        combo->SetVisible(true, false, false);
}

void OnTabLabel(const char* label, void* value)
{
    auto& state = *static_cast<MorphologyPanelState*>(value);
    // The count of buttons in use is also the index of the next one: a button from an earlier
    // query is reused if there is one, else a new one is made.
    const std::size_t index = std::size_t(state.buttonsInUse);
    if (index >= std::size_t(kMorphTabIdCount)) {
        // Counted instead of shown, for the message in QueryMorphology. The limit also keeps the
        // ids given below within their range.
        ++state.tabsRefused;
        return;
    }
    CKvCheckBox* button = index < state.buttons.size() ? state.buttons[index] : nullptr;
    if (!button) {
        auto* templateButton = ByName<CKvCheckBox>(u"MTBut");
        auto* row = ByName<CKvContainer>(u"MTButs");
        auto* parent = dynamic_cast<CWnd*>(row);
        if (!templateButton || !parent)
            return;
        // A copy of the skin's template button, so the tabs take their look from the skin.
        button = dynamic_cast<CKvCheckBox*>(templateButton->Clone());
        const RECT rect {0, 0, 50, kMorphTabButtonHeight};
        // A failed cast or window creation ends here; deleting a null pointer has no effect, so
        // one branch serves both.
        if (!button || !button->Create(rect, parent, WS_CHILD | WS_VISIBLE)) {
            delete button;
            return;
        }
        button->SetId(kMorphTabIdFirst + INT(index));
        if (CKvSkinAppSI* script = CKvSkinAppSI::Get())
            button->AddCheckBoxListener(script);
        row->AddChild(button, 0, false);
        // Membership in the group is what lets QueryMorphology select the first tab through it.
        if (auto* group = ByName<CKvCheckBoxGroup>(u"MTGroup"))
            group->AddCheckBox(button);
        state.buttons.push_back(button);
    }
    const std::u16string text = WideOf(label, kMorphParadigmMax);
    QuietScope quiet(button, true);
    button->SetText(text.c_str(), false);
    // Measured in the button's own font if it has one, else in the current font; a text 40 wide
    // gives a button of 50.
    const SIZE extent = Measure(text, button->GetFont(0) ? button->GetFont(0) : CurrentFont());
    const INT width = std::max<INT>(extent.cx + 10, 1);
    button->SetSizeB(width, kMorphTabButtonHeight);
    Resize(button, width, kMorphTabWindowHeight);
    button->SetVisible(true, false, false);
    // Reached just when a button exists, so the count covers usable buttons alone.
    ++state.buttonsInUse;
    if (auto* row = ByName<CKvContainer>(u"MTButs"))
        row->SetSizeBHeight(kMorphButtonRowHeight);
}

void OnDraw(int x, int y, int width, int height, const char* text, int, void* value)
{
    auto& state = *static_cast<MorphologyPanelState*>(value);
    // Works like the tab buttons: labels are taken in order from the kept ones, and a new one is
    // made when they run out.
    const std::size_t index = std::size_t(state.labelsInUse);
    CKvLabel* label = index < state.labels.size() ? state.labels[index] : nullptr;
    if (!label) {
        auto* scene = ByName<CKvContainer>(u"MTScen");
        auto* parent = dynamic_cast<CWnd*>(scene);
        if (!parent)
            return;
        label = new CKvLabel(0, nullptr);
        label->SetTransparent(true);
        // A placeholder size; Place below gives new and reused labels their real rectangle.
        const RECT rect {0, 0, 1, 1};
        if (!label->Create(rect, parent, WS_CHILD | WS_VISIBLE)) {
            delete label;
            return;
        }
        scene->AddChild(label, 0, false);
        state.labels.push_back(label);
    }
    // Set on each use, because a reused label may still carry the font of an earlier table.
    if (CKvFont* font = CurrentFont())
        label->SetFont(font, false, 0);
    Place(label, x, y, width, height);
    label->SetText(WideOf(text, kMorphCellTextMax).c_str(), false);
    label->SetVisible(true, false, false);
    ++state.labelsInUse;
}

void OnMeasure(int* width, int* height, const char* text, int, void*)
{
    // Uses the same font and the same length limit as OnDraw, so the engine's layout matches what
    // the labels show.
    const SIZE size = Measure(WideOf(text, kMorphCellTextMax), CurrentFont());
    if (width)
        *width = size.cx;
    if (height)
        *height = size.cy;
}

// The space kept right of and below the last label or the paradigm chooser.
constexpr INT kFitMargin = 10;

// The panel grown (never shrunk) so that every label in use and the paradigm chooser lie inside
// it: the engine's extent leaves out the chooser, which it places right of the table, and the
// labels' own font may be taller than the engine's metrics.
void FitFrameToContent(MorphologyPanelState& state)
{
    HWND frameWindow = state.frame ? state.frame->GetSafeHwnd() : nullptr;
    RECT frame {};
    if (!frameWindow || !GetWindowRect(frameWindow, &frame))
        return;
    // Starting from the frame's own corner, components that are hidden or have no window add
    // nothing.
    LONG right = frame.left;
    LONG bottom = frame.top;
    const auto include = [&](CKvContainer* component) {
        RECT rect {};
        HWND window = component ? component->GetClientWindow() : nullptr;
        if (window && component->IsVisible(false) && GetWindowRect(window, &rect)) {
            right = std::max(right, rect.right);
            bottom = std::max(bottom, rect.bottom);
        }
    };
    for (INT i = 0; i < state.labelsInUse && std::size_t(i) < state.labels.size(); ++i)
        include(state.labels[std::size_t(i)]);
    include(Chooser());
    // All edges are in screen coordinates. For a frame from 100 to 400 whose last label ends at
    // 430, the width is the larger of 300 and 340, so it grows to 340.
    const LONG width = std::max(frame.right - frame.left, right + kFitMargin - frame.left);
    const LONG height = std::max(frame.bottom - frame.top, bottom + kFitMargin - frame.top);
    if (width != frame.right - frame.left || height != frame.bottom - frame.top)
        Resize(state.frame, INT(width), INT(height));
}

} // namespace

MorphologyPanelState::MorphologyPanelState() = default;
MorphologyPanelState::~MorphologyPanelState() = default;

MorphologyPanelState& MorphologyPanel()
{
    return g_record ? *g_record : OwnRecord();
}

void SetMorphologyRecord(MorphologyPanelState* record)
{
    // Runs while the old record is still installed, so it is the old one that is cleared; that
    // record must still exist at this point. The new one is taken as it stands.
    ResetMorphologyPanel();
    g_record = record;
}

void FreeMorphologyForms()
{
    MorphologyPanelState& state = MorphologyPanel();
    // The table goes first because it points into the text area.
    state.table.reset();
    state.textArea.reset();
}

// Rebuilds the panel for a word and returns the number of forms, 0 if there are none. It does not
// show the frame; OnMorfShow does that afterwards.
INT QueryMorphology(const WCHAR* word)
{
    MorphologyPanelState& state = MorphologyPanel();
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    // 1. The panel emptied.
    ResetChooser();
    HideLabels(state, 0);
    state.labelsInUse = 0;
    state.firstGroupLabel = 0;
    for (INT i = 0; i < state.buttonsInUse && std::size_t(i) < state.buttons.size(); ++i)
        state.buttons[std::size_t(i)]->SetVisible(false, false, false);
    state.buttonsInUse = 0;
    state.tabsRefused = 0;
    state.formCount = 0;
    if (auto* row = ByName<CKvContainer>(u"MTButs"))
        row->SetSizeBHeight(kMorphButtonRowEmpty);
    // The panel has been emptied by now, so without an open document no forms of an earlier word
    // remain in it.
    if (!document || !document->IsOpen())
        return 0;
    // 2-3. A new context with its text area and the callbacks.
    FreeMorphologyForms();
    state.textArea = std::make_unique<char[]>(kTextAreaBytes);
    state.table = std::make_unique<TableContext>();
    TableContext& table = *state.table;
    // The table keeps bare pointers to the text area, the metrics and the record itself, so the
    // record must stay at its address for as long as the table lives.
    table.textArea = state.textArea.get();
    table.metrics = state.metrics.data();
    table.callerValue = &state;
    table.callbacks = MorphologyPanelCallbacks();
    // The tables name their tabs, rows and columns by number ("#n"); the names are the
    // current language pack's morphology strings.
    table.references = true;
    // 4. The forms of the word, else of the current entry.
    DictContext& context = document->GetOptions().context;
    // A null or empty word asks for the forms of the current entry.
    const std::string text = word && *word ? EngineTextFromWide(word, 254) : std::string();
    state.formCount = text.empty() ? MorfGetEntryForms(context, table)
                                   : MorfGetForms(context, text.c_str(), false, table);
    if (state.formCount <= 0) {
        // A negative result is stored as 0, so that formCount can be read as a plain number of
        // forms.
        state.formCount = std::max(state.formCount, 0);
        return 0;
    }
    // 5. The tabs and the first table.
    int width = 0;
    int height = 0;
    int first = 0;
    std::array<int, 32> heights {};
    // Must come before the table is filled: the tab buttons are made during this call, and the
    // selection below needs the first of them.
    MorfFillTabs(table, &width, &height, &first, heights.data());
    if (state.tabsRefused)
        std::fprintf(stderr, "morphology: %d group tabs beyond the panel's %d shown\n",
            state.tabsRefused, kMorphTabIdCount);
    state.frame = FrameNamed(u"MorfTab", u"OnMorfShow");
    // Adds room around the engine's extent: a table of 300 by 200 gives a frame of 320 by 260.
    // FitFrameToContent may enlarge it later.
    Resize(state.frame, width + 20, height + 60);
    if (auto* group = ByName<CKvCheckBoxGroup>(u"MTGroup"); group && state.buttonsInUse > 0) {
        // The group's member that is the first tab button (the skin may hold others first).
        for (INT member = 0; member < CKvCheckBoxGroup::kCapacity; ++member) {
            // The search needs at least one button in use, which the condition above ensures,
            // since front() on an empty list is undefined.
            if (group->GetCheckBox(member) == state.buttons.front()) {
                QuietScope quiet(state.buttons.front(), true);
                // Selected under the quiet scope; the table itself is filled by the direct call
                // below and does not depend on the tab's handler.
                group->SetSelectedIndex(member, true);
                break;
            }
        }
    }
    FillMorphologyTable(0);
    return state.formCount;
}

void FillMorphologyTable(INT tab)
{
    MorphologyPanelState& state = MorphologyPanel();
    if (!state.table)
        return;
    // The count goes back to 0 before the engine draws, so that OnDraw starts again with the first
    // label.
    state.labelsInUse = 0;
    ResetChooser();
    HideLabels(state, 0);
    // A tab of several groups (paradigms) shows one at a time, the one its chooser names: the
    // engine lays the whole tab out without painting it (which fills the chooser), then paints
    // the chosen group under the tab's title. A tab of one group is painted whole.
    const bool chooser = tab >= 0 && tab < state.table->tabCount
        && state.table->tabs[std::size_t(tab)].groups.size() > 1;
    MorfFillTable(*state.table, tab, !chooser);
    // Taken after the title is drawn and before a group is painted, so it marks where the title's
    // labels end. MTCombo redraws from here on.
    state.firstGroupLabel = state.labelsInUse;
    CKvComboBox* combo = Chooser();
    if (combo && combo->IsVisible(false) && combo->GetItemCount() > 0) {
        // With nothing selected the first paradigm is chosen. It is painted here just for a tab of
        // several groups; a tab of one group was already painted whole above.
        if (combo->GetSelectedIndex() < 0) {
            QuietScope quiet(combo, true);
            combo->SelectItem(0);
            if (chooser)
                MorfFillGroup(*state.table, 0);
        }
        // A single name leaves nothing to choose, so the combo box is hidden before the frame is
        // fitted and takes no space.
        if (combo->GetItemCount() < 2)
            combo->SetVisible(false, false, false);
    }
    // Last, because the labels and the visibility of the combo box are settled by now.
    FitFrameToContent(state);
}

WCHAR* OnMorfShow(Params* params, void* context)
{
    const bool selected = Bool(false, params, u"selword", context);
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    if (!document)
        return nullptr;
    CKvBaseEntryWnd* window = ActiveEntryWindow();
    CKvFrame* frame = FrameNamed(u"MorfTab", u"OnMorfShow");
    MorphologyPanelState& state = MorphologyPanel();
    state.frame = frame;
    std::u16string word;
    // The selection counts when the parameter asks for it and the active window has a body view;
    // in the other cases, or when it is empty, the last headword is used.
    if (selected && window && window->GetBodyView()) {
        const WCHAR* selection = window->GetBodyView()->GetSelectionText();
        word = selection ? selection : u"";
    }
    if (word.empty())
        word = document->GetLastHeadword();
    // A word the morphology does not know opens nothing.
    if (document->ShowMorphology(word.c_str()) <= 0)
        return nullptr;
    if (!frame)
        return nullptr;
    // A panel already on screen gives up its old table before the new query.
    if (frame->IsVisible(false))
        FreeMorphologyForms();
    QueryMorphology(word.c_str());
    // Centred after the query, because the query may change the frame's size.
    frame->CenterWindow();
    frame->SetVisible(true, true, true);
    UpdateWindow(frame->GetSafeHwnd());
    if (CKvComboBox* combo = Chooser(); combo && combo->GetClientWindow())
        SetFocus(combo->GetClientWindow());
    return nullptr;
}

WCHAR* MTTab(Params*, void*)
{
    MorphologyPanelState& state = MorphologyPanel();
    if (!state.table)
        return nullptr;
    // The position of the selected button is passed on as the tab number. If none is selected, the
    // table on screen stays.
    for (INT i = 0; i < state.buttonsInUse && std::size_t(i) < state.buttons.size(); ++i) {
        if (state.buttons[std::size_t(i)]->IsSelected()) {
            FillMorphologyTable(i);
            break;
        }
    }
    if (CKvComboBox* combo = Chooser(); combo && combo->GetClientWindow())
        SetFocus(combo->GetClientWindow());
    return nullptr;
}

WCHAR* MTCombo(Params*, void*)
{
    MorphologyPanelState& state = MorphologyPanel();
    CKvComboBox* combo = Chooser();
    // A hidden combo box means the tab has fewer than two paradigms or no table is shown, so there
    // is nothing to switch.
    if (!combo || !combo->IsVisible(false) || !state.table)
        return nullptr;
    const INT group = combo->GetSelectedIndex();
    if (group < 0)
        return nullptr;
    // Keeps the title and gives the rest back. With 1 title label and 12 for the group, the count
    // drops from 13 to 1, the labels from index 1 on are hidden, and the new group is drawn into
    // them.
    state.labelsInUse = state.firstGroupLabel;
    HideLabels(state, state.firstGroupLabel);
    MorfFillGroup(*state.table, group);
    FitFrameToContent(state);
    return nullptr;
}

WCHAR* MorfDone(Params*, void*)
{
    // Once the table is freed, MTTab and MTCombo return at their first test until the next query
    // builds a new one.
    if (CPdkDoc::GetCurrentPdkDoc())
        FreeMorphologyForms();
    return nullptr;
}

MorfCallbacks MorphologyPanelCallbacks()
{
    // Drawing and tab callbacks reach the record through the caller value set in QueryMorphology;
    // the two for the combo box look it up by name.
    MorfCallbacks callbacks;
    callbacks.measure = &OnMeasure;
    callbacks.draw = &OnDraw;
    callbacks.tabLabel = &OnTabLabel;
    callbacks.groupLabel = &OnGroupLabel;
    callbacks.labelArea = &OnLabelArea;
    return callbacks;
}

void ResetMorphologyPanel()
{
    MorphologyPanelState& state = MorphologyPanel();
    state.frame = nullptr;
    // The pointers are forgotten, not deleted. The next query makes new buttons and labels, so
    // this belongs to a change of record or of the windows behind it.
    state.buttons.clear();
    state.buttonsInUse = 0;
    state.labels.clear();
    state.labelsInUse = 0;
    state.firstGroupLabel = 0;
    state.formCount = 0;
    state.tabsRefused = 0;
    FreeMorphologyForms();
}

} // namespace pdkactions
