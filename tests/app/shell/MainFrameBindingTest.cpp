// The main frame's binding: what it reads from the settings ("ActFont", "WinSplit", "WinStnd"),
// good and hostile, and the start show command.

#include "app/shell/MainFrameBinding.h"

#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <string>

namespace {

PdkSavedFont Defaults()
{
    PdkSavedFont font;
    font.face = u"DejaVu Sans";
    font.points = 10;
    font.charset = 1;
    font.weight = 400;
    font.italic = 0;
    return font;
}

TEST(MainFrameBinding, SavedFontReadsFiveFieldsAndKeepsTheDefaultsForWhatIsMissingOrWrong)
{
    const struct {
        const char* text;
        const char16_t* face;
        INT points;
        BYTE charset;
        LONG weight;
        BYTE italic;
    } cases[] = {
        {"DejaVu Serif:12:0:700:1:", u"DejaVu Serif", 12, 0, 700, 1},
        {"DejaVu Serif:12:0:700:1", u"DejaVu Serif", 12, 0, 700, 1},
        // Fewer than five fields: the missing ones are the defaults'.
        {"DejaVu Serif", u"DejaVu Serif", 10, 1, 400, 0},
        {"DejaVu Serif:14", u"DejaVu Serif", 14, 1, 400, 0},
        {"DejaVu Serif:14:238", u"DejaVu Serif", 14, 238, 400, 0},
        // Values out of range or not numbers keep the defaults.
        {"DejaVu Serif:0:300:5000:7:", u"DejaVu Serif", 10, 1, 400, 1},
        {"DejaVu Serif:-12:x:700x:1:", u"DejaVu Serif", 10, 1, 400, 1},
        {"DejaVu Serif:99999999999999999999:0:700:0:", u"DejaVu Serif", 10, 0, 700, 0},
        // An empty face keeps the default face.
        {":12:0:700:0:", u"DejaVu Sans", 12, 0, 700, 0},
        // More than five fields: the rest is not read.
        {"A:11:0:400:0:junk:more:", u"A", 11, 0, 400, 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text);
        const auto font = ParseSavedFont(test.text, Defaults());
        ASSERT_TRUE(font);
        EXPECT_EQ(font->face, test.face);
        EXPECT_EQ(font->points, test.points);
        EXPECT_EQ(font->charset, test.charset);
        EXPECT_EQ(font->weight, test.weight);
        EXPECT_EQ(font->italic, test.italic);
    }
}

TEST(MainFrameBinding, SavedFontFaceIsCutToWhatAFontDescriptionHolds)
{
    const std::string longFace(300, 'F');
    const auto font = ParseSavedFont((longFace + ":12:0:400:0:").c_str(), Defaults());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face, std::u16string(kFaceNameMax, u'F'));
    EXPECT_EQ(font->points, 12);

    EXPECT_FALSE(ParseSavedFont("", Defaults()));
    EXPECT_FALSE(ParseSavedFont(nullptr, Defaults()));
    EXPECT_FALSE(ParseSavedFont(":12:0:400:0:", PdkSavedFont {}));
}

TEST(MainFrameBinding, SplitPositionAboveTheThresholdIsUsedAndClampedToTheFrame)
{
    const struct {
        const char* text;
        INT frame;
        INT expected;
    } cases[] = {
        {"136", 0, 136},
        {"135", 0, 200},
        {"0", 800, 200},
        {"-400", 800, 200},
        {nullptr, 800, 200},
        {"", 800, 200},
        {"abc", 800, 200},
        {"300x", 800, 200},
        {"300", 800, 300},
        // No upper bound is stored: the frame gives one.
        {"665", 800, 665},
        {"666", 800, 665},
        {"2147483647", 800, 665},
        {"99999999999999999999", 800, 200},
        // A narrow frame keeps the divider in its middle at least.
        {"250", 200, 100},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text ? test.text : "(none)");
        EXPECT_EQ(SplitPositionFromSetting(test.text, test.frame), test.expected);
    }
}

TEST(MainFrameBinding, WindowPlacementIsUsedOnlyWhenItIsARealRectangle)
{
    const auto good = ParseWindowRect("40,30,840,590");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->left, 40);
    EXPECT_EQ(good->top, 30);
    EXPECT_EQ(good->right, 840);
    EXPECT_EQ(good->bottom, 590);
    EXPECT_TRUE(ParseWindowRect("0,0,1,1"));
    EXPECT_TRUE(ParseWindowRect("10, 20, 30, 40"));
    for (const char* hostile : {"", "1,2,3", "1,2,3,4,5", "-1,0,100,100", "0,-1,100,100",
             "100,0,100,100", "0,100,100,50", "a,b,c,d", "0,0,100000000000,100", "0,0,200000,100",
             "1,,3,4"}) {
        SCOPED_TRACE(hostile);
        EXPECT_FALSE(ParseWindowRect(hostile));
    }
    EXPECT_FALSE(ParseWindowRect(nullptr));
}

TEST(MainFrameBinding, StartShowCommandComesFromItsVariable)
{
    EXPECT_EQ(StartShowCommand(nullptr), SW_SHOWNORMAL);
    EXPECT_EQ(StartShowCommand(""), SW_SHOWNORMAL);
    EXPECT_EQ(StartShowCommand("normal"), SW_SHOWNORMAL);
    EXPECT_EQ(StartShowCommand("maximized"), SW_SHOWMAXIMIZED);
    EXPECT_EQ(StartShowCommand("3"), SW_SHOWMAXIMIZED);
    EXPECT_EQ(StartShowCommand("minimized"), SW_SHOWMINIMIZED);
    EXPECT_EQ(StartShowCommand("2"), SW_SHOWMINIMIZED);
    EXPECT_EQ(StartShowCommand("minnoactive"), SW_SHOWMINNOACTIVE);
    EXPECT_EQ(StartShowCommand("7"), SW_SHOWMINNOACTIVE);
    EXPECT_EQ(StartShowCommand("sideways"), SW_SHOWNORMAL);
}

} // namespace
