// The application's 82 actions: registered in their order with the application object, each
// name once, and the ones not built yet answering as a failing handler does.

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

TEST_F(ShellTest, AnActionNotAvailableYetSaysSoAndAnswersNothing)
{
    CPdkApp app(ModulePath().c_str());
    const KvActionHandler handler = app.GetActionHandler(u"ShowAbout");
    ASSERT_NE(handler, nullptr);
    testing::internal::CaptureStderr();
    BYTE stop = 0;
    EXPECT_EQ(handler(nullptr, &stop), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "action ShowAbout is not available yet\n");
    EXPECT_EQ(stop, 0);
}

TEST_F(ShellTest, TheSearchPanelsActionsAreBuiltAndDoNothingWithoutASkin)
{
    // The rows of the dictionary list and sets, the mini window, the view options, the keyboard
    // and language and the user panels: none is a placeholder any more, and each runs without a
    // skin, a document or parameters as a no-op.
    const char16_t* const names[] = {u"ShowDictList", u"ShowAppeList", u"HidePanel",
        u"ResetRatio", u"ShowGram", u"InitDictSet", u"AddNewDictSet", u"DeleteDictSet",
        u"InitDictOrd", u"ListItemUp", u"ListItemDown", u"ListItemLeft", u"ListItemRight",
        u"ApplyDictOrd", u"ApplyDictSet", u"Switch2Easy", u"ViewMini", u"SetOptView",
        u"GetOptView", u"SetOptAuto", u"GetOptAuto", u"FillKeybs", u"SetActKeyb",
        u"ChangeLocalize", u"ShowUsrDict", u"ShowUsrThm", u"NewUsrThm", u"DoneUsrThm",
        u"DelUsrThm", u"AddUsrThm", u"MyChangeLang", u"SelDef"};
    CPdkApp app(ModulePath().c_str());
    for (const char16_t* name : names) {
        SCOPED_TRACE(WideToUtf8(name));
        const KvActionHandler handler = app.GetActionHandler(name);
        ASSERT_NE(handler, nullptr);
        CKvMapStringToPtr params(7);
        BYTE stop = 0;
        testing::internal::CaptureStderr();
        WCHAR* result = handler(&params, &stop);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.find("not available yet"), std::string::npos) << said;
        KvFree(result);
        EXPECT_EQ(stop, 0);
    }
}

} // namespace
} // namespace shelltest

namespace shelltest {
namespace {

// The search panels' actions (find frames, search options, morphology panel) run their own
// handlers: none answers as a placeholder, even with no skin and no document to work on.
TEST_F(ShellTest, TheSearchPanelActionsHaveTheirOwnHandlers)
{
    CPdkApp app(ModulePath().c_str());
    const WCHAR* const names[] = {u"ShowEntrFind", u"ShowEntrFindAdv", u"InitRelsOpt",
        u"ApplyRelsOpt", u"InitFtxiOpt", u"ApplyFtxiOpt", u"InitFindOpt", u"DoneFindOpt",
        u"ApplyFindOpt", u"InitFindAdvOpt", u"AdvanceSearch", u"OnMorfShow", u"MTTab",
        u"MTCombo", u"MorfDone"};
    for (const WCHAR* name : names) {
        const KvActionHandler handler = app.GetActionHandler(name);
        ASSERT_NE(handler, nullptr) << WideToUtf8(name);
        testing::internal::CaptureStderr();
        BYTE stop = 0;
        EXPECT_EQ(handler(nullptr, &stop), nullptr) << WideToUtf8(name);
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("not available yet"),
            std::string::npos)
            << WideToUtf8(name);
    }
}

} // namespace
} // namespace shelltest
