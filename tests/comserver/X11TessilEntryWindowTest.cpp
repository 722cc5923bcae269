// The lookup server's entry window on a real display: a host top-level of the test's own, the
// window shown through the dispatch interface beside it, its pixels read back from the server, and
// a word of the entry double-clicked by xdotool.

#include "tests/comserver/TessilInProcess.h"
#include "tests/platform/x11/X11TestSupport.h"

#include "comserver/server/TessilIds.h"

#include "engine/doc/SettingsTable.h"
#include "entryview/layout/EntryLayout.h"

#include "platform/base/Utf.h"
#include "platform/com/Automation.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;

class X11TessilEntryWindow : public x11test::X11Test {
protected:
    void SetUp() override
    {
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        m_sandbox = std::make_unique<testsupport::Sandbox>();
        ServerSetLibraryPath(Utf8ToWide(m_sandbox->ProductFolder() + "/syst/Tessil.dll"));
        DocConfigFree();
        m_sandbox->Seed({{REG_SZ, HKEY_CURRENT_USER, kProductKey, u"DirUsr",
            Utf8ToWide(m_sandbox->ProductFolder() + "/user/")}});
        X11Test::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        WNDCLASSW hostClass {};
        hostClass.lpfnWndProc = &DefWindowProcW;
        hostClass.lpszClassName = u"X11TessilHost";
        hostClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        RegisterClassW(&hostClass);
        m_host = CreateWindowExW(0, u"X11TessilHost", u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            40, 60, 320, 360, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
        SetForegroundWindow(m_host);
        PumpUntil([&] { return GetForegroundWindow() == m_host; }, 3000);

        IDispatch* object = nullptr;
        ASSERT_EQ(CPdkWord::Create(IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
        m_word.reset(static_cast<CPdkWord*>(object));
        m_client = std::make_unique<DispatchClient>(object);
        ASSERT_GE(Call(u"InitData", {DispatchArgument(u"")}), 0);
        ASSERT_EQ(Call(u"EntrFind", {DispatchArgument(u"house"), DispatchArgument::LongRef(&m_house)}), 1);
    }
    void TearDown() override
    {
        m_client.reset();
        if (m_word) {
            m_word->DoneView();
            m_word->DoneData();
        }
        m_word.reset();
        if (m_host)
            DestroyWindow(m_host);
        X11Test::TearDown();
        EXPECT_EQ(ServerSetUsers(), 0);
        DocConfigFree();
        ServerSetLibraryPath(u"");
        m_sandbox.reset();
    }
    long Call(std::u16string_view name, std::initializer_list<DispatchArgument> arguments)
    {
        VARIANT result {};
        EXPECT_EQ(m_client->Call(name, arguments, &result), S_OK) << WideToUtf8(name);
        const long number = result.vt == VT_I2 ? result.iVal : result.vt == VT_I4 ? result.lVal : -999;
        VariantClear(&result);
        return number;
    }
    CEntryFrame& Frame() { return *m_word->Frame(); }
    // Shows the entry of `id` through the dispatch interface and waits until the server shows the
    // window's page.
    void ShowEntry()
    {
        ASSERT_EQ(Call(u"InitView", {DispatchArgument(m_house), DispatchArgument(std::int16_t(0))}), 1);
        ASSERT_NE(m_word->Frame(), nullptr);
        // Painted: the page's lower corner is white and the headword line holds ink.
        ASSERT_TRUE(PumpUntil(
            [&] {
                const RECT page = Page();
                return (ScreenPixel(page.left + 2, page.bottom - 3) & 0xFFFFFF) == kWhite
                    && InkIn(HeadwordBand()) > 20;
            },
            5000))
            << "the entry never reached the screen";
    }
    RECT ScreenRect(HWND window) const
    {
        RECT rect {};
        GetWindowRect(window, &rect);
        return rect;
    }
    // The page's client area in screen coordinates, left of the scroll bar's column.
    RECT Page()
    {
        RECT client {};
        GetClientRect(Frame().Window(), &client);
        POINT origin {0, 0};
        ClientToScreen(Frame().Window(), &origin);
        return RECT {origin.x, origin.y, origin.x + client.right - GetSystemMetrics(SM_CXVSCROLL),
            origin.y + client.bottom};
    }
    RECT HeadwordBand()
    {
        const RECT page = Page();
        return RECT {page.left, page.top, page.right, page.top + 36};
    }
    // Non-white pixels the server shows inside `area` (sampled every second pixel).
    int InkIn(const RECT& area) const
    {
        int ink = 0;
        for (int y = area.top; y < area.bottom; y += 2)
            for (int x = area.left; x < area.right; x += 2)
                ink += (ScreenPixel(x, y) & 0xFFFFFF) != kWhite ? 1 : 0;
        return ink;
    }
    std::uint32_t BandSignature()
    {
        // The headword band's pixels folded into one number: changes when another entry shows.
        std::uint32_t signature = 2166136261u;
        const RECT band = HeadwordBand();
        for (int y = band.top; y < band.bottom; y += 1)
            for (int x = band.left; x < band.right; x += 1)
                signature = (signature ^ ScreenPixel(x, y)) * 16777619u;
        return signature;
    }

    std::unique_ptr<testsupport::Sandbox> m_sandbox;
    HWND m_host = nullptr;
    tessiltest::WordPtr m_word;
    std::unique_ptr<DispatchClient> m_client;
    std::int32_t m_house = 0;
};

TEST_F(X11TessilEntryWindow, TheWindowShowsBesideTheActiveHostWithItsHeadwordOnAWhitePage)
{
    ShowEntry();
    const RECT host = ScreenRect(m_host);
    const RECT frame = ScreenRect(Frame().Window());
    EXPECT_EQ(frame.left, host.right) << "at the host's right edge";
    EXPECT_EQ(frame.top, host.top);
    EXPECT_EQ(frame.bottom - frame.top, host.bottom - host.top);
    EXPECT_TRUE(IsWindowVisible(Frame().Window()));
    EXPECT_EQ(GetForegroundWindow(), m_host) << "the host stays active";

    // The headword line holds ink; the lower half of this short entry is white page; a short
    // entry has no scroll bar.
    EXPECT_GT(InkIn(HeadwordBand()), 20);
    const RECT page = Page();
    ASSERT_LT(Frame().ContentHeight() + 8, page.bottom - page.top);
    const RECT lower {page.left, page.top + Frame().ContentHeight() + 4, page.right, page.bottom - 2};
    EXPECT_EQ(InkIn(lower), 0) << "white page below the entry " << Frame().ContentHeight() << " "
                               << page.top << " " << page.bottom;
    EXPECT_FALSE(IsWindowVisible(Frame().ScrollBar()));
}

TEST_F(X11TessilEntryWindow, ALongEntryShowsTheScrollBarColumn)
{
    ShowEntry();
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"word " + std::u16string(1, char16_t(u'a' + i % 26)) + u"\x7Fn1";
    Frame().SetEntry(text, u"long");
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Frame().ScrollBar()); }, 3000));
    const RECT page = Page();
    // The scroll bar's column right of the page is not white page; the page's lower part holds ink.
    PumpUntil([&] { return InkIn(RECT {page.right, page.top, page.right + 8, page.bottom}) > 20; }, 3000);
    EXPECT_GT(InkIn(RECT {page.right, page.top, page.right + 8, page.bottom}), 20);
    EXPECT_GT(InkIn(RECT {page.left, page.bottom - 60, page.right, page.bottom}), 10);
}

TEST_F(X11TessilEntryWindow, ADoubleClickedWordOfTheEntryShowsThatWordsEntry)
{
    ShowEntry();
    const EntryLayoutBuffers& buffers = *Frame().Layout().buffers;
    const std::u16string_view text(Frame().Layout().text, std::size_t(Frame().Layout().textLength));
    const LayoutWordItem* haus = nullptr;
    for (std::int32_t i = 0; i < buffers.wordCount && !haus; ++i) {
        const LayoutWordItem& item = buffers.words[std::size_t(i)];
        if (text.substr(std::size_t(item.offset), 4) == u"Haus")
            haus = &item;
    }
    ASSERT_NE(haus, nullptr);
    POINT point {haus->x + 3, haus->y + haus->height / 2};
    ClientToScreen(Frame().Window(), &point);
    const std::uint32_t before = BandSignature();

    EXPECT_EQ(RunPumping("xdotool mousemove " + std::to_string(point.x) + " "
                  + std::to_string(point.y) + " click --repeat 2 --delay 80 1"),
        0);
    ASSERT_TRUE(PumpUntil([&] { return Frame().Headword().substr(0, 4) == u"Haus"; }, 4000))
        << WideToUtf8(Frame().Headword());
    EXPECT_TRUE(PumpUntil([&] { return BandSignature() != before; }, 3000))
        << "the headword region shows the other entry";
    EXPECT_NE(m_word->PosInfo(32, 0), m_house);
}

} // namespace
