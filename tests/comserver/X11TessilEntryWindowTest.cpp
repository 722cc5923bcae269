// The lookup server's entry window on a real display: a host top-level of the test's own, the
// window shown through the dispatch interface beside it, its pixels read back from the server, and
// a word of the entry double-clicked by xdotool.

#include "tests/comserver/TessilEntryProbes.h"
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
// Pixels read back one by one over the connection: every second one both ways.
constexpr int kStep = 2;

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
        PumpUntil([&] { return GetForegroundWindow() == m_host; }, 20000);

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
    // The server's pixel at client coordinates of the entry window, read back from the display.
    tessiltest::PixelAt Pixel()
    {
        return [this](int x, int y) {
            POINT point {x, y};
            ClientToScreen(Frame().Window(), &point);
            return ScreenPixel(point.x, point.y);
        };
    }
    // Shows the entry of `id` through the dispatch interface and waits until the server shows the
    // window's page.
    void ShowEntry()
    {
        ASSERT_EQ(Call(u"InitView", {DispatchArgument(m_house), DispatchArgument(std::int16_t(0))}), 1);
        ASSERT_NE(m_word->Frame(), nullptr);
        // Painted: the page's lower corner is white and the headword line holds ink.
        ASSERT_TRUE(PumpUntil(
            [&] {
                const RECT page = tessiltest::PageOf(Frame());
                return (Pixel()(page.left + 2, page.bottom - 3) & 0xFFFFFF) == kWhite
                    && tessiltest::InkIn(Pixel(), tessiltest::HeadwordBandOf(Frame()), kStep) > 80;
            },
            20000))
            << "the entry never reached the screen";
    }
    RECT ScreenRect(HWND window) const
    {
        RECT rect {};
        GetWindowRect(window, &rect);
        return rect;
    }
    std::uint32_t BandSignature()
    {
        // The headword band's pixels folded into one number: changes when another entry shows.
        std::uint32_t signature = 2166136261u;
        const RECT band = tessiltest::HeadwordBandOf(Frame());
        const tessiltest::PixelAt pixel = Pixel();
        for (int y = band.top; y < band.bottom; y += 1)
            for (int x = band.left; x < band.right; x += 1)
                signature = (signature ^ pixel(x, y)) * 16777619u;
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

    tessiltest::ExpectShortEntryShown(Frame(), Pixel(), kStep);
}

TEST_F(X11TessilEntryWindow, ALongEntryShowsTheScrollBarColumn)
{
    ShowEntry();
    Frame().SetEntry(tessiltest::LongEntry(), u"long");
    ASSERT_TRUE(PumpUntil([&] { return IsWindowVisible(Frame().ScrollBar()); }, 20000));
    const RECT page = tessiltest::PageOf(Frame());
    // The scroll bar and the page may reach the server in separate pictures: both are waited for.
    PumpUntil([&] {
        return tessiltest::InkIn(Pixel(), RECT {page.right, page.top, page.right + 8, page.bottom}, kStep) > 80
            && tessiltest::InkIn(Pixel(), RECT {page.left, page.bottom - 60, page.right, page.bottom}, kStep) > 40;
    }, 20000);
    tessiltest::ExpectLongEntryShown(Frame(), Pixel(), kStep);
}

TEST_F(X11TessilEntryWindow, ADoubleClickedWordOfTheEntryShowsThatWordsEntry)
{
    ShowEntry();
    const LayoutWordItem* haus = tessiltest::FindWordItem(Frame(), u"Haus");
    ASSERT_NE(haus, nullptr);
    POINT point {haus->x + 3, haus->y + haus->height / 2};
    ClientToScreen(Frame().Window(), &point);
    const std::uint32_t before = BandSignature();

    EXPECT_EQ(RunPumping("xdotool mousemove " + std::to_string(point.x) + " "
                  + std::to_string(point.y) + " click --repeat 2 --delay 80 1"),
        0);
    ASSERT_TRUE(PumpUntil([&] { return Frame().Headword().substr(0, 4) == u"Haus"; }, 20000))
        << WideToUtf8(Frame().Headword());
    EXPECT_TRUE(PumpUntil([&] { return BandSignature() != before; }, 20000))
        << "the headword region shows the other entry";
    EXPECT_NE(m_word->PosInfo(32, 0), m_house);
}

} // namespace
