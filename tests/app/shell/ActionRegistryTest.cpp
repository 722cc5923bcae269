// The application's 82 actions: registered in their order with the application object, each
// name once, each with a handler of its own that runs without a skin.

#include "tests/app/shell/ShellFixture.h"

#include "app/shell/ActionRegistry.h"
#include "framework/base/KvAlloc.h"

#include <set>

namespace shelltest {
namespace {

TEST_F(ShellTest, EveryApplicationActionResolvesRightAfterConstruction)
{
    const std::span<const PdkActionRow> rows = PdkApplicationActions();
    ASSERT_EQ(rows.size(), 82u);
    EXPECT_EQ(std::u16string(rows.front().name), u"SelectTab");
    EXPECT_EQ(std::u16string(rows[52].name), u"MyDrawEntry");
    EXPECT_EQ(std::u16string(rows.back().name), u"ShowEntrFind");
    std::set<std::u16string> names;
    for (const PdkActionRow& row : rows) {
        EXPECT_TRUE(names.insert(row.name).second) << WideToUtf8(row.name) << " twice";
        EXPECT_NE(row.handler, nullptr) << WideToUtf8(row.name);
    }

    CPdkApp app(ModulePath().c_str());
    for (const PdkActionRow& row : rows)
        EXPECT_EQ(app.GetActionHandler(row.name), row.handler) << WideToUtf8(row.name);
    // The skin layer's own operations are still there beside them.
    EXPECT_NE(app.GetActionHandler(u"GetText"), nullptr);
    EXPECT_EQ(app.GetActionHandler(u"NoSuchAction"), nullptr);
}

// The actions of the search panels, the teacher, help and settings run with no skin, no
// document and no parameters: each is a no-op (or answers its text), none crashes, none stops
// the script.
TEST_F(ShellTest, ThePanelActionsRunWithoutASkin)
{
    static constexpr const WCHAR* kNames[] = {
        // dictionary list and sets, mini window, view options, keyboard and language, user panels
        u"ShowDictList", u"ShowAppeList", u"HidePanel", u"ResetRatio", u"ShowGram",
        u"InitDictSet", u"AddNewDictSet", u"DeleteDictSet", u"InitDictOrd", u"ListItemUp",
        u"ListItemDown", u"ListItemLeft", u"ListItemRight", u"ApplyDictOrd", u"ApplyDictSet",
        u"Switch2Easy", u"ViewMini", u"SetOptView", u"GetOptView", u"SetOptAuto", u"GetOptAuto",
        u"FillKeybs", u"SetActKeyb", u"ChangeLocalize", u"ShowUsrDict", u"ShowUsrThm",
        u"NewUsrThm", u"DoneUsrThm", u"DelUsrThm", u"AddUsrThm", u"MyChangeLang", u"SelDef",
        // find frames, search options, morphology panel
        u"ShowEntrFind", u"ShowEntrFindAdv", u"InitRelsOpt", u"ApplyRelsOpt", u"InitFtxiOpt",
        u"ApplyFtxiOpt", u"InitFindOpt", u"DoneFindOpt", u"ApplyFindOpt", u"InitFindAdvOpt",
        u"AdvanceSearch", u"OnMorfShow", u"MTTab", u"MTCombo", u"MorfDone",
        // teacher and examination, help, settings
        u"ShowTeach", u"TeachNext", u"TeachPlay", u"TeachPause", u"TeachStop", u"TeachEject",
        u"InitTeacOpt", u"StartTeach", u"ShowFtx", u"ExamYes", u"ExamNo", u"ExamShow",
        u"ExamTest", u"MyShowHelp", u"SetHelpMode", u"ShowTip", u"ShowNextTip", u"HideHelpTree",
        u"StepTree", u"HelpHistory", u"ShowSettings", u"ShowAbout", u"ShowSystInfo",
        u"CopySystInfo", u"GetVersion"};
    CPdkApp app(ModulePath().c_str());
    for (const WCHAR* name : kNames) {
        SCOPED_TRACE(WideToUtf8(name));
        const KvActionHandler handler = app.GetActionHandler(name);
        ASSERT_NE(handler, nullptr);
        for (const bool withMap : {false, true}) {
            CKvMapStringToPtr params(7);
            BYTE stop = 0;
            KvFree(handler(withMap ? &params : nullptr, &stop));
            EXPECT_EQ(stop, 0);
        }
    }
}

} // namespace
} // namespace shelltest
