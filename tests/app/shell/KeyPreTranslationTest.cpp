// The program-wide keys: one table of keys with their modifiers and the focused component to the
// call they make (a document operation or an action by name), and typing outside the search
// field.

#include "app/shell/KeyPreTranslation.h"

#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/PanelSupport.h"
#include "app/actions/UserDictionaryPanels.h"
#include "app/shell/AppListeners.h"
#include "app/shell/PdkApp.h"
#include "engine/doc/ResultTabs.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/UserGroups.h"
#include "engine/doc/UserItems.h"
#include "framework/base/CKvActionParam.h"
#include "platform/base/Utf.h"
#include "toolkit/controls/CKvKeybPanel.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/windows/CKvFrame.h"

#include "platform/win/WinUser.h"
#include "tests/app/shell/IntegrationFixture.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/lists/CKvListExt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace integtest {
namespace {

// The list lives in the recording document, so its overrides ("AlphaPrev", "Copy") and the action
// handlers below ("action ShowFtx") append to one log in the order they ran. A test clears it just
// before the key and compares it whole afterwards, so an extra, missing or reordered call fails as
// well as a wrong one.
std::vector<std::string>& Calls()
{
    return LookupRecordingDocument::Calls();
}

// The actions the keys run by name, recorded as "action <name>".
template <const char* Name> WCHAR* RecordAction(CKvMapStringToPtr*, void*)
{
    // The name comes in as a template argument because the handler's signature has no room for it;
    // each instantiation is a separate plain function that RegisterAction can take.
    Calls().push_back(std::string("action ") + Name);
    return nullptr;
}

// Named arrays rather than literals at the point of use: a string literal cannot be a template
// argument, while an array with static storage can. The text must match the name the action is
// registered under, since the expected rows are written with it.
constexpr char kShowEntrFind[] = "ShowEntrFind";
constexpr char kShowEntrFindAdv[] = "ShowEntrFindAdv";
constexpr char kShowFtx[] = "ShowFtx";
constexpr char kShowTeach[] = "ShowTeach";
constexpr char kShowUsrThm[] = "ShowUsrThm";
constexpr char kShowUsrDict[] = "ShowUsrDict";
constexpr char kOnMorfShow[] = "OnMorfShow";
constexpr char kTeachEject[] = "TeachEject";
constexpr char kMyChangeLang[] = "MyChangeLang";
constexpr char kSwitch2Easy[] = "Switch2Easy";
constexpr char kNewUsrThm[] = "NewUsrThm";
constexpr char kDelUsrThm[] = "DelUsrThm";

// FocusOn turns these into the bound parts of the main frame; a value it does not test for ends up
// at the search field, so a new one needs its own branch there.
enum class Focus { WordList, SearchField, ResultsTree };

// An action run by a key, recorded with the parameters it was given: "action <name> p=v ...".
template <const char* Name> WCHAR* RecordActionWithParams(CKvMapStringToPtr* params, void*)
{
    std::string line = std::string("action ") + Name;
    // The parameters are asked for by name in this fixed order, so the line does not depend on how
    // the map orders them. One that was not given is left out: a tab switch gives "action
    // SelectTab tab=1 tabPanel=1", the grammar key "action ShowGram show=true". A parameter not
    // listed here goes unnoticed.
    for (const char16_t* param : {u"tab", u"tabPanel", u"show"}) {
        const KvWideText value = EvaluateActionParam(params, param, nullptr);
        if (value)
            line += " " + WideToUtf8(param) + "=" + WideToUtf8(value.get());
    }
    Calls().push_back(line);
    return nullptr;
}

constexpr char kSelectTab[] = "SelectTab";
constexpr char kShowGram[] = "ShowGram";

class KeyPreTranslation : public IntegrationTest {
protected:
    void StartWithRecordedActions()
    {
        // The application has to exist before handlers can be registered with it, and
        // StartIntegration has already handled the messages of the start, so nothing from the
        // start is still waiting when the first key comes.
        IntegrationApp& app = StartIntegration();
        app.RegisterAction(u"ShowEntrFind", &RecordAction<kShowEntrFind>);
        app.RegisterAction(u"ShowEntrFindAdv", &RecordAction<kShowEntrFindAdv>);
        app.RegisterAction(u"ShowFtx", &RecordAction<kShowFtx>);
        app.RegisterAction(u"ShowTeach", &RecordAction<kShowTeach>);
        app.RegisterAction(u"ShowUsrThm", &RecordAction<kShowUsrThm>);
        app.RegisterAction(u"ShowUsrDict", &RecordAction<kShowUsrDict>);
        app.RegisterAction(u"OnMorfShow", &RecordAction<kOnMorfShow>);
        app.RegisterAction(u"TeachEject", &RecordAction<kTeachEject>);
        app.RegisterAction(u"MyChangeLang", &RecordAction<kMyChangeLang>);
        app.RegisterAction(u"Switch2Easy", &RecordAction<kSwitch2Easy>);
        app.RegisterAction(u"NewUsrThm", &RecordAction<kNewUsrThm>);
        app.RegisterAction(u"DelUsrThm", &RecordAction<kDelUsrThm>);
        // The log is static and the fixture's constructor clears only the lookups and the pasted
        // texts, so entries of an earlier test would otherwise still be here.
        Calls().clear();
    }
    // Every waiting message through the application's loop step (its PreTranslateMessage).
    void Pump()
    {
        // The peek only looks; PumpMessage takes the message out, so each one passes through the
        // application's own step instead of being dispatched here. WM_QUIT ends the loop and stays
        // in the queue.
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT)
            m_app->PumpMessage();
    }
    void FocusOn(Focus focus)
    {
        PdkMainParts& parts = PdkBoundParts();
        // The casts give the branches of the conditional one common type. A part the skin did not
        // bind stays null through the cast and is caught by the assertion below.
        CKvContainer* target = focus == Focus::WordList ? static_cast<CKvContainer*>(parts.wordList)
            : focus == Focus::ResultsTree              ? static_cast<CKvContainer*>(parts.findTree)
                                                       : static_cast<CKvContainer*>(parts.dictEdit);
        // A fatal assertion in a helper leaves only the helper: the test is marked failed, but the
        // caller goes on with the focus where it was.
        ASSERT_TRUE(target);
        target->SetFocus();
        // The messages of the focus change are handled here, so that they are not mixed with those
        // of the key that follows.
        Pump();
    }
    // The key with its modifiers held.
    void Press(UINT key, std::initializer_list<UINT> modifiers)
    {
        // For {VK_CONTROL, VK_MENU} and 'F' the input is Ctrl down, Alt down, F down and up, Ctrl
        // up, Alt up. The releases are part of each press, so no modifier stays held into the next
        // row.
        for (UINT modifier : modifiers)
            headless::Key(modifier, true);
        headless::Tap(key);
        for (UINT modifier : modifiers)
            headless::Key(modifier, false);
        Pump();
    }
};

TEST_F(KeyPreTranslation, EachKeyOfTheTableMakesItsCall)
{
    struct Row {
        const char* what;
        UINT key;
        // Only a view of the braced list. The array behind it lives as long as the table because
        // the rows are initialised in place; a Row built in a helper function and returned from it
        // would refer to an array that is gone.
        std::initializer_list<UINT> modifiers;
        Focus focus;
        std::vector<std::string> calls;
        // What the document is made to hold before the key (none: as started).
        void (*prepare)(CPdkDoc&) = nullptr;
    };
    // The preparations are plain function pointers in this table, so these lambdas cannot capture;
    // what they need comes from the document passed in or from global accessors.
    const auto teaching
        = [](CPdkDoc& document) { document.Teacher().state = CPdkDoc::kTeachPrepared; };
    // Insert and Delete act on the themes only while the recorded frame of the theme panel is
    // there. Lending it the main frame, which is on view, meets that without opening the real
    // panel.
    const auto themesShown = [](CPdkDoc&) {
        pdkactions::UserPanelsRecord()->themes.frame
            = dynamic_cast<CPdkApp*>(AfxGetApp())->GetAppMainFrame();
    };
    // With three sets Alt+1 to Alt+3 stand for the indexes 0 to 2, so Alt+4 has no set to pick and
    // must do nothing. With a count of 0 the same digits choose the direction instead.
    const auto threeSets = [](CPdkDoc& document) { document.GetOptions().setCount = 3; };
    const Row rows[] = {
        {"Ctrl+Left", VK_LEFT, {VK_CONTROL}, Focus::WordList, {"AlphaPrev"}},
        {"Ctrl+Right", VK_RIGHT, {VK_CONTROL}, Focus::WordList, {"AlphaNext"}},
        {"Ctrl+F", 'F', {VK_CONTROL}, Focus::SearchField, {"action ShowEntrFind"}},
        {"Ctrl+G", 'G', {VK_CONTROL}, Focus::WordList, {"action ShowEntrFindAdv"}},
        {"Ctrl+L", 'L', {VK_CONTROL}, Focus::WordList, {"action ShowFtx"}},
        {"Ctrl+M", 'M', {VK_CONTROL}, Focus::WordList, {"action ShowTeach"}},
        {"Ctrl+T", 'T', {VK_CONTROL}, Focus::WordList, {"action ShowUsrThm"}},
        {"Ctrl+U", 'U', {VK_CONTROL}, Focus::WordList, {"action ShowUsrDict"}},
        {"Ctrl+Alt+F is no Ctrl key", 'F', {VK_CONTROL, VK_MENU}, Focus::WordList, {}},
        {"F5 outside a tree", 0x74, {}, Focus::WordList, {"action Switch2Easy"}},
        // The theme panel stands in the main frame here (shown), the dictionary panel nowhere.
        {"Insert without a user frame", VK_INSERT, {}, Focus::WordList, {}, nullptr},
        {"Insert in the user theme frame", VK_INSERT, {}, Focus::WordList, {"action NewUsrThm"},
            themesShown},
        {"Delete in the user theme frame", VK_DELETE, {}, Focus::WordList, {"action DelUsrThm"},
            themesShown},
        {"F7", 0x76, {}, Focus::WordList, {"action OnMorfShow"}},
        {"Ctrl+F7", 0x76, {VK_CONTROL}, Focus::WordList, {}},
        {"F8 anywhere", 0x77, {}, Focus::SearchField, {"PlayEntrySound"}},
        {"Alt+Left", VK_LEFT, {VK_MENU}, Focus::WordList, {"HistoryPrev"}},
        {"Alt+Right", VK_RIGHT, {VK_MENU}, Focus::SearchField, {"HistoryNext"}},
        {"Ctrl+C outside an edit", 'C', {VK_CONTROL}, Focus::WordList, {"Copy"}},
        {"Ctrl+C in the search field is the field's", 'C', {VK_CONTROL}, Focus::SearchField, {}},
        {"Ctrl+V outside an edit", 'V', {VK_CONTROL}, Focus::WordList, {"Paste"}},
        {"Ctrl+Alt+C is no copy", 'C', {VK_CONTROL, VK_MENU}, Focus::WordList, {}},
        {"Escape with no teacher running", VK_ESCAPE, {}, Focus::WordList, {}, nullptr},
        {"Escape ejects the running teacher", VK_ESCAPE, {}, Focus::WordList, {"action TeachEject"},
            teaching},
        // A set switch is recorded as "set <index>"; without a dictionary the direction is 0.
        {"Alt+2 picks the second set", '2', {VK_MENU}, Focus::WordList, {"set 1"}, threeSets},
        {"Alt+3 picks the third set", '3', {VK_MENU}, Focus::SearchField, {"set 2"}, threeSets},
        {"Alt+4 beyond the sets", '4', {VK_MENU}, Focus::WordList, {}, threeSets},
        {"Alt+1 in the first direction already", '1', {VK_MENU}, Focus::WordList, {}, nullptr},
        {"Alt+2 without sets turns the direction", '2', {VK_MENU}, Focus::WordList,
            {"action MyChangeLang"}, nullptr},
    };
    // One program serves all rows, so what a row changes in the document or the panels' record has
    // to be undone for the next one.
    StartWithRecordedActions();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FocusOn(row.focus);
        auto* document = dynamic_cast<CPdkDoc*>(CKvKelvorDocument::GetCurrentKelvorDocument());
        ASSERT_TRUE(document);
        // Back to the neutral state before the row's own preparation, which sets only what it
        // needs: no teacher, no sets and no theme frame.
        document->Teacher().state = 0;
        document->GetOptions().setCount = 0;
        document->GetOptions().activeSet = 0;
        pdkactions::UserPanelsRecord()->themes.frame = nullptr;
        if (row.prepare)
            row.prepare(*document);
        // Cleared after the focus change and the preparation, so that only what the key causes is
        // compared.
        Calls().clear();
        Press(row.key, row.modifiers);
        // Switching a set makes no recorded call, so it is read off the document: Alt+3 over three
        // sets leaves activeSet at 2 and adds "set 2". Since the row began at 0, a switch to the
        // first set could not be seen this way.
        if (document->GetOptions().activeSet != 0)
            Calls().push_back("set " + std::to_string(document->GetOptions().activeSet));
        EXPECT_EQ(Calls(), row.calls);
        // Repeated after the comparison for the sake of the last row: otherwise the panels' record
        // would still point to the main frame while the fixture ends the program.
        document->Teacher().state = 0;
        document->GetOptions().setCount = 0;
        document->GetOptions().activeSet = 0;
        pdkactions::UserPanelsRecord()->themes.frame = nullptr;
    }
}

TEST_F(KeyPreTranslation, TypingOutsideTheSearchFieldStartsANewWordThere)
{
    StartWithRecordedActions();
    PdkMainParts& parts = PdkBoundParts();
    // The old text shows that typing from the list replaces: the field must hold "h", not "oldh".
    parts.dictEdit->SetText(u"old", false);
    FocusOn(Focus::WordList);
    headless::Type(u"h");
    Pump();
    EXPECT_EQ(FieldText(), u"h");
    EXPECT_EQ(GetFocus(), parts.dictEdit->GetSafeHwnd());
    // The next characters go on in the field, after the first.
    headless::Type(u"ouse");
    // If the first character had been left selected, the next one would overwrite it and the field
    // would read "ouse".
    Pump();
    EXPECT_EQ(FieldText(), u"house");
}

TEST_F(KeyPreTranslation, WmUserThroughTheMessageHookClosesTheProgram)
{
    StartWithRecordedActions();
    // A message posted to the thread has no window, so dispatching it would reach no window
    // procedure; it can only be acted on while the loop retrieves or pre-translates it.
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    // RunLoop coming back at all shows that the message ended the program; the log is then
    // searched for "OnClose" because it holds the other recorded steps too.
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_NE(std::find(shelltest::Log().begin(), shelltest::Log().end(), "OnClose"),
        shelltest::Log().end());
}

// The program as it ships (sample skin, set and keyboard layouts, a user folder of its own):
// the rows whose effect needs the sample's parts and data. Each row is {key, modifiers, focused
// component, the state made before} with the calls it makes and, where the effect is a state
// of the program rather than a call, what must hold after it (the main frame stays active).
class KeyPreTranslationOnSample : public KeyPreTranslation {
protected:
    void SetUp() override
    {
        // Starts on the sample instead of through StartWithRecordedActions: just the three actions
        // below are recorded, and the other keys have their real effect, which the rows check in
        // the program's state.
        IntegrationApp& app = StartOnSample();
        app.RegisterAction(u"SelectTab", &RecordActionWithParams<kSelectTab>);
        app.RegisterAction(u"ShowGram", &RecordActionWithParams<kShowGram>);
        app.RegisterAction(u"Switch2Easy", &RecordAction<kSwitch2Easy>);
        // A fatal failure in SetUp keeps the test body from running, which is why Document() below
        // can dereference the current document without a check.
        ASSERT_TRUE(CPdkDoc::GetCurrentPdkDoc());
        ASSERT_TRUE(CPdkDoc::GetCurrentPdkDoc()->IsOpen());
    }
    static CPdkDoc& Document() { return *CPdkDoc::GetCurrentPdkDoc(); }

    // The section tabs senses, derived words and compounds; `shown` is the kind shown last, and
    // the derived words' section holds a record when `derivedFilled`.
    static void Sections(int shown, bool derivedFilled)
    {
        // The tabs are made first, then the list they draw on, and the section is shown last, when
        // its records are in place. With derivedFilled false the middle section is empty, and
        // Shift+Right from the senses must then make no call rather than skip on to the compounds.
        CPdkDoc& document = Document();
        document.GetOptions().tabLetters = u"aec";
        document.FillResultTabs();
        ResultList& related = document.GetOptions().related;
        related = {};
        // The ids, flags and texts run in parallel, one element of each per record, so they grow
        // together here. The flags word carries the kind index in its low bits and the level above
        // them: the derived word is 1 | (2 << kListLevelShift).
        const auto add = [&related](std::uint32_t id, std::uint16_t kindIndex, std::uint16_t level) {
            related.ids.push_back(id);
            related.flags.push_back(std::uint16_t(kindIndex | (level << kListLevelShift)));
            related.texts.push_back(u"line");
        };
        add(1, 0, 0); // a sense
        if (derivedFilled)
            add(2, 1, 2); // a derived word
        add(3, 2, 2); // a compound
        // The section shown last, as ShowTabResults keeps it.
        document.ShowTabResults(1, CPdkDoc::SectionTabPosition(shown));
    }

    // Whether the user group "$Default" exists in the user relations.
    static bool HasDefaultGroup()
    {
        // The groups are found by listing the items of kind '#' and comparing headwords. The
        // buffer starts zeroed and the comparison stops at the first zero, so unused room in it
        // does not matter.
        std::vector<std::uint32_t> ids;
        UsrListAllItems(Document().GetOptions().context, '#', ids);
        for (std::uint32_t id : ids) {
            std::array<char16_t, 64> headword {};
            UsrGetHeadwordText(Document().GetOptions().context, id, headword);
            if (std::u16string(headword.data()) == u"$Default")
                return true;
        }
        return false;
    }
    static bool KeyboardShown()
    {
        // A keyboard that was never made, without a record or a frame, counts as hidden, so this
        // can be asked before the first Ctrl+K.
        const PdkKeyboardState* state = pdkactions::KeyboardRecord();
        return state && state->frame && state->frame->IsVisible(false);
    }
    static std::u16string CurrentTreeText()
    {
        CKvTree* tree = PdkBoundParts().findTree;
        const KvTreeNode item = tree ? tree->GetCurrentItem() : nullptr;
        if (!item)
            return u"<none>";
        WCHAR text[256] = {};
        tree->GetItemText(item, text, 255);
        return text;
    }
};

TEST_F(KeyPreTranslationOnSample, EachKeyOfTheTableMakesItsCall)
{
    struct Row {
        const char* what;
        UINT key;
        std::initializer_list<UINT> modifiers;
        Focus focus;
        std::vector<std::string> calls;
        // Unlike the first table these are std::function, because several lambdas capture the
        // variables below to carry a value from the preparation to the check. An empty one is
        // skipped.
        std::function<void()> prepare = nullptr;
        std::function<void()> check = nullptr;
        // The find frame is the active frame instead of the main frame.
        bool findFrameActive = false;
    };
    // Filled by a row's preparation and read by its check, through captured references, so both
    // must be declared before the table and outlive it.
    std::u16string treeBefore;
    std::uint32_t entryBefore = 0;
    const auto lookedUp = [] { Document().FindWord(u"house", 0, 0, 0); };
    const auto grammarOption = [] {
        Document().SetAutoOptions(Document().GetAutoOptions() | kOptionGrammar);
    };
    // The order of the rows matters for the user group: nothing removes "$Default" once it is
    // made, so the rows expecting it to be absent stand before the one in which Ctrl+A creates it.
    const Row rows[] = {
        {"Shift+Right to a section with records", VK_RIGHT, {VK_SHIFT}, Focus::WordList,
            {"action SelectTab tab=1 tabPanel=1"}, [] { Sections(kTabSenses, true); }},
        // Another page of the find panel on view: the key turns to the related page as a click
        // on the tab does.
        {"Shift+Right turns to the related page", VK_RIGHT, {VK_SHIFT}, Focus::WordList,
            {"action SelectTab tab=1 tabPanel=1"},
            [] {
                Sections(kTabSenses, true);
                // Sections leaves page 1 on view, so page 0 is selected again to give the key
                // something to turn. SelectTab is only recorded here, so the page coming back to 1
                // is not that action's work.
                PdkBoundParts().findTabbedPanel->SetSelectedIndex(0, true);
            },
            [] { EXPECT_EQ(PdkBoundParts().findTabbedPanel->GetSelectedIndex(), 1); }},
        {"Shift+Right to a section without records", VK_RIGHT, {VK_SHIFT}, Focus::WordList, {},
            [] { Sections(kTabSenses, false); }},
        {"Shift+Left before the first section", VK_LEFT, {VK_SHIFT}, Focus::WordList, {},
            [] { Sections(kTabSenses, true); }},
        {"Shift+Left back to the senses", VK_LEFT, {VK_SHIFT}, Focus::ResultsTree,
            {"action SelectTab tab=0 tabPanel=1"}, [] { Sections(kTabDerived, true); }},
        {"Shift+Left from the compounds", VK_LEFT, {VK_SHIFT}, Focus::WordList,
            {"action SelectTab tab=1 tabPanel=1"}, [] { Sections(kTabCompounds, true); }},
        {"Shift+Right in the search field is the field's", VK_RIGHT, {VK_SHIFT},
            Focus::SearchField, {}, [] { Sections(kTabSenses, true); }},
        {"F9 with the grammar option switches the grammar list on", 0x78, {}, Focus::WordList,
            {"action ShowGram show=true"}, grammarOption},
        {"F9 without the grammar option", 0x78, {}, Focus::WordList, {}, nullptr},
        {"Ctrl+A in the search field is the field's", 'A', {VK_CONTROL}, Focus::SearchField, {},
            lookedUp, [] { EXPECT_FALSE(HasDefaultGroup()); }},
        {"Ctrl+A with another frame active is that frame's", 'A', {VK_CONTROL}, Focus::WordList,
            {}, lookedUp, [] { EXPECT_FALSE(HasDefaultGroup()); }, true},
        {"Shift+Right with another frame active", VK_RIGHT, {VK_SHIFT}, Focus::WordList, {},
            [] { Sections(kTabSenses, true); }, nullptr, true},
        {"Alt+Down with another frame active", VK_DOWN, {VK_MENU}, Focus::WordList, {},
            [&treeBefore] {
                Document().FindWord(u"b", 0, 0, 0);
                PdkBoundParts().findTree->SelectFirstLeaf(kTreeNodeRoot);
                treeBefore = CurrentTreeText();
            },
            [&treeBefore] { EXPECT_EQ(CurrentTreeText(), treeBefore); }, true},
        {"Ctrl+A keeps the headword in the user group $Default", 'A', {VK_CONTROL},
            Focus::WordList, {}, lookedUp, [] { EXPECT_TRUE(HasDefaultGroup()); }},
        {"Ctrl+K shows the keyboard", 'K', {VK_CONTROL}, Focus::WordList, {}, nullptr,
            [] { EXPECT_TRUE(KeyboardShown()); }},
        {"Ctrl+K hides the shown keyboard", 'K', {VK_CONTROL}, Focus::SearchField, {},
            [] { pdkactions::ShowKeyboard(true); }, [] { EXPECT_FALSE(KeyboardShown()); }},
        {"Alt+Down selects the next result and shows it", VK_DOWN, {VK_MENU}, Focus::WordList, {},
            [&treeBefore, &entryBefore] {
                // The lookup must give more than one result, or there would be no next one to go
                // to. The entry is noted besides the tree's text because the key has to show the
                // new result as well as select it.
                Document().FindWord(u"b", 0, 0, 0);
                PdkBoundParts().findTree->SelectFirstLeaf(kTreeNodeRoot);
                treeBefore = CurrentTreeText();
                entryBefore = Document().GetOptions().context.currentEntry;
            },
            [&treeBefore, &entryBefore] {
                EXPECT_NE(CurrentTreeText(), treeBefore);
                EXPECT_NE(Document().GetOptions().context.currentEntry, entryBefore);
            }},
        {"Alt+Up without a selection selects the first item", VK_UP, {VK_MENU}, Focus::WordList,
            {}, [] { Document().FindWord(u"b", 0, 0, 0); },
            [] {
                CKvTree* tree = PdkBoundParts().findTree;
                EXPECT_EQ(tree->GetCurrentItem(), tree->GetFirstVisibleItem());
            }},
        {"Alt+Up from the first item stays", VK_UP, {VK_MENU}, Focus::WordList, {},
            [&treeBefore] {
                Document().FindWord(u"b", 0, 0, 0);
                CKvTree* tree = PdkBoundParts().findTree;
                // The first item is selected explicitly, so the key has nowhere to go: the
                // unchanged text shows that the selection is neither lost nor moved to another
                // item.
                tree->SelectItem(tree->GetFirstVisibleItem(), false);
                treeBefore = CurrentTreeText();
            },
            [&treeBefore] { EXPECT_EQ(CurrentTreeText(), treeBefore); }},
        {"F5 in a tree reloads its branch and keeps the selection", 0x74, {},
            Focus::ResultsTree, {},
            [&treeBefore] {
                Document().FindWord(u"b", 0, 0, 0);
                PdkBoundParts().findTree->SelectFirstLeaf(kTreeNodeRoot);
                treeBefore = CurrentTreeText();
                ASSERT_NE(treeBefore, u"<none>");
            },
            [&treeBefore] { EXPECT_EQ(CurrentTreeText(), treeBefore); }},
        {"F5 outside a tree switches to the mini window", 0x74, {}, Focus::WordList,
            {"action Switch2Easy"}, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The option is cleared and the keyboard hidden before each row, since a row may leave
        // them on: F9 with the grammar option is followed by F9 without it, and a shown keyboard
        // would map the keys of the rows after Ctrl+K.
        Document().SetAutoOptions(Document().GetAutoOptions() & ~kOptionGrammar);
        if (KeyboardShown())
            pdkactions::ShowKeyboard(false);
        if (row.prepare)
            row.prepare();
        // The focus comes after the preparation, which runs lookups and turns pages, so that the
        // key finds the focus the row names.
        FocusOn(row.focus);
        // Stays null for a row that works in the main frame, and so also tells the end of the loop
        // whether there is a frame to put away.
        CKvFrame* find = row.findFrameActive ? pdkpanels::FrameOf(u"EntrFind") : nullptr;
        if (row.findFrameActive) {
            ASSERT_TRUE(find);
            find->SetVisible(true, true, true);
            Pump();
            // These rows expect that nothing happens, so it must be certain that the find frame
            // really is the active one when the key comes.
            ASSERT_EQ(m_app->GetActiveComponent(), static_cast<CKvContainer*>(find));
        }
        Calls().clear();
        Press(row.key, row.modifiers);
        EXPECT_EQ(Calls(), row.calls);
        if (row.check)
            row.check();
        if (find) {
            find->SetVisible(false, false, true);
            // Hiding the find frame is followed by activating the main frame explicitly, so the
            // next row's keys start from there.
            SetActiveWindow(m_app->GetAppMainFrame()->GetSafeHwnd());
            Pump();
        }
        // Asked after every row, so a key that brings up another window, such as the keyboard,
        // must not take the activation from the main frame.
        EXPECT_EQ(m_app->GetActiveComponent(), static_cast<CKvContainer*>(m_app->GetAppMainFrame()));
    }
}

// The on-screen keyboard maps the physical keys through its layout: on the German layout the
// key that types "y" on the platform's types "z". Typed in the search field the character goes
// on to the field; typed elsewhere it starts a new word there; none is lost or doubled.
TEST_F(KeyPreTranslationOnSample, TheShownKeyboardTypesThroughItsLayoutWithoutALostCharacter)
{
    pdkactions::ShowKeyboard(true);
    CKvKeybPanel* panel = pdkactions::KeyboardRecord()->panel;
    ASSERT_TRUE(panel);
    // Stays -1 if the sample has no layout named "DE", and the assertion after the loop then stops
    // the test before the index is used.
    INT german = -1;
    for (INT i = 0; i < panel->GetLayoutCount(); ++i)
        if (panel->GetKeyboardSet().layouts[std::size_t(i)]->name == "DE")
            german = i;
    ASSERT_GE(german, 0);
    ASSERT_TRUE(panel->SetActiveLayout(german));
    PdkMainParts& parts = PdkBoundParts();
    parts.dictEdit->SetText(u"", false);
    FocusOn(Focus::SearchField);
    // Y, E and S give "zes": the swapped letter shows the layout at work, and exactly three
    // characters show that a key is not typed both by the keyboard and by the platform.
    for (UINT key : {UINT('Y'), UINT('E'), UINT('S')})
        Press(key, {});
    EXPECT_EQ(FieldText(), u"zes");
    // Shift shows on the keyboard while held, and maps to the capital.
    Press('Y', {VK_SHIFT});
    EXPECT_EQ(FieldText(), u"zesZ");
    // The bit must go out with the release of Shift, or the letters after it would go on as
    // capitals.
    EXPECT_FALSE(panel->GetModifierState() & CKvKeybPanel::kShiftBit);
    // From the word list the first character starts a new word in the field.
    FocusOn(Focus::WordList);
    // The swap works the other way too: the Z key gives "y", and as it is typed from the list it
    // replaces "zesZ" instead of being added to it.
    Press('Z', {});
    EXPECT_EQ(FieldText(), u"y");
    EXPECT_EQ(GetFocus(), parts.dictEdit->GetSafeHwnd());
    // Keys the layout has no character for go on as themselves.
    Press(VK_BACK, {});
    EXPECT_EQ(FieldText(), u"");
    // Hidden, the keyboard maps nothing.
    pdkactions::ShowKeyboard(false);
    // The German layout is still the chosen one, so "y" shows that hiding the keyboard is enough
    // to end the mapping.
    Press('Y', {});
    EXPECT_EQ(FieldText(), u"y");
}

} // namespace
} // namespace integtest
