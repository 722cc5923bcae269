/*
 * Runs the teacher panel: it lists the lessons, starts a teaching run or an examination from the
 * selected ones, and passes the run's buttons on to the document, which holds the run itself.
 * ShowTeacherPanel opens and closes the panel, saving the divider and toolbar states on the way in
 * and restoring them on the way out. StartTeach turns the selection, the option boxes and the
 * speed slider into the document's teacher state before the first step. The tree, the
 * examination's edit and the saved toolbar states are shared through TeacherPanel(), which
 * ResetTeacherActions clears.
 */
#include "app/actions/TeacherActions.h"

#include "app/actions/CheckBoxBinder.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "app/models/tree_data.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/OptionLetters.h"
#include "engine/doc/SettingsTable.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/base/KvAlloc.h"
#include "platform/base/Clock.h"
#include "platform/base/Random.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvSlideBar.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/lists/CKvTreeListener.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/models/CKvTextDataModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>

namespace pdkactions {
namespace {

using namespace kvactions;

// The position query that answers whether the user has entry lists of his own.
constexpr int kPosHasUserGroups = 51;
// Where a run frame sits against the teacher tree's window.
constexpr INT kRunFrameLeft = 10;
constexpr INT kRunFrameAboveBottom = 36;
// The state "TreeTab" takes for the teacher panel, and for the others.
constexpr INT kTreeTabTeacher = 1;
constexpr INT kTreeTabOther = 0;

// Used while no block has been handed over by SetTeacherPanelState, so TeacherPanel() has
// something to refer to at any time.
TeacherPanelState g_ownState;
TeacherPanelState* g_state = nullptr;

// A change of the selected lessons enables or disables the start buttons.
class TeacherTreeFollower : public CKvTreeListener {
public:
    // The two nodes passed in are not enough to decide, because several items can be selected; the
    // whole selection is read again instead.
    void TreeSelectionChanged(CKvTree*, KvTreeNode, KvTreeNode) override
    {
        UpdateTeacherStartButtons();
    }
};

// A single object with static lifetime: the tree is given its address, and ResetTeacherActions
// needs the same address to take it off again.
TeacherTreeFollower g_follower;

// The option check boxes and their bits.
constexpr CheckBoxBit kOptionBoxes[] = {{u"TeacRand", CPdkDoc::kTeachRandom},
    {u"TeacCycl", CPdkDoc::kTeachRemoveShown}, {u"TeacAuto", CPdkDoc::kTeachAutomatic}};

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

template <class T> T* ByName(const WCHAR* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<T*>(script->FindComponent(name)) : nullptr;
}

// Accepts null, so a lookup by name can be passed in unchecked. Components already in the wanted
// state are not touched.
void SetShown(CKvContainer* component, bool shown)
{
    if (component && component->IsVisible(false) != shown)
        component->SetVisible(shown, false, true);
}

// The comparison looks reversed but is not: IsDisabled() equal to enabled means that the present
// state is the opposite of the wanted one, and just then a change is made.
void SetEnabledState(CKvContainer* component, bool enabled)
{
    if (component && component->IsDisabled() == enabled)
        component->SetEnabled(enabled);
}

// The teacher tree: bound once (the application's tree painter, several items selectable).
CKvTree* TeacherTree()
{
    TeacherPanelState& state = TeacherPanel();
    // A tree that is not found leaves null behind, so the next call looks again. Once found, the
    // tree is kept and the listener is not added a second time.
    if (!state.tree) {
        state.tree = ByName<CKvTree>(u"TeachTree");
        if (state.tree) {
            state.tree->SetMultiSelection(true);
            state.tree->AddTreeListener(&g_follower);
        }
    }
    // Done on every call, not just at binding, since the current document can be another one than
    // last time.
    if (CPdkDoc* document = Doc())
        document->SetTeacherTree(state.tree);
    return state.tree;
}

// An item with children counts as a folder whatever its data says; a leaf counts as one when its
// data carries the folder icon, which covers a folder that has nothing in it.
bool IsFolder(CKvTree* tree, KvTreeNode item)
{
    if (!tree->IsLeaf(item))
        return true;
    const auto* data = dynamic_cast<tree_data*>(tree->GetItemData(item));
    return data && data->GetValue() == CPdkDoc::kLessonIconFolder;
}

// The selected items of the tree in pre-order.
std::vector<KvTreeNode> SelectedInOrder(CKvTree* tree)
{
    std::vector<KvTreeNode> selected;
    for (KvTreeNode item = tree->GetNextItemInOrder(kTreeNodeRoot); item;
         item = tree->GetNextItemInOrder(item))
        if (tree->IsItemSelected(item))
            selected.push_back(item);
    return selected;
}

// The lesson list of a run: the first selected leaf, then every further selected leaf with a
// data object that is no folder, at most kLessonIdsMax ids, closed by 0.
void CollectLessons(CPdkDoc& document, CKvTree* tree)
{
    auto& chosen = document.Teacher().chosen;
    // Clearing the whole array first means that no id of an earlier run is left behind, and that a
    // missing tree gives an empty list.
    chosen.fill(0);
    if (!tree)
        return;
    std::size_t held = 0;
    for (const KvTreeNode item : SelectedInOrder(tree)) {
        if (!tree->IsLeaf(item))
            continue;
        const auto* data = dynamic_cast<tree_data*>(tree->GetItemData(item));
        // The test is skipped for the first leaf, which is taken even without data and then yields
        // id 0. Selected leaves 12, a folder and 15 give 12, 15, 0.
        if (held > 0 && (!data || IsFolder(tree, item)))
            continue;
        chosen[held++] = data ? data->GetId() : 0;
        // An id of 0 is also the end mark, so nothing may follow it; collecting stops there as
        // well as at the maximum.
        if (held == CPdkDoc::kLessonIdsMax || chosen[held - 1] == 0)
            break;
    }
    // The index is held inside the array: if every place were taken, the end mark would go into
    // the last one instead of behind it.
    chosen[held < chosen.size() ? held : chosen.size() - 1] = 0;
}

// Preparing the panel: no run, the lessons listed and the chosen ones selected, the speed shown.
void PreparePanel(CPdkDoc& document, CKvTree* tree)
{
    CPdkDoc::TeacherState& teacher = document.Teacher();
    teacher.mode = 0;
    teacher.state = CPdkDoc::kTeachPrepared;
    document.FillTeacherTree(tree);
    if (auto* slide = ByName<CKvSlideBar>(u"SpeedSlide")) {
        // The range is set before the value, so that the value is placed within the slider's new
        // limits.
        slide->SetMinimum(0);
        slide->SetMaximum(kSpeedSlideMax);
        slide->SetValue(SpeedOfInterval(teacher.interval));
    }
}

// The run is ended before its tree is emptied. The items are removed only while the tree still has
// a window.
void ReleasePanel(CPdkDoc& document, CKvTree* tree)
{
    document.TeachEnd();
    if (tree && tree->GetSafeHwnd())
        tree->RemoveAllItems(true);
    document.Teacher().mode = 0;
}

// The examination's buttons are ignored while a wrong answer is being shown.
CPdkDoc* ExamDoc()
{
    CPdkDoc* document = Doc();
    return document && !document->IsExamPausePending() ? document : nullptr;
}

} // namespace

void SetTeacherPanelState(TeacherPanelState* state)
{
    g_state = state;
}

TeacherPanelState& TeacherPanel()
{
    return g_state ? *g_state : g_ownState;
}

UINT IntervalOfSpeed(INT value)
{
    // A higher slider value means a shorter interval. At the top of the slider 25 units remain,
    // and each position below it adds one unit; values outside the slider's range are clamped
    // first.
    return UINT((kSpeedSlideMax + 25 - std::clamp(value, 0, kSpeedSlideMax)) * kStepIntervalUnit);
}

INT SpeedOfInterval(UINT interval)
{
    // An interval of 0 is taken as not set and gives the default position. Any other is clamped
    // and counted in whole units below the slowest: one and a half units below it give position 1.
    if (interval == 0)
        return kSpeedSlideDefault;
    const INT clamped = INT(std::clamp(interval, kStepIntervalFastest, kStepIntervalSlowest));
    return (INT(kStepIntervalSlowest) - clamped) / kStepIntervalUnit;
}

// Hides and disables the panel with its divider together, then repaints the two views. The option
// bit is written only with remember set: the teacher panel hides this panel without it, so the bit
// still says what to bring back when the teacher panel closes.
void ShowFullTextPanel(bool show, bool remember)
{
    for (const WCHAR* name : {u"FtxEntry", u"DivEntry"}) {
        if (CKvContainer* part = ByName<CKvContainer>(name)) {
            SetShown(part, show);
            SetEnabledState(part, show);
            part->Repaint(false, false);
        }
    }
    for (const WCHAR* name : {u"FtxView", u"FtxView2"})
        if (CKvContainer* view = ByName<CKvContainer>(name))
            view->Repaint(false, false);
    CPdkDoc* document = Doc();
    if (remember && document) {
        const std::uint32_t options = document->GetViewOptions();
        document->SetViewOptions(show ? options | kViewFullTextPanel : options & ~kViewFullTextPanel);
    }
}

void UpdateTeacherStartButtons()
{
    CKvTree* tree = TeacherPanel().tree;
    bool enabled = false;
    if (tree) {
        const std::vector<KvTreeNode> selected = SelectedInOrder(tree);
        // One folder in the selection is enough to disable both buttons. The test for an empty
        // selection is needed because none_of is true for an empty range.
        enabled = !selected.empty()
            && std::none_of(selected.begin(), selected.end(),
                [tree](KvTreeNode item) { return IsFolder(tree, item); });
    }
    for (const WCHAR* name : {u"TeacOk", u"ExamOk"})
        SetEnabledState(ByName<CKvContainer>(name), enabled);
}

void UpdateExerciseButton()
{
    CKvContainer* exercise = ByName<CKvContainer>(u"Exer");
    if (!exercise)
        return;
    // Without an open set there are no lists to teach either.
    CPdkDoc* document = Doc();
    // The order matters: the position query uses the document's context and is asked only once an
    // open document is known.
    const bool own = document && document->IsOpen()
        && DocPosInfo(document->GetOptions().context, kPosHasUserGroups, 0) != 0;
    SetEnabledState(exercise, own);
}

void BindTeacherOptions()
{
    BindCheckBoxes(kOptionBoxes, OptGetFlags("OptTeac", kAlphabetTeac));
}

void StoreTeacherOptions()
{
    const std::uint32_t stored = OptGetFlags("OptTeac", kAlphabetTeac);
    std::uint32_t mask = stored;
    // Starts from the stored mask and changes just the bits whose box exists. If the skin lacks
    // "TeacRand", the stored random bit survives whatever the other boxes say.
    for (const CheckBoxBit& row : kOptionBoxes) {
        auto* box = ByName<CKvSelectableModel>(row.name);
        if (box)
            mask = box->IsSelected() ? mask | row.mask : mask & ~row.mask;
    }
    // The setting is written when the mask differs, while the document's copy is set in either
    // case.
    if (mask != stored)
        OptSetFlags("OptTeac", kAlphabetTeac, mask);
    // The document writes its own copy back when it closes.
    if (CPdkDoc* document = Doc())
        document->GetOptions().teacherMask = mask;
}

void ShowTeacherPanel(bool show)
{
    CPdkDoc* document = Doc();
    if (!document)
        return;
    CKvTree* tree = TeacherTree();
    CKvContainer* exercise = ByName<CKvContainer>(u"Exer");
    auto* tabs = ByName<CKvTabbedPanel>(u"TreeTab");
    // Leaves before any state is changed when the tab panel is missing, for opening and closing
    // alike.
    if (!tabs)
        return;
    PdkMainParts* parts = PdkMainPartsBlock();
    TeacherPanelState& state = TeacherPanel();
    if (show) {
        document->ClearEntryWindow(document->GetDefaultEntryWindow());
        document->ClearEntryWindow(document->GetSecondEntryWindow());
        SetShown(ByName<CKvContainer>(u"TeachSettings"), true);
        // The position must be saved before the divider is moved below; closing the panel reads it
        // back from the same setting.
        if (parts && parts->toolSplit)
            DocConfigSetInt("WinSplit", parts->toolSplit->GetDividerLocation());
        if (parts && parts->mainSplit && parts->toolSplit) {
            CKvContainer* first = parts->mainSplit->GetFirstChild();
            if (first && !first->IsVisible(false))
                parts->toolSplit->SetDividerLocation(kToolPanelWidth);
        }
        const bool wasShown = state.panelShown;
        state.panelShown = true;
        ShowFullTextPanel(false, false);
        BindTeacherOptions();
        PreparePanel(*document, tree);
        // Comes after the tree has been filled, because the buttons follow the selection made
        // there.
        UpdateTeacherStartButtons();
        tabs->SetSelectedIndex(kTreeTabTeacher, true);
        if (parts) {
            // TeachEject opens the panel again while it is still open. The toolbars are hidden by
            // then, and recording them again would replace the remembered states with hidden.
            if (!wasShown) {
                // With no first toolbar the state is noted as shown, with no second one as hidden;
                // SetShown passes over a missing toolbar later.
                state.toolbarShown = !parts->toolbar || parts->toolbar->IsVisible(false);
                state.toolbar2Shown = parts->toolbar2 && parts->toolbar2->IsVisible(false);
            }
            SetShown(parts->toolbar, false);
            SetShown(parts->toolbar2, false);
        }
        SetShown(ByName<CKvContainer>(u"TeachFrame"), false);
        SetShown(ByName<CKvContainer>(u"ExamFrame"), false);
        if (exercise && !exercise->IsDisabled())
            exercise->Repaint(false, false);
        return;
    }
    const bool wasShown = state.panelShown;
    state.panelShown = false;
    state.examEdit = nullptr;
    SetShown(ByName<CKvContainer>(u"TeachFrame"), false);
    SetShown(ByName<CKvContainer>(u"ExamFrame"), false);
    // The divider goes back to "WinSplit" only when it holds a whole positive number.
    const char* split = DocConfigGet("WinSplit", 0);
    int width = 0;
    if (split) {
        const char* end = split + std::strlen(split);
        // The whole text must be a number: "250" gives 250, while "250px" stops short of the end
        // and gives 0. Zero, a negative number or an unreadable text leaves the divider where it
        // is.
        const auto [last, error] = std::from_chars(split, end, width);
        if (error != std::errc {} || last != end)
            width = 0;
    }
    if (width > 0 && parts && parts->toolSplit)
        parts->toolSplit->SetDividerLocation(width);
    ReleasePanel(*document, tree);
    if (document->GetViewOptions() & kViewFullTextPanel)
        ShowFullTextPanel(true, false);
    tabs->SetSelectedIndex(kTreeTabOther, true);
    // The remembered toolbar states belong to an opening of the panel, so they are applied only
    // when the panel was really open.
    if (parts && wasShown) {
        SetShown(parts->toolbar, state.toolbarShown);
        SetShown(parts->toolbar2, state.toolbar2Shown);
    }
    // Opening the panel cleared both entry windows; the current entry is shown again last, after
    // the run has ended and the layout is back.
    document->ShowCurrentEntry();
}

WCHAR* ShowTeach(CKvMapStringToPtr* params, void* context)
{
    ShowTeacherPanel(Bool(false, params, u"show", context));
    return nullptr;
}

// Goes through ExamDoc, unlike play, pause and stop, so a step is ignored while a wrong answer is
// being shown.
WCHAR* TeachNext(CKvMapStringToPtr*, void*)
{
    if (CPdkDoc* document = ExamDoc())
        document->TeachStep();
    return nullptr;
}

WCHAR* TeachPlay(CKvMapStringToPtr*, void*)
{
    if (CPdkDoc* document = Doc())
        document->TeachStart();
    return nullptr;
}

WCHAR* TeachPause(CKvMapStringToPtr*, void*)
{
    if (CPdkDoc* document = Doc())
        document->TeachTogglePause();
    return nullptr;
}

WCHAR* TeachStop(CKvMapStringToPtr*, void*)
{
    if (CPdkDoc* document = Doc())
        document->TeachShowResults();
    return nullptr;
}

WCHAR* TeachEject(CKvMapStringToPtr*, void*)
{
    CPdkDoc* document = Doc();
    if (!document)
        return nullptr;
    document->TeachEnd();
    // Dropped here because ShowTeacherPanel forgets the edit on closing only, and this call opens
    // the panel for a new choice of lessons.
    TeacherPanel().examEdit = nullptr;
    ShowTeacherPanel(true);
    return nullptr;
}

WCHAR* InitTeacOpt(CKvMapStringToPtr*, void*)
{
    if (Doc())
        BindTeacherOptions();
    return nullptr;
}

// With both parameters set, teaching wins over the examination. The teacher state is filled first,
// then the run frame is placed and shown, and the first step comes last, when there is a frame to
// show it in.
WCHAR* StartTeach(CKvMapStringToPtr* params, void* context)
{
    CPdkDoc* document = Doc();
    if (!document)
        return nullptr;
    const bool teach = Bool(false, params, u"teac", context);
    const bool exam = Bool(false, params, u"exam", context);
    if (!teach && !exam)
        return nullptr;
    CKvContainer* settings = ByName<CKvContainer>(u"TeachSettings");
    CKvTree* tree = TeacherTree();
    CPdkDoc::TeacherState& teacher = document->Teacher();
    CKvFrame* runFrame = nullptr;
    // The document's own interval is the fallback: it stays for an examination, and for a teaching
    // run in a skin without the slider.
    UINT interval = teacher.interval;
    if (teach) {
        runFrame = FrameNamed(u"TeachFrame", u"StartTeach");
        if (auto* slide = ByName<CKvSlideBar>(u"SpeedSlide"))
            interval = IntervalOfSpeed(slide->GetValue());
        teacher.mode = CPdkDoc::kTeachModeRun;
        SeedRandom(unsigned(GetTickCount()));
    } else {
        runFrame = FrameNamed(u"ExamFrame", u"StartTeach");
        if (auto* edit = ByName<CKvBaseEdit>(u"ExamEdit")) {
            // Remembered so that ExamTest can empty the field after each answer.
            TeacherPanel().examEdit = edit;
            edit->SetMaxLength(kExamEditLimit);
        }
        teacher.mode = CPdkDoc::kTeachModeExam;
    }
    // The list must be collected before its first id is read as the current lesson; with nothing
    // usable selected that id is 0.
    CollectLessons(*document, tree);
    // Stored before the flags are read back, so the run works with what the boxes show now.
    StoreTeacherOptions();
    teacher.options = OptGetFlags("OptTeac", kAlphabetTeac);
    teacher.currentLesson = teacher.chosen[0];
    teacher.interval = std::clamp(interval, kStepIntervalFastest, kStepIntervalSlowest);
    teacher.runCounter = 0;
    document->TeachShowResults();
    if (settings) {
        SetShown(settings, false);
        if (tree)
            tree->Repaint(false, true);
    }
    if (runFrame && tree && tree->GetSafeHwnd()) {
        RECT rect {};
        GetWindowRect(tree->GetSafeHwnd(), &rect);
        // Placed while still hidden, measured in screen coordinates from the tree's lower left
        // corner: a tree with left 100 and bottom 700 puts the frame at 110, 664. Size, stacking
        // order and activation stay as they are.
        SetWindowPos(runFrame->GetSafeHwnd(), nullptr, rect.left + kRunFrameLeft,
            rect.bottom - kRunFrameAboveBottom, 0, 0,
            SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (runFrame)
        runFrame->SetVisible(true, false, true);
    if (teach) {
        // An automatic run is handed to TeachStart, and the return keeps the single step below
        // from being made as well. A run by hand and an examination take that first step here.
        if (teacher.options & CPdkDoc::kTeachAutomatic) {
            document->TeachStart();
            return nullptr;
        }
    } else {
        teacher.answerHidden = true;
    }
    document->TeachStep();
    return nullptr;
}

WCHAR* ShowFtx(CKvMapStringToPtr* params, void* context)
{
    // Here the choice comes from the user's action, so it is remembered in the view options.
    if (Doc())
        ShowFullTextPanel(Bool(false, params, u"show", context), true);
    return nullptr;
}

WCHAR* ExamYes(CKvMapStringToPtr*, void*)
{
    if (CPdkDoc* document = ExamDoc())
        document->ExamRight();
    return nullptr;
}

WCHAR* ExamNo(CKvMapStringToPtr*, void*)
{
    if (CPdkDoc* document = ExamDoc())
        document->ExamWrong();
    return nullptr;
}

WCHAR* ExamShow(CKvMapStringToPtr*, void*)
{
    if (CPdkDoc* document = ExamDoc())
        document->ExamToggleAnswer();
    return nullptr;
}

WCHAR* ExamTest(CKvMapStringToPtr* params, void* context)
{
    CPdkDoc* document = ExamDoc();
    if (!document)
        return nullptr;
    const std::u16string word = Text(params, u"word", context);
    // The answer is checked before the field is emptied. The field is known only from the start of
    // an examination until the panel is closed or prepared again by TeachEject; at other times the
    // check runs without it.
    document->ExamCheckAnswer(word.c_str());
    if (CKvBaseEdit* edit = TeacherPanel().examEdit) {
        if (auto* text = dynamic_cast<CKvTextDataModel*>(edit))
            text->SetText(u"", true);
        edit->SetSelection(0, -1);
    }
    return nullptr;
}

void ResetTeacherActions()
{
    // The listener has to come off first, because clearing the state loses the pointer to the
    // tree. The next TeacherTree call then binds a tree and adds the listener anew.
    if (TeacherPanel().tree)
        TeacherPanel().tree->RemoveTreeListener(&g_follower);
    TeacherPanel() = TeacherPanelState {};
}

} // namespace pdkactions
