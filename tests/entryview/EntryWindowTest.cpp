/*
 * Drives an entry window through its public calls and checks what comes back: child views, fired
 * events, divider position, laid-out words and stored text. A test builds a window with
 * MakeWindow, gives it an entry by id through the document or a text through SetText, and runs the
 * message loop until idle, since paints, and the head sizing that depends on them, happen only
 * then. Events reach the fixture's m_recorder, which keeps them in firing order. Events must be
 * bound before the action under test, and m_recorder must be cleared when earlier calls would blur
 * a check.
 */
#include "tests/entryview/EntryDisplayFixture.h"

#include "engine/dict/DictionarySet.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvUIManager.h"
#include "toolkit/controls/CKvScrollPanel.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/layout/CKvSplitLayout.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

namespace {

using entrytest::EntryDisplayTest;
using entrytest::Markup;

// Event variables are recorded as UTF-16 strings, so expected numbers are put in that form.
// Widening char by char is enough because to_string yields only ASCII digits and a minus sign.
std::u16string Decimal(INT value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

class EntryWindowTest : public EntryDisplayTest {
protected:
    // The event's name doubles as the tag of the recorded call, which is why Tags and Last can
    // look calls up by event name. An event that was not bound leaves no call, so a count of zero
    // proves something only for a bound event.
    void BindEvents(CKvContainer* component, std::initializer_list<const WCHAR*> events)
    {
        for (const WCHAR* event : events)
            component->AddAction(toolkittest::MakeAction(event, u"Record", event));
    }
    // Returns copies in firing order, so the list stays usable after m_recorder is cleared.
    std::vector<std::u16string> Tags() const
    {
        std::vector<std::u16string> tags;
        for (const toolkittest::Call& call : m_recorder.calls)
            tags.push_back(call.tag);
        return tags;
    }
    // Searches from the newest call back and gives null when the tag was not recorded. The result
    // points into m_recorder.calls, so it must not be used after the calls are cleared.
    const toolkittest::Call* Last(const std::u16string& tag) const
    {
        for (auto call = m_recorder.calls.rbegin(); call != m_recorder.calls.rend(); ++call)
            if (call->tag == tag)
                return &*call;
        return nullptr;
    }
    // A split window whose divider starts at 40. That value is also the lowest place the divider
    // may take, so the head keeps some height even when its text needs less.
    CKvEntryWndSetup HeadSetup() const
    {
        CKvEntryWndSetup setup;
        setup.split = true;
        setup.dividerPos = 40;
        return setup;
    }
    // Shows the entry and lets every paint run.
    void Show(CKvEntryWnd* window, EntryId id, INT view = -1)
    {
        window->DisplayEntry(id, view);
        headless::RunUntilIdle();
    }
};

TEST_F(EntryWindowTest, CreatesItsChildrenWithAndWithoutAHead)
{
    struct Case {
        const char* what;
        bool head;
        bool multi;
    };
    const Case cases[] = {
        {"head, plain body", true, false},
        {"no head, multi body", false, true},
        {"no head, plain body", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        headless::Reset();
        CKvEntryWndSetup setup;
        setup.split = c.head;
        setup.dividerPos = 40;
        setup.multi = c.multi;
        CKvEntryWnd* window = MakeWindow(setup);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->HasChildren());
        CKvEntryView* body = window->GetBodyView();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetId(), CKvEntryWnd::kBodyViewId);
        // The kind tells a view its role: 1 is the head, 2 a body under a head, 3 a body that
        // stands alone. The body's kind therefore depends on the split setting and not on the
        // multi setting.
        EXPECT_EQ(body->GetViewKind(), c.head ? 2 : 3);
        EXPECT_EQ(body->GetHoldDelay(), 500);
        WCHAR name[64] {};
        GetWindowTextW(body->GetSafeHwnd(), name, 64);
        EXPECT_EQ(std::u16string(name), c.multi ? u"EntryViewMulti" : u"EntryView");
        EXPECT_EQ(std::u16string(body->GetTypeName()),
            c.multi ? u"KvEntryViewMulti" : u"KvEntryView");
        RECT panel {};
        GetClientRect(window->GetBodyScrollPanel()->GetSafeHwnd(), &panel);
        // The panel must have at least one pixel each way as soon as the window is made, before an
        // entry is shown.
        EXPECT_GE(panel.right, 1);
        EXPECT_GE(panel.bottom, 1);
        if (!c.head) {
            EXPECT_EQ(window->GetHeadView(), nullptr);
            EXPECT_EQ(window->GetSplitPanel(), nullptr);
            continue;
        }
        CKvEntryView* head = window->GetHeadView();
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->GetId(), CKvEntryWnd::kHeadViewId);
        EXPECT_EQ(head->GetViewKind(), 1);
        CKvSplitPanel* split = window->GetSplitPanel();
        ASSERT_NE(split, nullptr);
        EXPECT_EQ(split->GetSplitLayout()->GetDividerSize(), 10);
        // The setup's dividerPos serves twice: as the lower limit here and as the starting
        // location checked below.
        EXPECT_EQ(split->GetSplitLayout()->GetMinimumLocation(), 40);
        EXPECT_EQ(split->GetSplitLayout()->GetMaximumLocation(), 300 - 20);
        EXPECT_EQ(split->GetDividerLocation(), 40);
        // The children exist once: a second call changes nothing.
        window->CreateChildren(0, 0, 0);
        EXPECT_EQ(window->GetHeadView(), head);
    }
}

TEST_F(EntryWindowTest, DisplaysAnEntryInTheDocumentsOrder)
{
    ASSERT_TRUE(m_document->IsOpen());
    CKvEntryWnd* window = MakeWindow(HeadSetup());
    ASSERT_NE(window, nullptr);
    // Lets the paints caused by creation finish before any event is bound, so that the viewDrawn
    // calls recorded later belong to the entry shown.
    headless::RunUntilIdle();
    BindEvents(window, {u"EntryWndNewIndex", u"newEntry", u"textSet", u"viewDrawn"});
    // The direction is -1 until an entry has been displayed; after that it is 0 or 1, taken from
    // bit 31 of the entry's id.
    EXPECT_EQ(window->GetDirection(), -1);
    const EntryId house = m_document->Find(u"house");
    ASSERT_NE(house, 0u);
    // Plants a value that newEntry must replace: the event is expected to carry "-" below, not
    // what an earlier action left in the variable.
    CKvAppSI::Get()->SetVariable(u"strExeType", u"left over");
    m_recorder.calls.clear();

    Show(window, house, 3);
    // The index first, then the entry text with the capacity and the headword, then "newEntry",
    // then one paint of each view as a new entry.
    const std::vector<std::u16string> tags = Tags();
    // Four is the least that can come: the index event, newEntry and one viewDrawn from each of
    // the two views. It is an ASSERT because the elements are indexed right after.
    ASSERT_GE(tags.size(), 4u);
    EXPECT_EQ(tags[0], u"EntryWndNewIndex");
    EXPECT_EQ(tags[1], u"newEntry");
    // Text that arrives through DisplayEntry does not announce itself with textSet; newEntry
    // stands for the change. The event was bound above, so zero is a real result.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), u"textSet"), 0);
    // This reference and the next one point into m_recorder.calls and are good only until the
    // clear further down.
    const toolkittest::Call& index = m_recorder.calls[0];
    EXPECT_EQ(index.variables.at(u"nIndex"), Decimal(INT(house)));
    EXPECT_EQ(index.variables.at(u"nIsSound"), u"0");
    const toolkittest::Call& fresh = m_recorder.calls[1];
    EXPECT_EQ(fresh.variables.at(u"nIndex"), Decimal(INT(house)));
    EXPECT_EQ(fresh.variables.at(u"nLang"), u"0");
    EXPECT_EQ(fresh.variables.at(u"nExeContinue"), u"0");
    EXPECT_EQ(fresh.variables.at(u"strExeType"), u"-");
    // Variables are freed after their event.
    EXPECT_EQ(CKvAppSI::Get()->GetVariable(u"nIndex"), nullptr);
    EXPECT_EQ(CKvAppSI::Get()->GetVariable(u"nExeContinue"), nullptr);

    ASSERT_EQ(m_document->entryTextCalls.size(), 1u);
    EXPECT_EQ(m_document->entryTextCalls[0].id, house);
    EXPECT_EQ(m_document->entryTextCalls[0].size, CKvBaseEntryWnd::kDefaultCapacity);
    // The view number given to DisplayEntry reaches the document as the width of the text request,
    // so 3 here is the 3 passed to Show.
    EXPECT_EQ(m_document->entryTextCalls[0].width, 3);
    ASSERT_EQ(m_document->headwordCalls.size(), 1u);
    EXPECT_EQ(m_document->headwordCalls[0], 512);
    EXPECT_EQ(std::u16string(window->GetEntryWord()), u"house");
    EXPECT_EQ(window->GetTextKind(), CKvEntryWnd::kTextMarkup);
    EXPECT_EQ(window->GetEntryIndex(), house);
    EXPECT_EQ(window->GetDirection(), 0);
    EXPECT_EQ(window->GetCurrentView(), 3);
    // Each view's first paint reports the new entry, later ones do not.
    std::vector<std::u16string> seen;
    for (const toolkittest::Call& call : m_recorder.calls) {
        if (call.tag != u"viewDrawn")
            continue;
        const std::u16string& id = call.variables.at(u"nId");
        // A view is new to the loop when its id is not yet in seen. Paints from views A, B, B must
        // thus report 1, 1, 0: each view has its own new-entry mark, and the first paint of one
        // does not use up the other's.
        const bool first = std::ranges::find(seen, id) == seen.end();
        EXPECT_EQ(call.variables.at(u"bNewEntry"), first ? u"1" : u"0") << toolkittest::Narrow(id);
        seen.push_back(id);
    }
    EXPECT_EQ(seen.size() >= 2, true);

    // View -1 keeps the current view; a repaint of the same entry is not new.
    m_recorder.calls.clear();
    Show(window, house, -1);
    EXPECT_EQ(m_document->entryTextCalls.back().width, 3);
    // Displaying the entry again counts as new even though the id is the same, so those paints are
    // dropped before the plain repaint is checked.
    m_recorder.calls.clear();
    window->Repaint(CKvBaseEntryWnd::kBodyPart, false);
    headless::RunUntilIdle();
    const toolkittest::Call* drawn = Last(u"viewDrawn");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->variables.at(u"bNewEntry"), u"0");
    // Only the body was repainted, so the call carries the body's id. nView is the view's kind, 2
    // for a body under a head, and not the current view number, which is still 3.
    EXPECT_EQ(drawn->variables.at(u"nView"), u"2");
    EXPECT_EQ(drawn->variables.at(u"nId"), u"10081");
    EXPECT_EQ(drawn->variables.at(u"nHeight"), u"0");
    EXPECT_EQ(drawn->variables.at(u"nWidth"), u"0");
    EXPECT_EQ(CKvAppSI::Get()->GetVariable(u"bNewEntry"), nullptr);
}

TEST_F(EntryWindowTest, NewEntryReportsTheWindowsLanguageFlag)
{
    CKvEntryWnd* window = MakeWindow(HeadSetup());
    ASSERT_NE(window, nullptr);
    BindEvents(window, {u"newEntry"});
    const EntryId house = m_document->Find(u"house");
    // An id of the other direction: the window's flag follows bit 31 of the id shown.
    window->SetLanguageFlag(true);
    // The id has bit 31 clear while the flag was just set by hand, and nLang still comes out as 1:
    // the event reads the window's flag, not the id. It is DisplayEntry that brings the flag in
    // line with the id, as the next steps show.
    window->OnNewEntry(CKvBaseEntryWnd::kBothParts, house, false);
    ASSERT_NE(Last(u"newEntry"), nullptr);
    EXPECT_EQ(Last(u"newEntry")->variables.at(u"nLang"), u"1");
    // Setting bit 31 turns house into an id of the other direction. Showing the plain id
    // afterwards must clear the flag again, so the flag cannot just stick once set.
    Show(window, house | 0x80000000u, 1);
    EXPECT_TRUE(window->GetLanguageFlag());
    EXPECT_EQ(window->GetDirection(), 1);
    Show(window, house, 1);
    EXPECT_FALSE(window->GetLanguageFlag());
}

TEST_F(EntryWindowTest, SizesTheHeadByItsFirstPaintAfterEachEntry)
{
    CKvEntryWndSetup setup = HeadSetup();
    setup.dividerPos = 20;
    CKvEntryWnd* window = MakeWindow(setup, 400, 300);
    ASSERT_NE(window, nullptr);
    CKvSplitPanel* split = window->GetSplitPanel();
    ASSERT_NE(split, nullptr);
    RECT splitClient {};
    GetClientRect(split->GetSafeHwnd(), &splitClient);
    // Half of the split panel's client height is the most a head may take by automatic sizing.
    const INT half = INT(splitClient.bottom) / 2;

    // A tall head: the text model gives both views a long entry whose head ends at its end.
    std::u16string tall = Markup(u"|d0");
    for (int line = 0; line < 60; ++line)
        tall += Markup(u"|l1line|l. text|n1");
    tall += Markup(u"|Ix");
    window->SetText(tall.c_str(), false);
    headless::RunUntilIdle();
    // The 60 lines need far more than half the panel, so the head is cut to half and the divider's
    // 10 are added. A client height of 300 would put the divider at 160.
    EXPECT_EQ(split->GetDividerLocation(), half + 10);
    // The window's own sizing is no choice of the user's: a later paint of a taller head (its
    // first paint cut by the head's old size) sizes it again.
    EXPECT_EQ(window->GetChosenDividerPosition(), -1);

    // The user moves the divider; repaints of the same entry leave it there.
    split->SetDividerLocation(60);
    window->Repaint(CKvBaseEntryWnd::kBothParts, true);
    headless::RunUntilIdle();
    EXPECT_EQ(split->GetDividerLocation(), 60);

    // The next entry sizes it again: a short one, its painted height plus the divider.
    window->SetText(Markup(u"|d0|l1short|l.|Ix|n1|l2body|l.").c_str(), false);
    headless::RunUntilIdle();
    const INT painted = window->GetHeadView()->GetPaintedHeight();
    EXPECT_GT(painted, 0);
    EXPECT_LT(painted, half);
    // The setup's dividerPos of 20 is the floor. A painted height of 25 gives 35, while a height
    // of 5 would give 15 and is raised to 20.
    EXPECT_EQ(split->GetDividerLocation(), std::max(20, painted + 10));
}

// An entry whose head holds nothing (a dictionary's own entry has no end code, another entry may
// start with it) folds the head away: no band of the head's colour stands above the divider,
// whatever the divider's thickness. The next entry with a head opens it again to its painted
// height, as before.
TEST_F(EntryWindowTest, AnEmptyHeadFoldsAwayAndTheNextHeadOpensIt)
{
    const std::u16string withHead = Markup(u"|d0|l1house|l. |l2noun|l.|n1|Ix|d1|l1Haus|l.");
    const std::u16string withoutCode = Markup(u"|d0|l1Sample dictionary|l.|n1|d1|l1notes|l.");
    const std::u16string codeFirst = Markup(u"|Ix|d1|l1Haus|l.");
    // A size of 1 is taken as given; -1 selects the window's own kDividerThickness. Both are run
    // because the head's height depends on half the thickness.
    for (const INT dividerSize : {1, -1}) {
        SCOPED_TRACE(dividerSize);
        CKvEntryWndSetup setup;
        setup.split = true;
        // With a lower limit of 0 the divider can go all the way up; a larger value would hold an
        // empty head open.
        setup.dividerPos = 0;
        setup.dividerSize = dividerSize;
        CKvEntryWnd* window = MakeWindow(setup, 400, 300);
        ASSERT_NE(window, nullptr);
        CKvSplitPanel* split = window->GetSplitPanel();
        ASSERT_TRUE(split && window->GetHeadScrollPanel());
        const INT thickness = split->GetDividerWidth();
        EXPECT_EQ(thickness, dividerSize < 0 ? CKvEntryWnd::kDividerThickness : dividerSize);
        const auto headHeight = [&] {
            RECT client {};
            GetClientRect(window->GetHeadScrollPanel()->GetSafeHwnd(), &client);
            return INT(client.bottom - client.top);
        };
        // The order matters, since each text starts from the state the one before left. It goes
        // from a head to both kinds of empty head and back, and repeats codeFirst so that a folded
        // head also meets another empty one.
        for (const std::u16string* text : {&withHead, &withoutCode, &withHead, &codeFirst, &codeFirst, &withHead}) {
            window->SetText(text->c_str(), false);
            headless::RunUntilIdle();
            const INT painted = window->GetHeadView()->GetPaintedHeight();
            // Compares addresses, not contents, which works because the list holds pointers to the
            // three strings above.
            if (text == &withHead) {
                EXPECT_GT(painted, 0);
                EXPECT_EQ(split->GetDividerLocation(), thickness + painted);
                // The divider's location is its middle, so half its thickness is taken off the
                // head panel. With a thickness of 10 and a painted height of 30 the location is 40
                // and the panel is 35 high; with a thickness of 1 the integer half is 0 and
                // nothing is taken off.
                EXPECT_EQ(headHeight(), thickness + painted - thickness / 2);
            } else {
                EXPECT_EQ(painted, 0);
                EXPECT_EQ(headHeight(), 0) << "no band above the divider";
            }
            EXPECT_EQ(window->GetChosenDividerPosition(), -1);
        }
        // The frame is destroyed at the end of each round and m_frame cleared with it, so that the
        // next round starts with a window of its own and nothing reaches for the old one.
        DestroyWindow(m_frame->GetSafeHwnd());
        m_frame = nullptr;
    }
}

// The words a view's record laid out and recorded, in order.
std::vector<std::u16string> LaidOutWords(CKvEntryView* view, const std::u16string& text)
{
    std::vector<std::u16string> words;
    // A missing view, a view without a record and a record of another type all end as an empty
    // list. This lets a window without a head be compared with an empty expectation like any
    // other.
    auto* record = view ? dynamic_cast<CKvPDKIEntry*>(view->GetEntryObject(0)) : nullptr;
    if (!record)
        return words;
    const EntryLayoutBuffers& buffers = *record->GetLayoutState().buffers;
    // Offsets and lengths index the text that was set in the window, so the caller must pass that
    // same string or the words come out wrong.
    for (std::int32_t i = 0; i < buffers.wordCount; ++i)
        words.push_back(text.substr(std::size_t(buffers.words[i].offset),
            std::size_t(buffers.words[i].length)));
    return words;
}

// One text, two parts: the head view shows the entry up to the short form's end code, the body
// under it the rest; an entry without that code has no head (all of it is in the body); a window
// without a head shows the whole entry in its body.
TEST_F(EntryWindowTest, TheHeadShowsTheHeadAndTheBodyTheRest)
{
    using Words = std::vector<std::u16string>;
    const std::u16string split = Markup(u"|d0|l1house|l. |l2noun|l.|n1|Ix|d1|l1Haus|l. |l2Geb\u00e4ude|l.");
    const std::u16string whole = Markup(u"|d0|l1house|l.|n1|d1|l1Haus|l.");
    struct Case {
        const char* what;
        bool head;
        const std::u16string* text;
        Words headWords;
        Words bodyWords;
    };
    const Case cases[] = {
        {"head and body", true, &split, {u"house", u"noun"}, {u"Haus", u"Geb\u00e4ude"}},
        {"no end code", true, &whole, {}, {u"house", u"Haus"}},
        {"no head view", false, &split, {}, {u"house", u"noun", u"Haus", u"Geb\u00e4ude"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvEntryWnd* window = MakeWindow(c.head ? HeadSetup() : CKvEntryWndSetup {}, 400, 300);
        ASSERT_NE(window, nullptr);
        window->SetText(c.text->c_str(), false);
        headless::RunUntilIdle();
        EXPECT_EQ(LaidOutWords(window->GetHeadView(), *c.text), c.headWords);
        EXPECT_EQ(LaidOutWords(window->GetBodyView(), *c.text), c.bodyWords);
        // The case without a head view also expects no head words, but its GetHeadView is null, so
        // c.head has to be tested first.
        if (c.head && c.headWords.empty()) {
            EXPECT_EQ(window->GetHeadView()->GetPaintedHeight(), 0);
        }
        DestroyWindow(m_frame->GetSafeHwnd());
        m_frame = nullptr;
    }
}

TEST_F(EntryWindowTest, TheTextModelKeepsItsCapacity)
{
    CKvEntryWnd* window = MakeWindow(HeadSetup());
    ASSERT_NE(window, nullptr);
    BindEvents(window, {u"textSet"});
    // The capacity counts the terminating null, so 8 leaves room for 7 units of text.
    window->SetTextCapacity(8);
    std::array<WCHAR, 32> out {};
    struct Case {
        const char* what;
        std::function<void()> change;
        std::u16string expected;
    };
    const std::u16string pair = u"abcdef\U0001F600"; // the pair would take units 7 and 8
    // Rows run in order on one window, and the append and replace rows build on the text left
    // before them. The limit applies to converted units, not source bytes: the three umlauts are
    // six bytes of UTF-8 but three units, leaving room for abcd. Replace takes a start and an
    // exclusive end: (1, 3) swaps "bc" for "XY". The last row inserts two units of "1234", making
    // "12aXYdefg", nine units, which is cut to seven.
    const Case cases[] = {
        {"shorter than the capacity", [&] { window->SetText(u"abc", true); }, u"abc"},
        {"one unit longer keeps capacity - 1",
            [&] { window->SetText(u"abcdefgh", false); }, u"abcdefg"},
        {"a cut before a surrogate pair", [&] { window->SetText(pair.c_str(), false); },
            u"abcdef"},
        {"engine text at the capacity",
            [&] { window->SetEngineText("hij\\'klmnopq", false, 1); }, u"hij\u1e31lmn"},
        {"UTF-8 at the capacity",
            [&] { window->SetEngineText("\xc3\xa4\xc3\xb6\xc3\xbc" "abcdef", false, 2); },
            u"\u00e4\u00f6\u00fcabcd"},
        {"ANSI at the capacity", [&] { window->SetEngineText("0123456789", false, 0); },
            u"0123456"},
        {"append with an absent first text",
            [&] {
                // Set without notifying, so that this row adds just the append's own textSet to
                // the count below.
                window->SetText(u"ab", false);
                window->AppendText(nullptr, u"cd");
            },
            u"abcd"},
        {"append keeps what fits", [&] { window->AppendText(u"efg", u"hij"); }, u"abcdefg"},
        {"replace", [&] { window->Replace(1, 3, u"XY", -1); }, u"aXYdefg"},
        {"replace keeps what fits", [&] { window->Replace(0, 0, u"1234", 2); }, u"12aXYde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        window->GetText(out.data(), INT(out.size()));
        EXPECT_EQ(std::u16string(out.data()), c.expected);
        EXPECT_EQ(window->GetTextLength(), INT(c.expected.size()));
    }
    // Only the notifying changes fire "textSet" (the first row, appends and replacements).
    const std::vector<std::u16string> tags = Tags();
    // An append fires once although it takes two texts: one set, two appends and two replacements
    // make five.
    EXPECT_EQ(std::count(tags.begin(), tags.end(), u"textSet"), 5);
    // The size passed includes the terminator here too: 3 yields two units, and 5 yields four
    // characters in the narrow call below.
    window->GetText(out.data(), 3);
    EXPECT_EQ(std::u16string(out.data()), u"12");
    char narrow[5] {};
    window->GetTextNarrow(narrow, 5, 0);
    EXPECT_STREQ(narrow, "12aX");
}

TEST_F(EntryWindowTest, ACapacityChangeWhileAnEntryIsShownLeavesNoStalePointer)
{
    CKvEntryWnd* window = MakeWindow(HeadSetup());
    ASSERT_NE(window, nullptr);
    Show(window, m_document->Find(u"house"), 1);
    // Changing the capacity empties the text, so the length is 0 until the next entry is shown.
    // Both views were laid out from the earlier buffer and must not read it after this.
    window->SetTextCapacity(80000);
    headless::RunUntilIdle();
    EXPECT_EQ(window->GetTextCapacity(), 80000);
    EXPECT_EQ(window->GetTextLength(), 0);
    // A paint and a click on the body after the old buffer went (the sanitizers watch).
    headless::Click(POINT {60, 200});
    headless::RunUntilIdle();
    Show(window, m_document->Find(u"run"), 1);
    headless::Click(POINT {60, 200});
    headless::RunUntilIdle();
    EXPECT_GT(window->GetTextLength(), 0);
}

TEST_F(EntryWindowTest, ClickModesAndPartSettersReachTheRightView)
{
    CKvEntryWnd* window = MakeWindow(HeadSetup());
    ASSERT_NE(window, nullptr);
    // The return value is the part's previous mode, 0 for a part not set before.
    EXPECT_EQ(window->SetClickMode(CKvBaseEntryWnd::kHeadPart, 2), 0);
    EXPECT_EQ(window->SetClickMode(CKvBaseEntryWnd::kBothParts, 1), 0); // the body's previous
    // Part 1 is the head and part 2 the body. The head's earlier mode 2 has been replaced, so
    // kBothParts reached both views although only one previous mode could be returned.
    EXPECT_EQ(window->GetClickMode(1), 1);
    EXPECT_EQ(window->GetClickMode(2), 1);
    EXPECT_EQ(window->SetClickMode(0, 3), -1);

    CKvEntryWnd* plain = MakeWindow(CKvEntryWndSetup {});
    ASSERT_NE(plain, nullptr);
    // Without a head view there is nothing to set or read, so both calls answer -1, as they do for
    // part 0, which names no view.
    EXPECT_EQ(plain->SetClickMode(CKvBaseEntryWnd::kHeadPart, 2), -1);
    EXPECT_EQ(plain->GetClickMode(1), -1);

    CKvFont* font = GetUIDefault(u"window.font").AsFont();
    ASSERT_NE(font, nullptr);
    // Only the body is addressed. The head must still give null, meaning that no font of its own
    // was set.
    window->SetPartFont(2, font);
    EXPECT_EQ(window->GetBodyView()->GetPartFont(0), font);
    EXPECT_EQ(window->GetHeadView()->GetPartFont(0), nullptr);
    CKvColor* red = GetColorCache()->GetColor(nullptr, 200, 0, 0);
    CKvColor* white = GetColorCache()->GetColor(nullptr, 255, 255, 255);
    window->SetPartColor(1, 0, red, white);
    EXPECT_EQ(window->GetHeadView()->GetBackground(0), white);
    EXPECT_EQ(window->GetBodyView()->GetBackground(0), nullptr);
    // The test gives back the font it got from AsFont only after the last comparison with it.
    font->Release();
}

} // namespace
