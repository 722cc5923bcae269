// The help frame on the sample skin and the English pack's help: pages opened by topic and
// paged within the pack, the contents pane shown and hidden, stepping through a contents tree in
// tree order, the help history with its buttons, the tips, and a help pack that is missing or
// damaged.

#include "engine/dict/HistoryRing.h"
#include "engine/doc/LanguagePacks.h"
#include "platform/base/Random.h"
#include "platform/win/WinUser.h"
#include "tests/app/actions/TeachHelpFixture.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvToggleButton.h"

#include <filesystem>
#include <fstream>

namespace pdkdoctest {
namespace {

// Opens help pages through the named actions and reads the outcome back from the controls and from
// CurrentHelpPage(). The help history belongs to the language pack, so SetUp opens the pack and
// empties that history before a test begins, and TearDown closes the packs again. Topics and pages
// are numbered separately: actions take a topic, DocFindHelpTopic turns it into a page, and page 0
// means that none is open. The damage test points the program at a folder of its own and has to
// put the setting back at its end.
constexpr char kPattern[] = "pdk-??";

// Shared ground for the help tests. The base fixture is set up before the language is opened and
// torn down after the languages are closed, so the packs live within its lifetime.
class HelpWindow : public TeachHelpTest {
protected:
    void SetUp() override
    {
        TeachHelpTest::SetUp();
        ASSERT_GE(DocOpenLanguage(kPattern), 0);
        // Without the reset, pages left in the history would enable the history buttons, and
        // checks such as "00" after the first page would fail.
        if (LanguagePack* pack = DocLanguagePack(DocCurrentLanguage()))
            HistCommand(0, kHistReset, pack->helpHistory);
    }
    void TearDown() override
    {
        // DocCurrentLanguage() is negative once no language is open, which ends the loop however
        // many were opened.
        while (DocCurrentLanguage() >= 0)
            DocCloseLanguage();
        TeachHelpTest::TearDown();
    }
    std::uint32_t Page() { return pdkactions::CurrentHelpPage(); }
    std::u16string PageText()
    {
        CKvBaseEntryWnd* entry = Find<CKvBaseEntryWnd>(u"HelpEntry");
        return entry ? std::u16string(entry->GetTextBuffer(), std::size_t(entry->GetTextBufferLength())) : u"<none>";
    }
    CKvFrame* Frame() { return Find<CKvFrame>(u"HelpFrame"); }
    RECT FrameRect()
    {
        RECT rect {};
        GetWindowRect(Frame()->GetSafeHwnd(), &rect);
        return rect;
    }
    bool ContentsShown()
    {
        // The tree itself: the split's first child is its divider, not the contents.
        auto* tree = Find<CKvTree>(u"HelpTree");
        return tree && tree->IsVisible(true);
    }
    // Enabled states of "HelpAlphaPrev", "HelpAlphaNext", "HelpHistPrev", "HelpHistNext".
    std::string Buttons()
    {
        std::string states;
        // The order of the names fixes the order of the digits: the first two are the topic
        // buttons, the last two the history buttons. "0110" means that the next topic and the
        // previous page are offered. A dash marks a button that is missing, which a plain 0 would
        // hide.
        for (const WCHAR* name : {u"HelpAlphaPrev", u"HelpAlphaNext", u"HelpHistPrev", u"HelpHistNext"}) {
            auto* button = Find<CKvContainer>(name);
            states += !button ? '-' : button->IsDisabled() ? '0' : '1';
        }
        return states;
    }
};

TEST_F(HelpWindow, PagesOpenByTopicAndStayWithinThePack)
{
    Run(u"MyShowHelp", {{u"index", u"1"}});
    ASSERT_TRUE(Frame());
    EXPECT_TRUE(Frame()->IsVisible(false));
    EXPECT_EQ(Page(), DocFindHelpTopic(1));
    EXPECT_NE(PageText().find(u"Contents"), std::u16string::npos);
    EXPECT_TRUE(ContentsShown()) << "the contents page opens the contents";
    EXPECT_EQ(Find<CKvTree>(u"HelpTree")->CountChildren(kTreeNodeRoot, false, false), 12);
    EXPECT_EQ(Find<CKvBaseEntryWnd>(u"HelpEntry")->GetTextCapacity(), pdkactions::kHelpTextCapacity);

    // "next" then "index": both, in that order; another page hides the contents.
    const std::uint32_t next = Page() + 1;
    Run(u"MyShowHelp", {{u"next", u"true"}, {u"index", u"4"}});
    EXPECT_EQ(Page(), DocFindHelpTopic(4));
    EXPECT_NE(PageText().find(u"Getting started"), std::u16string::npos);
    EXPECT_FALSE(ContentsShown());
    Run(u"HelpHistory", {{u"prev", u"true"}});
    EXPECT_EQ(Page(), next) << "the page of \"next\" was opened on the way";

    // Paging stops at the pack's first and last items.
    const std::uint32_t last = pdkactions::LastHelpItem();
    ASSERT_GT(last, 12u);
    Run(u"MyShowHelp", {{u"index", u"1"}});
    // Going from page 1 to the last takes last - 1 steps, so last + 2 presses leave at least three
    // that must have no effect at the end. The loop back has the same surplus at page 1.
    for (int i = 0; i < int(last) + 2; ++i)
        Run(u"MyShowHelp", {{u"next", u"true"}});
    EXPECT_EQ(Page(), last);
    for (int i = 0; i < int(last) + 2; ++i)
        Run(u"MyShowHelp", {{u"prev", u"1"}});
    EXPECT_EQ(Page(), 1u);
    // A topic that does not exist opens nothing new.
    Run(u"MyShowHelp", {{u"index", u"99"}});
    EXPECT_EQ(Page(), 1u);
}

// Adds nothing to the fixture; it gives the navigation tests a suite name of their own.
class HelpNavigation : public HelpWindow {};

TEST_F(HelpNavigation, TheContentsPaneHidesAndShowsKeepingTheHelpPageInPlace)
{
    Run(u"MyShowHelp", {{u"index", u"2"}});
    ASSERT_FALSE(ContentsShown());
    // The first show after start (the skin's pane hidden, no width known yet): a quarter of the
    // frame's width.
    pdkactions::Help().contentsWidth = 0;
    // Measured while the pane is still hidden, as the quarter is taken of this narrower frame: a
    // width of 400 puts the divider at 100.
    const RECT before = FrameRect();
    Run(u"HideHelpTree", {{u"show", u"true"}});
    EXPECT_TRUE(ContentsShown());
    EXPECT_EQ(Find<CKvSplitPanel>(u"HelpSplit")->GetDividerLocation(), (before.right - before.left) / 4);
    const RECT shown = FrameRect();
    Run(u"HideHelpTree", {{u"show", u"true"}});
    EXPECT_EQ(FrameRect().left, shown.left) << "showing a shown pane changes nothing";
    // The width is read before hiding, both to work out where the frame's left edge must go and to
    // check later that the pane returns at the same width.
    const INT width = Find<CKvSplitPanel>(u"HelpSplit")->GetDividerLocation();
    Run(u"HideHelpTree", {{u"show", u"false"}});
    EXPECT_FALSE(ContentsShown());
    RECT split {};
    RECT page {};
    GetWindowRect(Find<CKvSplitPanel>(u"HelpSplit")->GetSafeHwnd(), &split);
    GetWindowRect(Find<CKvBaseEntryWnd>(u"HelpEntry")->GetSafeHwnd(), &page);
    EXPECT_EQ(page.left, split.left) << "the page takes the hidden contents' room";
    EXPECT_EQ(page.right, split.right);
    const RECT hidden = FrameRect();
    // Hiding takes the pane's width off the left side only. With the left edge at 100 and a pane
    // of 150, the frame then starts at 250 while its right edge stays.
    EXPECT_EQ(hidden.left, shown.left + width);
    EXPECT_EQ(hidden.right, shown.right) << "the page keeps its place";
    // Hiding a hidden pane must not move the left edge by the pane's width a second time.
    Run(u"HideHelpTree", {{u"show", u"false"}});
    EXPECT_EQ(FrameRect().left, hidden.left);
    Run(u"HideHelpTree", {{u"show", u"true"}});
    EXPECT_EQ(FrameRect().left, shown.left);
    EXPECT_EQ(Find<CKvSplitPanel>(u"HelpSplit")->GetDividerLocation(), width) << "the width remembered";
}

// The button bar above the page wraps its buttons when the frame is narrow (the contents hidden,
// the frame at its narrowest) and grows to hold the rows: every button stays wholly on view,
// above the page.
TEST_F(HelpNavigation, EveryButtonStaysOnViewWhenTheFrameNarrows)
{
    Run(u"MyShowHelp", {{u"index", u"1"}});
    ASSERT_TRUE(ContentsShown());
    // The bar is reached as the parent of one of its buttons.
    CKvContainer* bar = Find<CKvContainer>(u"HelpHideTree")->GetParentComponent();
    ASSERT_TRUE(bar);
    const auto check = [&] {
        // Pending messages are worked off first, so that the rectangles below are those of the
        // finished layout.
        headless::RunUntilIdle();
        RECT strip {};
        RECT split {};
        GetWindowRect(bar->GetClientWindow(), &strip);
        GetWindowRect(Find<CKvSplitPanel>(u"HelpSplit")->GetSafeHwnd(), &split);
        EXPECT_GE(split.top, strip.bottom);
        for (const std::string name : {"HelpHideTree", "HelpAlphaPrev", "HelpAlphaNext",
                 "HelpHistPrev", "HelpHistNext", "HelpHome", "HelpWhat"}) {
            RECT face {};
            // The names are plain ASCII, so widening them character by character is enough; the
            // narrow form is kept for the failure message.
            const std::u16string wide(name.begin(), name.end());
            GetWindowRect(Find<CKvContainer>(wide.c_str())->GetClientWindow(), &face);
            EXPECT_TRUE(face.top >= strip.top && face.bottom <= strip.bottom
                && face.left >= strip.left && face.right <= strip.right)
                << name;
        }
    };
    check();
    Run(u"HideHelpTree", {{u"show", u"false"}});
    ASSERT_FALSE(ContentsShown());
    check();
    // 300: the frame's least width in the skin.
    const RECT frame = FrameRect();
    // Only the width changes. SWP_NOZORDER makes the call ignore the null window passed for the
    // stacking order.
    SetWindowPos(Frame()->GetSafeHwnd(), nullptr, frame.left, frame.top, 300,
        frame.bottom - frame.top, SWP_NOZORDER);
    check();
}

TEST_F(HelpNavigation, StepTreeWalksTheLeavesInTreeOrder)
{
    // A tree of depth 3 of the test's own (in the help frame's tree).
    Run(u"MyShowHelp", {{u"index", u"1"}});
    CKvTree* tree = Find<CKvTree>(u"HelpTree");
    ASSERT_TRUE(tree);
    // The sample's contents are one level deep, so they are replaced by a tree with parents at two
    // levels.
    tree->RemoveAllItems(false);
    auto add = [tree](KvTreeNode parent, const char16_t* text) {
        return tree->InsertItem(parent, kTreeNodeLast, text, nullptr, 0);
    };
    // The tree reads a (a1 (a1x, a1y), a2), b (b1). Items are appended last, so the order of these
    // calls is the tree order.
    const KvTreeNode a = add(kTreeNodeRoot, u"a");
    const KvTreeNode a1 = add(a, u"a1");
    add(a1, u"a1x");
    add(a1, u"a1y");
    add(a, u"a2");
    const KvTreeNode b = add(kTreeNodeRoot, u"b");
    add(b, u"b1");
    auto current = [tree] {
        // At most 15 characters are asked for, which leaves the last of the 16 zeroed places as
        // the terminator.
        WCHAR text[16] = {};
        tree->GetItemText(tree->GetCurrentItem(), text, 15);
        return std::u16string(text);
    };
    tree->SelectItem(a, false);
    std::vector<std::u16string> forward;
    // Six steps for four leaves, so the last two press against the end. Going forward passes over
    // items with children: from a straight to a1x, and from a2 over b to b1.
    for (int i = 0; i < 6; ++i) {
        Run(u"StepTree", {{u"tree", u"HelpTree"}, {u"next", u"true"}});
        forward.push_back(current());
    }
    EXPECT_EQ(forward, (std::vector<std::u16string> {u"a1x", u"a1y", u"a2", u"b1", u"b1", u"b1"}))
        << "next on the last leaf leaves the selection";
    std::vector<std::u16string> back;
    // Going back stops at parents too: from b1 to b, then a2, a1y, a1x, a1 and a. That makes six
    // steps, where the leaves alone would give only three.
    for (int i = 0; i < 6; ++i) {
        Run(u"StepTree", {{u"tree", u"HelpTree"}, {u"prev", u"true"}});
        back.push_back(current());
    }
    EXPECT_EQ(back, (std::vector<std::u16string> {u"b", u"a2", u"a1y", u"a1x", u"a1", u"a"}));
    Run(u"StepTree", {{u"tree", u"HelpTree"}});
    EXPECT_EQ(current(), u"a") << "neither direction does nothing";

    // The sample's flat contents: the last topic stays the last.
    Run(u"MyShowHelp", {{u"index", u"12"}});
    // The test's own tree is dropped and the pack's contents are filled in again before the last
    // topic is tried.
    tree->RemoveAllItems(false);
    m_document->FillHelpContents(tree);
    KvTreeNode last = tree->GetLastChild(kTreeNodeRoot);
    tree->SelectItem(last, false);
    Run(u"StepTree", {{u"tree", u"HelpTree"}, {u"next", u"true"}});
    EXPECT_EQ(tree->GetCurrentItem(), last);
    EXPECT_EQ(Buttons().substr(0, 2), "10");
}

// The contents page opens with no topic chosen: "Topic >" is offered and goes on from the page
// shown (the contents' own item) to the first topic after it, "< Topic" is not offered.
TEST_F(HelpNavigation, TheContentsPageStepsOnToTheFirstTopic)
{
    Run(u"MyShowHelp", {{u"index", u"1"}});
    CKvTree* tree = Find<CKvTree>(u"HelpTree");
    ASSERT_TRUE(tree);
    // The rest depends on this: with no item selected, the step has to find its starting point
    // from the page shown.
    ASSERT_EQ(tree->GetCurrentItem(), nullptr);
    const std::uint32_t contents = Page();
    EXPECT_EQ(Buttons().substr(0, 2), "01");
    Run(u"StepTree", {{u"tree", u"HelpTree"}, {u"prev", u"true"}});
    EXPECT_EQ(Page(), contents);
    Run(u"StepTree", {{u"tree", u"HelpTree"}, {u"next", u"true"}});
    const KvTreeNode first = tree->GetFirstChild(kTreeNodeRoot);
    ASSERT_TRUE(first);
    // The first child stands for the contents page itself, so the step must land on the item after
    // it, which opens topic 2.
    EXPECT_EQ(tree->GetCurrentItem(), tree->GetNextSibling(first));
    EXPECT_EQ(Page(), DocFindHelpTopic(2));
    EXPECT_EQ(Buttons().substr(0, 2), "11");

    // A contents tree without the page shown starts at its first topic; an empty one offers
    // neither button.
    tree->SelectItem(nullptr, false);
    Run(u"MyShowHelp", {{u"index", u"4"}});
    tree->RemoveAllItems(false);
    // This item does not stand for the page of topic 4, so the tree gives no place to go on from
    // and the next step takes the first item.
    const KvTreeNode only = tree->InsertItem(kTreeNodeRoot, kTreeNodeLast, u"only", nullptr, 0);
    // The tree was changed directly and not through an action, so the buttons have to be brought
    // up to date by hand.
    pdkactions::UpdateHelpButtons();
    EXPECT_EQ(Buttons().substr(0, 2), "01");
    Run(u"StepTree", {{u"tree", u"HelpTree"}, {u"next", u"true"}});
    EXPECT_EQ(tree->GetCurrentItem(), only);
    tree->RemoveAllItems(false);
    pdkactions::UpdateHelpButtons();
    EXPECT_EQ(Buttons().substr(0, 2), "00");
}

TEST_F(HelpNavigation, TheHistoryStepsBackAndForthWithItsButtons)
{
    Run(u"MyShowHelp", {{u"index", u"2"}});
    EXPECT_EQ(Buttons().substr(2), "00");
    Run(u"MyShowHelp", {{u"index", u"3"}});
    Run(u"MyShowHelp", {{u"index", u"5"}});
    EXPECT_EQ(Buttons().substr(2), "10");
    // The history now holds topics 2, 3 and 5. Stepping back from 5 reaches 3 with pages on both
    // sides, hence "11", and then 2 with nothing before it, hence "01".
    Run(u"HelpHistory", {{u"prev", u"true"}});
    EXPECT_EQ(Page(), DocFindHelpTopic(3));
    EXPECT_EQ(Buttons().substr(2), "11");
    Run(u"HelpHistory", {{u"prev", u"true"}});
    EXPECT_EQ(Page(), DocFindHelpTopic(2));
    EXPECT_EQ(Buttons().substr(2), "01");
    Run(u"HelpHistory", {{u"prev", u"true"}});
    EXPECT_EQ(Page(), DocFindHelpTopic(2)) << "nothing before the first page";
    // Here the two parameters exclude each other, unlike in MyShowHelp, where "next" and "index"
    // are both carried out. From topic 2 the step goes to 3; had "prev" counted as well, the page
    // would be 2 again.
    Run(u"HelpHistory", {{u"next", u"true"}, {u"prev", u"true"}});
    EXPECT_EQ(Page(), DocFindHelpTopic(3)) << "\"next\" decides";
    Run(u"HelpHistory");
    EXPECT_EQ(Page(), DocFindHelpTopic(3));
    // A new page drops the pages ahead.
    Run(u"MyShowHelp", {{u"index", u"7"}});
    EXPECT_EQ(Buttons().substr(2), "10");
}

TEST_F(HelpWindow, AMissingOrDamagedHelpPackShowsOneClearLine)
{
    // The damaged files go into a temporary program folder, which leaves the built pack untouched
    // for the other tests.
    testsupport::TempDir program;
    const std::filesystem::path lang = std::filesystem::path(program.Path()) / "lang";
    std::filesystem::create_directories(lang);
    const std::filesystem::path built = std::filesystem::path(ProgramFolder()) / "lang";
    // The help file is left out of the copy, because each case below writes its own or none.
    for (const char* file : {"pdk-en.lng", "pdk-en.ddf"})
        std::filesystem::copy_file(built / file, lang / file);
    std::ifstream in(built / "pdk-en.hlp", std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The cases below cut at byte 24 and overwrite bytes up to 15, so the file must be longer than
    // that for them to mean anything.
    ASSERT_GT(whole.size(), 64u);
    struct Damage {
        const char* name;
        std::string bytes; // nullptr-like "<none>": no file
        bool missing;
    };
    std::string badMagic = whole;
    // An exclusive or with a value other than zero changes the byte whatever it held, so the
    // signature is sure to differ.
    badMagic[0] ^= 0x5A;
    badMagic[1] ^= 0x5A;
    std::string wrongCounts = whole;
    for (std::size_t at = 4; at < 16; ++at)
        wrongCounts[at] = char(0xFF);
    // The flag is what tells "no file" from "an empty file", as both have no bytes.
    const Damage damages[] = {
        {"no help file", "", true},
        {"an empty file", "", false},
        {"cut after its header", whole.substr(0, 24), false},
        {"cut in half", whole.substr(0, whole.size() / 2), false},
        {"a foreign signature", badMagic, false},
        {"counts beyond the file", wrongCounts, false},
    };
    // Copied before the loop changes the setting, so that it can be restored afterwards.
    const std::string binFolder = DocConfigGet("DirBin", 0) ? DocConfigGet("DirBin", 0) : "";
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        // The file of the case before is removed, or "no help file" could find one. Removing a
        // file that is not there is no error.
        std::filesystem::remove(lang / "pdk-en.hlp");
        if (!d.missing)
            std::ofstream(lang / "pdk-en.hlp", std::ios::binary) << d.bytes;
        // The open packs are closed first, so that the language is loaded afresh from the
        // temporary folder with this case's help file.
        while (DocCurrentLanguage() >= 0)
            DocCloseLanguage();
        DocConfigSet("DirBin", 0, (program.Path() + "/").c_str());
        ASSERT_GE(DocOpenLanguage(kPattern), 0) << "the strings still load";
        // Drops what the window kept from the case before, so that its outcome does not carry over
        // into this one.
        pdkactions::ResetHelpWindow();
        // Messages written to the error stream during these actions are caught and thrown away, to
        // keep them out of the test log.
        testing::internal::CaptureStderr();
        Run(u"MyShowHelp", {{u"index", u"1"}});
        Run(u"MyShowHelp", {{u"next", u"true"}});
        Run(u"MyShowHelp", {{u"prev", u"true"}});
        Run(u"HelpHistory", {{u"prev", u"true"}});
        testing::internal::GetCapturedStderr();
        const std::u16string text = PageText();
        if (pdkactions::HelpAvailable()) {
            // A damage the container's checks let through still opens pages of the pack.
            EXPECT_NE(Page(), 0u);
            continue;
        }
        EXPECT_NE(text.find(u"Help is not available for this language:"), std::u16string::npos);
        EXPECT_NE(text.find(u"pdk-en.hlp"), std::u16string::npos);
        EXPECT_EQ(Page(), 0u);
        // With no page open, neither the topic buttons nor the history buttons may be offered.
        EXPECT_EQ(Buttons(), "0000");
    }
    // Packs loaded from the temporary folder are closed before that folder goes away at the end of
    // the test, and before the old setting returns.
    while (DocCurrentLanguage() >= 0)
        DocCloseLanguage();
    DocConfigSet("DirBin", 0, binFolder.c_str());
}

TEST_F(HelpWindow, TipsShowOnlyWhenWantedAndComeFromTheSeed)
{
    m_document->SetViewOptions(0);
    Run(u"ShowTip", {{u"frame", u"TipOfDay"}});
    // A frame that was not built counts as not shown, just like one that is hidden.
    EXPECT_FALSE(Find<CKvFrame>(u"TipOfDay") && Find<CKvFrame>(u"TipOfDay")->IsVisible(false));
    // With this bit set in the view options the same action shows the frame.
    m_document->SetViewOptions(0x800);
    Run(u"ShowTip", {{u"frame", u"TipOfDay"}});
    ASSERT_TRUE(Find<CKvFrame>(u"TipOfDay"));
    EXPECT_TRUE(Find<CKvFrame>(u"TipOfDay")->IsVisible(false));

    auto tip = [this] {
        Run(u"ShowNextTip");
        CKvBaseEntryWnd* entry = Find<CKvBaseEntryWnd>(u"TipEntry");
        return std::u16string(entry->GetTextBuffer(), std::size_t(entry->GetTextBufferLength()));
    };
    SeedRandom(11);
    const std::u16string first = tip();
    EXPECT_FALSE(first.empty());
    LanguagePack* pack = DocLanguagePack(DocCurrentLanguage());
    ASSERT_TRUE(pack);
    // The tip history is emptied as well as the seed set again, because a tip recorded there could
    // change the next choice. Only with both back at their start can the same tip be expected.
    HistCommand(0, kHistReset, pack->tipHistory);
    SeedRandom(11);
    EXPECT_EQ(tip(), first) << "the same seed, the same tip";
    EXPECT_NE(tip(), first) << "the next one differs";
}

} // namespace
} // namespace pdkdoctest
