// Skins on a real display, as a user meets them: a click on a button bound to "WndShow" opens the
// second frame the skin describes, and Escape closes it again; the sample main frame shows the
// colours of its images and configuration there as it does headless.
#include "framework/graphics/BorderList.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvUIManager.h"
#include "tests/platform/x11/X11TestSupport.h"
#include "tests/skin/SkinFixture.h"
#include "tools/skinimages/SkinImages.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "entryview/window/CKvEntryWnd.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace skintest {
namespace {

// SetUp calls this so that a test starts without what an earlier one built, and TearDown calls it
// last, once no window or script is left to use these objects. The bitmap cache is not named here,
// so TearDown takes back its skin source itself.
void ResetGraphics()
{
    DestroyUIManager();
    DestroyBorderList();
    CKvGUIUtils::Destroy();
    DestroyColorCache();
    DestroyFontCache();
}

// The colorBackground values of kSkin packed as 0xRRGGBB: red 200, green 40, blue 40 give c8, 28,
// 28. A change in the skin text needs the same change here.
constexpr std::uint32_t kMainColour = 0xc82828;
constexpr std::uint32_t kSecondColour = 0x2850c8;

// The main frame holds one button that shows the second frame at (420, 120), 200 by 150; the
// second frame closes on Escape.
constexpr const char* kSkin = R"(<skin><components>
  <frame name="Main" id="1" testFlowLayout="true">
    <colors><colorBackground red="200" green="40" blue="40"/></colors>
    <pushButton name="Open" id="11" width="80" height="30" text="Open">
      <action trigger="pushButtonUp" action="WndShow">
        <actionParam name="frame" value="Second"/>
        <actionParam name="positionX" value="420"/><actionParam name="positionY" value="120"/>
        <actionParam name="width" value="200"/><actionParam name="height" value="150"/>
        <actionParam name="activate" value="true"/>
      </action>
    </pushButton>
  </frame>
  <frame name="Second" id="2" escClose="true">
    <colors><colorBackground red="40" green="80" blue="200"/></colors>
  </frame>
</components></skin>)";

// Fixture that puts a script, a skin builder and a loader on the real display. A test parses a
// skin through m_loader, lets an action or m_builder build the frames, and then compares screen
// pixels or window state. The objects refer to each other by raw pointer, so the order in SetUp
// and TearDown matters.
class X11Skin : public x11test::X11Test {
protected:
    void SetUp() override
    {
        // Set before the base SetUp, because fontconfig reads the variable when it initialises;
        // the final 1 replaces a value already in the environment.
        setenv("FONTCONFIG_FILE", PDK_PLATFORM_TEST_FONTS, 1);
        X11Test::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be tested here. TearDown still runs afterwards, with m_script and the other pointers
        // null.
        if (IsSkipped() || HasFatalFailure())
            return;
        ResetGraphics();
        DestroyConfigFile();
        m_script = std::make_unique<CKvSkinAppSI>();
        // The script becomes the application object before the builder and the loader are
        // constructed.
        CKvAppSI::Set(m_script.get());
        m_script->SetFrameFactory(&m_factory);
        m_builder = std::make_unique<CKvSkinBuilder>();
        m_loader = std::make_unique<CKvSkinLoaderLBL>(m_builder.get());
    }
    void TearDown() override
    {
        // The loader was given a raw pointer to the builder, so it goes first; the builder stays
        // until the frame windows are destroyed.
        m_loader.reset();
        // m_sample is set only by LoadSampleSkin. The script was given it as a raw pointer, so it
        // is detached here; the object itself goes with the fixture's members.
        if (m_sample) {
            m_script->SetSkinLoader(nullptr);
            GetBmpCache()->SetSkinSource(false);
        }
        // A handle may already be dead, closed by the test or gone along with a frame destroyed
        // earlier in this loop, so each is checked first.
        for (HWND frame : m_factory.frames)
            if (IsWindow(frame))
                DestroyWindow(frame);
        m_builder.reset();
        if (m_script)
            m_script->SetFrameFactory(nullptr);
        X11Test::TearDown();
        // The application pointer is cleared before the script is deleted, so it does not point at
        // a dead object; the base TearDown still runs with the script in place.
        CKvAppSI::Set(nullptr);
        m_script.reset();
        DestroyConfigFile();
        ResetGraphics();
    }

    // Runs the action with literal parameters.
    void RunAction(const WCHAR* name, const std::vector<std::pair<const WCHAR*, const WCHAR*>>& params)
    {
        // The action belongs to no component and lives only for this call, which lets a test start
        // a skin action without a control to trigger it.
        CKvAction action(nullptr, name, nullptr, nullptr);
        for (const auto& [key, value] : params)
            action.SetParam(key, new CKvActionParam(value));
        BYTE stop[8] = {};
        // The result of RunAction is the caller's to free; neither it nor the stop bytes are
        // looked at, so tests judge an action by its effect.
        KvFree(m_script->RunAction(&action, stop));
    }
    static POINT Centre(HWND window)
    {
        // GetWindowRect answers in screen coordinates, which are also what xdotool expects, so no
        // conversion is needed.
        RECT rect {};
        GetWindowRect(window, &rect);
        return POINT {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    std::string Click(POINT point) const
    {
        // Only builds the command, for RunPumping to execute: the point (100, 75) gives "xdotool
        // mousemove 100 75 click 1".
        return "xdotool mousemove " + std::to_string(point.x) + " " + std::to_string(point.y)
            + " click 1";
    }

    // The sample skin's container, parsed whole; false when it does not read or parse.
    bool LoadSampleSkin()
    {
        // Widens byte by byte without decoding, so the folder and container names must be ASCII.
        auto wide = [](const char* text) { return std::u16string(text, text + std::strlen(text)); };
        m_sample = std::make_unique<CKvDirMBXLoader>(
            wide(PDK_SAMPLE_SKIN_FOLDER).c_str(), wide(PDK_SAMPLE_SKIN_CONTAINER).c_str());
        // Both the script and the bitmap cache are pointed at the container before the skin text
        // is parsed. TearDown undoes both when m_sample is set, even if this method returned
        // false.
        m_script->SetSkinLoader(m_sample.get());
        GetBmpCache()->SetSkinSource(true);
        // Room for 1,048,576 bytes; ReadFromAny gets this capacity and reports the length used in
        // size.
        std::vector<BYTE> buffer(1 << 20);
        INT size = 0;
        BYTE type = 0;
        if (!m_sample->ReadFromAny(nullptr, u"skin", &type, buffer.data(), &size, INT(buffer.size())))
            return false;
        // The string copy ends the text after size bytes, since the buffer need not hold a
        // terminator there. ParseNarrowText answers 0 for success.
        return m_loader->ParseNarrowText(
                   std::string(reinterpret_cast<const char*>(buffer.data()), std::size_t(size)).c_str())
            == 0;
    }

    std::unique_ptr<CKvSkinAppSI> m_script;
    // Null unless the test called LoadSampleSkin, which TearDown relies on.
    std::unique_ptr<CKvDirMBXLoader> m_sample;
    TestFrameFactory m_factory;
    std::unique_ptr<CKvSkinBuilder> m_builder;
    // Declared after the builder it points to, so it would also be destroyed before it by member
    // order alone.
    std::unique_ptr<CKvSkinLoaderLBL> m_loader;
};

// Shows Main through the same action the button uses, clicks the button with real pointer input,
// checks where Second appears, then sends Escape. Pixels are polled with PumpUntil because
// painting reaches the server some time after the call that caused it.
TEST_F(X11Skin, AButtonBoundToWndShowOpensTheSecondFrameAndEscapeClosesIt)
{
    ASSERT_EQ(m_loader->ParseNarrowText(kSkin), 0);
    // Main covers x 60 to 299 and y 60 to 219, Second will cover x 420 to 619 and y 120 to 269.
    // They do not overlap, so neither can hide the other's sample point.
    RunAction(u"WndShow", {{u"frame", u"Main"}, {u"positionX", u"60"}, {u"positionY", u"60"},
                              {u"width", u"240"}, {u"height", u"160"}, {u"activate", u"true"}});
    CKvFrame* main = m_builder->GetFrame(u"Main");
    ASSERT_NE(main, nullptr);
    CKvContainer* open = m_builder->FindComponent(u"Open");
    ASSERT_NE(open, nullptr);
    // The middle of the second frame: 420 + 200 / 2 and 120 + 150 / 2. The point in the main frame
    // lies 20 pixels in from its left and bottom edges.
    const POINT inSecond {520, 195};
    const POINT inMain {80, 200};
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(inMain.x, inMain.y) == kMainColour; }))
        << std::hex << ScreenPixel(inMain.x, inMain.y);
    // Checked before the click, so that the colour found later can only come from it. Parsing
    // alone builds no frame: FindComponent knows nothing of Second until WndShow asks for it.
    EXPECT_NE(ScreenPixel(inSecond.x, inSecond.y), kSecondColour) << "not built or shown yet";
    EXPECT_EQ(m_builder->FindComponent(u"Second"), nullptr);

    EXPECT_EQ(RunPumping(Click(Centre(open->GetClientWindow()))), 0);
    ASSERT_TRUE(PumpUntil([&] { return ScreenPixel(inSecond.x, inSecond.y) == kSecondColour; }))
        << std::hex << ScreenPixel(inSecond.x, inSecond.y);
    CKvFrame* second = m_builder->GetFrame(u"Second");
    ASSERT_NE(second, nullptr);
    RECT placed {};
    GetWindowRect(second->GetSafeHwnd(), &placed);
    EXPECT_EQ(placed.left, 420);
    EXPECT_EQ(placed.top, 120);
    EXPECT_EQ(placed.right - placed.left, 200);
    // Its whole region shows it, corners included; the main frame stays where it was.
    EXPECT_EQ(ScreenPixel(placed.left + 2, placed.top + 2), kSecondColour);
    // right and bottom are exclusive, so 620 - 3 = 617 is the third pixel from the right edge,
    // just as left + 2 is the third from the left.
    EXPECT_EQ(ScreenPixel(placed.right - 3, placed.bottom - 3), kSecondColour);
    EXPECT_EQ(ScreenPixel(inMain.x, inMain.y), kMainColour);

    // No window is named, so the key goes to whichever has the focus; this also tests that
    // "activate" gave it to the second frame.
    EXPECT_EQ(RunPumping("xdotool key Escape"), 0);
    ASSERT_TRUE(PumpUntil([&] { return !IsWindowVisible(second->GetSafeHwnd()); }))
        << "Escape did not reach the second frame";
    // Polled apart from the visibility, since the window state can change before the server has
    // repainted the place.
    EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(inSecond.x, inSecond.y) != kSecondColour; }));
    EXPECT_TRUE(IsWindowVisible(main->GetSafeHwnd()));
}

// Looks up a generated image by name and reads one pixel, row by row: (1, 17) is at index 17 *
// width + 1. Alpha is masked off to compare with screen colours. The images are drawn anew on each
// call, and x and y must lie inside the image.
std::uint32_t ImagePixel(const char* name, INT x, INT y)
{
    for (const SkinImage& drawn : DrawSampleSkinImages())
        if (drawn.name == name)
            return drawn.image.argb[std::size_t(y) * std::size_t(drawn.image.width) + std::size_t(x)]
                & 0xffffffu;
    // Larger than 0xffffff, so an unknown name cannot match a 24-bit colour and the comparison
    // fails.
    return 0xdeadbeef;
}

// The sample main frame at 1000 by 560 on the server (the tool bar in one row), compared by
// regions with the colours of the generated images and the skin's palette: the tool bar's
// background, the search field's border and inside, the word list's and the entry body's
// backgrounds, the main split's divider.
TEST_F(X11Skin, TheSampleMainFrameShowsItsColours)
{
    ASSERT_TRUE(LoadSampleSkin());
    CKvFrame* frame = m_builder->GetMainFrame();
    ASSERT_TRUE(frame);
    const HWND window = frame->GetSafeHwnd();
    // Sized before it is shown; the sample points are taken from the client rectangles that
    // result.
    SetWindowPos(window, nullptr, 0, 0, 1000, 560, SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);

    // A component's client point on the screen.
    auto at = [](CKvContainer* component, POINT point) {
        ClientToScreen(component->GetClientWindow(), &point);
        return point;
    };
    // The point is a function of the client rectangle, called only in the loop below, so it
    // follows the actual layout. Its answer is in client coordinates.
    struct Region {
        const WCHAR* name;
        std::function<POINT(CKvContainer*, RECT)> point;
        std::uint32_t colour;
    };
    // A dynamic_cast of null is null, so the one assertion below covers a missing component as
    // well as one of another type, before the table dereferences entry and split.
    auto* entry = dynamic_cast<CKvEntryWnd*>(m_builder->FindComponent(u"DictEntry"));
    auto* split = dynamic_cast<CKvSplitPanel*>(m_builder->FindComponent(u"MainSplit"));
    ASSERT_TRUE(entry && entry->GetBodyScrollPanel() && split && split->GetDivider());
    // Client rectangles start at (0, 0), so right and bottom are width and height: a word list 200
    // by 400 is sampled at (100, 380). The tool bar is read at height 17 on the screen and in its
    // image, so a background that varies by height compares equal.
    const std::vector<std::pair<CKvContainer*, Region>> regions {
        {m_builder->FindComponent(u"Toolbar"),
            {u"tool bar", [](CKvContainer*, RECT r) { return POINT {r.right - 3, 17}; },
                ImagePixel("images/toolbar.png", 1, 17)}},
        {m_builder->FindComponent(u"DictEdit"),
            {u"edit border", [](CKvContainer*, RECT r) { return POINT {0, r.bottom / 2}; },
                SkinPalette::kEditBorder}},
        {m_builder->FindComponent(u"DictEdit"),
            {u"edit inside", [](CKvContainer*, RECT r) { return POINT {r.right / 2, r.bottom / 2}; },
                0xffffffu}},
        {m_builder->FindComponent(u"WordList"),
            {u"word list", [](CKvContainer*, RECT r) { return POINT {r.right / 2, r.bottom - 20}; },
                SkinPalette::kListBackground}},
        {entry->GetBodyScrollPanel(),
            {u"entry body", [](CKvContainer*, RECT r) { return POINT {r.right / 3, r.bottom / 2}; },
                SkinPalette::kEntryBackground}},
        {split->GetDivider(),
            {u"divider", [](CKvContainer*, RECT) { return POINT {0, 3}; }, SkinPalette::kDividerFill}},
    };
    for (const auto& [component, region] : regions) {
        SCOPED_TRACE(toolkittest::Narrow(region.name));
        // Catches the components the table looked up by name without a check.
        ASSERT_TRUE(component);
        RECT client {};
        GetClientRect(component->GetClientWindow(), &client);
        const POINT local = region.point(component, client);
        const POINT screen = at(component, local);
        EXPECT_TRUE(PumpUntil([&] { return ScreenPixel(screen.x, screen.y) == region.colour; }))
            << std::hex << ScreenPixel(screen.x, screen.y) << " for " << region.colour;
    }
}

// The sample settings frame at its width in the skin, in the fonts of the server and with the named
// fonts read again as the program does at start: every label and the text part of every check box
// holds its caption whole in the font it paints with.
TEST_F(X11Skin, SettingsCaptionsFitTheFrame)
{
    ASSERT_TRUE(LoadSampleSkin());
    // Done before BuildFrame, so the frame is built with the fonts already read again.
    m_script->ReloadFonts();
    CKvFrame* frame = m_builder->BuildFrame(u"SettingsDlg");
    ASSERT_TRUE(frame);
    SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, 440, 284, SWP_NOZORDER);
    ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
    PumpFor(300);
    int measured = 0;
    for (CKvContainer* part = frame->GetFirstChild(); part; part = part->GetNextSibling(true)) {
        auto* label = dynamic_cast<CKvLabel*>(part);
        auto* box = dynamic_cast<CKvCheckBox*>(part);
        // Hidden parts and parts that are neither label nor check box are left out.
        if ((!label && !box) || !IsWindowVisible(part->GetClientWindow()))
            continue;
        // One more unit than the text for its terminator, which the resize then cuts off: a
        // caption of 4 characters is read into 5 and ends as 4.
        std::u16string text(std::size_t(part->AsTextDataModel()->GetTextLength()) + 1, u'\0');
        part->AsTextDataModel()->GetText(text.data(), INT(text.size()));
        text.resize(std::char_traits<char16_t>::length(text.c_str()));
        CKvFont* font = part->GetFont(0);
        if (text.empty() || !font)
            continue;
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        RECT room {};
        // The square takes some of a check box's width, so only its text rectangle counts as room;
        // a label has its whole client area.
        if (box) {
            RECT square {};
            box->GetPartRects(&square, &room);
        } else {
            GetClientRect(label->GetSafeHwnd(), &room);
        }
        const int width = TextWidth(part, font, text);
        // An exact fit passes: 120 pixels of text in 120 pixels of room.
        EXPECT_LE(width, room.right - room.left) << "caption of " << width << " pixels";
        ++measured;
    }
    // Keeps the test from passing without having measured anything, for instance when the captions
    // come back empty.
    EXPECT_GE(measured, 5);
}

} // namespace
} // namespace skintest
