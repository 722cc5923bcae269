// The program-wide keys: one table of keys with their modifiers and the focused component to the
// call they make (a document operation or an action by name), and typing outside the search
// field.

#include "app/shell/KeyPreTranslation.h"

#include "app/actions/UserDictionaryPanels.h"
#include "app/shell/PdkApp.h"

#include "platform/win/WinUser.h"
#include "tests/app/shell/IntegrationFixture.h"
#include "toolkit/lists/CKvListExt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace integtest {
namespace {

std::vector<std::string>& Calls()
{
    return LookupRecordingDocument::Calls();
}

// The actions the keys run by name, recorded as "action <name>".
template <const char* Name> WCHAR* RecordAction(CKvMapStringToPtr*, void*)
{
    Calls().push_back(std::string("action ") + Name);
    return nullptr;
}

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

enum class Focus { WordList, SearchField };

class KeyPreTranslation : public IntegrationTest {
protected:
    void StartWithRecordedActions()
    {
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
        Calls().clear();
    }
    // Every waiting message through the application's loop step (its PreTranslateMessage).
    void Pump()
    {
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE) && message.message != WM_QUIT)
            m_app->PumpMessage();
    }
    void FocusOn(Focus focus)
    {
        PdkMainParts& parts = PdkBoundParts();
        CKvContainer* target = focus == Focus::WordList
            ? static_cast<CKvContainer*>(parts.wordList)
            : static_cast<CKvContainer*>(parts.dictEdit);
        ASSERT_TRUE(target);
        target->SetFocus();
        Pump();
    }
    // The key with its modifiers held.
    void Press(UINT key, std::initializer_list<UINT> modifiers)
    {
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
        std::initializer_list<UINT> modifiers;
        Focus focus;
        std::vector<std::string> calls;
        // What the document is made to hold before the key (none: as started).
        void (*prepare)(CPdkDoc&) = nullptr;
    };
    const auto teaching
        = [](CPdkDoc& document) { document.Teacher().state = CPdkDoc::kTeachPrepared; };
    const auto themesShown = [](CPdkDoc&) {
        pdkactions::UserPanelsRecord()->themes.frame
            = dynamic_cast<CPdkApp*>(AfxGetApp())->GetAppMainFrame();
    };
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
    StartWithRecordedActions();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        FocusOn(row.focus);
        auto* document = dynamic_cast<CPdkDoc*>(CKvKelvorDocument::GetCurrentKelvorDocument());
        ASSERT_TRUE(document);
        document->Teacher().state = 0;
        document->GetOptions().setCount = 0;
        document->GetOptions().activeSet = 0;
        pdkactions::UserPanelsRecord()->themes.frame = nullptr;
        if (row.prepare)
            row.prepare(*document);
        Calls().clear();
        Press(row.key, row.modifiers);
        if (document->GetOptions().activeSet != 0)
            Calls().push_back("set " + std::to_string(document->GetOptions().activeSet));
        EXPECT_EQ(Calls(), row.calls);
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
    parts.dictEdit->SetText(u"old", false);
    FocusOn(Focus::WordList);
    headless::Type(u"h");
    Pump();
    EXPECT_EQ(FieldText(), u"h");
    EXPECT_EQ(GetFocus(), parts.dictEdit->GetSafeHwnd());
    // The next characters go on in the field, after the first.
    headless::Type(u"ouse");
    Pump();
    EXPECT_EQ(FieldText(), u"house");
}

TEST_F(KeyPreTranslation, WmUserThroughTheMessageHookClosesTheProgram)
{
    StartWithRecordedActions();
    PostThreadMessageW(GetCurrentThreadId(), WM_USER, 0, 0);
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_NE(std::find(shelltest::Log().begin(), shelltest::Log().end(), "OnClose"),
        shelltest::Log().end());
}

} // namespace
} // namespace integtest
