// The vocabulary teacher: the document's steps over trees of words (in order, at random, with and
// without dropping each shown word), its run states and timers on the virtual clock, the
// examination's answers, and the actions that open the teacher tab and start runs from the
// lessons chosen in it.

#include "engine/doc/OptionLetters.h"
#include "platform/base/Random.h"
#include "platform/gdi/Surface.h"
#include "tests/app/actions/TeachHelpFixture.h"
#include "toolkit/controls/CKvSlideBar.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/models/CKvTextDataModel.h"
#include "tools/skinimages/SkinImages.h"

#include <algorithm>
#include <set>

namespace pdkdoctest {
namespace {

using Doc = CPdkDoc;

class TeacherEngine : public TeachHelpTest {
protected:
    // A tree of its own with n words of the sample set (the first n headwords of direction 0,
    // repeated when n is larger than the set), given to the document's teacher.
    void FillWords(int n)
    {
        m_tree.RemoveAllItems(false);
        m_ids.clear();
        DictionarySet* set = DictGetSet(m_document->GetOptions().context.setIndex);
        ASSERT_TRUE(set);
        const std::uint32_t count = set->Slot(0, 0)->entryCount;
        for (int i = 0; i < n; ++i) {
            const EntryId id = EntryId(1 + std::uint32_t(i) % count);
            m_ids.push_back(id);
            const std::string name = "w" + std::to_string(i);
            m_tree.InsertItem(kTreeNodeRoot, kTreeNodeLast,
                std::u16string(name.begin(), name.end()).c_str(), new tree_data(id, 3), 0);
        }
        m_document->SetTeacherTree(&m_tree);
    }
    // The place of the tree's current item among the words (-1: none).
    int CurrentPlace()
    {
        const KvTreeNode current = m_tree.GetCurrentItem();
        int place = 0;
        for (KvTreeNode item = m_tree.GetFirstChild(kTreeNodeRoot); item;
             item = m_tree.GetNextSibling(item), ++place)
            if (item == current)
                return place;
        return -1;
    }
    void Prepare(std::uint32_t options, INT mode = Doc::kTeachModeRun)
    {
        Doc::TeacherState& teacher = m_document->Teacher();
        teacher.options = options;
        teacher.mode = mode;
        teacher.state = Doc::kTeachReset;
    }

    CKvTree m_tree {1, 0, 0};
    std::vector<EntryId> m_ids;
};

TEST_F(TeacherEngine, OrderedStepsWalkTheWordsAndWrapAround)
{
    struct Case {
        int words;
        std::uint32_t options;
        std::vector<int> places; // the current place after each step (-1: the run ended)
        int left; // words left in the tree after the steps
    };
    const Case cases[] = {
        {0, 0, {-1, -1}, 0},
        {0, Doc::kTeachRandom, {-1}, 0},
        {1, 0, {0, 0, 0}, 1},
        {3, 0, {0, 1, 2, 0, 1}, 3},
        // Each step drops the word left behind; the last word is dropped and the run ends.
        {3, Doc::kTeachRemoveShown, {0, 0, 0, -1}, 0},
        {1, Doc::kTeachRemoveShown, {0, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.words << " words, options " << c.options);
        FillWords(c.words);
        Prepare(c.options);
        for (const int place : c.places) {
            m_document->TeachStep();
            if (place < 0) {
                EXPECT_EQ(m_document->Teacher().shownWord, 0u);
                EXPECT_EQ(m_document->Teacher().state, Doc::kTeachReset) << "the run is reset";
                continue;
            }
            EXPECT_EQ(CurrentPlace(), place);
            ASSERT_NE(m_tree.GetCurrentItem(), nullptr);
            const auto* data = dynamic_cast<tree_data*>(m_tree.GetItemData(m_tree.GetCurrentItem()));
            ASSERT_TRUE(data);
            EXPECT_EQ(m_document->Teacher().shownWord, data->GetId());
            EXPECT_EQ(m_document->GetDefaultEntryWindow()->GetEntryIndex(), data->GetId());
        }
        // A finished run refills the tree with the chosen lessons' words (none chosen here).
        EXPECT_EQ(m_tree.CountChildren(kTreeNodeRoot, false, false), c.left);
    }
}

TEST_F(TeacherEngine, RandomStepsSkipBetweenOneAndThirtyTwoWords)
{
    FillWords(100);
    Prepare(Doc::kTeachRandom);
    SeedRandom(7);
    m_document->TeachStep();
    int previous = CurrentPlace();
    ASSERT_GE(previous, 0);
    ASSERT_LT(previous, 32) << "the first step counts at most 32 words";
    std::set<int> skips;
    for (int step = 0; step < 400; ++step) {
        m_document->TeachStep();
        const int place = CurrentPlace();
        ASSERT_GE(place, 0);
        skips.insert((place - previous + 100) % 100);
        previous = place;
    }
    EXPECT_EQ(*skips.begin(), 1);
    EXPECT_EQ(*skips.rbegin(), 32);
    // The same seed steps the same way.
    FillWords(100);
    Prepare(Doc::kTeachRandom);
    SeedRandom(7);
    m_document->TeachStep();
    const int first = CurrentPlace();
    FillWords(100);
    Prepare(Doc::kTeachRandom);
    SeedRandom(7);
    m_document->TeachStep();
    EXPECT_EQ(CurrentPlace(), first);
}

TEST_F(TeacherEngine, WithTheAnswerHiddenTheShownWordKeepsItsTranslationBack)
{
    const EntryId apple = EntryId(1);
    ASSERT_EQ(Headword(apple), u"apple");
    FillWords(1);
    Prepare(0, Doc::kTeachModeExam);
    m_document->TeachStep();
    ASSERT_EQ(m_document->Teacher().shownWord, apple);
    EXPECT_NE(EntryText(apple).find(u"Apfel"), std::u16string::npos);
    m_document->Teacher().answerHidden = true;
    const std::u16string hidden = EntryText(apple);
    EXPECT_EQ(hidden.find(u"Apfel"), std::u16string::npos);
    EXPECT_NE(hidden.find(u"apple"), std::u16string::npos);
    // Other entries show whole.
    EXPECT_NE(EntryText(EntryId(2)).size(), 0u);
    m_document->ExamToggleAnswer();
    EXPECT_FALSE(m_document->Teacher().answerHidden);
    EXPECT_NE(EntryText(apple).find(u"Apfel"), std::u16string::npos);
}

class TeacherActions : public TeachHelpTest {
protected:
    // Opens the teacher tab and selects lessons by name.
    void OpenWith(std::initializer_list<const char16_t*> lessons)
    {
        Run(u"ShowTeach", {{u"show", u"true"}});
        ASSERT_TRUE(TeachTree());
        SelectByText(TeachTree(), lessons);
    }
    BYTE State() { return m_document->Teacher().state; }
    std::u16string ResultText(const WCHAR* name)
    {
        auto* model = Find<CKvTextDataModel>(name);
        if (!model)
            return u"<none>";
        std::u16string text(32, u'\0');
        model->GetText(text.data(), INT(text.size()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        return text;
    }
    // "TRES" closed from the idle loop, its counts kept.
    void CloseResultsWhenShown()
    {
        headless::SetIdleHandler([this] {
            CKvFrame* results = Find<CKvFrame>(u"TRES");
            if (results && results->IsVisible(false)) {
                m_results.push_back(ResultText(u"IDC_TRES_E1") + u"/" + ResultText(u"IDC_TRES_E2"));
                results->SetVisible(false, false, true);
            }
        });
    }
    std::vector<std::u16string> m_results;
};

TEST_F(TeacherActions, TheTabListsTheUsersListsAndTheStartButtonsFollowTheSelection)
{
    Run(u"ShowTeach", {{u"show", u"true"}});
    CKvTree* tree = TeachTree();
    ASSERT_TRUE(tree);
    EXPECT_EQ(TopTexts(tree), (std::vector<std::u16string> {u"Kitchen", u"Body"}));
    EXPECT_EQ(Find<CKvTabbedPanel>(u"TreeTab")->GetSelectedIndex(), 1);
    EXPECT_TRUE(pdkactions::TeacherPanel().panelShown);
    EXPECT_EQ(State(), Doc::kTeachPrepared);
    auto* teach = Find<CKvContainer>(u"TeacOk");
    auto* exam = Find<CKvContainer>(u"ExamOk");
    ASSERT_TRUE(teach && exam);
    EXPECT_TRUE(teach->IsDisabled() && exam->IsDisabled()) << "nothing selected";
    SelectByText(tree, {u"Body"});
    EXPECT_FALSE(teach->IsDisabled() || exam->IsDisabled());
    // "Exer" is lit: the user has lists of his own.
    pdkactions::UpdateExerciseButton();
    EXPECT_FALSE(Find<CKvContainer>(u"Exer")->IsDisabled());

    Run(u"ShowTeach", {{u"show", u"false"}});
    EXPECT_EQ(Find<CKvTabbedPanel>(u"TreeTab")->GetSelectedIndex(), 0);
    EXPECT_FALSE(pdkactions::TeacherPanel().panelShown);
    EXPECT_EQ(tree->CountChildren(kTreeNodeRoot, false, false), 0);
}

// The tool bars hidden for the teacher leave their strip at the top of the main frame to the
// frame's own background: right after the panel opens (the bars' old picture is gone) and after
// the frame is resized (nothing is left unpainted).
TEST_F(TeacherActions, TheStripOfTheHiddenToolBarsShowsTheFramesBackground)
{
    const HWND window = m_parts.mainFrame->GetSafeHwnd();
    // Wide enough for the tool bar's buttons in one row.
    SetWindowPos(window, nullptr, 0, 0, 1000, 560, SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);
    auto* strip = Find<CKvContainer>(u"TopBar");
    ASSERT_TRUE(strip);
    // A pixel of the strip in the frame's capture, at (x, y) of the strip.
    const auto stripPixel = [&](INT x, INT y) {
        const auto image = headless::Capture(window);
        POINT point {x, y};
        MapWindowPoints(strip->GetClientWindow(), window, &point, 1);
        return image ? image->Pixel(point.x, point.y) & 0xffffffu : 0xdeadbeefu;
    };
    RECT area {};
    GetClientRect(strip->GetClientWindow(), &area);
    ASSERT_GT(area.right, 700);
    ASSERT_EQ(area.bottom, 34);
    EXPECT_NE(stripPixel(area.right - 3, 17), SkinPalette::kFrameFill) << "the tool bar is shown";

    Run(u"ShowTeach", {{u"show", u"true"}});
    ASSERT_FALSE(m_parts.toolbar->IsVisible(false));
    for (const POINT at : {POINT {2, 2}, POINT {area.right / 2, 17}, POINT {area.right - 3, 30}})
        EXPECT_EQ(stripPixel(at.x, at.y), SkinPalette::kFrameFill) << at.x << "," << at.y;

    SetWindowPos(window, nullptr, 0, 0, 900, 600, SWP_NOZORDER);
    GetClientRect(strip->GetClientWindow(), &area);
    ASSERT_GT(area.right, 800);
    for (const POINT at : {POINT {2, 2}, POINT {area.right / 2, 17}, POINT {area.right - 3, 30}})
        EXPECT_EQ(stripPixel(at.x, at.y), SkinPalette::kFrameFill) << "resized, " << at.x << "," << at.y;

    // Closed again: the tool bar paints over the strip once more.
    Run(u"ShowTeach", {{u"show", u"false"}});
    ASSERT_TRUE(m_parts.toolbar->IsVisible(false));
    EXPECT_NE(stripPixel(area.right - 3, 17), SkinPalette::kFrameFill);
}

TEST_F(TeacherActions, ARunGoesThroughItsStatesAndShowsTheResultsOnlyAfterAnswers)
{
    DocConfigSet("OptTeac", 0, "");
    OpenWith({u"Kitchen"});
    std::vector<int> states {State()};
    Run(u"StartTeach", {{u"teac", u"true"}});
    states.push_back(State());
    EXPECT_EQ(m_document->Teacher().mode, Doc::kTeachModeRun);
    EXPECT_EQ(TopTexts(TeachTree()), (std::vector<std::u16string> {u"apple", u"bread", u"beer"}));
    EXPECT_EQ(Shown(), u"apple");
    EXPECT_TRUE(Find<CKvFrame>(u"TeachFrame")->IsVisible(false));
    Run(u"TeachPlay");
    states.push_back(State());
    Run(u"TeachPause");
    states.push_back(State());
    Run(u"TeachPause");
    states.push_back(State());
    Run(u"TeachStop");
    states.push_back(State());
    EXPECT_EQ(m_document->Teacher().resultsShown, 0) << "no answers, no results";
    m_document->TeachEnd();
    states.push_back(State());
    // Prepared; the first step taken (its bit cleared); the timer; paused; resumed; stopped (reset,
    // the first step next); ended.
    EXPECT_EQ(states, (std::vector<int> {0x01, 0x01, 0x03, 0x23, 0x03, 0x11, 0}));

    // An examination with answers ends with its counts.
    CloseResultsWhenShown();
    OpenWith({u"Kitchen"});
    Run(u"StartTeach", {{u"exam", u"true"}});
    EXPECT_TRUE(m_document->Teacher().answerHidden);
    EXPECT_TRUE(Find<CKvFrame>(u"ExamFrame")->IsVisible(false));
    Run(u"ExamYes");
    Run(u"ExamShow"); // the answer shown: a wrong one steps at once
    Run(u"ExamNo");
    EXPECT_EQ(m_document->Teacher().right, 1);
    EXPECT_EQ(m_document->Teacher().wrong, 1);
    Run(u"TeachStop");
    EXPECT_EQ(m_document->Teacher().resultsShown, 1);
    EXPECT_EQ(m_results, (std::vector<std::u16string> {u"1/1"}));
    EXPECT_EQ(m_document->Teacher().right + m_document->Teacher().wrong, 0);
    EXPECT_EQ(State(), Doc::kTeachReset);
    Run(u"TeachEject");
    EXPECT_EQ(TopTexts(TeachTree()), (std::vector<std::u16string> {u"Kitchen", u"Body"}));
    EXPECT_FALSE(m_document->Teacher().answerHidden);
}

TEST_F(TeacherActions, StartTeachTakesTheSelectedLessonsAndItsFlags)
{
    struct Case {
        const char* name;
        ActionParams params;
        std::initializer_list<const char16_t*> lessons;
        INT mode;
        std::u16string firstWord; // empty: the run ends at its first step
    };
    const Case cases[] = {
        {"both flags: a teacher run", {{u"teac", u"true"}, {u"exam", u"yes"}}, {u"Body"},
            Doc::kTeachModeRun, u"arm"},
        {"an examination", {{u"exam", u"1"}}, {u"Body", u"Kitchen"}, Doc::kTeachModeExam, u"apple"},
        {"no selection", {{u"teac", u"true"}}, {}, Doc::kTeachModeRun, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWith(c.lessons);
        Run(u"StartTeach", c.params);
        EXPECT_EQ(m_document->Teacher().mode, c.mode);
        EXPECT_EQ(Shown(), c.firstWord);
        Run(u"TeachEject");
    }
    // Neither flag starts nothing.
    OpenWith({u"Body"});
    Run(u"StartTeach");
    EXPECT_EQ(m_document->Teacher().mode, 0);
}

TEST_F(TeacherActions, TwelveSelectedLessonsKeepTheFirstTen)
{
    // Twelve lists of one word each.
    DictContext& context = m_document->GetOptions().context;
    for (int i = 0; i < 12; ++i) {
        const std::string name = "L" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        ASSERT_TRUE(UsrAddWord(name.c_str(), context, kModeContextDirection, u"apple"));
    }
    Run(u"ShowTeach", {{u"show", u"true"}});
    CKvTree* tree = TeachTree();
    tree->ClearSelection();
    int selected = 0;
    for (KvTreeNode item = tree->GetFirstChild(kTreeNodeRoot); item; item = tree->GetNextSibling(item)) {
        WCHAR text[64] = {};
        tree->GetItemText(item, text, 63);
        if (text[0] == u'L') {
            tree->SelectItem(item, selected > 0);
            ++selected;
        }
    }
    ASSERT_EQ(selected, 12);
    Run(u"StartTeach", {{u"exam", u"true"}});
    const auto& chosen = m_document->Teacher().chosen;
    EXPECT_EQ(std::count_if(chosen.begin(), chosen.end(), [](std::uint32_t id) { return id != 0; }), 10);
    EXPECT_EQ(chosen.back(), 0u) << "the list is closed by 0";
    EXPECT_EQ(m_document->Teacher().currentLesson, chosen[0]);
}

TEST_F(TeacherActions, TheSpeedSliderSetsTheStepIntervalOnTheVirtualClock)
{
    struct Case {
        INT slider;
        UINT interval;
    };
    for (const Case& c : {Case {0, 4000}, Case {100, 800}, Case {50, 2400}}) {
        SCOPED_TRACE(c.slider);
        OpenWith({u"Body"});
        Find<CKvSlideBar>(u"SpeedSlide")->SetValue(c.slider);
        Run(u"StartTeach", {{u"teac", u"true"}});
        EXPECT_EQ(m_document->Teacher().interval, c.interval);
        Run(u"TeachPlay");
        const std::u16string first = Shown();
        headless::Advance(c.interval - 1);
        EXPECT_EQ(Shown(), first);
        headless::Advance(1);
        EXPECT_NE(Shown(), first) << "one step when the interval is over";
        const std::u16string second = Shown();
        Run(u"TeachPause");
        headless::Advance(5 * c.interval);
        EXPECT_EQ(Shown(), second) << "no steps while paused";
        Run(u"TeachEject");
    }
    EXPECT_EQ(pdkactions::SpeedOfInterval(0), 50);
    EXPECT_EQ(pdkactions::SpeedOfInterval(4000), 0);
    EXPECT_EQ(pdkactions::SpeedOfInterval(800), 100);
    EXPECT_EQ(pdkactions::IntervalOfSpeed(-5), 4000u);
    EXPECT_EQ(pdkactions::IntervalOfSpeed(400), 800u);
    // A prepared panel shows 50 for an interval of 0.
    m_document->Teacher().interval = 0;
    Run(u"ShowTeach", {{u"show", u"true"}});
    EXPECT_EQ(Find<CKvSlideBar>(u"SpeedSlide")->GetValue(), 50);
}

TEST_F(TeacherActions, TheOptionsFollowOptTeacAndTheTicksAreStoredAtTheStart)
{
    DocConfigSet("OptTeac", 0, "RA");
    Run(u"InitTeacOpt");
    auto ticked = [this](const WCHAR* name) { return Find<CKvSelectableModel>(name)->IsSelected(); };
    EXPECT_TRUE(ticked(u"TeacRand"));
    EXPECT_FALSE(ticked(u"TeacCycl"));
    EXPECT_TRUE(ticked(u"TeacAuto"));
    OpenWith({u"Body"});
    Find<CKvSelectableModel>(u"TeacAuto")->SetSelected(false, false);
    Find<CKvSelectableModel>(u"TeacCycl")->SetSelected(true, false);
    Run(u"StartTeach", {{u"exam", u"true"}});
    EXPECT_EQ(OptGetFlags("OptTeac", kAlphabetTeac), Doc::kTeachRandom | Doc::kTeachRemoveShown);
    EXPECT_EQ(m_document->Teacher().options, Doc::kTeachRandom | Doc::kTeachRemoveShown);
}

TEST_F(TeacherActions, ShowFtxRemembersAndClosingTheTabKeepsTheChoice)
{
    m_document->SetViewOptions(pdkactions::kViewFullTextPanel);
    Run(u"ShowFtx", {{u"show", u"false"}});
    EXPECT_EQ(m_document->GetViewOptions() & pdkactions::kViewFullTextPanel, 0u);
    Run(u"ShowTeach", {{u"show", u"true"}});
    Run(u"ShowTeach", {{u"show", u"false"}});
    EXPECT_EQ(m_document->GetViewOptions() & pdkactions::kViewFullTextPanel, 0u);
    Run(u"ShowFtx", {{u"show", u"true"}});
    EXPECT_NE(m_document->GetViewOptions() & pdkactions::kViewFullTextPanel, 0u);
}

class Examination : public TeacherActions {
protected:
    void StartExam()
    {
        OpenWith({u"Kitchen"});
        Run(u"StartTeach", {{u"exam", u"true"}});
        ASSERT_EQ(Shown(), u"apple");
        ASSERT_TRUE(m_document->Teacher().answerHidden);
    }
};

TEST_F(Examination, AWrongAnswerShowsTheHiddenTranslationForThreeSeconds)
{
    StartExam();
    Run(u"ExamNo");
    EXPECT_FALSE(m_document->Teacher().answerHidden) << "the answer is shown";
    EXPECT_TRUE(m_document->IsExamPausePending());
    for (const WCHAR* ignored : {u"ExamNo", u"ExamYes", u"ExamShow", u"TeachNext"})
        Run(ignored);
    Run(u"ExamTest", {{u"word", u"Brot"}});
    EXPECT_EQ(m_document->Teacher().wrong, 1);
    EXPECT_EQ(m_document->Teacher().right, 0);
    headless::Advance(2999);
    EXPECT_EQ(Shown(), u"apple");
    headless::Advance(1);
    EXPECT_EQ(Shown(), u"bread");
    EXPECT_TRUE(m_document->Teacher().answerHidden);
    EXPECT_FALSE(m_document->IsExamPausePending());

    // With the answer already shown, a wrong one steps at once.
    Run(u"ExamShow");
    EXPECT_FALSE(m_document->Teacher().answerHidden);
    Run(u"ExamNo");
    EXPECT_EQ(Shown(), u"beer");
    EXPECT_EQ(m_document->Teacher().wrong, 2);
    EXPECT_FALSE(m_document->IsExamPausePending());
}

TEST_F(Examination, TypedAnswersAreJudgedByTheTranslations)
{
    StartExam();
    struct Case {
        const char16_t* word;
        int right;
        int wrong;
        const char16_t* next;
    };
    const Case cases[] = {
        {u"Apfel", 1, 0, u"bread"},
        {u"Apfel", 1, 1, u"beer"}, // wrong for bread: shown, then the next word
        {u"", 1, 2, u"apple"}, // no word is a wrong answer; the run wraps around
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.word, c.word + std::char_traits<char16_t>::length(c.word)));
        Run(u"ExamTest", {{u"word", c.word}});
        headless::Advance(Doc::kExamPauseMs);
        EXPECT_EQ(m_document->Teacher().right, c.right);
        EXPECT_EQ(m_document->Teacher().wrong, c.wrong);
        EXPECT_EQ(Shown(), c.next);
    }
    // The answer field is emptied after each answer.
    auto* edit = Find<CKvTextDataModel>(u"ExamEdit");
    ASSERT_TRUE(edit);
    std::u16string text(16, u'\0');
    edit->GetText(text.data(), INT(text.size()));
    EXPECT_EQ(text[0], u'\0');
}

TEST_F(Examination, EjectingDuringThePauseLeavesNoTimer)
{
    StartExam();
    Run(u"ExamNo");
    ASSERT_TRUE(m_document->IsExamPausePending());
    Run(u"TeachEject");
    EXPECT_FALSE(m_document->IsExamPausePending());
    EXPECT_EQ(m_document->Teacher().state, Doc::kTeachPrepared) << "the tab is open again";
    headless::Advance(10000);
    EXPECT_EQ(m_document->Teacher().shownWord, 0u) << "no step came after the eject";
    EXPECT_EQ(TopTexts(TeachTree()), (std::vector<std::u16string> {u"Kitchen", u"Body"}));
}

} // namespace
} // namespace pdkdoctest
