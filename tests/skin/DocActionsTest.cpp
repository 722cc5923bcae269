// The document, entry, entry window, font, hook and history actions over a recording document,
// and what every action shares: components resolved by name and class, and the diagnostics of a
// skin that names what is not there.

#include "entryview/window/CKvEntryWnd.h"
#include "framework/graphics/CKvFontCache.h"
#include "skin/actions/CKvMouseHookI.h"
#include "skin/actions/KvDocActions.h"
#include "tests/skin/ActionLibraryFixture.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/models/CKvNumListDataItem.h"

#include <gtest/gtest.h>

namespace {

using actiontest::Narrow;

// Runs skin actions by name through Run and compares two things: the text of the result, where
// "<null>" means there was none, and the lines that a recording document or hook noted down.
// Because the recorders append one line per call, the order and number of calls are checked as
// well as the arguments. BuildSkin must come before an action that names a component, since names
// are resolved against the built skin. The hook and the application are reached through static
// pointers, so a test that points one at a local object resets it before that object goes.
class RecordingHook : public CKvMouseHookI {
public:
    bool CreateHookComObjects() override
    {
        calls.push_back("create");
        // The test sets made to false to play a hook whose objects cannot be created; InstallHook
        // must then stop after this call.
        return made;
    }
    void InstallMouseHook(const WCHAR* folder, const WCHAR* library, HWND window) override
    {
        // The window is noted only as present or absent, because its handle value is not
        // predictable enough to compare.
        calls.push_back("install " + Narrow(folder) + " " + Narrow(library) + (window ? " window" : " -"));
    }
    void RemoveMouseHook() override { calls.push_back("remove"); }
    void CallHookSetAction(INT action) override { calls.push_back("action " + std::to_string(action)); }
    std::vector<std::string> calls;
    bool made = true;
};


class DocActions : public actiontest::ActionTest {
protected:
    // The function returns void because ASSERT macros need that. A failed ASSERT leaves this
    // function alone, so the calling test would carry on without its skin.
    void BuildSkin()
    {
        ASSERT_NE(BuildF("<skin><components><frame name=\"F\"><entryWnd name=\"E\"/>"
                         "<comboBox name=\"CB\"/><comboBox name=\"Fonts\"/></frame></components></skin>"),
            nullptr);
    }
};

TEST_F(DocActions, DocumentOperationsReceiveTheirParameters)
{
    BuildSkin();
    // The history and alpha rows at the end of the table need this call; without it their names
    // have no handler.
    RegisterHistoryAlphaActions(m_script);
    struct Case {
        const WCHAR* action;
        actiontest::Params params;
        const char* result;
        // Null means that the action must answer without asking the document.
        const char* call;
    };
    // A missing entryWnd reaches the document as no window, "-", and a missing index, view or
    // langId as -1. DocGetEntryNum keeps the low 24 bits of its index: 16777217 is 0x1000001 and
    // gives 1, while the missing index, -1, gives 0xFFFFFF, which is 16777215.
    const std::vector<Case> cases {
        {u"DocCopy", {{u"entryWnd", u"E"}}, "<null>", "copy E"},
        {u"DocCopy", {}, "<null>", "copy -"},
        {u"DocPaste", {}, "<null>", "paste"},
        {u"DocSave", {{u"entryWnd", u"E"}, {u"parent", u"F"}}, "<null>", "save E parent"},
        {u"ChangeLang", {{u"langId", u"1"}}, "<null>", "direction 1"},
        {u"DocChangeLang", {}, "<null>", "direction -1"},
        {u"DocGetEntryNum", {{u"index", u"16777217"}}, "1", nullptr}, // bit 24 and number 1
        {u"DocGetEntryNum", {}, "16777215", nullptr},
        {u"EntryWordRead", {{u"index", u"3"}}, "house", "headword 3 256"},
        {u"EntryWordRead", {}, "<null>", "headword -1 256"},
        {u"DocEntryHeadRead", {{u"index", u"3"}}, "house, n.", "head 3 256"},
        {u"DocEntryRead", {{u"index", u"5"}, {u"view", u"2"}}, "<b>Haus</b>", "entry 5 320000 2 2"},
        {u"DocEntryRead", {}, "<null>", "entry -1 320000 -1 2"},
        {u"EntryPlay", {{u"entryWnd", u"E"}, {u"soundId", u"4"}}, "<null>", "play E 4 0"},
        {u"EntryPlayStop", {}, "<null>", "stop"},
        {u"EntryRecord", {{u"entryWnd", u"E"}, {u"command", u"2"}}, "<null>", "record E 2 0"},
        {u"UseSearchParam", {}, "<null>", "options"},
        {u"HistoryPrev", {{u"entryWnd", u"E"}}, "<null>", "historyPrev E"},
        {u"HistoryNext", {}, "<null>", "historyNext -"},
        {u"AlphaPrev", {{u"entryWnd", u"E"}}, "<null>", "alphaPrev E"},
        {u"AlphaNext", {{u"entryWnd", u"E"}}, "<null>", "alphaNext E"},
    };
    for (const Case& c : cases) {
        // Cleared for each row, so that a count of exactly one shows this action made one call and
        // no second one.
        m_document.calls.clear();
        EXPECT_EQ(Run(c.action, c.params), c.result) << Narrow(c.action);
        if (c.call) {
            // Fatal on purpose: the next line reads calls[0], which does not exist when the action
            // made no call.
            ASSERT_EQ(m_document.calls.size(), 1u) << Narrow(c.action);
            EXPECT_EQ(m_document.calls[0], c.call);
        } else {
            EXPECT_TRUE(m_document.calls.empty());
        }
    }
    // "DocPrint" does nothing; without a document nothing is asked and nothing breaks.
    m_document.calls.clear();
    EXPECT_EQ(Run(u"DocPrint", {}), "<null>");
    CKvDictDocumentI::SetCurrent(nullptr);
    EXPECT_EQ(Run(u"EntryWordRead", {{u"index", u"3"}}), "<null>");
    EXPECT_EQ(Run(u"AlphaNext", {}), "<null>");
    // The list was last cleared before "DocPrint", so this covers that action as well as the two
    // run without a document.
    EXPECT_TRUE(m_document.calls.empty());
}

TEST_F(DocActions, HistoryAndAlphaExistOnlyOnceRegistered)
{
    // Looked up before registration, the names give null; this shows that the fixture's own set of
    // actions does not bring them along.
    EXPECT_EQ(m_script.GetActionHandler(u"HistoryPrev"), nullptr);
    EXPECT_EQ(m_script.GetActionHandler(u"AlphaNext"), nullptr);
    RegisterHistoryAlphaActions(m_script);
    EXPECT_NE(m_script.GetActionHandler(u"HistoryPrev"), nullptr);
    EXPECT_NE(m_script.GetActionHandler(u"AlphaNext"), nullptr);
}

TEST_F(DocActions, EntryWindowActions)
{
    BuildSkin();
    auto* window = dynamic_cast<CKvBaseEntryWnd*>(Find(u"E"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Run(u"EntryWndSetView", {{u"entryWnd", u"E"}, {u"view", u"3"}}), "<null>");
    EXPECT_EQ(window->GetCurrentView(), 3);
    // The index is unsigned but the result is printed as a signed 32-bit number: 0x80000005 is
    // 2147483653, and less 4294967296 that is -2147483643.
    window->SetEntryIndex(0x80000005u);
    EXPECT_EQ(Run(u"EntryWndGetEntryIndex", {{u"entryWnd", u"E"}}), "-2147483643");
    // With no window named there is no result at all, so a skin does not mistake a default number
    // for a real index.
    EXPECT_EQ(Run(u"EntryWndGetEntryIndex", {}), "<null>");
    EXPECT_EQ(Run(u"EntryWndGetSelWord", {{u"entryWnd", u"E"}}), "<null>"); // nothing selected
}

TEST_F(DocActions, ComponentsOfAnotherClassOrUnknownDoNothingWithOneDiagnostic)
{
    BuildSkin();
    // Six failing runs, three for each name, must leave one diagnostic per name: a repeat of the
    // same action and component stays silent.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Run(u"EntryWndGetEntryIndex", {{u"entryWnd", u"CB"}}), "<null>");
        EXPECT_EQ(Run(u"EntryWndGetEntryIndex", {{u"entryWnd", u"Nowhere"}}), "<null>");
    }
    EXPECT_EQ(CountDiagnostics("action EntryWndGetEntryIndex component \"CB\": of another class"), 1u);
    EXPECT_EQ(CountDiagnostics("action EntryWndGetEntryIndex component \"Nowhere\": not registered"), 1u);
    // The document still gets its call, without a window.
    m_document.calls.clear();
    // A combo box given as entryWnd counts as no window, yet the copy itself still goes ahead.
    Run(u"DocCopy", {{u"entryWnd", u"CB"}});
    ASSERT_EQ(m_document.calls.size(), 1u);
    EXPECT_EQ(m_document.calls[0], "copy -");
}

TEST_F(DocActions, HookActionsReachTheInstalledHook)
{
    BuildSkin();
    m_script.SetProgramFolder(u"/opt/pandrik/");
    // Without a hook they do nothing.
    EXPECT_EQ(Run(u"InstallHook", {{u"frame", u"F"}}), "<null>");
    RecordingHook hook;
    // From here the actions find this hook. The run above came too early to leave a line in its
    // list.
    CKvMouseHookI::Set(&hook);
    Run(u"InstallHook", {{u"frame", u"F"}});
    Run(u"SetHookAction", {{u"action", u"7"}});
    // A missing action number is passed on as 0, unlike the -1 that the document actions use.
    Run(u"SetHookAction", {});
    Run(u"RemoveHook", {});
    hook.made = false;
    Run(u"InstallHook", {{u"frame", u"F"}});
    // Reset before hook goes out of scope, or the static pointer would dangle.
    CKvMouseHookI::Set(nullptr);
    // The space before the library name is the recorder's separator: the folder argument is the
    // program folder with "syst\" appended, and the library is a separate argument. The final
    // "create" stands alone because the failed creation skipped the install.
    const std::vector<std::string> expected {"create", "install /opt/pandrik/syst\\ Trevane.dll window",
        "action 7", "action 0", "remove", "create"};
    EXPECT_EQ(hook.calls, expected);
}

TEST_F(DocActions, FontCombosListThePinnedFonts)
{
    BuildSkin();
    auto* combo = dynamic_cast<CKvComboBox*>(Find(u"Fonts"));
    ASSERT_NE(combo, nullptr);
    // The three faces below are expected although max is 2, so that parameter does not cap the
    // number of rows.
    Run(u"FillFontCombo", {{u"combo", u"Fonts"}, {u"max", u"2"}});
    std::vector<std::string> faces;
    for (INT i = 0; i < combo->GetItemCount(); ++i) {
        WCHAR text[64] = {};
        // GetText reads the combo's current text, so a row has to be selected before it can be
        // read.
        combo->SetSelectedIndex(i, false);
        combo->GetText(text, 64);
        faces.push_back(Narrow(text));
    }
    for (const char* face : {"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif"})
        EXPECT_NE(std::find(faces.begin(), faces.end(), face), faces.end()) << face;

    Run(u"FillFontScriptCombo", {{u"comboBox", u"CB"}, {u"fontName", u"DejaVu Sans"}});
    auto* scripts = dynamic_cast<CKvComboBox*>(Find(u"CB"));
    ASSERT_NE(scripts, nullptr);
    ASSERT_GT(scripts->GetItemCount(), 1); // DejaVu Sans covers Western and Cyrillic at least
    std::vector<std::string> rows;
    for (INT i = 0; i < scripts->GetItemCount(); ++i) {
        auto* data = dynamic_cast<CKvNumListDataItem*>(scripts->GetItemData(i));
        ASSERT_NE(data, nullptr);
        scripts->SetSelectedIndex(i, false);
        WCHAR text[64] = {};
        scripts->GetText(text, 64);
        rows.push_back(Narrow(text));
    }
    EXPECT_NE(std::find(rows.begin(), rows.end(), "Cyrillic"), rows.end());
    // A sorted copy is needed because std::unique finds only equal neighbours; it returns the end
    // when it had nothing to drop.
    std::vector<std::string> unique(rows);
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end()); // no text twice
    // A second fill empties first.
    const INT count = scripts->GetItemCount();
    Run(u"FillFontScriptCombo", {{u"combobox", u"CB"}, {u"fontName", u"DejaVu Sans"}});
    EXPECT_EQ(scripts->GetItemCount(), count);
}


TEST_F(DocActions, SetFontPassesMinusOneForWhatIsNotGiven)
{
    // Overriding just SetFontDefaults leaves the reading of parameters to the application's real
    // SetFont handling, which is what the test measures.
    struct Recorder : CKvSkinAppSI {
        void SetFontDefaults(const WCHAR* face, INT height, INT charset, INT weight, INT width,
            INT italic) override
        {
            line = (face ? Narrow(face) : std::string("-")) + " " + std::to_string(height) + " "
                + std::to_string(charset) + " " + std::to_string(weight) + " "
                + std::to_string(width) + " " + std::to_string(italic);
        }
        std::string line;
    };
    Recorder recorder;
    CKvAppSI::Set(&recorder);
    // The action is built by hand and run on the recorder itself, so the call does not go to the
    // fixture's script.
    CKvAction action(nullptr, u"SetFont", nullptr, nullptr);
    action.SetParam(u"fontHeight", new CKvActionParam(u"12"));
    BYTE context[8] = {};
    // The caller has to release the result of RunAction with KvFree.
    KvFree(recorder.RunAction(&action, context));
    EXPECT_EQ(recorder.line, "- 12 -1 -1 -1 -1");
    CKvAction full(nullptr, u"SetFont", nullptr, nullptr);
    for (const auto& [key, value] : actiontest::Params {{u"fontName", u"DejaVu Serif"},
             {u"fontCharset", u"204"}, {u"fontHeight", u"10"}, {u"fontWeight", u"700"},
             {u"fontItalic", u"1"}})
        full.SetParam(key.c_str(), new CKvActionParam(value.c_str()));
    KvFree(recorder.RunAction(&full, context));
    // Width is the one value not given, hence the single -1 between weight 700 and italic 1. The
    // parameters were set in another order, so they are matched by key.
    EXPECT_EQ(recorder.line, "DejaVu Serif 10 204 700 -1 1");
    // Points the application back at the fixture's script before recorder is destroyed.
    CKvAppSI::Set(&m_script);
}

} // namespace
