// The search panels as a user reaches them in the program of this build tree, on a private X
// server: the find and advanced-find frames and the search options from the tool bar; the
// dictionary sets' list dropping down under its button and switching sets through its rows; the
// mini window taking the main frame's place and both windows coming back where they were after
// a restart. Every wait is bounded (the harness's window waits, screenshots and shell steps), and
// every frame opened here is one the sample skin shows without a modal loop.

#include "tests/app/EndToEndFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using pandriktest::PandrikRun;
using pandriktest::Region;
using pandriktest::Screenshot;
using pandriktest::Spot;
using pandriktest::WindowGeometry;

constexpr const char* kTitle = pandriktest::kMainTitle;
constexpr char kFirstSetTitle[] = "English - German - Kelvor Pandrik 5";
constexpr char kSecondSetTitle[] = "German - English - Kelvor Pandrik 5";
constexpr char kMiniTitle[] = "Kelvor Pandrik 5 - sample";

// Where the sample skin's parts are, from the top left corner of their frame.
// The main frame's tool bar.
constexpr Spot kSetsButton {481, 20};
constexpr Spot kMiniButton {509, 20};
constexpr Spot kKeyboardButton {453, 20};
constexpr Spot kFindButton {572, 20};
constexpr Spot kFindAdvButton {614, 20};
constexpr Spot kOptionsButton {656, 20};
constexpr Spot kTeachButton {702, 20};
constexpr Spot kSettingsButton {800, 20};
// The sets' list hangs under its button; its rows, from the main frame.
constexpr Spot kFirstSetRow {528, 41};
constexpr Spot kSecondSetRow {528, 61};
// The find frame's edit, the advanced-find frame's wildcard edit, the options' OK button.
constexpr Spot kFindEdit {134, 45};
constexpr Spot kWildcardEdit {134, 174};
constexpr Spot kOptionsOk {543, 476};
// The teacher panel's close button, from the main frame.
constexpr Spot kTeachClose {131, 125};
// The side tabs above the word list, the find panel's tabs above the results tree, the button of
// the dictionary sets' editor under the word list.
constexpr Spot kWordsTab {53, 51};
constexpr Spot kDictionariesTab {150, 51};
constexpr Spot kFoundTab {253, 413};
constexpr Spot kRelatedTab {343, 413};
constexpr Spot kSetsEditorButton {18, 578};
// The sets editor's direction buttons, from its frame.
constexpr Spot kFirstDirection {317, 51};
constexpr Spot kSecondDirection {502, 51};
// Where the pointer rests between clicks: the entry's text, which shows no hover look.
constexpr Spot kRestingPlace {700, 300};
// The mini window's search edit and its button back to the main frame.
constexpr Spot kMiniEdit {76, 18};
constexpr Spot kMiniBack {250, 19};

// Parts of the main frame, as rectangles from its top left corner.
// The entry's headword band, the results tree, the section tabs' band above the entry, the
// tool bar's right half (the panels' buttons).
constexpr Region kEntryHead {210, 64, 950, 115};
constexpr Region kResultsTree {210, 425, 950, 590};
constexpr Region kSectionTabs {210, 40, 600, 62};
constexpr Region kToolbarButtons {540, 8, 900, 32};
// The faces of the find button and of the appendix list's button ("More").
constexpr Region kFindFace {556, 12, 588, 28};
constexpr Region kMoreFace {884, 12, 916, 28};
// The tabs' faces (pressed or released), from the main frame.
constexpr Region kWordsFace {10, 43, 96, 59};
constexpr Region kDictionariesFace {107, 43, 193, 59};
constexpr Region kFoundFace {213, 405, 293, 421};
constexpr Region kRelatedFace {303, 405, 383, 421};
// The sets editor: its direction buttons' faces and the tree of the dictionaries in use.
constexpr Region kFirstDirectionFace {232, 40, 402, 62};
constexpr Region kSecondDirectionFace {417, 40, 587, 62};
constexpr Region kInUseTree {230, 66, 405, 300};

// The rectangles the windows are given in the registry before the first start: neither is where
// the program would put the window by itself.
constexpr char kMainPlace[] = "40,30,1000,630";
constexpr char kMiniPlace[] = "100,120,400,380";

class SearchPanelsEndToEnd : public pandriktest::EndToEndTest<> {
protected:
    // A click whose pointer then rests where it changes no look, so a shot shows the clicked
    // control's state rather than its hover look.
    bool ClickAndRest(const WindowGeometry& window, Spot spot, const WindowGeometry& rest)
    {
        return ClickAt(window, spot)
            && m_run.RunOnDisplay("xdotool mousemove --sync " + std::to_string(rest.x + kRestingPlace.x) + " "
                + std::to_string(rest.y + kRestingPlace.y));
    }
    // How many pixels of the window's region are of one colour: a part left unpainted (black),
    // or a band that shows nothing but its background.
    static int CountColour(const Screenshot& shot, const WindowGeometry& window, Region region, std::uint32_t colour)
    {
        int count = 0;
        for (int y = window.y + region.top; y < window.y + region.bottom; ++y)
            for (int x = window.x + region.left; x < window.x + region.right; ++x)
                count += shot.Pixel(x, y) == colour ? 1 : 0;
        return count;
    }
    // The longest run of one colour along a row of the window's region: a control left unpainted
    // shows as a long black bar, where text has short strokes only.
    static int LongestRun(const Screenshot& shot, const WindowGeometry& window, Region region, std::uint32_t colour)
    {
        int longest = 0;
        for (int y = window.y + region.top; y < window.y + region.bottom; ++y) {
            int run = 0;
            for (int x = window.x + region.left; x < window.x + region.right; ++x) {
                run = shot.Pixel(x, y) == colour ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    }
    // Whether the region holds a dark pixel (the strokes of a text; borders are lighter).
    static bool HoldsText(const Screenshot& shot, const WindowGeometry& window, Region region)
    {
        for (int y = window.y + region.top; y < window.y + region.bottom; ++y)
            for (int x = window.x + region.left; x < window.x + region.right; ++x) {
                const std::uint32_t pixel = shot.Pixel(x, y);
                if (((pixel >> 16) & 0xff) < 0x60 && ((pixel >> 8) & 0xff) < 0x60 && (pixel & 0xff) < 0x60)
                    return true;
            }
        return false;
    }
    // Whether the region shows more than one colour (something is drawn in it).
    static bool ShowsSomething(const Screenshot& shot, const WindowGeometry& window, Region region)
    {
        const std::uint32_t first = shot.Pixel(window.x + region.left, window.y + region.top);
        const int area = (region.right - region.left) * (region.bottom - region.top);
        return CountColour(shot, window, region, first) < area;
    }
    // A rectangle as the registry stores a window's place.
    static std::string Place(const WindowGeometry& window)
    {
        return std::to_string(window.x) + "," + std::to_string(window.y) + "," + std::to_string(window.x + window.width)
            + "," + std::to_string(window.y + window.height);
    }
    // A registry value's text; empty when missing.
    std::string RegistryValue(const std::string& name) const
    {
        const std::string text = m_run.UserRegistry();
        const std::string key = "\"" + name + "\"=\"";
        const std::size_t at = text.find(key);
        if (at == std::string::npos)
            return {};
        const std::size_t start = at + key.size();
        return text.substr(start, text.find('"', start) - start);
    }
    // The registry file of a user who chose the German interface.
    void SeedGermanInterface()
    {
        std::filesystem::create_directories(m_run.RegistryFolder());
        std::ofstream file(m_run.RegistryFolder() + "/HKCU.reg", std::ios::binary | std::ios::trunc);
        file << "Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CURRENT_USER\\SOFTWARE\\Kelvor\\Pandrik\\5.0]\n"
                "\"ActLang\"=\"de\"\n";
    }
    // The registry file of a user who left both windows somewhere of their own choice.
    void SeedWindowPlaces()
    {
        std::filesystem::create_directories(m_run.RegistryFolder());
        std::ofstream file(m_run.RegistryFolder() + "/HKCU.reg", std::ios::binary | std::ios::trunc);
        file << "Windows Registry Editor Version 5.00\n\n"
                "[HKEY_CURRENT_USER\\SOFTWARE\\Kelvor\\Pandrik\\5.0]\n"
                "\"WinStnd\"=\""
             << kMainPlace << "\"\n\"WinMini\"=\"" << kMiniPlace << "\"\n";
    }
    WindowGeometry StartProgram()
    {
        if (!m_run.Start(PandrikRun::ReadmeRunCommand()))
            return {};
        // A sanitized start on a loaded machine may outlast one wait; each wait ends early when
        // the program ended instead, so the whole stays bounded.
        WindowGeometry main;
        for (int wait = 0; wait < 3 && !main.found; ++wait)
            main = m_run.WaitForWindow(kTitle);
        return main;
    }
};

TEST_F(SearchPanelsEndToEnd, FindFramesAndOptionsFromTheToolBar)
{
    const WindowGeometry main = StartProgram();
    ASSERT_TRUE(main.found) << m_run.ProgramOutput();
    const Screenshot start = m_run.TakeScreenshot(main, "start");

    // The find frame: a word typed into its edit and Enter show the word's entry.
    ASSERT_TRUE(ClickAt(main, kFindButton));
    const WindowGeometry find = m_run.WaitForWindow("Find");
    ASSERT_TRUE(find.found) << m_run.ProgramOutput();
    ASSERT_TRUE(ClickAt(find, kFindEdit));
    ASSERT_TRUE(m_run.Type("house"));
    ASSERT_TRUE(m_run.Key("Return"));
    const Screenshot found = m_run.TakeScreenshot(main, "find");
    EXPECT_TRUE(pandriktest::RegionDiffers(start, found, main, kEntryHead)) << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.Key("Escape"));

    // The advanced find: "t*" on the wildcard page lists the matching words in the results tree
    // and shows the first one's entry.
    ASSERT_TRUE(ClickAt(main, kFindAdvButton));
    const WindowGeometry advanced = m_run.WaitForWindow("Advanced find");
    ASSERT_TRUE(advanced.found) << m_run.ProgramOutput();
    ASSERT_TRUE(ClickAt(advanced, kWildcardEdit));
    ASSERT_TRUE(m_run.Type("t*"));
    ASSERT_TRUE(m_run.Key("Return"));
    const Screenshot wildcard = m_run.TakeScreenshot(main, "wildcard");
    EXPECT_TRUE(pandriktest::RegionDiffers(found, wildcard, main, kEntryHead)) << m_run.ProgramOutput();
    // The tree's rows left of the frame: many more than the one row of the plain lookup.
    EXPECT_TRUE(pandriktest::RegionDiffers(found, wildcard, main,
        {kResultsTree.left, kResultsTree.top + 20, advanced.x - main.x - 4, kResultsTree.bottom}))
        << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.Key("Escape"));

    // The search options: the frame comes centred, its OK button takes it away again.
    ASSERT_TRUE(ClickAt(main, kOptionsButton));
    const WindowGeometry options = m_run.WaitForWindow("Search options");
    ASSERT_TRUE(options.found) << m_run.ProgramOutput();
    m_run.TakeScreenshot(options, "options");
    ASSERT_TRUE(ClickAt(options, kOptionsOk));
    EXPECT_TRUE(m_run.WaitForWindow(kTitle).found);
    ASSERT_TRUE(m_run.CloseWindow(main));
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
}

TEST_F(SearchPanelsEndToEnd, PanelsShowTheirPartsAndGiveBackTheirPlace)
{
    const WindowGeometry main = StartProgram();
    ASSERT_TRUE(main.found) << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.Type("house"));
    ASSERT_TRUE(m_run.Key("Return"));
    const Screenshot entry = m_run.TakeScreenshot(main, "entry");
    // An entry without sections leaves no empty band of section tabs above it: its headword
    // takes that place.
    EXPECT_TRUE(ShowsSomething(entry, main, kSectionTabs));

    // The teacher panel takes the side panel; closing it gives back the tool bar it had.
    ASSERT_TRUE(ClickAt(main, kTeachButton));
    m_run.TakeScreenshot(main, "teacher");
    ASSERT_TRUE(ClickAt(main, kTeachClose));
    const Screenshot closed = m_run.TakeScreenshot(main, "teacher-closed");
    EXPECT_FALSE(pandriktest::RegionDiffers(entry, closed, main, kToolbarButtons));

    // The settings: every combo box and check box painted (none left a black bar).
    ASSERT_TRUE(ClickAt(main, kSettingsButton));
    const WindowGeometry settings = m_run.WaitForWindow("Settings");
    ASSERT_TRUE(settings.found) << m_run.ProgramOutput();
    const Screenshot shown = m_run.TakeScreenshot(settings, "settings");
    EXPECT_LT(LongestRun(shown, settings, {0, 0, settings.width, settings.height}, 0x000000), 40);
    ASSERT_TRUE(m_run.Key("Escape"));

    // The on-screen keyboard: its layouts listed, its keys drawn (no black panel).
    ASSERT_TRUE(ClickAt(main, kKeyboardButton));
    const WindowGeometry keyboard = m_run.WaitForWindow("On-screen keyboard");
    ASSERT_TRUE(keyboard.found) << m_run.ProgramOutput();
    const Screenshot keys = m_run.TakeScreenshot(keyboard, "keyboard");
    EXPECT_LT(LongestRun(keys, keyboard, {0, 0, keyboard.width, keyboard.height}, 0x000000), 40);
    // The layouts' combo box names the active layout.
    EXPECT_TRUE(HoldsText(keys, keyboard, {0, 0, 124, 30})) << keyboard.x << "," << keyboard.y;
    ASSERT_TRUE(m_run.CloseWindow(main));
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
}

// Each tab a user clicks is drawn pressed, releases the others of its row and turns up its page;
// the tab of the page shown at start is pressed from the start.
TEST_F(SearchPanelsEndToEnd, TabsTurnUpTheirPagesWhenClicked)
{
    const WindowGeometry main = StartProgram();
    ASSERT_TRUE(main.found) << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.Type("house"));
    ASSERT_TRUE(m_run.Key("Return"));
    ASSERT_TRUE(m_run.RunOnDisplay("xdotool mousemove --sync " + std::to_string(main.x + kRestingPlace.x) + " "
        + std::to_string(main.y + kRestingPlace.y)));
    const Screenshot results = m_run.TakeScreenshot(main, "results");

    // The side tabs: the dictionaries' list in the results tree, then the results again.
    ASSERT_TRUE(ClickAndRest(main, kDictionariesTab, main));
    const Screenshot dictionaries = m_run.TakeScreenshot(main, "dictionaries");
    EXPECT_TRUE(pandriktest::RegionDiffers(results, dictionaries, main, kResultsTree));
    EXPECT_TRUE(pandriktest::RegionDiffers(results, dictionaries, main, kDictionariesFace)) << "pressed";
    EXPECT_TRUE(pandriktest::RegionDiffers(results, dictionaries, main, kWordsFace)) << "released";
    ASSERT_TRUE(ClickAndRest(main, kWordsTab, main));
    const Screenshot words = m_run.TakeScreenshot(main, "words");
    EXPECT_TRUE(pandriktest::RegionDiffers(dictionaries, words, main, kResultsTree));
    EXPECT_FALSE(pandriktest::RegionDiffers(results, words, main, kWordsFace));
    EXPECT_FALSE(pandriktest::RegionDiffers(results, words, main, kDictionariesFace));

    // The find panel's tabs: "Found" pressed from the start; "Related" turns up its own page.
    ASSERT_TRUE(ClickAndRest(main, kRelatedTab, main));
    const Screenshot related = m_run.TakeScreenshot(main, "related");
    EXPECT_TRUE(pandriktest::RegionDiffers(words, related, main, kFoundFace)) << "Found was pressed, now released";
    EXPECT_TRUE(pandriktest::RegionDiffers(words, related, main, kRelatedFace));
    EXPECT_TRUE(pandriktest::RegionDiffers(words, related, main, kResultsTree)) << "the related page";
    ASSERT_TRUE(ClickAndRest(main, kFoundTab, main));
    const Screenshot found = m_run.TakeScreenshot(main, "found");
    EXPECT_FALSE(pandriktest::RegionDiffers(words, found, main, kFoundFace));
    EXPECT_FALSE(pandriktest::RegionDiffers(words, found, main, kRelatedFace));
    EXPECT_TRUE(pandriktest::RegionDiffers(related, found, main, kResultsTree));

    // The sets editor's direction buttons: each shows its direction's dictionaries.
    ASSERT_TRUE(ClickAt(main, kSetsEditorButton));
    const WindowGeometry editor = m_run.WaitForWindow("Dictionary sets");
    ASSERT_TRUE(editor.found) << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.RunOnDisplay("xdotool mousemove --sync " + std::to_string(main.x + kRestingPlace.x) + " "
        + std::to_string(main.y + 20)));
    const Screenshot first = m_run.TakeScreenshot(editor, "first-direction");
    ASSERT_TRUE(ClickAt(editor, kSecondDirection));
    ASSERT_TRUE(m_run.RunOnDisplay("xdotool mousemove --sync " + std::to_string(main.x + kRestingPlace.x) + " "
        + std::to_string(main.y + 20)));
    const Screenshot second = m_run.TakeScreenshot(editor, "second-direction");
    EXPECT_TRUE(pandriktest::RegionDiffers(first, second, editor, kInUseTree)) << m_run.ProgramOutput();
    EXPECT_TRUE(pandriktest::RegionDiffers(first, second, editor, kFirstDirectionFace));
    EXPECT_TRUE(pandriktest::RegionDiffers(first, second, editor, kSecondDirectionFace));
    ASSERT_TRUE(ClickAt(editor, kFirstDirection));
    ASSERT_TRUE(m_run.RunOnDisplay("xdotool mousemove --sync " + std::to_string(main.x + kRestingPlace.x) + " "
        + std::to_string(main.y + 20)));
    const Screenshot back = m_run.TakeScreenshot(editor, "first-again");
    EXPECT_FALSE(pandriktest::RegionDiffers(first, back, editor, kInUseTree));
    EXPECT_FALSE(pandriktest::RegionDiffers(first, back, editor, kFirstDirectionFace));
    ASSERT_TRUE(m_run.CloseWindow(main));
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
}

TEST_F(SearchPanelsEndToEnd, TheSetsListSwitchesSetsThroughItsRows)
{
    const WindowGeometry main = StartProgram();
    ASSERT_TRUE(main.found) << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.WaitForWindow(kFirstSetTitle).found) << m_run.ProgramOutput();
    // A word of the first set's history.
    ASSERT_TRUE(m_run.Type("house"));
    ASSERT_TRUE(m_run.Key("Return"));
    const Screenshot start = m_run.TakeScreenshot(main, "start");

    // The list drops down under its button with a row for each of the two sets.
    ASSERT_TRUE(ClickAt(main, kSetsButton));
    const Screenshot dropped = m_run.TakeScreenshot(main, "sets-list");
    const Region rows {kFirstSetRow.x - 20, kFirstSetRow.y - 8, kFirstSetRow.x + 150, kSecondSetRow.y + 8};
    ASSERT_TRUE(pandriktest::RegionDiffers(start, dropped, main, rows)) << m_run.ProgramOutput();

    // Its second row switches to the second set: the title names it.
    ASSERT_TRUE(ClickAt(main, kSecondSetRow));
    const WindowGeometry second = m_run.WaitForWindow(kSecondSetTitle);
    ASSERT_TRUE(second.found) << m_run.ProgramOutput();
    m_run.TakeScreenshot(second, "second-set");
    // A word of the second set's history.
    ASSERT_TRUE(m_run.Click(second, second.x + 140, second.y + 20));
    ASSERT_TRUE(m_run.Key("ctrl+a"));
    ASSERT_TRUE(m_run.Type("Haus"));
    ASSERT_TRUE(m_run.Key("Return"));
    m_run.TakeScreenshot(second, "second-word");

    // And the first row switches back.
    ASSERT_TRUE(ClickAt(second, kSetsButton));
    m_run.TakeScreenshot(second, "sets-list-again");
    ASSERT_TRUE(ClickAt(second, kFirstSetRow));
    const WindowGeometry first = m_run.WaitForWindow(kFirstSetTitle);
    ASSERT_TRUE(first.found) << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.CloseWindow(first));
    ASSERT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();

    // Each set kept its own history; the active set is the first again.
    EXPECT_EQ(RegistryValue("ActDict"), "0") << m_run.UserRegistry();
    EXPECT_NE(RegistryValue("Hist1").find("house"), std::string::npos) << m_run.UserRegistry();
    EXPECT_EQ(RegistryValue("Hist1").find("Haus"), std::string::npos) << m_run.UserRegistry();
    EXPECT_NE(RegistryValue("Hist2").find("Haus"), std::string::npos) << m_run.UserRegistry();
    // Each history is one value of the key, however often it was saved.
    const std::string registry = m_run.UserRegistry();
    for (const char* name : {"\"Hist1\"=", "\"Hist2\"="}) {
        const std::size_t first = registry.find(name);
        EXPECT_NE(first, std::string::npos) << name;
        EXPECT_EQ(registry.find(name, first + 1), std::string::npos) << registry;
    }
}

TEST_F(SearchPanelsEndToEnd, TheMiniWindowComesAndGoesAndBothKeepTheirPlaces)
{
    SeedWindowPlaces();
    const WindowGeometry main = StartProgram();
    ASSERT_TRUE(main.found) << m_run.ProgramOutput();
    EXPECT_EQ(Place(main), kMainPlace);

    // The mini window takes the main frame's place; a word typed into it shows its entry.
    ASSERT_TRUE(ClickAt(main, kMiniButton));
    const WindowGeometry mini = m_run.WaitForWindow(kMiniTitle);
    ASSERT_TRUE(mini.found) << m_run.ProgramOutput();
    EXPECT_EQ(Place(mini), kMiniPlace);
    const Screenshot empty = m_run.TakeScreenshot(mini, "mini");
    ASSERT_TRUE(ClickAt(mini, kMiniEdit));
    ASSERT_TRUE(m_run.Type("table"));
    ASSERT_TRUE(m_run.Key("Return"));
    const Screenshot typed = m_run.TakeScreenshot(mini, "mini-word");
    EXPECT_TRUE(pandriktest::RegionDiffers(empty, typed, mini, {4, 34, mini.width - 4, mini.height - 4}));

    // Its button brings the main frame back, where it was.
    ASSERT_TRUE(ClickAt(mini, kMiniBack));
    const WindowGeometry back = m_run.WaitForWindow(kTitle);
    ASSERT_TRUE(back.found) << m_run.ProgramOutput();
    EXPECT_EQ(Place(back), kMainPlace);
    m_run.TakeScreenshot(back, "back");
    ASSERT_TRUE(m_run.CloseWindow(back));
    ASSERT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
    EXPECT_EQ(RegistryValue("WinStnd"), kMainPlace) << m_run.UserRegistry();
    EXPECT_EQ(RegistryValue("WinMini"), kMiniPlace) << m_run.UserRegistry();

    // A restart puts both back exactly.
    const WindowGeometry again = StartProgram();
    ASSERT_TRUE(again.found) << m_run.ProgramOutput();
    EXPECT_EQ(Place(again), kMainPlace);
    ASSERT_TRUE(ClickAt(again, kMiniButton));
    const WindowGeometry miniAgain = m_run.WaitForWindow(kMiniTitle);
    ASSERT_TRUE(miniAgain.found) << m_run.ProgramOutput();
    EXPECT_EQ(Place(miniAgain), kMiniPlace);
    ASSERT_TRUE(ClickAt(miniAgain, kMiniBack));
    const WindowGeometry backAgain = m_run.WaitForWindow(kTitle);
    ASSERT_TRUE(backAgain.found) << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.CloseWindow(backAgain));
    ASSERT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
    EXPECT_EQ(RegistryValue("WinStnd"), kMainPlace) << m_run.UserRegistry();
    EXPECT_EQ(RegistryValue("WinMini"), kMiniPlace) << m_run.UserRegistry();
}

// A user of the German interface: the panels' buttons and frames come up in German from the
// start (the language pack's strings, not the skin's English), the tool bar's new captions drawn
// in their buttons.
TEST_F(SearchPanelsEndToEnd, TheGermanInterfaceNamesThePanelsInGerman)
{
    SeedGermanInterface();
    const WindowGeometry main = StartProgram();
    ASSERT_TRUE(main.found) << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.RunOnDisplay("xdotool mousemove --sync " + std::to_string(main.x + kRestingPlace.x) + " "
        + std::to_string(main.y + kRestingPlace.y)));
    const Screenshot german = m_run.TakeScreenshot(main, "german");
    // The buttons' faces hold their captions (dark strokes), none left blank by the change.
    for (const Region face : {kFindFace, kMoreFace})
        EXPECT_TRUE(HoldsText(german, main, face)) << face.left;

    // The search options and the advanced find by their German titles.
    ASSERT_TRUE(ClickAt(main, kOptionsButton));
    const WindowGeometry options = m_run.WaitForWindow("Suchoptionen");
    ASSERT_TRUE(options.found) << m_run.ProgramOutput();
    ASSERT_TRUE(ClickAt(options, kOptionsOk));
    ASSERT_TRUE(m_run.WaitForWindow(kTitle).found);
    ASSERT_TRUE(ClickAt(main, kFindAdvButton));
    ASSERT_TRUE(m_run.WaitForWindow("Erweiterte Suche").found) << m_run.ProgramOutput();
    ASSERT_TRUE(m_run.Key("Escape"));
    // The close message once more when the window tool gave up waiting on a loaded machine; the
    // program's exit is what counts.
    if (!m_run.CloseWindow(main))
        m_run.CloseWindow(main);
    EXPECT_EQ(m_run.WaitForExit(), 0) << m_run.ProgramOutput();
    EXPECT_EQ(RegistryValue("ActLang"), "de") << m_run.UserRegistry();
}

} // namespace
