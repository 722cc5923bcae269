// The main frame's binding: what it reads from the settings ("ActFont", "WinSplit", "WinStnd"),
// good and hostile, and the start show command.

#include "app/shell/MainFrameBinding.h"

#include "app/document/MainParts.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/system/Messages.h"
#include "platform/base/WinError.h"
#include "platform/reg/Registry.h"
#include "platform/win/WinUser.h"
#include "tests/app/shell/ShellFixture.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvToggleButton.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks how stored settings text becomes a font, a divider position, a window rectangle and a
// show command, and how the named components of a skin become the program's bound parts. The
// parsers are called directly with tables of good and bad input. The later tests go through the
// whole start: they write a skin built by the string helpers, create the program, store registry
// values if the case has them, and only then start it, because the start is what reads both. What
// was bound, the current font and the divider are then compared with the same rules the parser
// tables fix.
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
        // The expected flag is 0 or 1 whatever number was stored: the field "7" below comes out as
        // 1.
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
        // Each field is judged by itself, so a bad one does not spoil its neighbours.
        // "-12:x:700x:1" takes points 10, charset 1 and weight 400 from the defaults, yet still
        // italic 1 from the text.
        const auto font = ParseSavedFont(test.text, Defaults());
        // The checks below read through the optional, so an empty one has to end the test here.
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
    // Only the face is cut. The fields are still found after all 300 letters, which the 12 points
    // below prove.
    const std::string longFace(300, 'F');
    const auto font = ParseSavedFont((longFace + ":12:0:400:0:").c_str(), Defaults());
    ASSERT_TRUE(font);
    EXPECT_EQ(font->face, std::u16string(kFaceNameMax, u'F'));
    EXPECT_EQ(font->points, 12);

    // Without any text there is no saved font at all, rather than a copy of the defaults; the
    // caller can tell the two apart.
    EXPECT_FALSE(ParseSavedFont("", Defaults()));
    EXPECT_FALSE(ParseSavedFont(nullptr, Defaults()));
    // An empty face normally falls back to the default one. Here the defaults have no face either,
    // so no usable font can result, even though the other four fields are good.
    EXPECT_FALSE(ParseSavedFont(":12:0:400:0:", PdkSavedFont {}));
}

TEST(MainFrameBinding, SplitPositionAboveTheThresholdIsUsedAndClampedToTheFrame)
{
    const struct {
        const char* text;
        // A width of 0 sets no upper bound, so 136 comes back unchanged in the first row.
        INT frame;
        // 136 is the smallest position taken; 135 and below, or text that is no number, give 200.
        // The upper bound leaves 135 on the right: 800 - 135 = 665. For a frame of 200 that would
        // be 65, left of the middle, so the middle, 100, is used instead. A number that fits an
        // INT is clamped, while one too long for it counts as no number and gives 200.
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
    // The order is left, top, right, bottom, in absolute edges and not as a width and height.
    const auto good = ParseWindowRect("40,30,840,590");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->left, 40);
    EXPECT_EQ(good->top, 30);
    EXPECT_EQ(good->right, 840);
    EXPECT_EQ(good->bottom, 590);
    // The smallest rectangle accepted: one unit each way, at the origin.
    EXPECT_TRUE(ParseWindowRect("0,0,1,1"));
    EXPECT_TRUE(ParseWindowRect("10, 20, 30, 40"));
    // Wrong counts of numbers, negative edges, no width, a bottom above the top, letters, a number
    // too big for its type, an edge too far out and an empty field are each refused. There is no
    // repair of single edges: one bad number rejects the whole placement.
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
    // A null pointer is the variable not being set, and gives the same result as an empty one.
    EXPECT_EQ(StartShowCommand(nullptr), SW_SHOWNORMAL);
    EXPECT_EQ(StartShowCommand(""), SW_SHOWNORMAL);
    EXPECT_EQ(StartShowCommand("normal"), SW_SHOWNORMAL);
    EXPECT_EQ(StartShowCommand("maximized"), SW_SHOWMAXIMIZED);
    // The number of the show command is accepted as well as its word: 3 is SW_SHOWMAXIMIZED, and
    // below 2 is SW_SHOWMINIMIZED and 7 is SW_SHOWMINNOACTIVE.
    EXPECT_EQ(StartShowCommand("3"), SW_SHOWMAXIMIZED);
    EXPECT_EQ(StartShowCommand("minimized"), SW_SHOWMINIMIZED);
    EXPECT_EQ(StartShowCommand("2"), SW_SHOWMINIMIZED);
    EXPECT_EQ(StartShowCommand("minnoactive"), SW_SHOWMINNOACTIVE);
    EXPECT_EQ(StartShowCommand("7"), SW_SHOWMINNOACTIVE);
    // An unknown word must not stop the start; it falls back to the normal window.
    EXPECT_EQ(StartShowCommand("sideways"), SW_SHOWNORMAL);
}

// ---- Binding a skin's main frame ----

// Half of the 51 names, each as the component its role needs; the other half is missing.
const std::set<std::u16string>& HalfTheNames()
{
    // Must agree with HalfSkin(): its 13 toggle buttons, its 5 bound push buttons and the 7 names
    // written in the markup itself make these 25. A bindable name changed in only one of the two
    // places fails the binding test.
    static const std::set<std::u16string> names {u"ToolSplit", u"DictEdit", u"DictEntry", u"Morf",
        u"ChngLng", u"HistPrev", u"AlphaPrev", u"HistPrev2", u"AlphaPrev2", u"Entries", u"DictsTab",
        u"MisIndex", u"SenseTab", u"CompTab", u"KeybView", u"HideSplit", u"FindTabBtn",
        u"GramTabBtn", u"View1", u"View3", u"View22", u"ViewSep", u"DictCombo", u"FindTree",
        u"Toolbar"};
    return names;
}

std::string Toggle(const char* name, int id)
{
    // The name goes into the markup unescaped, as attribute and as label, so it must not hold
    // quotes, ampersands or angle brackets.
    return std::string("<toggleButton name=\"") + name + "\" id=\"" + std::to_string(id)
        + "\" width=\"40\" height=\"22\" text=\"" + name + "\"/>";
}

std::string Push(const char* name, int id)
{
    return std::string("<pushButton name=\"") + name + "\" id=\"" + std::to_string(id)
        + "\" width=\"26\" height=\"22\"/>";
}

std::string HalfSkin()
{
    std::string buttons;
    // One counter runs through both loops, so no two buttons share an id: toggles take 600 to 612,
    // push buttons 613 to 617 and "Exer" 618, clear of the ids written out in the markup.
    int id = 600;
    for (const char* name : {"ChngLng", "Entries", "DictsTab", "MisIndex", "SenseTab", "CompTab",
             "KeybView", "HideSplit", "FindTabBtn", "GramTabBtn", "View1", "View3", "View22"})
        buttons += Toggle(name, id++);
    for (const char* name : {"Morf", "HistPrev", "AlphaPrev", "HistPrev2", "AlphaPrev2"})
        buttons += Push(name, id++);
    // The teacher's button, which is no bound part.
    buttons += Push("Exer", id++);
    // The reg_key has to be the key SetUserValue() writes, or stored values would never be seen.
    // The font section supplies the face and height expected when no font is stored. The divider's
    // own 150 differs from the fallback of 200, so a test can tell that the setting's rule has
    // replaced the skin's value.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<skin name=\"BindingTest\">\n"
           " <configuration>\n"
           "  <section name=\"application\"><define name=\"reg_key\" value=\"SOFTWARE\\Kelvor\\ShellTest\"/></section>\n"
           "  <section name=\"fonts\"><define name=\"current\">"
           "<define name=\"face_name\" value=\"DejaVu Sans\"/><define name=\"height\" value=\"10\"/>"
           "<define name=\"weight\" value=\"400\"/></define></section>\n"
           " </configuration>\n"
           " <frame name=\"Main\" type=\"main\" title=\"Binding test - Kelvor Pandrik 5\" systemBorder=\"true\""
           " prefSize=\"640,400\" width=\"640\" height=\"400\">\n"
           "  <borderLayout>\n"
           "   <north><panel name=\"Toolbar\" height=\"30\"><flowLayout hGap=\"2\" vGap=\"2\" align=\"left\"/>\n"
           "    <comboBox name=\"DictCombo\" id=\"500\" width=\"120\" height=\"22\" editable=\"true\">"
           "<edit name=\"DictEdit\" id=\"501\" editable=\"true\"/>"
           "<listWnd id=\"510\" visibleItem=\"8\"><listExt id=\"511\"/></listWnd></comboBox>\n"
           "    <label name=\"ViewSep\" width=\"8\" height=\"22\" text=\"\"/>\n"
        + buttons
        + "\n   </panel></north>\n"
          "   <center><splitPanel name=\"ToolSplit\" id=\"2001\" width=\"640\" height=\"360\" orientation=\"1\""
          " dividerWidth=\"4\" dividerPos=\"150\">\n"
          "    <topLeftItem><tree name=\"FindTree\" id=\"1101\"/></topLeftItem>\n"
          "    <dividerItem/>\n"
          "    <bottomRightItem><entryWnd name=\"DictEntry\" id=\"3200\" type=\"0\" view=\"1\" split=\"true\""
          " dividerPos=\"40\"><entryHead id=\"3201\" head=\"true\"/><dividerItem/>"
          "<entryBody id=\"3202\" body=\"true\"/></entryWnd></bottomRightItem>\n"
          "   </splitPanel></center>\n"
          "  </borderLayout>\n"
          " </frame>\n"
          "</skin>\n";
}

class MainFrameBindingSkin : public shelltest::ShellTest {
protected:
    // Values under the test skin's key in the user's registry, before the start reads them.
    void SetUserValue(const char16_t* name, const char16_t* value)
    {
        HKEY key = nullptr;
        // Opens the key or creates it. A failed assertion leaves only this helper, not the calling
        // test, which then runs on without the value.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\ShellTest", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const std::u16string text(value);
        // The size is in bytes and includes the terminator: "300" is stored as (3 + 1) * 2 = 8
        // bytes. This is an expectation and not an assertion, so the key is still closed when the
        // write fails.
        EXPECT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      DWORD((text.size() + 1) * sizeof(char16_t))),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(MainFrameBindingSkin, SkinWithHalfTheNamesBindsThemAndLeavesTheRestNullAndRuns)
{
    WriteSkinText(HalfSkin());
    Create();
    ASSERT_TRUE(Start());
    PdkMainParts& parts = PdkBoundParts();
    // While the program runs, the pointer form gives the very block the reference form does; it
    // turns null at the end of the test.
    EXPECT_EQ(PdkMainPartsBlock(), &parts);
    EXPECT_TRUE(parts.mainFrame);
    int bound = 0;
    // The slots have different pointer types, so the visitor takes each as a generic reference to
    // a pointer.
    ForEachPdkMainPart(parts, [&](const WCHAR* name, auto*& slot) {
        const bool wanted = HalfTheNames().count(name) > 0;
        // Checked both ways: a name in the skin must have filled its slot, and a name left out
        // must have left it null.
        EXPECT_EQ(slot != nullptr, wanted) << WideToUtf8(name);
        bound += slot ? 1 : 0;
    });
    // The loop sees only names that have a slot. Without this count, a name in the set that no
    // slot carries would go unnoticed.
    EXPECT_EQ(bound, int(HalfTheNames().size()));
    ASSERT_TRUE(parts.dictEntry);
    EXPECT_EQ(parts.dictEntry->GetTextCapacity(), kEntryTextCapacity);
    // The skin marks no toggle as selected, so it is the start that pressed this one.
    EXPECT_TRUE(parts.view1 && parts.view1->IsSelected());
    EXPECT_TRUE(IsWindowVisible(MainWindow()));
    // Without entry lists of the user's own there is nothing to teach.
    auto* exercise = dynamic_cast<CKvContainer*>(m_app->FindComponent(u"Exer"));
    // The button has no slot among the parts and has to be found by name. The cast also gives null
    // when the component is of another kind.
    ASSERT_TRUE(exercise);
    EXPECT_TRUE(exercise->IsDisabled());

    // The program runs on it: typing, painting, closing. The find field has the keys at once.
    ASSERT_TRUE(parts.dictEdit);
    // The start itself has to give the focus; nothing in this test has clicked or set it.
    EXPECT_EQ(GetFocus(), parts.dictEdit->GetSafeHwnd());
    parts.dictEdit->SetText(u"house", true);
    PumpWaitingMessages();
    const auto picture = headless::Capture(MainWindow());
    EXPECT_TRUE(picture);
    // Posted and not sent, so that RunLoop() below takes the message itself and ends through the
    // ordinary way out, with exit code 0.
    PostMessageW(MainWindow(), WM_CLOSE, 0, 0);
    EXPECT_EQ(RunLoop(), 0);
    EXPECT_EQ(PdkMainPartsBlock(), nullptr);
}

TEST_F(MainFrameBindingSkin, SkinWithoutAMainFrameSaysSoAndStartsNothing)
{
    // Well-formed and with its registry key, so that the missing main frame is the only reason for
    // the start to fail.
    WriteSkinText("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin name=\"None\">\n"
                  " <configuration><section name=\"application\"><define name=\"reg_key\""
                  " value=\"SOFTWARE\\Kelvor\\ShellTest\"/></section></configuration>\n"
                  " <components></components>\n</skin>\n");
    Create();
    EXPECT_FALSE(Start());
    // back() on an empty list is undefined, so the test has to end here if no box was shown.
    ASSERT_FALSE(shelltest::Boxes().empty());
    EXPECT_EQ(shelltest::Boxes().back(), kNoMainFrameMessage);
    EXPECT_FALSE(PdkBoundParts().mainFrame);
}

// One start of the program: what is stored beforehand and what must come of it. Charset, weight
// and italic are not compared here; the parser's own table covers them.
struct RegistryCase {
    const char16_t* actFont; // nullptr: none stored
    // Null again means that no value is stored, which is not the same input as an empty text.
    const char16_t* winSplit;
    const char16_t* face; // the face of the current font after the start
    INT points;
    INT split; // the tool bar split's position; -1: at most the frame's width minus 135
};

// Adds only the parameter; the skin helpers and SetUserValue() come from the base.
class MainFrameBindingRegistry : public MainFrameBindingSkin,
                                 public ::testing::WithParamInterface<RegistryCase> {
};

TEST_P(MainFrameBindingRegistry, SavedFontAndSplitAreReadBounded)
{
    const RegistryCase& test = GetParam();
    WriteSkinText(HalfSkin());
    Create();
    // Values are written between Create() and Start(); after the start they would come too late to
    // be read.
    if (test.actFont)
        SetUserValue(u"ActFont", test.actFont);
    if (test.winSplit)
        SetUserValue(u"WinSplit", test.winSplit);
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_app->CurrentFont().face, test.face);
    EXPECT_LE(m_app->CurrentFont().face.size(), kFaceNameMax);
    // The stored points arrive as the font's height without conversion.
    EXPECT_EQ(m_app->CurrentFont().height, test.points);
    ASSERT_TRUE(PdkBoundParts().toolSplit);
    const INT split = PdkBoundParts().toolSplit->GetDividerLocation();
    if (test.split >= 0) {
        EXPECT_EQ(split, test.split);
    } else {
        // The width of the client area is known only once the window exists, so the clamped case
        // is checked as a range.
        RECT client {};
        GetClientRect(MainWindow(), &client);
        EXPECT_GT(split, 135);
        // The same margin as in the parser's table, now measured on the real window: a client
        // width of 640 would allow at most 505.
        EXPECT_LE(split, client.right - 135);
    }
}

// The first row stores nothing and shows the plain defaults. A text of separators alone gives
// those same defaults, since every field is empty. 99999999 still fits an INT and is clamped to
// the window, while the longer row of nines does not fit and gives 200.
INSTANTIATE_TEST_SUITE_P(GoodAndHostile, MainFrameBindingRegistry,
    ::testing::Values(RegistryCase {nullptr, nullptr, u"DejaVu Sans", 10, 200},
        RegistryCase {u"DejaVu Serif:12:0:700:0:", u"300", u"DejaVu Serif", 12, 300},
        RegistryCase {u"DejaVu Serif:14", u"136", u"DejaVu Serif", 14, 136},
        RegistryCase {u"DejaVu Serif:14:0", u"135", u"DejaVu Serif", 14, 200},
        RegistryCase {u"DejaVu Serif:-3:999:-7:9:", u"-5", u"DejaVu Serif", 10, 200},
        RegistryCase {u"::::::::::", u"abc", u"DejaVu Sans", 10, 200},
        RegistryCase {u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA:12:0:400:0:",
            u"99999999", u"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", 12, -1},
        RegistryCase {u"DejaVu Sans:12:0:400:0:", u"99999999999999999999999", u"DejaVu Sans", 12, 200}));

} // namespace
