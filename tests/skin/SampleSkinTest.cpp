// The sample skin as the program loads it: the container built at build time, parsed by the
// builder with every element handler, gives a main frame whose components carry the names the
// application binds, and paints the colours of its images and configuration.

#include "engine/text/EngineText.h"
#include "entryview/window/CKvEntryWnd.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/CKvString.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvFont.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Rect.h"
#include "platform/gdi/Surface.h"
#include "platform/headless/Headless.h"
#include "platform/text/Text.h"
#include "tests/skin/SkinFixture.h"
#include "toolkit/controls/CKvCheckBox.h"
#include "toolkit/controls/CKvEdit.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvMultiEdit.h"
#include "toolkit/controls/CKvPushButton.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvSlideBar.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvWndSettings.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvTextDataModel.h"
#include "toolkit/windows/CKvPanel.h"
#include "tools/langpack/LangPackSource.h"
#include "tools/skinimages/SkinImages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace skintest {
namespace {

class SampleSkin : public SkinTest {
protected:
    SampleSkin()
    {
        m_sampleLoader = std::make_unique<CKvDirMBXLoader>(
            Utf8ToWideText(PDK_SAMPLE_SKIN_FOLDER).c_str(), Utf8ToWideText(PDK_SAMPLE_SKIN_CONTAINER).c_str());
        m_script.SetSkinLoader(m_sampleLoader.get());
        GetBmpCache()->SetSkinSource(true);
    }
    ~SampleSkin() override
    {
        m_script.SetSkinLoader(nullptr);
        GetBmpCache()->SetSkinSource(false);
    }

    static std::u16string Utf8ToWideText(const char* text)
    {
        std::string narrow(text);
        return std::u16string(narrow.begin(), narrow.end());
    }

    // The "skin" entry of the container, parsed; its result (0: read whole and closed).
    INT LoadSkin()
    {
        std::vector<BYTE> buffer(1 << 20);
        INT size = 0;
        BYTE type = 0;
        if (!m_sampleLoader->ReadFromAny(nullptr, u"skin", &type, buffer.data(), &size, INT(buffer.size())))
            return -100;
        return Parse(std::string(reinterpret_cast<const char*>(buffer.data()), std::size_t(size)));
    }

    // The user dictionary's frame built and shown at a size of its own; false when not built.
    bool ShowUserDictionaryFrame()
    {
        CKvFrame* frame = m_builder->BuildFrame(u"UsrDict");
        if (!frame)
            return false;
        SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, 460, 420, SWP_NOZORDER);
        ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
        headless::RunUntilIdle();
        return true;
    }

    std::unique_ptr<CKvDirMBXLoader> m_sampleLoader;
};

struct BoundName {
    const WCHAR* name;
    const char* kind;
    std::function<bool(CKvContainer*)> isKind;
};

template <typename T> std::function<bool(CKvContainer*)> Is()
{
    return [](CKvContainer* component) { return dynamic_cast<T*>(component) != nullptr; };
}

TEST_F(SampleSkin, BuildsTheMainFrameWithEveryBoundName)
{
    ASSERT_EQ(LoadSkin(), 0);
    EXPECT_EQ(m_listener.events, (std::vector<std::string> {"localize", "bind"}));
    ASSERT_TRUE(m_builder->GetMainFrame());
    // Only the word list's model, which the lookup road registers, is not known yet.
    for (const std::string& line : Diagnostics())
        EXPECT_NE(line.find("SimpleDictListDataModel"), std::string::npos) << line;
    EXPECT_EQ(CountDiagnostics("SimpleDictListDataModel"), 1u);

    const std::vector<BoundName> names {
        {u"MainSplit", "split panel", Is<CKvSplitPanel>()},
        {u"ToolSplit", "split panel", Is<CKvSplitPanel>()},
        {u"RelsSplit", "split panel", Is<CKvSplitPanel>()},
        {u"FtxSplit", "split panel", Is<CKvSplitPanel>()},
        {u"DictEdit", "edit", Is<CKvEdit>()},
        {u"DictEdit2", "edit", Is<CKvEdit>()},
        {u"DictEntry", "entry window", Is<CKvEntryWnd>()},
        {u"FtxEntryWnd", "entry window", Is<CKvEntryWnd>()},
        {u"Morf", "push button", Is<CKvPushButton>()},
        {u"Morf2", "push button", Is<CKvPushButton>()},
        {u"ChngLng", "toggle button", Is<CKvToggleButton>()},
        {u"ChngLng2", "toggle button", Is<CKvToggleButton>()},
        {u"HistPrev", "push button", Is<CKvPushButton>()},
        {u"HistNext", "push button", Is<CKvPushButton>()},
        {u"AlphaPrev", "push button", Is<CKvPushButton>()},
        {u"AlphaNext", "push button", Is<CKvPushButton>()},
        {u"HistPrev2", "push button", Is<CKvPushButton>()},
        {u"HistNext2", "push button", Is<CKvPushButton>()},
        {u"AlphaPrev2", "push button", Is<CKvPushButton>()},
        {u"AlphaNext2", "push button", Is<CKvPushButton>()},
        {u"Entries", "toggle button", Is<CKvToggleButton>()},
        {u"FtxTab", "toggle button", Is<CKvToggleButton>()},
        {u"DictsTab", "toggle button", Is<CKvToggleButton>()},
        {u"MisType", "toggle button", Is<CKvToggleButton>()},
        {u"MisIndex", "toggle button", Is<CKvToggleButton>()},
        {u"GramTab", "toggle button", Is<CKvToggleButton>()},
        {u"SenseTab", "toggle button", Is<CKvToggleButton>()},
        {u"DerivTab", "toggle button", Is<CKvToggleButton>()},
        {u"CompTab", "toggle button", Is<CKvToggleButton>()},
        {u"IndexTab", "toggle button", Is<CKvToggleButton>()},
        {u"KeybView", "toggle button", Is<CKvToggleButton>()},
        {u"KeybView2", "toggle button", Is<CKvToggleButton>()},
        {u"HideSplit", "toggle button", Is<CKvToggleButton>()},
        {u"FindTabbedPanel", "tabbed panel", Is<CKvTabbedPanel>()},
        {u"FindTabBtn", "toggle button", Is<CKvToggleButton>()},
        {u"RelsTabBtn", "toggle button", Is<CKvToggleButton>()},
        {u"GramTabBtn", "toggle button", Is<CKvToggleButton>()},
        {u"View1", "toggle button", Is<CKvToggleButton>()},
        {u"View2", "toggle button", Is<CKvToggleButton>()},
        {u"View3", "toggle button", Is<CKvToggleButton>()},
        {u"View12", "toggle button", Is<CKvToggleButton>()},
        {u"View22", "toggle button", Is<CKvToggleButton>()},
        {u"View32", "toggle button", Is<CKvToggleButton>()},
        {u"ViewSep", "label", Is<CKvLabel>()},
        {u"ViewSep2", "label", Is<CKvLabel>()},
        {u"DictCombo", "combo box", Is<CKvComboBox>()},
        {u"DictCombo2", "combo box", Is<CKvComboBox>()},
        {u"FindTree", "tree", Is<CKvTree>()},
        {u"RelsTree", "tree", Is<CKvTree>()},
        {u"Toolbar", "panel", Is<CKvPanel>()},
        {u"Toolbar2", "panel", Is<CKvPanel>()},
        {u"Whisper", "pop-up list", Is<CKvListWnd>()},
    };
    for (const BoundName& bound : names) {
        CKvContainer* component = Find(bound.name);
        ASSERT_TRUE(component) << std::string(bound.name, bound.name + std::char_traits<char16_t>::length(bound.name));
        EXPECT_TRUE(bound.isKind(component))
            << std::string(bound.name, bound.name + std::char_traits<char16_t>::length(bound.name))
            << " is not a " << bound.kind;
    }

    // Ids the application's listeners recognise.
    EXPECT_EQ(Find(u"DictEdit")->GetId(), 501);
    EXPECT_EQ(Find(u"DictEdit2")->GetId(), 502);
    EXPECT_EQ(Find(u"WordList")->GetId(), 3232);
    // The pop-up starts hidden; the second tool bar too.
    EXPECT_FALSE(Find(u"Whisper")->IsVisible());
    EXPECT_FALSE(Find(u"Toolbar2")->IsVisible());
    EXPECT_TRUE(Find(u"Toolbar")->IsVisible());
    // The edit sits in its combo box, the word list in the first page of the side tabs.
    auto* combo = dynamic_cast<CKvComboBox*>(Find(u"DictCombo"));
    EXPECT_EQ(static_cast<CKvContainer*>(combo->GetEdit()), Find(u"DictEdit"));
}

// The pixel at (x, y) of a component's window, in the main frame's capture.
std::uint32_t PixelOf(const Surface& image, HWND frame, CKvContainer* component, INT x, INT y)
{
    POINT point {x, y};
    MapWindowPoints(component->GetClientWindow(), frame, &point, 1);
    return image.Pixel(point.x, point.y) & 0xffffffu;
}

std::uint32_t ImagePixel(const char* name, INT x, INT y)
{
    for (const SkinImage& drawn : DrawSampleSkinImages())
        if (drawn.name == name)
            return drawn.image.argb[std::size_t(y) * std::size_t(drawn.image.width) + std::size_t(x)] & 0xffffffu;
    return 0xdeadbeef;
}

TEST_F(SampleSkin, MainFramePaintsTheColoursOfItsImagesAndConfiguration)
{
    ASSERT_EQ(LoadSkin(), 0);
    CKvFrame* frame = m_builder->GetMainFrame();
    ASSERT_TRUE(frame);
    const HWND window = frame->GetSafeHwnd();
    // Wide enough for the tool bar's buttons in one row, its image stretched over 34 pixels.
    SetWindowPos(window, nullptr, 0, 0, 1000, 560, SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);
    const auto image = headless::Capture(window);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->Width(), 1000);
    ASSERT_EQ(image->Height(), 560);

    // The tool bar's background: its image stretched over the bar, seen at the bar's free end.
    CKvContainer* toolbar = Find(u"Toolbar");
    RECT bar {};
    GetClientRect(toolbar->GetClientWindow(), &bar);
    EXPECT_EQ(PixelOf(*image, window, toolbar, bar.right - 3, 17), ImagePixel("images/toolbar.png", 1, 17));
    // The search field's line border in the skin's colour, its inside white.
    CKvContainer* edit = Find(u"DictEdit");
    RECT field {};
    GetClientRect(edit->GetClientWindow(), &field);
    EXPECT_EQ(PixelOf(*image, window, edit, 0, field.bottom / 2), SkinPalette::kEditBorder);
    EXPECT_EQ(PixelOf(*image, window, edit, field.right / 2, field.bottom / 2), 0xffffffu);
    // The word list's and the entry window's backgrounds.
    CKvContainer* list = Find(u"WordList");
    RECT rows {};
    GetClientRect(list->GetClientWindow(), &rows);
    EXPECT_EQ(PixelOf(*image, window, list, rows.right / 2, rows.bottom - 20), SkinPalette::kListBackground);
    auto* entry = dynamic_cast<CKvEntryWnd*>(Find(u"DictEntry"));
    ASSERT_TRUE(entry && entry->GetBodyScrollPanel());
    CKvContainer* body = entry->GetBodyScrollPanel();
    RECT page {};
    GetClientRect(body->GetClientWindow(), &page);
    EXPECT_EQ(PixelOf(*image, window, body, page.right / 3, page.bottom / 2), SkinPalette::kEntryBackground);
    // The main split's divider: the strip's fill and its grip.
    auto* split = dynamic_cast<CKvSplitPanel*>(Find(u"MainSplit"));
    ASSERT_TRUE(split && split->GetDivider());
    CKvContainer* divider = split->GetDivider();
    RECT strip {};
    GetClientRect(divider->GetClientWindow(), &strip);
    ASSERT_GT(strip.bottom, 100);
    EXPECT_EQ(PixelOf(*image, window, divider, 0, 3), SkinPalette::kDividerFill);
}

// The program's German strings by number, as the language pack carries them (engine text read
// with its escapes).
const std::map<INT, std::u16string>& GermanStrings()
{
    static const std::map<INT, std::u16string> strings = [] {
        std::map<INT, std::u16string> read;
        std::ifstream file(PDK_GERMAN_STRINGS, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        auto source = ParseLanguageStrings(text);
        if (!source)
            return read;
        const int mode = TextGetEncodingMode();
        TextSetEncodingMode(kEncodingEscapes);
        for (const LanguageEntrySource& entry : source->tables[0]) {
            std::vector<WCHAR> wide(entry.text.size() + 1, 0);
            NarrowToWide(entry.text.c_str(), wide.data(), INT(wide.size()), kEncodingEngine);
            read[INT(entry.second)] = wide.data();
        }
        TextSetEncodingMode(mode);
        return read;
    }();
    return strings;
}

// Room a button's frame takes at each side of its caption.
constexpr int kCaptionMargin = 3;

void GermanString(INT number, WCHAR* buffer, INT size)
{
    const auto found = GermanStrings().find(number);
    const std::u16string text = found == GermanStrings().end() ? std::u16string() : found->second;
    const std::size_t copied = std::min(text.size(), std::size_t(size - 1));
    std::copy_n(text.data(), copied, buffer);
    buffer[copied] = 0;
}

// Every tab button's and tool button's caption fits its button in the main frame's layout, in
// the font it paints with, in the skin's own words and in German (the longer words): none is cut
// at its sides, at the default size and at a small one.
TEST_F(SampleSkin, CaptionsFitTheirButtonsInEitherLanguage)
{
    ASSERT_GT(GermanStrings().size(), 100u);
    ASSERT_EQ(LoadSkin(), 0);
    CKvFrame* frame = m_builder->GetMainFrame();
    ASSERT_TRUE(frame);
    ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
    const KvLocalizationHooks skinWords = GetLocalizationHooks();
    KvLocalizationHooks german = skinWords;
    german.getLanguageString = &GermanString;
    struct Language {
        const char* name;
        const KvLocalizationHooks* hooks;
    };
    for (const Language& language : {Language {"the skin's words", &skinWords}, Language {"German", &german}}) {
        SetLocalizationHooks(*language.hooks);
        m_script.RelocalizeAll();
        for (const SIZE& size : {SIZE {800, 560}, SIZE {640, 480}}) {
            SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER);
            headless::RunUntilIdle();
            int measured = 0;
            for (const WCHAR* name : {u"Entries", u"FtxTab", u"DictsTab", u"MisType", u"MisIndex",
                     u"GramTab", u"FindTabBtn", u"RelsTabBtn", u"GramTabBtn", u"FindBtn", u"FindAdvBtn",
                     u"OptBtn", u"Exer", u"HelpBtn", u"SettBtn", u"AboutBtn", u"FindBtn2",
                     u"FindAdvBtn2", u"OptBtn2", u"HelpBtn2", u"SettBtn2", u"AboutBtn2"}) {
                SCOPED_TRACE(std::string(language.name) + ", " + std::to_string(size.cx) + " wide: "
                    + toolkittest::Narrow(name));
                auto* button = dynamic_cast<CKvContainer*>(Find(name));
                ASSERT_TRUE(button);
                CKvTextDataModel* model = button->AsTextDataModel();
                std::u16string caption(128, u'\0');
                if (model)
                    model->GetText(caption.data(), INT(caption.size()));
                caption.resize(std::char_traits<char16_t>::length(caption.c_str()));
                CKvFont* font = button->GetFont(0);
                const HWND window = button->GetClientWindow();
                if (caption.empty() || !font || !IsWindowVisible(window))
                    continue;
                RECT client {};
                GetClientRect(window, &client);
                // The button's frame takes a few pixels at each side.
                const int width = TextWidth(button, font, caption) + 2 * kCaptionMargin;
                EXPECT_LE(width, client.right - client.left)
                    << "caption \"" << toolkittest::Narrow(caption.c_str()) << "\" needs " << width << " pixels";
                // Nor is the button cut by the bar or panel that holds it.
                RECT inner {};
                GetWindowRect(window, &inner);
                for (CKvContainer* holder = button->GetParentComponent(); holder; holder = holder->GetParentComponent()) {
                    RECT outer {};
                    GetWindowRect(holder->GetClientWindow(), &outer);
                    EXPECT_TRUE(inner.left >= outer.left && inner.right <= outer.right)
                        << "button " << inner.left << ".." << inner.right << " in "
                        << toolkittest::Narrow(holder->GetName()) << " " << outer.left << ".." << outer.right;
                }
                ++measured;
            }
            EXPECT_GE(measured, 4);
        }
    }
    SetLocalizationHooks(skinWords);
}

// The teacher takes both tool bars away, as it does when it opens; its panel keeps help, the
// settings and closing the program on view, wholly inside the side panel and beside no other.
TEST_F(SampleSkin, TheTeacherPanelKeepsHelpSettingsAndClose)
{
    ASSERT_EQ(LoadSkin(), 0);
    CKvFrame* frame = m_builder->GetMainFrame();
    ASSERT_TRUE(frame);
    SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, 960, 600, SWP_NOZORDER);
    ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
    auto* pages = dynamic_cast<CKvTabbedPanel*>(Find(u"TreeTab"));
    CKvContainer* side = Find(u"SidePanel");
    ASSERT_TRUE(pages && side);
    for (const WCHAR* bar : {u"Toolbar", u"Toolbar2"}) {
        CKvContainer* component = Find(bar);
        ASSERT_TRUE(component);
        component->SetVisible(false, false, true);
    }
    pages->SetSelectedIndex(1, false);
    headless::RunUntilIdle();
    RECT panel {};
    GetWindowRect(side->GetClientWindow(), &panel);
    std::vector<RECT> faces;
    for (const WCHAR* name : {u"TeachClose", u"TeachHelp", u"TeachSett", u"TeachQuit"}) {
        SCOPED_TRACE(toolkittest::Narrow(name));
        CKvContainer* button = Find(name);
        ASSERT_TRUE(button);
        EXPECT_TRUE(IsWindowVisible(button->GetClientWindow()));
        RECT face {};
        GetWindowRect(button->GetClientWindow(), &face);
        RECT inside {};
        ASSERT_TRUE(IntersectRect(&inside, &face, &panel));
        EXPECT_TRUE(EqualRect(&inside, &face));
        for (const RECT& other : faces) {
            RECT overlap {};
            EXPECT_FALSE(IntersectRect(&overlap, &face, &other));
        }
        faces.push_back(face);
    }
}

// The main tool bar's buttons at the main frame's widths down to its narrowest: one row 4 pixels
// from the bar's top when the window is wide enough; in a narrower window the buttons wrap to
// further rows and the top strip grows to hold them, so that every button stays wholly on view,
// beside no other, above the panels below the bar.
TEST_F(SampleSkin, EveryToolBarButtonStaysOnTheBar)
{
    ASSERT_EQ(LoadSkin(), 0);
    CKvFrame* frame = m_builder->GetMainFrame();
    ASSERT_TRUE(frame);
    CKvContainer* strip = Find(u"TopBar");
    CKvContainer* below = Find(u"MainSplit");
    ASSERT_TRUE(strip && below);
    ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
    // 560: the frame's least width in the skin.
    for (const int width : {1280, 960, 800, 560}) {
        SCOPED_TRACE(width);
        SetWindowPos(frame->GetSafeHwnd(), nullptr, 0, 0, width, 560, SWP_NOZORDER);
        headless::RunUntilIdle();
        RECT bar {};
        GetWindowRect(strip->GetClientWindow(), &bar);
        RECT rest {};
        GetWindowRect(below->GetClientWindow(), &rest);
        EXPECT_GE(rest.top, bar.bottom);
        if (width >= 960) {
            EXPECT_EQ(bar.bottom - bar.top, 34);
        }
        std::vector<RECT> faces;
        for (const WCHAR* name : {u"HistPrev", u"HistNext", u"AlphaPrev", u"AlphaNext", u"View1",
                 u"View2", u"View3", u"Morf", u"KeybView", u"Dicts", u"MiniBtn", u"HideSplit",
                 u"FindBtn", u"FindAdvBtn", u"OptBtn", u"Exer", u"HelpBtn", u"SettBtn", u"AboutBtn",
                 u"Appe", u"CloseBtn"}) {
            SCOPED_TRACE(toolkittest::Narrow(name));
            CKvContainer* button = Find(name);
            ASSERT_TRUE(button);
            if (!button->IsVisible(false))
                continue;
            RECT face {};
            GetWindowRect(button->GetClientWindow(), &face);
            EXPECT_GE(face.top, bar.top + 4);
            EXPECT_LE(face.bottom, bar.bottom);
            EXPECT_GE(face.left, bar.left);
            EXPECT_LE(face.right, bar.right);
            if (width >= 960) {
                EXPECT_EQ(face.top - bar.top, 4);
            }
            for (const RECT& other : faces) {
                RECT overlap {};
                EXPECT_FALSE(IntersectRect(&overlap, &face, &other));
            }
            faces.push_back(face);
        }
        ASSERT_GT(faces.size(), 10u);
    }
}

// Every scrolling component of the main frame, the word list's pop-ups among them, gets a vertical
// bar with both arrows, both track parts and a thumb, 14 pixels broad.
TEST_F(SampleSkin, EveryVerticalScrollBarHasItsFiveParts)
{
    ASSERT_EQ(LoadSkin(), 0);
    CKvFrame* frame = m_builder->GetMainFrame();
    ASSERT_TRUE(frame);
    std::vector<CKvScrollPanel*> panels;
    const std::function<void(CKvContainer*)> walk = [&](CKvContainer* container) {
        if (auto* panel = dynamic_cast<CKvScrollPanel*>(container))
            panels.push_back(panel);
        if (auto* combo = dynamic_cast<CKvComboBox*>(container))
            if (CKvListWnd* popup = combo->GetDropDown(); popup && popup->GetList())
                panels.push_back(popup->GetList());
        for (CKvContainer* child = container->GetFirstChild(); child; child = child->GetNextSibling(false))
            walk(child);
    };
    walk(frame);
    int bars = 0;
    for (CKvScrollPanel* panel : panels) {
        // A bar the panel never shows (the entry's head) needs no parts.
        CKvScrollBar* bar = panel->GetScrollBar(1);
        if (!bar || panel->GetVerticalPolicy() == CKvScrollPanel::kVerticalNever)
            continue;
        // Named by itself or by the nearest named component around it.
        std::u16string name = u"(unnamed)";
        for (HWND at = panel->GetSafeHwnd(); at; at = GetParent(at))
            if (CKvContainer* named = CKvContainer::FromWindow(at); named && named->GetName()) {
                name = named->GetName();
                break;
            }
        SCOPED_TRACE(toolkittest::Narrow(name.c_str()));
        for (INT part = CKvScrollBar::kFirstArrow; part <= CKvScrollBar::kTrackAfter; ++part)
            EXPECT_TRUE(bar->GetPart(part)) << "part " << part;
        EXPECT_EQ(bar->GetPreferredWidth(), 14);
        ++bars;
    }
    // The word, full-text and index lists, the dictionary and results trees, the entries' bodies
    // and the combo boxes' pop-ups at least.
    EXPECT_GE(bars, 12);
}

// The word list's scroll bar paints its thumb over the track and moves it down as the list
// scrolls, by the list itself, by a press on the track below the thumb and by the down arrow.
TEST_F(SampleSkin, WordListScrollBarDrawsItsThumbAndMovesItWithTheList)
{
    ASSERT_EQ(LoadSkin(), 0);
    CKvFrame* frame = m_builder->GetMainFrame();
    ASSERT_TRUE(frame);
    const HWND window = frame->GetSafeHwnd();
    SetWindowPos(window, nullptr, 0, 0, 800, 560, SWP_NOZORDER);
    ShowWindow(window, SW_SHOW);
    auto* list = dynamic_cast<CKvListExt*>(Find(u"WordList"));
    ASSERT_TRUE(list);
    for (int item = 0; item < 200; ++item) {
        const std::u16string text = u"word " + Utf8ToWideText(std::to_string(item).c_str());
        list->AddItem(text.c_str(), nullptr, true);
    }
    list->UpdateScrollRanges();
    headless::RunUntilIdle();
    CKvScrollBar* bar = list->GetScrollBar(1);
    ASSERT_TRUE(bar);
    ASSERT_TRUE(IsWindowVisible(bar->GetSafeHwnd()));
    CKvWndSimple* thumb = bar->GetPart(CKvScrollBar::kThumb);
    CKvWndSimple* after = bar->GetPart(CKvScrollBar::kTrackAfter);
    CKvWndSimple* down = bar->GetPart(CKvScrollBar::kSecondArrow);
    ASSERT_TRUE(thumb && after && down);

    const auto thumbTop = [&] {
        RECT rect {};
        GetWindowRect(thumb->GetSafeHwnd(), &rect);
        return rect.top;
    };
    // Frame coordinates of a point of a bar part, and the colour painted there.
    const auto pixelAt = [&](const Surface& image, CKvWndSimple* part, INT x, INT y) {
        return PixelOf(image, window, part, x, y);
    };
    const auto centreOf = [](CKvWndSimple* part) {
        RECT rect {};
        GetWindowRect(part->GetSafeHwnd(), &rect);
        return POINT {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    };
    RECT bounds {};
    GetClientRect(bar->GetSafeHwnd(), &bounds);
    EXPECT_EQ(bounds.right, 14);

    auto image = headless::Capture(window);
    ASSERT_TRUE(image);
    const INT first = thumbTop();
    // The thumb's middle row and the track beside it, in the colours of their images.
    RECT thumbRect {};
    GetClientRect(thumb->GetSafeHwnd(), &thumbRect);
    ASSERT_GT(thumbRect.bottom, 8);
    EXPECT_EQ(pixelAt(*image, thumb, 7, thumbRect.bottom / 2), ImagePixel("images/sb_thumb_norm.png", 7, 5));
    EXPECT_EQ(pixelAt(*image, thumb, 0, thumbRect.bottom / 2), SkinPalette::kButtonEdge);
    EXPECT_EQ(pixelAt(*image, after, 7, 2), SkinPalette::kScrollTrack);
    const POINT onThumb {7, thumbRect.bottom / 2};

    // The list scrolled on its own: the bar follows it.
    list->SetTopIndex(60);
    headless::RunUntilIdle();
    const INT scrolled = thumbTop();
    EXPECT_GT(scrolled, first);
    EXPECT_EQ(bar->GetValue(), list->GetTopIndex());
    image = headless::Capture(window);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(*image, thumb, onThumb.x, onThumb.y), ImagePixel("images/sb_thumb_norm.png", 7, 5));

    // A press on the track below the thumb pages the list down.
    const INT top = list->GetTopIndex();
    headless::Click(centreOf(after));
    headless::RunUntilIdle();
    EXPECT_GT(list->GetTopIndex(), top);
    const INT paged = thumbTop();
    EXPECT_GT(paged, scrolled);

    // The down arrow steps it by a line.
    const INT before = list->GetTopIndex();
    headless::Click(centreOf(down));
    headless::RunUntilIdle();
    EXPECT_GT(list->GetTopIndex(), before);
    EXPECT_GE(thumbTop(), paged);
    image = headless::Capture(window);
    ASSERT_TRUE(image);
    EXPECT_EQ(pixelAt(*image, thumb, onThumb.x, onThumb.y), ImagePixel("images/sb_thumb_norm.png", 7, 5));
}

// The teacher's speed bar has a thumb of the size its skin gives, not a one-pixel dot.
TEST_F(SampleSkin, SpeedSlideBarHasAThumbToDrag)
{
    ASSERT_EQ(LoadSkin(), 0);
    auto* bar = dynamic_cast<CKvSlideBar*>(Find(u"SpeedSlide"));
    ASSERT_TRUE(bar && bar->GetThumb());
    RECT thumb {};
    GetClientRect(bar->GetThumb()->GetSafeHwnd(), &thumb);
    EXPECT_EQ(thumb.right, 12);
    EXPECT_EQ(thumb.bottom, 22);
}

// The user dictionary's multi-line edit has its own scroll bar, with the skin's five parts, at
// its right edge.
TEST_F(SampleSkin, MultiLineEditHasItsScrollBarAtItsRightEdge)
{
    ASSERT_EQ(LoadSkin(), 0);
    ASSERT_TRUE(ShowUserDictionaryFrame());
    auto* edit = dynamic_cast<CKvMultiEdit*>(Find(u"UDEdit"));
    ASSERT_TRUE(edit);
    CKvScrollBar* bar = edit->GetScrollBar();
    ASSERT_TRUE(bar);
    for (INT part = CKvScrollBar::kFirstArrow; part <= CKvScrollBar::kTrackAfter; ++part)
        EXPECT_TRUE(bar->GetPart(part)) << "part " << part;
    RECT field {};
    RECT strip {};
    GetWindowRect(edit->GetSafeHwnd(), &field);
    GetWindowRect(bar->GetSafeHwnd(), &strip);
    EXPECT_GT(field.right - field.left, 100);
    EXPECT_GE(strip.left, field.right - 20);
    EXPECT_LE(strip.right, field.right);
    EXPECT_GT(strip.bottom - strip.top, (field.bottom - field.top) / 2);
}

// A check box of the sample skin shows whether it is ticked: its box holds the tick's ink when
// checked and none when not (the user dictionary's "Hide the fields", ticked from the start).
TEST_F(SampleSkin, CheckBoxesShowTheirTick)
{
    ASSERT_EQ(LoadSkin(), 0);
    ASSERT_TRUE(ShowUserDictionaryFrame());
    auto* box = dynamic_cast<CKvCheckBox*>(Find(u"UsrAdvHide"));
    ASSERT_TRUE(box);
    const auto ink = [&] {
        headless::RunUntilIdle();
        const auto image = headless::Capture(box->GetSafeHwnd());
        int count = 0;
        for (int y = 0; image && y < image->Height(); ++y)
            for (int x = 0; x < image->Width(); ++x)
                count += (image->Pixel(x, y) & 0xffffffu) == SkinPalette::kSymbol ? 1 : 0;
        return count;
    };
    for (const bool checked : {true, false, true}) {
        SCOPED_TRACE(checked ? "checked" : "not checked");
        box->SetSelected(checked, true);
        if (checked)
            EXPECT_GE(ink(), 12);
        else
            EXPECT_EQ(ink(), 0);
    }
}

// The keys the keyboard panel writes no character on carry their caption in the skin's key image:
// the arrows of Backspace, Enter and Shift, the word of Caps Lock. The places of keys that would
// do nothing (Tab, which the panel does not have; Ctrl and Alt, which a click leaves alone) show
// no cap at all.
TEST_F(SampleSkin, KeyboardKeysWithoutACharacterShowTheirCaption)
{
    ASSERT_EQ(LoadSkin(), 0);
    CKvFrame* frame = m_builder->BuildFrame(u"KeybFrm");
    ASSERT_TRUE(frame);
    ShowWindow(frame->GetSafeHwnd(), SW_SHOW);
    headless::RunUntilIdle();
    auto* panel = dynamic_cast<CKvPanel*>(Find(u"KeybPanel"));
    ASSERT_TRUE(panel);
    const auto image = headless::Capture(panel->GetSafeHwnd());
    ASSERT_TRUE(image);
    if (const char* keep = std::getenv("PDK_KEEP_CAPTURES"))
        headless::SavePng(*image, std::string(keep) + "/keyboard.png");
    // The key image is centred in the panel.
    const int left = (image->Width() - 340) / 2;
    const int top = (image->Height() - 110) / 2;
    struct Key {
        const char* name;
        int x;
        int y;
        int width;
        bool drawn;
    };
    const Key keys[] = {{"Backspace", 299, 0, 39, true}, {"Tab", 0, 22, 31, false},
        {"Enter", 299, 44, 39, true}, {"Caps Lock", 0, 44, 43, true}, {"Shift", 0, 66, 54, true},
        {"Ctrl", 0, 88, 29, false}, {"Alt", 216, 88, 29, false}};
    for (const Key& key : keys) {
        SCOPED_TRACE(key.name);
        int ink = 0;
        int edge = 0;
        for (int y = top + key.y; y < top + key.y + 20; ++y)
            for (int x = left + key.x; x < left + key.x + key.width; ++x) {
                const std::uint32_t pixel = image->Pixel(x, y) & 0xffffffu;
                ink += pixel == SkinPalette::kSymbol ? 1 : 0;
                edge += pixel == SkinPalette::kButtonEdge ? 1 : 0;
            }
        if (key.drawn) {
            EXPECT_GE(ink, 10);
            // The cap's outline is there.
            EXPECT_EQ(
                image->Pixel(left + key.x, top + key.y + 10) & 0xffffffu, SkinPalette::kButtonEdge);
        } else {
            EXPECT_EQ(ink + edge, 0) << "a cap where no key acts";
        }
    }
}

// Every caption of the sample skin that holds a word names its string ("#<number>;" or a define),
// so it follows the interface language; the text after it is only the fallback.
TEST_F(SampleSkin, EveryWordedCaptionFollowsTheInterfaceLanguage)
{
    std::vector<BYTE> buffer(1 << 20);
    INT size = 0;
    BYTE type = 0;
    ASSERT_TRUE(m_sampleLoader->ReadFromAny(
        nullptr, u"skin", &type, buffer.data(), &size, INT(buffer.size())));
    const std::string skin(reinterpret_cast<const char*>(buffer.data()), std::size_t(size));
    std::vector<std::string> fixed;
    int captions = 0;
    for (std::size_t at = skin.find(" text=\""); at != std::string::npos;
         at = skin.find(" text=\"", at + 1)) {
        const std::size_t start = at + 7;
        const std::string text = skin.substr(start, skin.find('"', start) - start);
        ++captions;
        const bool worded = std::any_of(text.begin(), text.end(),
            [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
        if (worded && (text.empty() || text[0] != '#' || text.find(';') == std::string::npos))
            fixed.push_back(text);
    }
    EXPECT_GT(captions, 100);
    EXPECT_TRUE(fixed.empty()) << fixed.size() << " fixed captions, the first: " << fixed.front();
}

// The sample skin damaged a few ways (cut, bytes flipped, element names swapped): nothing crashes,
// leaks or leaves an element open. Fixed seed, few rounds: the skin is large.
TEST_F(SampleSkin, DamagedSampleSkinsNeitherCrashNorLeak)
{
    std::vector<BYTE> buffer(1 << 20);
    INT size = 0;
    BYTE type = 0;
    ASSERT_TRUE(m_sampleLoader->ReadFromAny(nullptr, u"skin", &type, buffer.data(), &size, INT(buffer.size())));
    const std::string skin(reinterpret_cast<const char*>(buffer.data()), std::size_t(size));
    const std::vector<std::string> names {"panel", "splitPanel", "comboBox", "listWnd", "entryWnd",
        "dividerItem", "borderLayout", "toggleButton", "tabPanel", "center"};
    std::mt19937 random(20261213);
    for (int round = 0; round < 8; ++round) {
        std::string text = skin;
        switch (round % 3) {
        case 0:
            text.resize(random() % text.size());
            break;
        case 1:
            for (int flip = 0; flip < 16; ++flip)
                text[random() % text.size()] ^= static_cast<char>(1 << (random() % 8));
            break;
        default: {
            const std::string& from = names[random() % names.size()];
            const std::string& to = names[random() % names.size()];
            for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
                text.replace(at, from.size(), to);
        }
        }
        SCOPED_TRACE(round);
        m_loader.reset();
        m_builder = std::make_unique<CKvSkinBuilder>();
        m_builder->SetSkinListener(&m_listener);
        m_loader = std::make_unique<CKvSkinLoaderLBL>(m_builder.get());
        Parse(text);
        EXPECT_TRUE(m_builder->ElementStack().empty());
        EXPECT_TRUE(m_builder->ComponentStack().empty());
        for (HWND window : m_factory.frames)
            if (IsWindow(window))
                DestroyWindow(window);
        m_factory.frames.clear();
    }
}

} // namespace
} // namespace skintest
