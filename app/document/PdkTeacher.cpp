// The vocabulary teacher of the program's document: the lessons and words in the teacher tree,
// the steps of a run, its timers, the examination's answers and the results frame "TRES".

#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "app/models/tree_data.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/Lessons.h"
#include "engine/doc/ResultTree.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/base/CKvAppSI.h"
#include "platform/base/Random.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvTextDataModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

// The view an entry window redisplays after the answer is shown or hidden.
constexpr INT kRedisplayView = 3;
// The level bits of a lesson's flag word.
constexpr int kLessonLevelShift = 8;
// Three bits survive the shift, so a level runs from 0 to 7. FillTeacherTree sizes its table of
// open levels from this mask, and a wider mask widens that table with it.
constexpr std::uint16_t kLessonLevelMask = 7;

// Flags of 0x0203 shifted right by 8 give 2, so that lesson sits two levels below the top; the low
// byte plays no part.
int LessonLevel(std::uint16_t flags)
{
    return (flags >> kLessonLevelShift) & kLessonLevelMask;
}

// An item whose data is missing or of another type gives 0, which the rest of the teacher reads as
// "no word".
std::uint32_t ItemId(CKvTree* tree, KvTreeNode item)
{
    const auto* data = dynamic_cast<tree_data*>(tree->GetItemData(item));
    return data ? data->GetId() : 0;
}

// The item after `item` among its siblings, the first one after the last.
KvTreeNode NextWrapped(CKvTree* tree, KvTreeNode item, KvTreeNode first)
{
    const KvTreeNode next = tree->GetNextSibling(item);
    return next ? next : first;
}

// Does nothing when there is no script host, no component of that name, or a component that is not
// a text model.
void SetComponentText(const WCHAR* name, const std::u16string& text)
{
    CKvAppSI* script = CKvAppSI::Get();
    if (auto* model
        = dynamic_cast<CKvTextDataModel*>(script ? script->FindComponent(name) : nullptr))
        model->SetText(text.c_str(), true);
}

// A count as "%d" text.
std::u16string CountText(INT count)
{
    const std::string digits = std::to_string(count);
    // Decimal digits are ASCII, so widening char by char already gives correct UTF-16.
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

// A tree held in m_teacherTree wins. Otherwise the name is looked up again on every call and the
// result is not stored, so callers must be ready for null.
CKvTree* CPdkDoc::GetTeacherTree()
{
    if (m_teacherTree)
        return m_teacherTree;
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<CKvTree*>(script->FindComponent(u"TeachTree")) : nullptr;
}

// Both teacher timers hang on this window, so they must be set and killed through the same handle.
// Null means that no timer can be set.
HWND CPdkDoc::TeacherTimerWindow() const
{
    return m_parts && m_parts->mainFrame ? m_parts->mainFrame->GetSafeHwnd() : nullptr;
}

// The timer callback carries no object, so the document is fetched anew on each tick. A tick that
// arrives when there is none is dropped.
void CPdkDoc::TeachTimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    CPdkDoc* document = GetCurrentPdkDoc();
    if (!document)
        return;
    if (id == kTeachTimerId) {
        document->TeachStep();
    } else if (id == kExamPauseTimerId) {
        // The rest of a wrong answer's step, once its answer was shown long enough.
        KillTimer(window, kExamPauseTimerId);
        // KillTimer does not take back a WM_TIMER message already in the queue, so a tick can
        // still come after CancelExamPause. The flag keeps such a tick from stepping past a word.
        if (!document->m_teacher.examPausePending)
            return;
        document->m_teacher.examPausePending = false;
        // Hidden again before the step, so that the next word comes up without its answer.
        document->m_teacher.answerHidden = true;
        document->TeachStep();
    }
}

// Steps at once, so the first word does not wait for a whole interval, and only then starts the
// timer. The step may find no word and end the run; the state is therefore tested after it, not
// before.
void CPdkDoc::TeachStart()
{
    TeachStep();
    if (m_teacher.state == 0 || (m_teacher.state & kTeachPaused))
        return;
    if (const HWND window = TeacherTimerWindow()) {
        // Setting a timer whose id already exists on the window replaces it, so resuming a run
        // never leaves two step timers going.
        SetTimer(window, kTeachTimerId, m_teacher.interval, &CPdkDoc::TeachTimerProc);
        m_teacher.state |= kTeachTimerRuns;
    }
}

// The pause is one bit of the state, and the rest of the run stays as it was. Resuming goes
// through TeachStart, so it moves on to another word immediately and then restarts the interval.
void CPdkDoc::TeachTogglePause()
{
    m_teacher.state ^= kTeachPaused;
    if (m_teacher.state & kTeachPaused) {
        if (m_teacher.state & kTeachTimerRuns)
            KillTimer(TeacherTimerWindow(), kTeachTimerId);
    } else {
        TeachStart();
    }
}

// Moves the run to its next word. The position is not stored in the document: it is the tree's
// current item, so selecting another word by hand changes where the next step starts. Without a
// word to go to, the results are shown, and an examination is ended as well.
void CPdkDoc::TeachStep()
{
    CKvTree* tree = GetTeacherTree();
    if (!tree)
        return;
    const std::uint32_t options = m_teacher.options;
    const bool random = (options & kTeachRandom) != 0;
    // 2. The items and the skip; nothing to count is the end of the run (before any modulo).
    const INT count = std::min(tree->CountChildren(kTreeNodeRoot, false, false), kTeachStepItemsMax);
    KvTreeNode reached = nullptr;
    if (count > 0) {
        // The random skip starts at 1. With five words, a remainder of 0 moves one word on and a
        // remainder of 4 moves five, a full round back to the same word.
        const INT skip = random ? NextRandom() % count + 1 : 1;
        // 3. The word to start from and the wrap-around point.
        KvTreeNode current = tree->GetCurrentItem();
        // The words of a run are inserted directly under the root. A current item on a deeper
        // level is no word of the run and is treated as no current item.
        if (current && tree->GetItemLevel(current) != 0)
            current = nullptr;
        const KvTreeNode first = tree->GetFirstChild(kTreeNodeRoot);
        // The first-step bit matters because the tree may already have a current item; without the
        // bit the run would start after that item instead of at the first word.
        if (!(m_teacher.state & kTeachFirstStep) && current) {
            // 4. Forward from the current word; with the removal option it is left behind.
            reached = current;
            for (INT step = 0; step < skip; ++step)
                reached = NextWrapped(tree, reached, first);
            if (options & kTeachRemoveShown) {
                // The comparison has to come before RemoveItem, because afterwards `reached` would
                // name an item that is gone. When a single word is left, it wraps to itself, so
                // its removal leaves nowhere to go and the run is over.
                const bool last = reached == current;
                tree->RemoveItem(current, false);
                if (last)
                    reached = nullptr;
            }
        } else {
            // 5. The first step (or no word shown yet): from the first word.
            reached = first;
            // Counting starts at 1 because `reached` already stands on the first word: a skip of 1
            // stays there, a skip of 3 lands on the third.
            if (random)
                for (INT step = 1; step < skip; ++step)
                    reached = NextWrapped(tree, reached, first);
            m_teacher.state &= BYTE(~kTeachFirstStep);
        }
    }
    if (reached) {
        tree->SelectItem(reached, false);
        tree->EnsureVisible(reached);
        // Set before the entry is shown, since GetEntryText compares the id it is asked for with
        // shownWord to decide whether the answer must be held back.
        m_teacher.shownWord = ItemId(tree, reached);
        ShowEntry(m_teacher.shownWord, kShowSound, kShowIndex, nullptr);
    } else {
        // 6. No word to go to.
        m_teacher.shownWord = 0;
        // Read before the results are shown: their frame is modal, and the messages it handles may
        // change the teacher's fields. The test below then still uses the mode this step was made
        // in.
        const INT mode = m_teacher.mode;
        TeachShowResults();
        if (mode == kTeachModeExam)
            TeachEnd();
    }
    // 7.
    if (CKvTree* shown = GetTeacherTree())
        shown->Repaint(false, false);
}

// Rebuilds the run's word list from the chosen lessons, so words that TeachStep removed from the
// tree come back. The ids and texts are kept in m_teacher even when there is no tree to fill.
void CPdkDoc::FillTeacherWords(CKvTree* tree)
{
    ResultList words;
    DocListEntryTexts(GetOptions().context, m_teacher.chosen.data(), words);
    m_teacher.wordIds = words.ids;
    m_teacher.wordTexts = words.texts;
    if (!tree)
        return;
    tree->RemoveAllItems(false);
    for (std::size_t i = 0; i < words.ids.size(); ++i)
        tree->InsertItem(kTreeNodeRoot, kTreeNodeLast, words.texts[i].c_str(),
            new tree_data(words.ids[i], kLessonIconLeaf), 0);
    tree->UpdateScrollRange();
    tree->Repaint(false, false);
}

// Closes a run's display and counts: the entry is blanked, the word tree refilled, both timers
// stopped, and the results frame shown if anything was answered. The state is left at kTeachReset,
// not 0; TeachEnd does that last part.
void CPdkDoc::TeachShowResults()
{
    // 1. No entry shown.
    m_teacher.shownWord = 0;
    ShowEntry(0, kShowNone, kShowIndex, nullptr);
    // 2. The words of the run again.
    FillTeacherWords(GetTeacherTree());
    // 3.
    CancelExamPause();
    if (m_teacher.state & kTeachTimerRuns)
        KillTimer(TeacherTimerWindow(), kTeachTimerId);
    m_teacher.state &= BYTE(~kTeachTimerRuns);
    // 4. The counts, when anything was answered.
    const INT right = m_teacher.right;
    const INT wrong = m_teacher.wrong;
    // The counts are copied and cleared before the modal frame opens. A repeated call, such as the
    // one TeachEnd can make right after a step, then finds nothing to report and opens no second
    // frame.
    m_teacher.right = 0;
    m_teacher.wrong = 0;
    m_teacher.state = kTeachReset;
    if (right + wrong <= 0)
        return;
    CKvFrame* results = kvactions::FrameNamed(u"TRES", u"TeachStop");
    if (!results)
        return;
    SetComponentText(u"IDC_TRES_E1", CountText(right));
    SetComponentText(u"IDC_TRES_E2", CountText(wrong));
    ++m_teacher.resultsShown;
    results->CenterWindow();
    results->SetVisible(true, true, true);
    results->DoModal();
    // DoModal handles messages until the frame is closed, so counts or state changed in that time
    // are reset once more.
    m_teacher.right = 0;
    m_teacher.wrong = 0;
    m_teacher.state = kTeachReset;
}

// State 0 means that no run exists: TeachStart then sets no timer and GetEntryText hides nothing.
// It must be written after TeachShowResults, which leaves its own value in the state.
void CPdkDoc::TeachEnd()
{
    if (m_teacher.state != 0) {
        TeachShowResults();
        if (m_teacher.state & kTeachTimerRuns)
            KillTimer(TeacherTimerWindow(), kTeachTimerId);
    }
    CancelExamPause();
    m_teacher.state = 0;
    m_teacher.answerHidden = false;
}

// May be called at any time; without a pending pause it does nothing. The flag is dropped even if
// the window is gone, so a late tick has no effect.
void CPdkDoc::CancelExamPause()
{
    if (!m_teacher.examPausePending)
        return;
    m_teacher.examPausePending = false;
    if (const HWND window = TeacherTimerWindow())
        KillTimer(window, kExamPauseTimerId);
}

// The run's word takes precedence over whatever entry the window holds; with no word shown, the
// window redisplays its own entry.
void CPdkDoc::RedisplayDefaultWindow()
{
    CKvBaseEntryWnd* window = GetDefaultEntryWindow();
    if (window && m_teacher.shownWord)
        ShowEntry(m_teacher.shownWord, 0, kShowIndex, nullptr);
    else if (window)
        window->DisplayEntry(window->GetEntryIndex(), kRedisplayView);
}

void CPdkDoc::ExamToggleAnswer()
{
    m_teacher.answerHidden = !m_teacher.answerHidden;
    RedisplayDefaultWindow();
}

void CPdkDoc::ExamRight()
{
    ++m_teacher.right;
    m_teacher.answerHidden = true;
    TeachStep();
}

// The wrong answer is counted once, before the paths part. If the answer was hidden, it is
// revealed and the step is left to TeachTimerProc. If it was already visible, or the timer could
// not be set, the step follows at once.
void CPdkDoc::ExamWrong()
{
    ++m_teacher.wrong;
    if (m_teacher.answerHidden) {
        // The answer is shown and painted; the step follows when the pause timer comes.
        ExamToggleAnswer();
        const HWND window = TeacherTimerWindow();
        if (window
            && SetTimer(window, kExamPauseTimerId, kExamPauseMs, &CPdkDoc::TeachTimerProc)) {
            m_teacher.examPausePending = true;
            return;
        }
    }
    m_teacher.answerHidden = true;
    TeachStep();
}

// A null or empty answer, no shown word, or a special entry counts as wrong without asking the
// dictionary.
void CPdkDoc::ExamCheckAnswer(const WCHAR* answer)
{
    const EntryId shown = m_teacher.shownWord;
    const bool match = answer && *answer && shown && !IsSpecial(shown)
        && EntrHasTranslation(GetOptions().context, shown, answer);
    if (match)
        ExamRight();
    else
        ExamWrong();
}

// Turns the flat lesson list into a tree using the level in each lesson's flags, relying on
// children following their parent in the list.
void CPdkDoc::FillTeacherTree(CKvTree* tree)
{
    if (!tree)
        return;
    // 1.
    tree->RemoveAllItems(false);
    ResultList lessons;
    // The call returns the teacher's option bits along with the lessons. TeachStep reads its
    // random and removal options from them.
    m_teacher.options = DocListSubDictionaries(GetOptions().context, lessons);
    m_teacher.lessonIds = lessons.ids;
    m_teacher.lessonNames = lessons.texts;
    m_teacher.lessonFlags = lessons.flags;
    // 2. Each lesson under the deepest item set above its level (the root for the top level).
    std::array<KvTreeNode, kLessonLevelMask + 1> lastOfLevel {};
    std::vector<KvTreeNode> chosen;
    for (std::size_t i = 0; i < lessons.ids.size(); ++i) {
        const int level = LessonLevel(lessons.flags[i]);
        const bool deeperNext
            = i + 1 < lessons.ids.size() && LessonLevel(lessons.flags[i + 1]) > level;
        const INT icon = deeperNext ? kLessonIconFolder : kLessonIconLeaf;
        KvTreeNode parent = kTreeNodeRoot;
        // A level may be skipped. After a lesson of level 0, one of level 2 finds slot 1 empty and
        // goes under the level 0 item.
        for (int above = level - 1; above >= 0; --above)
            if (lastOfLevel[std::size_t(above)]) {
                parent = lastOfLevel[std::size_t(above)];
                break;
            }
        const KvTreeNode item = tree->InsertItem(parent, kTreeNodeLast,
            lessons.texts[i].c_str(), new tree_data(lessons.ids[i], icon), deeperNext ? 1 : 0);
        lastOfLevel[std::size_t(level)] = item;
        // Closes the branches below this item. For levels 0, 1, 0, 2 the second 0 clears slot 1,
        // so the last lesson goes under that second 0 and not into the earlier branch.
        for (std::size_t deeper = std::size_t(level) + 1; deeper < lastOfLevel.size(); ++deeper)
            lastOfLevel[deeper] = nullptr;
        const auto end = m_teacher.chosen.begin() + kLessonIdsMax;
        if (item && lessons.ids[i]
            && std::find(m_teacher.chosen.begin(), end, lessons.ids[i]) != end)
            chosen.push_back(item);
    }
    // 3. The chosen lessons selected, the last chosen first.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
        tree->SelectItem(*it, it != chosen.rbegin());
        tree->EnsureVisible(*it);
    }
    tree->Repaint(false, false);
    tree->UpdateScrollRange();
}

// Holds back the answer during a run: for the shown word only the heading is formatted. Each
// condition that fails, be it another id, no run, a visible answer or an unusable buffer, passes
// the call to the base class unchanged.
INT CPdkDoc::GetEntryText(WCHAR* buffer, INT size, EntryId id, INT width, INT flags)
{
    if (!m_teacher.answerHidden || !m_teacher.state || id != m_teacher.shownWord || !id
        || IsSpecial(id) || !buffer || size < 1 || !IsOpen())
        return CKvKelvorDocument::GetEntryText(buffer, size, id, width, flags);
    DictContext& context = GetOptions().context;
    // `context` refers to the document's own options, so the marker bit stays set after this call.
    context.flags |= kContextMarkers;
    FormatRequest request;
    request.flags = kFormatHeading;
    if (width != -1)
        request.view = width;
    const std::size_t length = EntrFormatView(context, request, id, buffer, std::size_t(size));
    // The zero goes inside the buffer even if the reported length is larger: a length of 25 with a
    // size of 10 puts it at index 9. The return value is still 25, so callers must not use it as
    // an index.
    buffer[std::min<std::size_t>(length, std::size_t(size) - 1)] = 0;
    return INT(length);
}
