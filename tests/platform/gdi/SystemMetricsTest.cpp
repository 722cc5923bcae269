/*
 * Checks the values a program can ask of the system: metrics, monitor and work area, colours,
 * double-click time and the icon-title font. They come from process-wide state, so a test that
 * depends on the screen sets its own size first. The colour and double-click test begins with the
 * defaults and ends with a platform reset that brings them back. Bad sizes, null pointers and
 * unknown indexes are covered along with the normal answers.
 */
#include "platform/gdi/SystemMetrics.h"

#include "platform/base/Platform.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/text/Text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(SystemMetrics, MetricsFollowTheVirtualScreen)
{
    SetScreenConfig(ScreenConfig {800, 600, 120});
    struct Case {
        const char* name;
        int index;
        int expected;
    };
    // An index that isn't known answers 0, the same as a metric that really is 0.
    const Case cases[] = {
        {"screen width", SM_CXSCREEN, 800},
        {"screen height", SM_CYSCREEN, 600},
        {"virtual screen width", SM_CXVIRTUALSCREEN, 800},
        {"virtual screen left", SM_XVIRTUALSCREEN, 0},
        {"monitors", SM_CMONITORS, 1},
        // No frame or caption is drawn around a window's client area.
        {"frame", SM_CXFRAME, 0},
        {"fixed frame", SM_CYFIXEDFRAME, 0},
        {"border", SM_CXBORDER, 0},
        {"caption", SM_CYCAPTION, 0},
        {"scroll bar", SM_CXVSCROLL, 16},
        {"double-click area", SM_CXDOUBLECLK, 4},
        {"unknown", 9999, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(GetSystemMetrics(test.index), test.expected);
    }
}

TEST(SystemMetrics, TheMonitorAndItsWorkArea)
{
    SetScreenConfig(ScreenConfig {800, 600, 96});
    // The two later lookups must return this same handle: with the nearest or primary flag a point
    // off the screen still finds the monitor, while DEFAULTTONULL gives null.
    const HMONITOR inside = MonitorFromPoint(POINT {10, 10}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(inside, nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT {900, 10}, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(MonitorFromPoint(POINT {-5, 2000}, MONITOR_DEFAULTTONEAREST), inside);
    EXPECT_EQ(MonitorFromPoint(POINT {-5, 2000}, MONITOR_DEFAULTTOPRIMARY), inside);

    MONITORINFO info {};
    // The size has to be filled in before the call; a smaller one is refused further down.
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(inside, &info));
    EXPECT_TRUE(SameRect(info.rcMonitor, RECT {0, 0, 800, 600}));
    EXPECT_TRUE(SameRect(info.rcWork, RECT {0, 0, 800, 600})) << "no panel: the whole screen";
    EXPECT_EQ(info.dwFlags, MONITORINFOF_PRIMARY);

    // A panel along the bottom, as a backend reports it; parts outside the screen are dropped.
    const RECT work {0, 0, 800, 570};
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, const_cast<RECT*>(&work), 0));
    ASSERT_TRUE(GetMonitorInfoW(inside, &info));
    EXPECT_TRUE(SameRect(info.rcWork, work));
    // Clipped to the 800 by 600 screen this becomes (0, 20, 800, 590).
    const RECT beyond {-100, 20, 2000, 590};
    ASSERT_TRUE(SystemParametersInfoW(SPI_SETWORKAREA, 0, const_cast<RECT*>(&beyond), 0));
    RECT answered {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &answered, 0));
    EXPECT_TRUE(SameRect(answered, RECT {0, 20, 800, 590}));
    // A screen that shrinks away from the work area leaves the whole screen to work in.
    SetScreenConfig(ScreenConfig {640, 10, 96});
    // The work area started at y = 20 and the screen is now just 10 high, so nothing of it is left
    // and the whole screen is answered.
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &answered, 0));
    EXPECT_TRUE(SameRect(answered, RECT {0, 0, 640, 10}));

    info.cbSize = sizeof(info) - 1;
    EXPECT_FALSE(GetMonitorInfoW(inside, &info)) << "a structure too small";
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetMonitorInfoW(nullptr, &info));
    // Lies wholly off the screen, so clipping would leave nothing and the call fails.
    const RECT outside {1000, 1000, 1100, 1100};
    EXPECT_FALSE(SystemParametersInfoW(SPI_SETWORKAREA, 0, const_cast<RECT*>(&outside), 0));
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETWORKAREA, 0, nullptr, 0));
}

TEST(SystemMetrics, ColoursAndDoubleClickTimeStartClassicAndCanBeSet)
{
    struct Case {
        int index;
        COLORREF expected;
    };
    // The entries the user-interface defaults read.
    const Case cases[] = {
        {COLOR_WINDOW, RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_ACTIVEBORDER, RGB(212, 208, 200)},
        {COLOR_INACTIVEBORDER, RGB(212, 208, 200)},
        {COLOR_HIGHLIGHT, RGB(10, 36, 106)},
        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)},
        {-1, 0},
        {31, 0},
    };
    // Indexes outside the table, -1 and 31, answer 0, which can't be told from black.
    for (const Case& test : cases) {
        SCOPED_TRACE(test.index);
        EXPECT_EQ(GetSysColor(test.index), test.expected);
    }
    // Index 200 names no colour; the call still succeeds and sets the valid entry beside it.
    const int elements[] = {COLOR_HIGHLIGHT, 200};
    const COLORREF values[] = {RGB(1, 2, 3), RGB(4, 5, 6)};
    ASSERT_TRUE(SetSysColors(2, elements, values));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(1, 2, 3));
    EXPECT_FALSE(SetSysColors(1, nullptr, values));

    EXPECT_EQ(GetDoubleClickTime(), 500u);
    SetDoubleClickTime(300);
    EXPECT_EQ(GetDoubleClickTime(), 300u);
    // Times above 5000 milliseconds are cut to 5000, and 0 brings back the default of 500.
    SetDoubleClickTime(60000);
    EXPECT_EQ(GetDoubleClickTime(), 5000u);
    SetDoubleClickTime(0);
    EXPECT_EQ(GetDoubleClickTime(), 500u);

    // Moves the time off its default, so that the check after the reset proves something; the
    // highlight colour is still changed from above.
    SetDoubleClickTime(300);
    PlatformResetForTests();
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(10, 36, 106));
}

TEST(SystemMetrics, TheIconTitleFontComesThroughTheParameters)
{
    LOGFONTW expected {};
    GetIconTitleLogFont(&expected);
    LOGFONTW font {};
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), &font, 0));
    // Compares whole structures, including the characters after the face name's terminator; both
    // start zeroed so that unused bytes match.
    EXPECT_EQ(std::memcmp(&font, &expected, sizeof(font)), 0);
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, 3, &font, 0)) << "wrong size";
    EXPECT_FALSE(SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof(font), nullptr, 0));
    EXPECT_FALSE(SystemParametersInfoW(0x9999, 0, &font, 0)) << "an action not offered";
}

} // namespace
