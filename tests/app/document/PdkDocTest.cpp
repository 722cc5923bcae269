// The application document on the sample set and the sample skin: a typed word fills the word
// list and shows its entry, the result tabs, the links and icons of the entry records, and the
// pictures cut from the skin image "buttons".

#include "app/document/PdkDoc.h"
#include "app/models/CListCellRenderer.h"
#include "engine/doc/EntryTags.h"
#include "engine/doc/LanguagePacks.h"
#include "entryview/record/CKvPDKIEntry.h"
#include "entryview/view/CKvEntryView.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/LocalizedStrings.h"
#include "platform/image/Image.h"
#include "platform/mfc/Dc.h"
#include "tests/app/document/PdkDocFixture.h"
#include "toolkit/models/CKvListDataModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pdkdoctest {
namespace {

// The entry window's text as it stands.
std::u16string WindowText(const CKvBaseEntryWnd* window)
{
    return window ? std::u16string(window->GetTextBuffer(), window->GetTextBufferLength())
                  : std::u16string();
}

// ---- FindWord ----

class FindWord : public PdkDocTest {
protected:
    void SetUp() override { StartSample(); }

    // The word list's selected row's text, and the headword of the entry "DictEntry" shows.
    std::u16string SelectedRow() { return RowText(m_parts.wordList->GetSelectedIndex()); }
    std::u16string ShownHeadword() { return Headword(m_parts.dictEntry->GetEntryIndex()); }
};

TEST_F(FindWord, EachKindOfWordSelectsItsRowAndShowsItsEntry)
{
    ASSERT_TRUE(m_parts.wordList);
    ASSERT_TRUE(m_parts.dictEntry);
    struct Case {
        const char* what;
        std::u16string typed;
        std::u16string row; // the selected row of the word list
        std::u16string entry; // the headword of the entry shown
    };
    const Case cases[] = {
        {"exact word", u"house", u"house", u"house"},
        {"prefix", u"hou", u"hour", u"hour"},
        {"miss: the nearest headword", u"housf", u"house", u"house"},
        {"capitalised headword", u"Turkey", u"Turkey", u"Turkey"},
        {"homograph", u"bank", u"bank", u"bank"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_document->FindWord(c.typed.c_str(), 0, 0, 0);
        EXPECT_EQ(SelectedRow(), c.row);
        EXPECT_EQ(ShownHeadword(), c.entry);
        EXPECT_NE(WindowText(m_parts.dictEntry).find(c.entry), std::u16string::npos);
        // The results tree lists the entry shown.
        const std::vector<std::uint32_t>& shown = m_document->GetShownResults();
        EXPECT_NE(
            std::find(shown.begin(), shown.end(), m_parts.dictEntry->GetEntryIndex()), shown.end());
    }
}

TEST_F(FindWord, TheFoundRowIsWhollyInViewAndDrawnSelected)
{
    CKvListExt* list = m_parts.wordList;
    ASSERT_TRUE(list);
    // The frame at the size the program opens with, laid out.
    SetWindowPos(m_parts.mainFrame->GetSafeHwnd(), nullptr, 0, 0, 800, 560, SWP_NOZORDER);
    const INT visible = list->GetVisibleRows();
    ASSERT_GT(visible, 2);
    const INT count = list->GetModel()->GetCount();
    ASSERT_GT(count, visible);
    // Near the top, in the middle and at the end of the list; and a word of the other dictionary
    // only, which the list shows at its nearest row (the first under the longest prefix it has).
    const std::u16string last = RowText(count - 1);
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"arm", u"arm"},
        {u"house", u"house"},
        {u"water", u"water"},
        {last, last},
        {u"young", u"year"},
        {u"mango", u"man"},
        {u"penguin", u"pen"},
    };
    for (const auto& [word, shownRow] : cases) {
        SCOPED_TRACE(std::string(word.begin(), word.end()));
        m_document->FindWord(word.c_str(), 0, 0, 0);
        // The rows on view after the search: the tabs it offers may take more of the side panel.
        const INT visible = list->GetVisibleRows();
        const INT row = list->GetSelectedIndex();
        EXPECT_EQ(RowText(row), shownRow);
        EXPECT_GE(row, list->GetTopIndex());
        EXPECT_LT(row, list->GetTopIndex() + visible);
        // Away from the ends, the row sits in the middle of the view.
        if (row >= visible / 2 && row < count - visible / 2) {
            EXPECT_EQ(row - list->GetTopIndex(), visible / 2);
        }
    }
    // The selected row is painted in colours of its own.
    CKvColor* normal = list->GetBackground(0);
    CKvColor* selected = list->GetBackground(CListCellRenderer::kSelectedState);
    ASSERT_TRUE(normal);
    ASSERT_TRUE(selected);
    EXPECT_NE(selected->GetColor(), normal->GetColor());
    ASSERT_TRUE(list->GetForeground(CListCellRenderer::kSelectedState));
}

TEST_F(FindWord, TheSideTabsOfPagesWithResultsComeBackAfterTheSearch)
{
    ASSERT_TRUE(m_parts.entries && m_parts.dictsTab && m_parts.ftxTab);
    for (const std::u16string word : {u"house", u"qqqq"}) {
        SCOPED_TRACE(std::string(word.begin(), word.end()));
        m_document->FindWord(word.c_str(), 0, 0, 0);
        EXPECT_TRUE(m_parts.entries->IsVisible(false));
        EXPECT_TRUE(m_parts.dictsTab->IsVisible(false));
        // The full-text tab is offered exactly when the word's full-text list holds entries.
        EXPECT_EQ(m_parts.ftxTab->IsVisible(false), word == u"house");
        EXPECT_EQ(m_document->GetSidePageIds(1).empty(), word != u"house");
        std::array<WCHAR, 64> text {};
        m_parts.entries->GetText(text.data(), 64);
        EXPECT_NE(text[0], 0);
    }
}

TEST_F(FindWord, AHomographListsBothEntriesAndShowsTheFirst)
{
    m_document->FindWord(u"bank", 0, 0, 0);
    std::vector<std::u16string> banks;
    for (const std::uint32_t id : m_document->GetShownResults())
        if (Headword(id) == u"bank")
            banks.push_back(Headword(id));
    EXPECT_EQ(banks.size(), 2u);
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), m_document->GetShownResults().front());
}

TEST_F(FindWord, ANewSearchForgetsTheLastOneAndCapitalsCount)
{
    m_document->FindWord(u"turkey", 0, 0, 0);
    const EntryId bird = m_parts.dictEntry->GetEntryIndex();
    m_document->FindWord(u"Turkey", 0, 0, 0);
    const EntryId country = m_parts.dictEntry->GetEntryIndex();
    EXPECT_NE(bird, country);
    EXPECT_EQ(Headword(bird), u"turkey");
    EXPECT_EQ(Headword(country), u"Turkey");
    EXPECT_TRUE(m_document->LastSearchFound());
}

TEST_F(FindWord, ARowTheUserSelectsShowsItsEntryOnce)
{
    m_document->FindWord(u"house", 0, 0, 0);
    const INT house = m_parts.wordList->GetSelectedIndex();
    // The row before "house" ("hour"), selected as a click selects it.
    m_parts.wordList->SetSelectedIndex(house - 1, true);
    EXPECT_EQ(ShownHeadword(), RowText(house - 1));
    EXPECT_EQ(ShownHeadword(), u"hour");
    // The search's own selection did not show its entry a second time: one step back is
    // "house".
    m_document->HistoryPrev(nullptr);
    EXPECT_EQ(ShownHeadword(), u"house");
}

// A click in the entry takes the keys from the search field, so that Ctrl+C copies what the click
// selected there, not the search field's word.
TEST_F(FindWord, AClickInTheEntryTakesTheFocusFromTheSearchField)
{
    ASSERT_TRUE(m_parts.dictEdit && m_parts.dictEntry);
    m_document->FindWord(u"house", 0, 0, 0);
    static_cast<CKvContainer*>(m_parts.dictEdit)->SetFocus();
    ASSERT_EQ(GetFocus(), m_parts.dictEdit->GetSafeHwnd());
    CKvEntryView* body = m_parts.dictEntry->GetBodyView();
    ASSERT_TRUE(body);
    SendMessageW(body->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 8));
    SendMessageW(body->GetSafeHwnd(), WM_LBUTTONUP, 0, MAKELPARAM(60, 8));
    const HWND entry = m_parts.dictEntry->GetSafeHwnd();
    const HWND focus = GetFocus();
    EXPECT_TRUE(focus == entry || IsChild(entry, focus));
}

TEST_F(FindWord, AnEmptyWordShowsNoEntry)
{
    m_document->FindWord(u"house", 0, 0, 0);
    m_document->FindWord(u"", 0, 0, 0);
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), 0u);
    EXPECT_TRUE(m_document->GetShownResults().empty());
}

TEST_F(FindWord, TheOpenSetNamesTheWindow)
{
    const std::u16string title = m_document->GetTitle();
    ASSERT_GE(title.size(), std::u16string(CPdkDoc::kTitleSuffix).size());
    EXPECT_EQ(title.substr(title.size() - std::u16string(CPdkDoc::kTitleSuffix).size()),
        CPdkDoc::kTitleSuffix);
    EXPECT_GT(title.size(), std::u16string(CPdkDoc::kTitleSuffix).size());
    // The sample set's stored name ends in the pair's short form ("|EN-DE"), which is not shown.
    EXPECT_EQ(title.find(u'|'), std::u16string::npos);
    ASSERT_TRUE(m_parts.mainFrame->GetTitle());
    EXPECT_EQ(std::u16string(m_parts.mainFrame->GetTitle()), title);
}

// The skin's lookup ("Translate"): the entry goes to the output component when that is an entry
// window, and a word list of the skin's own follows the word as the program's lists do; another
// kind of output leaves the default entry window in charge.
TEST_F(FindWord, TheSkinsLookupFillsItsListAndOutput)
{
    ASSERT_EQ(LoadSkin("<skin><components><frame name=\"Extra\">"
                       "<listExt name=\"OtherList\" dataModel=\"SimpleDictListDataModel\"/>"
                       "<panel name=\"NoWindow\"/></frame></components></skin>"),
        0);
    ASSERT_TRUE(m_builder->GetFrame(u"Extra"));
    auto* other = dynamic_cast<CKvListExt*>(m_builder->FindComponent(u"OtherList"));
    ASSERT_TRUE(other);
    CKvBaseEntryWnd* output = m_parts.ftxEntryWnd;
    ASSERT_TRUE(output);

    const EntryId before = m_parts.dictEntry->GetEntryIndex();
    EXPECT_GT(m_document->TranslateWord(u"house", other, output, -1, -1, -1, -1, 0), 0);
    EXPECT_EQ(Headword(output->GetEntryIndex()), u"house");
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), before) << "the default window is left alone";
    std::u16string row(512, u'\0');
    other->GetItemText(other->GetSelectedIndex(), row.data(), INT(row.size()));
    EXPECT_EQ(std::u16string(row.c_str()), u"house");
    EXPECT_EQ(SelectedRow(), u"house");

    m_document->TranslateWord(u"bank", nullptr, m_builder->FindComponent(u"NoWindow"), -1, -1, -1, -1, 0);
    EXPECT_EQ(ShownHeadword(), u"bank");
    EXPECT_EQ(Headword(output->GetEntryIndex()), u"house");
}

// ---- ShowResultTab ----

class ShowResultTab : public PdkDocTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(LoadSkin(), 0);
        BindParts();
        OpenDocument();
        const int place = DocOpenLanguage("pdk-??");
        if (place >= 0)
            SetCurrentLanguageTable(&DocLanguagePack(place)->strings);
    }
    void TearDown() override
    {
        SetCurrentLanguageTable(nullptr);
        DocCloseLanguage();
    }
};

TEST_F(ShowResultTab, GroupAndPositionChooseTheTab)
{
    struct Case {
        INT group;
        INT position;
        const WCHAR* tab; // nullptr: no tab changes
    };
    const Case cases[] = {
        {0, 0, u"Entries"},
        {0, 1, u"FtxTab"},
        {0, 2, u"DictsTab"},
        {0, 3, u"MisType"},
        {0, 4, u"MisIndex"},
        {0, 5, u"GramTab"},
        {0, 6, nullptr},
        {0, -1, nullptr},
        {1, 0, u"SenseTab"},
        {1, 1, u"DerivTab"},
        {1, 2, nullptr},
        {1, 3, u"CompTab"},
        {1, 4, u"IndexTab"},
        {1, 5, nullptr},
        {2, 0, nullptr},
    };
    const std::vector<const WCHAR*> all {u"Entries", u"FtxTab", u"DictsTab", u"MisType",
        u"MisIndex", u"GramTab", u"SenseTab", u"DerivTab", u"CompTab", u"IndexTab"};
    std::array<WCHAR, 128> senses {};
    GetLanguageString(61411, GetCurrentLanguageTable(), senses.data(), 128);
    ASSERT_EQ(std::u16string(senses.data()), u"Senses");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.group) + " x " + std::to_string(c.position));
        m_document->HideResultTabs(0);
        m_document->HideResultTabs(1);
        for (const WCHAR* name : all)
            dynamic_cast<CKvToggleButton*>(Find(name))->SetText(u"old", false);
        m_document->ShowResultTab(61411, c.group, c.position);
        for (const WCHAR* name : all) {
            auto* tab = dynamic_cast<CKvToggleButton*>(Find(name));
            ASSERT_TRUE(tab);
            const bool chosen = c.tab && std::u16string(c.tab) == name;
            EXPECT_EQ(tab->IsVisible(false), chosen) << toolkittest::Narrow(name);
            std::array<WCHAR, 64> text {};
            tab->GetText(text.data(), 64);
            EXPECT_EQ(std::u16string(text.data()), chosen ? u"Senses" : u"old")
                << toolkittest::Narrow(name);
        }
    }
}

TEST_F(ShowResultTab, HidingAGroupLeavesTheOtherAndAMissingTabIsSkipped)
{
    m_document->ShowResultTab(61411, 0, 1);
    m_document->ShowResultTab(61412, 1, 1);
    m_document->HideResultTabs(1);
    EXPECT_TRUE(m_parts.ftxTab->IsVisible(false));
    EXPECT_FALSE(m_parts.derivTab->IsVisible(false));
    // A skin without the tab: nothing changes, nothing breaks.
    m_parts.ftxTab = nullptr;
    m_document->ShowResultTab(61411, 0, 1);
    m_document->HideResultTabs(0);
    EXPECT_TRUE(Find(u"FtxTab")->IsVisible(false));
}

// ---- Links and icons of the entry records ----

class EntryListener : public PdkDocTest {
protected:
    void SetUp() override { StartSample(); }

    // The text position of the first tag of the window's text that holds the attribute, or -1.
    INT TagWith(const char* name, const char* value)
    {
        const std::u16string text = WindowText(m_parts.dictEntry);
        for (std::size_t at = text.find(kTagStart); at != std::u16string::npos;
             at = text.find(kTagStart, at + 1)) {
            EntryTag tag;
            EntrReadTag(std::u16string_view(text).substr(at), tag);
            const char* found = EntrTagAttr(tag, name);
            // The layout reports the position of the code that carries the tag.
            if (found && (!value || std::string(found) == value))
                return at >= 2 ? INT(at - 2) : INT(at);
        }
        return -1;
    }

    // A record of the window's body view over its text, as the view's records are.
    std::unique_ptr<CKvPDKIEntry> RecordOfWindow()
    {
        auto record = std::make_unique<CKvPDKIEntry>(m_parts.dictEntry->GetBodyView());
        m_markup = WindowText(m_parts.dictEntry);
        record->SetMarkup(m_markup.c_str());
        return record;
    }

    std::u16string m_markup;
};

// A reference inside a text ("dwelling" says: see house) and a sense's own cross-reference line
// ("house": => home) are links that show their target.
TEST_F(EntryListener, ACrossReferenceShowsItsTarget)
{
    struct Case {
        const char16_t* word;
        const char16_t* target;
        const char16_t* targetText; // a translation of the target
    };
    const Case cases[] = {
        {u"dwelling", u"house", u"Haus"},
        {u"house", u"home", u"Heim"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.word));
        m_document->FindWord(c.word, 0, 0, 0);
        ASSERT_EQ(Headword(m_parts.dictEntry->GetEntryIndex()), c.word);
        const INT link = TagWith("t", "link");
        ASSERT_GE(link, 0) << "no link in the entry";
        auto record = RecordOfWindow();
        m_document->OnLinkActivated(23, link, record.get());
        EXPECT_EQ(Headword(m_parts.dictEntry->GetEntryIndex()), c.target);
        EXPECT_NE(WindowText(m_parts.dictEntry).find(c.targetText), std::u16string::npos);
    }
}

TEST_F(EntryListener, ThePronunciationIconPlaysTheSoundAndPlaybackEnds)
{
    m_script.AddAction(toolkittest::MakeAction(u"onPlayingFinished", u"Record", u"finished"));
    m_document->FindWord(u"house", 0, 0, 0);
    auto record = RecordOfWindow();
    const INT sound = TagWith("t", "pron");
    ASSERT_GE(sound, 0) << "no sound icon in the entry";
    m_document->OnLinkActivated(21, sound, record.get());
    EXPECT_EQ(m_document->GetRequestedSound() & 0xFFFFFF, 1);
    EXPECT_GT(m_document->GetSoundLength(), 0u);
    // The null backend ends the playback; its end reaches the document and the skin.
    for (int i = 0; i < 100 && m_recorder.calls.empty(); ++i) {
        headless::Advance(50);
        headless::RunUntilIdle();
    }
    EXPECT_FALSE(m_document->IsPlaying());
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_recorder.calls[0].tag, u"finished");
}

TEST_F(EntryListener, OtherTagKindsAndPositionsChangeNothing)
{
    m_document->FindWord(u"house", 0, 0, 0);
    const EntryId shown = m_parts.dictEntry->GetEntryIndex();
    auto record = RecordOfWindow();
    for (const INT position : {-1, 0, 1 << 20}) {
        m_document->OnLinkActivated(23, position, record.get());
        m_document->OnLinkActivated(24, position, record.get());
    }
    m_document->OnLinkActivated(23, 0, nullptr);
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), shown);
    EXPECT_TRUE(m_document->GetItemCursor(0));
    EXPECT_FALSE(m_document->GetItemCursor(1));
}

// ---- Pictures from "buttons" ----

// A skin whose "buttons" sheet gives every pixel its own colour, so a part cut at the wrong
// place shows.
class EntryImage : public PdkDocTest {
protected:
    static constexpr int kWidth = 445;
    static constexpr int kHeight = 221;
    static COLORREF Expected(int x, int y) { return RGB(x & 0xFF, y & 0xFF, (x >> 8) * 64 + 7); }

    void SetUp() override
    {
        DecodedImage sheet;
        sheet.width = kWidth;
        sheet.height = kHeight;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const COLORREF c = Expected(x, y);
                sheet.argb.push_back(0xFF000000u | (std::uint32_t(GetRValue(c)) << 16)
                    | (std::uint32_t(GetGValue(c)) << 8) | GetBValue(c));
            }
        const auto png = EncodePng(sheet);
        ASSERT_TRUE(png);
        UseContainer({{"skin", "<skin name=\"t\"/>", nullptr},
            {"buttons", std::string(png->begin(), png->end()), nullptr}});
        m_document = std::make_unique<CPdkDoc>();
    }
};

TEST_F(EntryImage, EachButtonsPartIsCutAtItsRectangle)
{
    const HDC screen = GetDC(nullptr);
    for (const CPdkDoc::ButtonImage& part : CPdkDoc::kButtonImages) {
        SCOPED_TRACE(toolkittest::Narrow(part.name));
        std::unique_ptr<CKvBufferedImage> image
            = m_document->GetEntryImage(nullptr, 1, part.name, 0);
        ASSERT_TRUE(image);
        ASSERT_TRUE(image->IsLoaded());
        EXPECT_EQ(image->GetPartSize().cx, part.width);
        EXPECT_EQ(image->GetPartSize().cy, part.height);
        // The sheet's corner colour, found in no part, is the pictures' transparent colour.
        ASSERT_TRUE(image->GetTransparentColor());
        EXPECT_EQ(image->GetTransparentColor()->GetColor(), Expected(0, 0));
        // Drawn alone, the part shows the pixels of its rectangle of the packed sheet.
        const HDC memory = CreateCompatibleDC(nullptr);
        const HBITMAP surface = CreateCompatibleBitmap(screen, part.width, part.height);
        const HGDIOBJ previous = SelectObject(memory, surface);
        CDC dc;
        dc.Attach(memory);
        image->Draw(&dc, 0, 0, 0, 0, 0, 0);
        dc.Detach();
        INT differing = 0;
        for (INT y = 0; y < part.height; ++y)
            for (INT x = 0; x < part.width; ++x)
                differing
                    += GetPixel(memory, x, y) != Expected(part.left + x, part.top + y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
        SelectObject(memory, previous);
        DeleteObject(surface);
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
}

TEST_F(EntryImage, OtherNamesAndKindsGiveNothing)
{
    EXPECT_FALSE(m_document->GetEntryImage(nullptr, 1, u"diam3", 0));
    EXPECT_FALSE(m_document->GetEntryImage(nullptr, 1, u"", 0));
    EXPECT_FALSE(m_document->GetEntryImage(nullptr, 1, nullptr, 0));
    EXPECT_FALSE(m_document->GetEntryImage(nullptr, 7, u"pron", 0));
    std::unique_ptr<CKvImage> listened(m_document->GetItemImage(nullptr, 1, u"diam2", 0));
    EXPECT_TRUE(listened);
}

TEST(PdkDocText, AnsiToWideConvertsOrAnswersNothing)
{
    std::array<WCHAR, 8> wide {};
    EXPECT_EQ(CPdkDoc::AnsiToWide(wide.data(), "Gr\xFC\xDF", 8, 1252), wide.data());
    EXPECT_EQ(std::u16string(wide.data()), u"Gr\u00FC\u00DF");
    EXPECT_EQ(CPdkDoc::AnsiToWide(nullptr, "a", 8, 1252), nullptr);
    EXPECT_EQ(CPdkDoc::AnsiToWide(wide.data(), nullptr, 8, 1252), nullptr);
    EXPECT_EQ(CPdkDoc::AnsiToWide(wide.data(), "abcdefghijk", 4, 1252), nullptr);
}

} // namespace
} // namespace pdkdoctest

namespace pdkdoctest {
namespace {

// ---- Results tree, panels and steps ----

class PdkDocument : public PdkDocTest {
protected:
    void SetUp() override { StartSample(); }

    INT TreeLeaves() { return m_parts.findTree->CountChildren(kTreeNodeRoot, true, true); }
};

TEST_F(PdkDocument, ResultItemsAreReadUpToTheirEndWithinTheirCount)
{
    m_document->FindWord(u"house", 0, 0, 0);
    const EntryId house = m_parts.dictEntry->GetEntryIndex();
    // A full list of the engine's limit has no closing 0: the walk stops at its count.
    std::vector<std::uint32_t> full(CPdkDoc::kResultIds, house);
    EXPECT_EQ(m_document->InsertResultItems(m_parts.findTree, kTreeNodeRoot, full.data(),
                  full.size(), CPdkDoc::kInsertEmptyFirst),
        INT(CPdkDoc::kResultIds));
    EXPECT_EQ(TreeLeaves(), INT(CPdkDoc::kResultIds));
    struct Case {
        const char* what;
        std::vector<std::uint32_t> ids;
        INT flags;
        INT inserted;
        INT leaves; // after the call
    };
    const Case cases[] = {
        {"a list ended by 0", {house, house, 0, house}, CPdkDoc::kInsertEmptyFirst, 2, 2},
        {"a list that begins with 0 empties the tree", {0, house}, CPdkDoc::kInsertEmptyFirst, 0,
            0},
        {"appended without flag 2", {house}, 0, 1, 1},
        {"no list", {}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(m_document->InsertResultItems(m_parts.findTree, kTreeNodeRoot,
                      c.ids.empty() ? nullptr : c.ids.data(), c.ids.size(), c.flags),
            c.inserted);
        EXPECT_EQ(TreeLeaves(), c.leaves);
    }
    // Without a tree nothing is inserted.
    EXPECT_EQ(m_document->InsertResultItems(nullptr, kTreeNodeRoot, full.data(), 3, 0), 0);
}

TEST_F(PdkDocument, DisplayFlagsShowTheDirectionSwitchAndTheViewSelectors)
{
    struct Case {
        std::uint32_t flags;
        bool direction;
        bool views;
    };
    const Case cases[]
        = {{0, false, false}, {0x1, true, false}, {0x400, false, true}, {0x401, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        m_document->SetComponentVisibility(c.flags);
        EXPECT_EQ(m_parts.chngLng->IsVisible(false), c.direction);
        for (CKvContainer* part :
            {static_cast<CKvContainer*>(m_parts.view1), static_cast<CKvContainer*>(m_parts.view12),
                static_cast<CKvContainer*>(m_parts.view2),
                static_cast<CKvContainer*>(m_parts.view22),
                static_cast<CKvContainer*>(m_parts.view3),
                static_cast<CKvContainer*>(m_parts.view32), m_parts.viewSep, m_parts.viewSep2})
            EXPECT_EQ(part->IsVisible(false), c.views);
    }
    // A skin without them: nothing to do.
    m_parts.chngLng = nullptr;
    m_parts.view1 = nullptr;
    m_document->SetComponentVisibility(0);
    EXPECT_TRUE(Find(u"ChngLng")->IsVisible(false));
}

TEST_F(PdkDocument, TheSetOpensOnItsDictionariesAndTheHistorySteps)
{
    // At open the results tree lists the dictionaries and the first one's title page shows.
    EXPECT_GE(TreeLeaves(), 1);
    EXPECT_NE(m_parts.dictEntry->GetEntryIndex(), 0u);
    m_document->FindWord(u"house", 0, 0, 0);
    const EntryId house = m_parts.dictEntry->GetEntryIndex();
    m_document->FindWord(u"home", 0, 0, 0);
    const EntryId home = m_parts.dictEntry->GetEntryIndex();
    ASSERT_NE(house, home);
    EXPECT_FALSE(m_parts.histPrev->IsDisabled());
    EXPECT_TRUE(m_parts.histNext->IsDisabled());
    m_document->HistoryPrev(nullptr);
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), house);
    EXPECT_FALSE(m_parts.histNext->IsDisabled());
    m_document->HistoryNext(nullptr);
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), home);
    // The alphabetical neighbours of an entry inside the list exist.
    EXPECT_FALSE(m_parts.alphaPrev->IsDisabled());
    EXPECT_FALSE(m_parts.alphaNext->IsDisabled());
}

// One history holds the lookups of both directions: a word of the other language (looked up the
// other way round) enters it, and a step back onto an entry of the first direction turns the
// document and its word list round with it.
TEST_F(PdkDocument, TheHistoryStepsThroughTheLookupsOfBothDirections)
{
    const DictContext& context = m_document->GetOptions().context;
    m_document->FindWord(u"house", 0, 0, 0);
    ASSERT_EQ(context.direction, 0);
    m_document->FindWord(u"Hund", 0, 0, 0);
    ASSERT_EQ(context.direction, 1);
    m_document->FindWord(u"Katze", 0, 0, 0);
    struct Step {
        const char* what;
        bool back;
        std::u16string entry; // the headword shown, and the word list's row
        int direction;
    };
    const Step steps[] = {
        {"back within the second direction", true, u"Hund", 1},
        {"back into the first direction", true, u"house", 0},
        {"forward into the second direction", false, u"Hund", 1},
        {"forward within it", false, u"Katze", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_FALSE((step.back ? m_parts.histPrev : m_parts.histNext)->IsDisabled());
        if (step.back)
            m_document->HistoryPrev(nullptr);
        else
            m_document->HistoryNext(nullptr);
        EXPECT_EQ(Headword(m_parts.dictEntry->GetEntryIndex()), step.entry);
        EXPECT_EQ(context.direction, step.direction);
        EXPECT_EQ(RowText(m_parts.wordList->GetSelectedIndex()), step.entry);
    }
    EXPECT_TRUE(m_parts.histNext->IsDisabled());
}

// Turning the direction round keeps the direction the user chose, also for a word the new
// direction lacks; turning it again finds the word where it came from.
TEST_F(PdkDocument, TheDirectionTurnedRoundStaysTurned)
{
    const DictContext& context = m_document->GetOptions().context;
    m_document->FindWord(u"Katze", 0, 0, 0);
    ASSERT_EQ(context.direction, 1);
    ASSERT_EQ(Headword(m_parts.dictEntry->GetEntryIndex()), u"Katze");
    m_document->ChangeLanguage();
    EXPECT_EQ(context.direction, 0);
    EXPECT_NE(Headword(m_parts.dictEntry->GetEntryIndex()), u"Katze");
    m_document->ChangeLanguage();
    EXPECT_EQ(context.direction, 1);
    EXPECT_EQ(Headword(m_parts.dictEntry->GetEntryIndex()), u"Katze");
    // The lookup turns round for a word of the other language again afterwards.
    m_document->FindWord(u"house", 0, 0, 0);
    EXPECT_EQ(context.direction, 0);
}

TEST_F(PdkDocument, EntriesShownWhileTheListsRefillAreLeftAlone)
{
    m_document->FindWord(u"house", 0, 0, 0);
    const EntryId house = m_parts.dictEntry->GetEntryIndex();
    m_document->FindWord(u"home", 0, 0, 0);
    ASSERT_TRUE(m_document->AreListsIdle());
    m_document->ShowEntryIfListsIdle(house);
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), house);
    m_document->ClearEntryWindow(m_parts.dictEntry);
    EXPECT_EQ(m_parts.dictEntry->GetEntryIndex(), 0u);
    EXPECT_EQ(m_parts.dictEntry->GetTextBufferLength(), 0);
}

} // namespace
} // namespace pdkdoctest
