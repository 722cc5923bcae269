/*
 * Drives a whole entry window through a headless message loop: text goes in by SetText, input as
 * mouse and key events, and the results are read from the record, the body view, the scroll panel,
 * the listeners and the message log. Layout, painting and scrolling happen while messages run, so
 * a test calls RunUntilIdle before it reads positions or aims the mouse. Mouse points are screen
 * points, worked out from the word items of the current layout. Time is moved by hand with
 * Advance, which decides whether the hold timer fires and whether two presses make a double click.
 */
#include "tests/entryview/EntryDisplayFixture.h"

#include "platform/shell/DropTargets.h"
#include "platform/text/Text.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvUIDefaults.h"
#include "framework/graphics/CKvUIManager.h"
#include "toolkit/controls/CKvScrollBar.h"
#include "toolkit/controls/CKvScrollPanel.h"

#include <algorithm>

namespace {

using entrytest::EntryDisplayTest;
using entrytest::Markup;

// A drop sink that records what reaches it and takes text with the copy effect.
class RecordingSink : public DropSink {
public:
    DROPEFFECT DragEnter(HWND, const FormatSet&, DWORD, POINT) override
    {
        calls.push_back("enter");
        // A target that offered no effect would get a leave instead of the drop.
        return DROPEFFECT_COPY;
    }
    DROPEFFECT DragOver(HWND, const FormatSet&, DWORD, POINT) override
    {
        calls.push_back("over");
        return DROPEFFECT_COPY;
    }
    void DragLeave(HWND) override { calls.push_back("leave"); }
    BOOL Drop(HWND, const FormatSet& data, DROPEFFECT, POINT) override
    {
        calls.push_back("drop");
        // Both text forms are read up to their closing zero. A form that is not on offer leaves
        // its string as it was, which is why the drag test clears the text before each case.
        if (const auto bytes = data.Render(CF_UNICODETEXT))
            text = reinterpret_cast<const char16_t*>(bytes->data());
        if (const auto bytes = data.Render(CF_TEXT))
            narrow = reinterpret_cast<const char*>(bytes->data());
        return TRUE;
    }

    // The order of the calls matters to the test, not just their number.
    std::vector<std::string> calls;
    std::u16string text;
    std::string narrow;
};

class PaintCounter : public CKvEntryViewListener {
public:
    void ViewPainted(INT id, INT height) override { paints.push_back({id, height}); }
    std::vector<std::pair<INT, INT>> paints;
};

// An entry of many lines, each with a selectable word.
std::u16string LongEntry(int lines)
{
    // Each line holds one word item, so the index of a word item is also the number of its line.
    std::u16string text = Markup(u"|d0");
    for (int line = 0; line < lines; ++line)
        text += Markup(u"|l1word|l. text|n1");
    return text;
}

// Gives each test a window of 400 by 300 and its body view, with helpers to find recorded skin
// events, the current record and the place of a word on the screen. The pointers are borrowed;
// nothing here deletes them.
class EntryViewTest : public EntryDisplayTest {
protected:
    void SetUp() override
    {
        CKvEntryWndSetup setup;
        m_window = MakeWindow(setup, 400, 300);
        ASSERT_NE(m_window, nullptr);
        m_body = m_window->GetBodyView();
        ASSERT_NE(m_body, nullptr);
    }
    // The event's name doubles as the tag of its recorded calls, and Count and Last search by that
    // tag. An event must be bound before it happens to be seen.
    void BindEvents(std::initializer_list<const WCHAR*> events)
    {
        for (const WCHAR* event : events)
            m_window->AddAction(toolkittest::MakeAction(event, u"Record", event));
    }
    INT Count(const std::u16string& tag) const
    {
        return INT(std::ranges::count_if(
            m_recorder.calls, [&](const toolkittest::Call& call) { return call.tag == tag; }));
    }
    // Searches from the newest call backwards and gives null if there is none. Use the result
    // before further events are recorded.
    const toolkittest::Call* Last(const std::u16string& tag) const
    {
        for (auto call = m_recorder.calls.rbegin(); call != m_recorder.calls.rend(); ++call)
            if (call->tag == tag)
                return &*call;
        return nullptr;
    }
    // Null unless the body shows mark-up. Ask again after a new text, since a change of text kind
    // can do away with the record.
    CKvPDKIEntry* Record() const { return dynamic_cast<CKvPDKIEntry*>(m_body->GetEntryObject(0)); }
    // The screen point over word item `index` of the body's record.
    POINT ScreenOfWord(INT index) const
    {
        const LayoutWordItem& item = Record()->GetLayoutState().buffers->words[index];
        // Items are placed in the entry, not in the window, so the scroll position comes off: an
        // item at y 100 in a view scrolled to 60 is aimed at client y 42. The 2 moves the point
        // inside the word.
        POINT point {item.x + 2 - m_body->GetScrollX(), item.y + 2 - m_body->GetScrollY()};
        ClientToScreen(m_body->GetSafeHwnd(), &point);
        return point;
    }
    INT Timers1111() const
    {
        // Counts the hold timer's messages since the log was started; other timers are left out by
        // their id.
        const auto log = headless::MessageLog([&](const LoggedMessage& message) {
            return message.message == WM_TIMER && message.wParam == CKvBaseEntryView::kHoldTimer;
        });
        return INT(log.size());
    }

    CKvEntryWnd* m_window = nullptr;
    CKvEntryView* m_body = nullptr;
};

TEST_F(EntryViewTest, ChoosesTheRecordByTheTextKind)
{
    struct Case {
        const char* what;
        std::u16string text;
        INT kind;
        bool record;
    };
    // The cases run in this order on one window: the case that keeps the kind expects the 2 of the
    // case before it.
    const Case cases[] = {
        {"mark-up", Markup(u"|d0|l1word|l."), 3, true},
        {"plain", u"plain text", 0, false},
        {"an html link", u"<link style='html'>x", 1, false},
        {"another tag", u"<b>x</b>", 2, false},
        {"empty keeps the kind", u"", 2, false},
        {"mark-up again", Markup(u"|d0|l1other|l."), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_window->SetText(c.text.c_str(), false);
        headless::RunUntilIdle();
        EXPECT_EQ(m_window->GetTextKind(), c.kind);
        EXPECT_EQ(m_body->GetTextKind(), c.kind);
        EXPECT_EQ(m_body->GetEntryObject(0) != nullptr, c.record);
        // The view has one record for both indexes.
        EXPECT_EQ(m_body->GetEntryObject(0), m_body->GetEntryObject(2));
    }
    // Text of the same kind keeps the record; measuring runs only for a new text.
    CKvBaseEntry* record = m_body->GetEntryObject(0);
    EXPECT_EQ(record->GetMode(), 0);
    m_window->SetText(Markup(u"|d0|l1third|l.").c_str(), false);
    // The record is reused, so a pointer to it stays good as long as the kind does not change.
    EXPECT_EQ(m_body->GetEntryObject(0), record);
    // Setting the text only marks the record. The messages run next do the measuring and take the
    // mark away again.
    EXPECT_EQ(record->GetMode(), CKvBaseEntry::kModeNewText);
    headless::RunUntilIdle();
    EXPECT_EQ(record->GetMode(), 0);
}

TEST_F(EntryViewTest, ScrollsToATargetFromTheThresholdOnAndSetsTheRange)
{
    m_window->SetText(LongEntry(80).c_str(), false);
    headless::RunUntilIdle();
    CKvScrollPanel* panel = m_window->GetBodyScrollPanel();
    INT minimum = -1;
    INT maximum = -1;
    panel->GetRange(1, &minimum, &maximum);
    EXPECT_EQ(minimum, 0);
    INT measured = 0;
    Record()->GetHeight(&measured);
    // The range is inclusive and starts at 0, so its end is one less than the height.
    EXPECT_EQ(maximum, measured - 1);
    // The height of an X in the view's own DC, the same measure the line step is expected to
    // follow, with 1 as the least step.
    SIZE x {};
    {
        HDC dc = GetDC(m_body->GetSafeHwnd());
        GetTextExtentPoint32W(dc, u"X", 1, &x);
        ReleaseDC(m_body->GetSafeHwnd(), dc);
    }
    EXPECT_EQ(panel->GetLineStep(1), std::max<INT>(1, x.cy));

    struct Case {
        INT target;
        INT position;
    };
    // The threshold is 60 by default: a target at 59 is near enough to the top to leave the view
    // there, 60 is the first to scroll.
    for (const Case c : {Case {59, 0}, Case {60, 60}, Case {200, 200}}) {
        SCOPED_TRACE(c.target);
        // Each case starts as a new entry. The target is set after that and before the messages
        // run in which the view goes to it.
        m_window->OnNewEntry(CKvBaseEntryWnd::kBodyPart, 0, false);
        Record()->SetValue(c.target);
        headless::RunUntilIdle();
        EXPECT_EQ(m_body->GetScrollY(), c.position);
        EXPECT_EQ(panel->GetScrollPosition(1), c.position);
        // A target serves once. It is cleared even if the view did not move, so a later paint does
        // not jump back to it.
        EXPECT_EQ(Record()->GetValue(), 0);
    }
}

// Paragraphs that wrap at a narrow width, short enough to fit a window of 400 by 300.
std::u16string WrappingEntry(int paragraphs)
{
    std::u16string text = Markup(u"|d0");
    for (int paragraph = 0; paragraph < paragraphs; ++paragraph)
        text += Markup(u"|d2|l1word|l. one two three four five six seven eight nine ten|n1");
    return text;
}

// A resize lays the same text out again; range, page, bar and position must follow without the
// record being marked as new.
TEST_F(EntryViewTest, TheScrollRangeFollowsAResizeWithoutANewEntry)
{
    m_window->SetText(WrappingEntry(4).c_str(), false);
    headless::RunUntilIdle();
    CKvScrollPanel* panel = m_window->GetBodyScrollPanel();
    CKvScrollBar* bar = panel->GetScrollBar(1);
    ASSERT_NE(bar, nullptr);
    INT wide = 0;
    Record()->GetHeight(&wide);
    // The bounds make the cases below work: the entry has to be too tall for a window 40 high and
    // to fit one of 300.
    ASSERT_GT(wide, 40);
    ASSERT_LT(wide, 250) << "the entry fits the window as made";
    EXPECT_FALSE(bar->IsVisible());

    struct Case {
        const char* what;
        INT width;
        INT height;
        INT scrollTo; // -1: no scrolling before the resize
        bool taller;  // laid out taller than at the full width
        INT position; // the scroll position after the resize
    };
    // A chain of steps on one window: each begins with the size and position the one before has
    // left. The second scrolls to 10 while the window is still 40 high, then shrinks it to 30. The
    // last scrolls to 20 in the narrow window, and the position drops to 0 as the entry fits
    // again.
    const Case cases[] = {
        {"lower: the bar shows at the top", 400, 40, -1, false, 0},
        {"scrolled, lower still: the position stays", 400, 30, 10, false, 10},
        {"higher than the entry: back to the top, no bar", 400, 300, -1, false, 0},
        {"narrower: wrapped again, taller", 120, 300, -1, true, 0},
        {"narrower and lower: the bar shows at the top", 120, 60, -1, true, 0},
        {"narrow, scrolled, lower still: the position stays", 120, 50, 20, true, 20},
        {"wide and high again, scrolled: the bar goes, the top shows", 400, 300, 20, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.scrollTo >= 0) {
            m_body->ScrollToY(c.scrollTo, true);
            headless::RunUntilIdle();
            // Stops here if the view could not scroll so far, as the position after the resize
            // would then say nothing.
            ASSERT_EQ(m_body->GetScrollY(), c.scrollTo);
        }
        ASSERT_TRUE(MoveWindow(m_window->GetSafeHwnd(), 0, 0, c.width, c.height, TRUE));
        headless::RunUntilIdle();
        // A new entry would start at the top, so a kept position depends on the mode staying 0.
        EXPECT_EQ(Record()->GetMode(), 0) << "no new entry";
        RECT client {};
        ASSERT_TRUE(GetClientRect(m_body->GetSafeHwnd(), &client));
        INT measured = 0;
        Record()->GetHeight(&measured);
        if (c.taller)
            EXPECT_GT(measured, wide);
        else
            EXPECT_EQ(measured, wide);
        INT minimum = -1;
        INT maximum = -1;
        panel->GetRange(1, &minimum, &maximum);
        EXPECT_EQ(minimum, 0);
        EXPECT_EQ(maximum, measured - 1);
        // The page is the visible height, and with it the range decides how far the view can go.
        EXPECT_EQ(panel->GetPage(1), client.bottom);
        EXPECT_EQ(bar->IsVisible(), measured > client.bottom);
        EXPECT_EQ(panel->GetScrollPosition(1), c.position);
        EXPECT_EQ(m_body->GetScrollY(), c.position);
        // The end of the entry can be reached.
        if (bar->IsVisible()) {
            // Asks for more than there is and expects to be held at the last full page. With a
            // height of 100 and 30 visible, the range ends at 99 and the last position is 99 - 30
            // + 1 = 70.
            m_body->ScrollToY(measured, true);
            headless::RunUntilIdle();
            EXPECT_EQ(m_body->GetScrollY(), measured - client.bottom);
            // Goes back to where the case ended, since the next one starts from there.
            m_body->ScrollToY(c.position, true);
            headless::RunUntilIdle();
        }
    }
}

// Wrapping changes the y of a paragraph but not its offset in the text. The test therefore
// remembers the offset and looks up the y again after each resize.
TEST_F(EntryViewTest, TheLineAtTheTopStaysThereWhenTheEntryWrapsAgain)
{
    m_window->SetText(WrappingEntry(4).c_str(), false);
    ASSERT_TRUE(MoveWindow(m_window->GetSafeHwnd(), 0, 0, 120, 60, TRUE));
    headless::RunUntilIdle();
    // The y of the line break before the paragraph at the text offset, as laid out now.
    const auto breakAt = [&](std::int32_t offset) {
        // Fetched on each call, because a resize lays the text out anew.
        const EntryLayoutBuffers& buffers = *Record()->GetLayoutState().buffers;
        for (std::int32_t index = 0; index < buffers.restartCount; ++index)
            if (buffers.restarts[index].offset == offset)
                return INT(buffers.restarts[index].y);
        return INT(-1);
    };
    const EntryLayoutBuffers& narrow = *Record()->GetLayoutState().buffers;
    // The first break is the one before the second paragraph, so index 1 belongs to the third.
    ASSERT_GE(narrow.restartCount, 3);
    // The third paragraph at the top of the narrow view.
    const std::int32_t third = narrow.restarts[1].offset;
    // Copied out of the buffers, as the values there change with the next layout while this one is
    // still needed for comparison.
    const INT narrowY = narrow.restarts[1].y;
    m_body->ScrollToY(narrowY, true);
    headless::RunUntilIdle();
    ASSERT_EQ(m_body->GetScrollY(), narrowY);

    // Wider, and low enough to scroll: the third paragraph is still the top line.
    ASSERT_TRUE(MoveWindow(m_window->GetSafeHwnd(), 0, 0, 400, 30, TRUE));
    headless::RunUntilIdle();
    const INT wideY = breakAt(third);
    ASSERT_GT(wideY, 0);
    ASSERT_LT(wideY, narrowY) << "the paragraph moved up as the lines above grew fewer";
    // Had the view kept its old y, a later part of the entry would be at the top by now.
    EXPECT_EQ(m_body->GetScrollY(), wideY);
    EXPECT_EQ(m_window->GetBodyScrollPanel()->GetScrollPosition(1), wideY);

    // And back: narrow again, the same paragraph on top.
    ASSERT_TRUE(MoveWindow(m_window->GetSafeHwnd(), 0, 0, 120, 60, TRUE));
    headless::RunUntilIdle();
    // Here breakAt reads the narrow layout again, so the expected y has changed along with the
    // width.
    EXPECT_EQ(m_body->GetScrollY(), breakAt(third));
    EXPECT_EQ(m_window->GetBodyScrollPanel()->GetScrollPosition(1), breakAt(third));
}

TEST_F(EntryViewTest, TellsPaintListenersOnEveryPaintAndTheSkinUnlessQuiet)
{
    PaintCounter counter;
    m_body->AddPaintListener(&counter);
    // Listener and event are both in place before the text is set, so they count the same paints
    // and the totals can be compared.
    BindEvents({u"viewDrawn"});
    m_window->SetText(Markup(u"|d0|l1word|l.").c_str(), false);
    headless::RunUntilIdle();
    ASSERT_FALSE(counter.paints.empty());
    EXPECT_EQ(counter.paints.back().first, CKvEntryWnd::kBodyViewId);
    // The listener is told the same height that the view reports afterwards.
    EXPECT_EQ(counter.paints.back().second, m_body->GetPaintedHeight());
    EXPECT_EQ(INT(counter.paints.size()), Count(u"viewDrawn"));
    const toolkittest::Call* drawn = Last(u"viewDrawn");
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->variables.at(u"nView"), u"3");
    EXPECT_EQ(drawn->variables.at(u"this_id"), u"10081"); // the view is the source

    // Quiet holds back the skin's event alone; paint listeners go on hearing of each paint.
    m_window->SetQuiet(true);
    const std::size_t before = counter.paints.size();
    const INT events = Count(u"viewDrawn");
    m_window->Repaint(CKvBaseEntryWnd::kBodyPart, false);
    headless::RunUntilIdle();
    // More than before rather than one more, as the number of paints for one repaint is left open.
    EXPECT_GT(counter.paints.size(), before);
    EXPECT_EQ(Count(u"viewDrawn"), events);

    // The count is capped at 64; lower values are taken as they are.
    m_body->SetMarkedCount(100);
    EXPECT_EQ(m_body->GetMarkedCount(), 64);
    m_body->SetMarkedCount(12);
    EXPECT_EQ(m_body->GetMarkedCount(), 12);
}

TEST_F(EntryViewTest, StartsTheHoldTimerOnlyInItsClickModes)
{
    m_window->SetText(Markup(u"|d0|l1word|l. text").c_str(), false);
    headless::RunUntilIdle();
    const POINT word = ScreenOfWord(0);
    struct Case {
        INT mode;
        bool timer;
    };
    // Modes 0 and 2 start the timer on a press, modes 1 and 4 do not.
    for (const Case c : {Case {0, true}, Case {2, true}, Case {1, false}, Case {4, false}}) {
        SCOPED_TRACE(c.mode);
        m_body->SetClickMode(c.mode);
        headless::StartMessageLog();
        // Held without a selected word: the timer fires and starts nothing.
        Record()->SetMarkup(m_window->GetTextBuffer());
        // The press lands 200 pixels to the right of the word's start, clear of the selectable
        // word.
        headless::Press(headless::Left, true, POINT {word.x + 200, word.y});
        headless::RunUntilIdle();
        // The hold time is 500 milliseconds: nothing may fire at 499, and the one further
        // millisecond makes the difference.
        headless::Advance(499);
        EXPECT_EQ(Timers1111(), 0);
        headless::Advance(1);
        EXPECT_EQ(Timers1111(), c.timer ? 1 : 0);
        // The button has to go up again, or the next case would begin with it held down.
        headless::Press(headless::Left, false, POINT {word.x + 200, word.y});
        headless::RunUntilIdle();
        headless::Advance(1000); // the next press is no double click
    }
    // The button going up kills it.
    m_body->SetClickMode(0);
    headless::StartMessageLog();
    // This time the press is on the word itself, and the release comes before the 500 milliseconds
    // are over.
    headless::Press(headless::Left, true, word);
    headless::RunUntilIdle();
    headless::Press(headless::Left, false, word);
    headless::RunUntilIdle();
    headless::Advance(1000);
    EXPECT_EQ(Timers1111(), 0);
}

// The drag needs a selected word, a press on it and a pointer that hardly moves until the hold
// timer fires. Moving too far before that gives the drag up.
TEST_F(EntryViewTest, AHoldOnASelectedWordDragsItToAnotherWindow)
{
    m_window->SetText(Markup(u"|d0|l1dragged|l. text").c_str(), false);
    headless::RunUntilIdle();
    toolkittest::TestFrame* other = toolkittest::MakeFrame(u"other", 200, 100);
    ASSERT_NE(other, nullptr);
    // Covers 600,500 to 800,600 on the screen, so both points used for the drag below lie in it.
    MoveWindow(other->GetSafeHwnd(), 600, 500, 200, 100, TRUE);
    RecordingSink sink;
    ASSERT_TRUE(RegisterDropSink(other->GetSafeHwnd(), &sink));
    const POINT word = ScreenOfWord(0);

    struct Case {
        const char* what;
        // How far the pointer goes sideways between the press and the timer: 3 pixels are allowed,
        // 4 are too many.
        INT moved;
        bool drags;
    };
    for (const Case c : {Case {"still within 3 pixels", 3, true}, Case {"moved 4 pixels", 4, false}}) {
        SCOPED_TRACE(c.what);
        sink.calls.clear();
        sink.text.clear();
        // A drag carries the selection, so the word is selected by a click of its own first.
        headless::Click(word); // selects the word
        headless::RunUntilIdle();
        ASSERT_EQ(std::u16string(Record()->GetSelectionText()), u"dragged");
        headless::Advance(1000); // the press is no double click
        headless::Press(headless::Left, true, word);
        headless::MoveMouse(POINT {word.x + c.moved, word.y});
        headless::RunUntilIdle();
        bool injected = false;
        // The drag runs its own message loop inside the Advance below, and the test gets no turn
        // until it ends. The handler is called from within that loop and plays the rest of the
        // gesture: two moves over the other window and the release that drops.
        headless::SetIdleHandler([&] {
            // Only once the drag holds the capture.
            if (injected || GetCapture() != m_body->GetSafeHwnd())
                return;
            // Set before the input is sent, so that another idle call does not play the gesture
            // twice.
            injected = true;
            headless::MoveMouse(POINT {650, 520});
            headless::MoveMouse(POINT {660, 530});
            headless::Press(headless::Left, false, POINT {660, 530});
        });
        headless::Advance(500);
        // The handler refers to locals of this pass and must not outlive it.
        headless::SetIdleHandler(nullptr);
        // Without a drag the handler sent nothing and the button is still down, so it is released
        // here.
        if (!injected)
            headless::Press(headless::Left, false, POINT {660, 530});
        headless::RunUntilIdle();
        if (c.drags) {
            ASSERT_FALSE(sink.calls.empty());
            // The first and last calls are fixed; how many times the pointer is reported in
            // between is not.
            EXPECT_EQ(sink.calls.front(), "enter");
            EXPECT_EQ(sink.calls.back(), "drop");
            EXPECT_EQ(sink.text, u"dragged");
            EXPECT_EQ(sink.narrow, "dragged");
        } else {
            EXPECT_TRUE(sink.calls.empty());
        }
        // The capture must be gone whether the drag took place or not.
        EXPECT_EQ(GetCapture(), nullptr);
        headless::Advance(1000);
    }
    // The sink is a local, so its registration ends before it does.
    RevokeDropSink(other->GetSafeHwnd());
}

// The word reaches the skin as an event variable and the document as a lookup, both in the same
// cleaned and shortened form.
TEST_F(EntryViewTest, ADoubleClickLooksTheWordUpAndTellsTheSkin)
{
    BindEvents({u"entryDoubleClick"});
    // Longer than the 255 characters that are passed on.
    const std::u16string longWord(300, u'x');
    m_window->SetText(
        (Markup(u"|d0|l1(haus)|l. |l0plain|l. |l1|b+") + longWord + Markup(u"|b.|l.")).c_str(),
        false);
    headless::RunUntilIdle();
    // The brackets around the word are dropped. The |l0 word gets no word item, which is why index
    // 1 further down is the long word.
    headless::DoubleClick(ScreenOfWord(0));
    headless::RunUntilIdle();
    const toolkittest::Call* call = Last(u"entryDoubleClick");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->variables.at(u"strWord"), u"haus");
    EXPECT_EQ(call->variables.at(u"nHom"), u"0");
    EXPECT_EQ(call->variables.at(u"nLang"), u"-1");
    // The event's variables last as long as the event: the recorder has its copy, but the
    // application no longer knows the name.
    EXPECT_EQ(CKvAppSI::Get()->GetVariable(u"strWord"), nullptr);
    ASSERT_EQ(m_document->lookups.size(), 1u);
    EXPECT_EQ(m_document->lookups[0], u"haus");
    // The same kind that a hit on a class 1 word gives in the record.
    EXPECT_EQ(m_document->lookupKinds[0], 5);

    // The long word: at most 255 characters in the event and the lookup.
    headless::DoubleClick(ScreenOfWord(1));
    headless::RunUntilIdle();
    // The bold codes inside the word are not part of it and take up none of the 255 characters.
    EXPECT_EQ(Last(u"entryDoubleClick")->variables.at(u"strWord"), longWord.substr(0, 255));
    EXPECT_EQ(m_document->lookups.back(), longWord.substr(0, 255));

    // With Alt held the document is not asked; the skin still hears it.
    const std::size_t lookups = m_document->lookups.size();
    // The key is held across the whole double click and released after it has been handled, so
    // both presses see it.
    headless::Key(VK_MENU, true);
    headless::DoubleClick(ScreenOfWord(0));
    headless::RunUntilIdle();
    headless::Key(VK_MENU, false);
    headless::RunUntilIdle();
    EXPECT_EQ(m_document->lookups.size(), lookups);
}

TEST_F(EntryViewTest, RightButtonSelectsAndDragSelectionScrollsNearTheEdges)
{
    m_window->SetText(LongEntry(80).c_str(), false);
    headless::RunUntilIdle();
    headless::Press(headless::Right, true, ScreenOfWord(1));
    headless::Press(headless::Right, false, ScreenOfWord(1));
    headless::RunUntilIdle();
    // Just the word of the second line, without the plain text after it.
    EXPECT_EQ(std::u16string(Record()->GetSelectionText()), u"word");

    // A drag selection: the second flag set, the mouse captured, the selection following.
    Record()->SetFlag2(true);
    // Mode 1 starts no hold timer, so a drag of the word cannot get in the way of the selection.
    m_body->SetClickMode(1);
    headless::Press(headless::Left, true, ScreenOfWord(0));
    headless::RunUntilIdle();
    // With the capture the view still gets the moves when the pointer leaves it.
    EXPECT_EQ(GetCapture(), m_body->GetSafeHwnd());
    EXPECT_TRUE(m_body->IsDragSelecting());
    RECT client {};
    GetClientRect(m_body->GetSafeHwnd(), &client);
    // Five pixels above the lower edge, inside the strip where a drag selection scrolls.
    POINT nearBottom {40, client.bottom - 5};
    ClientToScreen(m_body->GetSafeHwnd(), &nearBottom);
    const INT step = m_window->GetBodyScrollPanel()->GetLineStep(1);
    headless::MoveMouse(nearBottom);
    headless::RunUntilIdle();
    // One move near the edge scrolls by one line step, here from 0.
    EXPECT_EQ(m_body->GetScrollY(), step);
    // The release has to end both the capture and the selecting, or later moves would go on
    // changing the selection.
    headless::Press(headless::Left, false, nearBottom);
    headless::RunUntilIdle();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(m_body->IsDragSelecting());
}

// The view has the focus, but the keys must arrive at its parent, with the character between key
// down and key up.
TEST_F(EntryViewTest, KeysReachTheParentWindowInOrder)
{
    m_window->SetText(Markup(u"|d0|l1word|l.").c_str(), false);
    headless::RunUntilIdle();
    SetFocus(m_body->GetSafeHwnd());
    const HWND parent = GetParent(m_body->GetSafeHwnd());
    headless::StartMessageLog();
    headless::Tap('A');
    headless::RunUntilIdle();
    // Counts the parent's messages only; those the view itself receives for the same key are left
    // out.
    const auto log = headless::MessageLog([&](const LoggedMessage& message) {
        return message.window == parent
            && (message.message == WM_KEYDOWN || message.message == WM_CHAR
                || message.message == WM_KEYUP);
    });
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].message, WM_KEYDOWN);
    EXPECT_EQ(log[1].message, WM_CHAR);
    EXPECT_EQ(log[2].message, WM_KEYUP);
    // The key down is passed on by a direct send, not by posting it to the queue.
    EXPECT_TRUE(log[0].sent);
}

} // namespace

namespace {

// The first part looks at the registered values, the second shows that the view reads the
// threshold anew and follows a changed one.
TEST_F(EntryViewTest, RegistersItsUIDefaultsOnceAndReadsOnlyTheThreshold)
{
    struct Case {
        const WCHAR* key;
        KvUIValue::Kind kind;
        INT number;
    };
    // For colours the number column has no meaning and is not compared.
    const Case cases[] = {
        {u"entryView.single.xbeg", KvUIValue::Kind::Number, 0},
        {u"entryView.single.ybeg", KvUIValue::Kind::Number, 5},
        {u"entryView.target.scrollThreshold", KvUIValue::Kind::Number, 60},
        {u"entryView.target.background", KvUIValue::Kind::Color, 0},
        {u"entryView.exercise.wordselect.selectedtext.color", KvUIValue::Kind::Color, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toolkittest::Narrow(c.key));
        const KvUIValue value = GetUIDefault(c.key);
        EXPECT_EQ(value.kind, c.kind);
        if (c.kind == KvUIValue::Kind::Number) {
            EXPECT_EQ(value.number, c.number);
        }
        // A colour from GetUIDefault comes with a reference that the caller gives back; for a
        // number AsColor is null and there is nothing to release.
        if (CKvColor* colour = value.AsColor())
            colour->Release();
    }
    const KvUIValue target = GetUIDefault(u"entryView.target.background");
    ASSERT_NE(target.AsColor(), nullptr);
    EXPECT_EQ(target.AsColor()->GetColor(), RGB(0xA7, 0xD0, 0xE3));
    // One release for the one GetUIDefault: asking AsColor several times adds no reference.
    target.AsColor()->Release();

    // A skin's value for the threshold wins over the registered one.
    GetUIManager()->GetDefaults()->Put(u"entryView.target.scrollThreshold", KvUIValue::Number(30));
    m_window->SetText(LongEntry(80).c_str(), false);
    headless::RunUntilIdle();
    m_window->OnNewEntry(CKvBaseEntryWnd::kBodyPart, 0, false);
    // Between the two thresholds: 40 is enough for 30, but with the registered 60 the view would
    // stay at 0. The reset before each test destroys the UI manager, so the changed value does not
    // last.
    Record()->SetValue(40);
    headless::RunUntilIdle();
    EXPECT_EQ(m_body->GetScrollY(), 40);
}

// The window goes away in the middle of a drag selection, with the button still down.
TEST_F(EntryViewTest, ADestroyedViewLeavesNoTimerAndNoCapture)
{
    m_window->SetText(Markup(u"|d0|l1word|l. text").c_str(), false);
    headless::RunUntilIdle();
    // With this flag a press on the word takes the capture, which the test needs to have before
    // the window is destroyed.
    Record()->SetFlag2(true);
    headless::Press(headless::Left, true, ScreenOfWord(0));
    headless::RunUntilIdle();
    ASSERT_EQ(GetCapture(), m_body->GetSafeHwnd());
    // Kept because the view must not be used any more once its window is destroyed.
    const HWND body = m_body->GetSafeHwnd();
    // The log starts before the window goes, so a timer firing at any point from here on would be
    // counted.
    headless::StartMessageLog();
    DestroyWindow(m_window->GetSafeHwnd());
    EXPECT_FALSE(IsWindow(body));
    EXPECT_EQ(GetCapture(), nullptr);
    // Twice the hold time, enough for a timer left behind to show itself.
    headless::Advance(1000);
    EXPECT_EQ(Timers1111(), 0);
    // Lets go of the button that was held throughout. The release now has no view to go to and
    // must do no harm.
    headless::Press(headless::Left, false, POINT {20, 20});
    headless::RunUntilIdle();
}

} // namespace
