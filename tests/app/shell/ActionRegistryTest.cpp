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
    const KvActionHandler handler = app.GetActionHandler(u"ResetRatio");
    ASSERT_NE(handler, nullptr);
    testing::internal::CaptureStderr();
    BYTE stop = 0;
    EXPECT_EQ(handler(nullptr, &stop), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "action ResetRatio is not available yet\n");
    EXPECT_EQ(stop, 0);
}

TEST_F(ShellTest, TheTeacherHelpAndSettingsActionsAreAvailable)
{
    // Run without a document or a skin, each does nothing (or answers its text) and none
    // reports itself as not available.
    static constexpr const WCHAR* kNames[] = {u"ShowTeach", u"TeachNext", u"TeachPlay",
        u"TeachPause", u"TeachStop", u"TeachEject", u"InitTeacOpt", u"StartTeach", u"ShowFtx",
        u"ExamYes", u"ExamNo", u"ExamShow", u"ExamTest", u"MyShowHelp", u"SetHelpMode",
        u"ShowTip", u"ShowNextTip", u"HideHelpTree", u"StepTree", u"HelpHistory",
        u"ShowSettings", u"ShowAbout", u"ShowSystInfo", u"CopySystInfo", u"GetVersion"};
    CPdkApp app(ModulePath().c_str());
    for (const WCHAR* name : kNames) {
        const KvActionHandler handler = app.GetActionHandler(name);
        ASSERT_NE(handler, nullptr) << WideToUtf8(name);
        testing::internal::CaptureStderr();
        BYTE stop = 0;
        KvFree(handler(nullptr, &stop));
        EXPECT_EQ(testing::internal::GetCapturedStderr().find("not available"), std::string::npos)
            << WideToUtf8(name);
    }
}

} // namespace
} // namespace shelltest
