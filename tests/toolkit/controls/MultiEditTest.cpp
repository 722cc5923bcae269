// The multi-line edit as a component: text entering by every path, keys, clipboard, mouse, the
// caret's blink and painting.
#include "tests/toolkit/EditFixture.h"
#include "toolkit/controls/CKvMultiEdit.h"
#include "toolkit/controls/CKvScrollBar.h"

#include <functional>

namespace toolkittest {
namespace {

// A button of the frame, default, that records being pressed.
class DefaultButton : public CKvWndSimple {
public:
    DefaultButton()
        : CKvWndSimple(0, nullptr)
    {
        SetDefaultButton(true);
    }
    // Offers itself as the default button, so an Enter that the edit let through to dialog
    // handling would show up in the press count.
    HWND FindDefaultButton() override { return GetSafeHwnd(); }
    void PressDefaultButton(LPARAM) override { ++presses; }
    int presses = 0;
};

// Adds a multi-line edit to the frame that EditTest prepares. The single-line m_edit on the same
// frame serves as the other place for the focus to go.
class MultiEdit : public EditTest {
protected:
    static constexpr INT kColumns = 10; // characters a displayed line holds

    void SetUp() override
    {
        EditTest::SetUp();
        m_multi = new CKvMultiEdit(0, nullptr);
        m_multi->SetName(KvDuplicateWide(u"multi"));
        m_multi->SetFont(m_font, false, 0);
        // Each event is recorded under its own name.
        for (const WCHAR* event : kEditEvents)
            m_multi->AddAction(MakeAction(event, u"Record", event));
        ASSERT_TRUE(m_multi->Create(RECT {10, 35, 200, 95}, m_frame, WS_VISIBLE));
        // The wrapping pass keeps two pixels free and the scroll bar takes its width: the text
        // area holds exactly kColumns characters.
        ASSERT_NE(m_multi->GetScrollBar(), nullptr);
        RECT bar {};
        m_multi->GetScrollBar()->GetWindowRect(&bar);
        m_barWidth = bar.right - bar.left;
        RECT content {};
        m_multi->GetContentRect(&content, 0, nullptr);
        // The content rectangle includes the scroll bar, so the wanted width is ten characters,
        // the two spare pixels and the bar. Growing the window by the difference changes the
        // content by the same amount; a negative difference shrinks it.
        const INT extra = (kColumns * m_advance + 2 + m_barWidth) - (content.right - content.left);
        RECT window {};
        m_multi->GetWindowRect(&window);
        m_multi->SetWindowPos(nullptr, 0, 0, window.right - window.left + extra,
            window.bottom - window.top, SWP_NOMOVE | SWP_NOZORDER);
        SIZE size {};
        CKvGUIUtils::GetTextExtent(u"Xp", 2, m_font, nullptr, &size);
        m_lineHeight = size.cy;
        headless::RunUntilIdle();
    }

    // Returns the exported form, with CR LF at each break, while selection and caret positions
    // count a break as one. For "ab\ncd" the text read here has 6 units, but the last position is
    // 5.
    std::u16string MultiText() const
    {
        std::vector<WCHAR> buffer(std::size_t(m_multi->GetTextLength()) + 1);
        m_multi->GetText(buffer.data(), INT(buffer.size()));
        return buffer.data();
    }
    // Sets up text, selection and focus, lets pending messages run and only then clears the
    // recorder, so events caused by the setup are not taken for the test's own.
    void PrepareMulti(const std::u16string& text, INT anchor, INT end)
    {
        m_multi->SetText(text.c_str(), false);
        m_multi->SetSelection(anchor, end);
        m_multi->CWnd::SetFocus();
        headless::RunUntilIdle();
        m_recorder.calls.clear();
    }
    std::pair<INT, INT> Selection() const
    {
        // Starting at -1 makes a position that was never filled in stand out from a caret at 0.
        INT anchor = -1;
        INT end = -1;
        m_multi->GetSelection(&anchor, &end);
        return {anchor, end};
    }
    POINT MultiScreen(POINT local) const
    {
        m_multi->ClientToScreen(&local);
        return local;
    }
    // A point inside the character at column of displayed line (as shown now).
    POINT At(INT column, INT line) const
    {
        RECT content {};
        m_multi->GetContentRect(&content, 0, nullptr);
        // The small offsets keep the point off the cell's edges, so it hits the wanted character.
        // Lines are counted from the top of the view, not from the start of the text.
        return POINT {content.left + column * m_advance + 1, content.top + line * m_lineHeight + 2};
    }

    CKvMultiEdit* m_multi = nullptr;
    INT m_lineHeight = 0;
    INT m_barWidth = 0;
};

TEST_F(MultiEdit, EveryWayTextEntersMakesOneBreakOfCrLf)
{
    struct Case {
        const char* what;
        std::function<void()> enter;
    };
    // Text comes in through calls, a paste and a drop, and has to end up the same. If CR and LF
    // each made a break, there would be three rows instead of two. AppendText puts no separator
    // before text added to an empty edit, so its result matches the others.
    const Case cases[] = {
        {"SetText", [this] { m_multi->SetText(u"a\r\nb", false); }},
        {"InsertText", [this] { m_multi->InsertText(u"a\r\nb"); }},
        {"AppendText", [this] { m_multi->AppendText(u"a\r\nb", u" "); }},
        {"Replace", [this] { m_multi->Replace(0, 0, u"a\r\nb", -1); }},
        {"Ctrl+V",
            [] {
                // The length 4 counts CR and LF separately.
                SetClipboardText(nullptr, u"a\r\nb", 4);
                Chord({VK_CONTROL}, 'V');
            }},
        {"a drop",
            [this] {
                // Dropped as narrow CF_TEXT with its terminator, so this path also goes through
                // conversion to wide text.
                const std::vector<FormatData> text {
                    FormatData {CF_TEXT, {'a', '\r', '\n', 'b', 0}}};
                headless::Drop(MultiScreen(POINT {5, 5}), text);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareMulti(u"", 0, 0);
        c.enter();
        headless::RunUntilIdle();
        EXPECT_EQ(MultiText(), u"a\r\nb");
        EXPECT_EQ(m_multi->Rows().Rows().GetLeafCount(), 2);
        EXPECT_EQ(m_multi->GetLineCount(), 2);
    }
}

TEST_F(MultiEdit, KeysMoveTheCaretByCharactersRowsAndDisplayedLines)
{
    // Displayed lines at ten columns: "abcdefgh" "ab" "hello" "world" "xy".
    const std::u16string text = u"abcdefgh\nab\nhello world\nxy";
    // Both helpers return the key press as a function, so the table can be built first and the
    // keys are sent only after PrepareMulti has set up the case.
    const auto tap = [](UINT vk) { return [vk] { Tap(vk); }; };
    const auto chord
        = [](UINT modifier, UINT vk) { return [modifier, vk] { Chord({modifier}, vk); }; };
    struct Case {
        const char* what;
        INT anchor;
        INT caret;
        std::vector<std::function<void()>> keys;
        INT expectedAnchor;
        INT expectedCaret;
    };
    // The rows start at 0, 9, 12 and 24, and the text ends at 26. From column 6, Down lands at 11,
    // the end of "ab", and Down again at 17, the end of "hello", because the wanted column stays
    // 6. Left in between replaces that column, so the following Up reaches 1. Home and End work on
    // the whole row, not the displayed line: from 13 in "hello", End goes to 23. Left closes a
    // forward selection at its start, but after a backward one it steps on from the caret, from 1
    // to 0.
    const Case cases[] = {
        {"Right", 0, 0, {tap(VK_RIGHT)}, 1, 1},
        {"Shift+Right twice then Left: the selection's start", 3, 3,
            {chord(VK_SHIFT, VK_RIGHT), chord(VK_SHIFT, VK_RIGHT), tap(VK_LEFT)}, 3, 3},
        {"Shift+Left twice then Left: one before the start", 3, 3,
            {chord(VK_SHIFT, VK_LEFT), chord(VK_SHIFT, VK_LEFT), tap(VK_LEFT)}, 0, 0},
        {"Ctrl+Right is a plain step", 0, 0, {chord(VK_CONTROL, VK_RIGHT)}, 1, 1},
        {"Home on a wrapped row goes to the row's start", 21, 21, {tap(VK_HOME)}, 12, 12},
        {"End stops before the row's break", 13, 13, {tap(VK_END)}, 23, 23},
        {"Shift+End extends", 13, 13, {chord(VK_SHIFT, VK_END)}, 13, 23},
        {"Ctrl+Home and Ctrl+End", 5, 5, {chord(VK_CONTROL, VK_END)}, 26, 26},
        {"Down then Down keeps the column, within the line", 6, 6, {tap(VK_DOWN), tap(VK_DOWN)}, 17,
            17},
        {"Down then Up comes back", 6, 6, {tap(VK_DOWN), tap(VK_UP)}, 6, 6},
        {"Up on the first line stays on it", 4, 4, {tap(VK_UP)}, 4, 4},
        {"Down on the last line goes to the end", 25, 25, {tap(VK_DOWN)}, 26, 26},
        {"a horizontal key forgets the column", 6, 6, {tap(VK_DOWN), tap(VK_LEFT), tap(VK_UP)}, 1,
            1},
        {"Backspace deletes before the caret", 2, 2, {tap(VK_BACK)}, 1, 1},
        {"Backspace at the start does nothing", 0, 0, {tap(VK_BACK)}, 0, 0},
        {"Delete at the end does nothing", 26, 26, {tap(VK_DELETE)}, 26, 26},
        {"Delete removes the selection", 1, 4, {tap(VK_DELETE)}, 1, 1},
        {"a keypad arrow without the extended flag is no cursor key", 2, 2,
            {[] { Tap(VK_LEFT, false); }}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareMulti(text, c.anchor, c.caret);
        for (const auto& key : c.keys) {
            key();
            // Each key is fully handled before the next one is sent, as it depends on the caret
            // the previous one left.
            headless::RunUntilIdle();
        }
        EXPECT_EQ(Selection(), std::make_pair(c.expectedAnchor, c.expectedCaret));
        EXPECT_EQ(m_multi->GetCaretPosition(), c.expectedCaret);
    }
}

TEST_F(MultiEdit, TypingInsertsEnterAsABreakAndTheKeypadSlash)
{
    struct Case {
        const char* what;
        std::u16string before;
        INT anchor;
        INT caret;
        std::function<void()> typing;
        std::u16string after;
        INT caretAfter;
        // Defaults for the cases that leave them out: editable, and no limit set.
        bool editable = true;
        INT maxLength = -1;
    };
    // Enter moves the caret by one, from 1 to 2, although the exported text grows by two units.
    // The replaced selection runs backwards, from 3 to 1, and still loses "bc". At the limit of 5,
    // removing one selected character first leaves room for the typed one, giving "axcde".
    const Case cases[] = {
        {"Enter", u"ab", 1, 1, [] { Tap(VK_RETURN); }, u"a\r\nb", 2},
        {"the keypad's /", u"ab", 2, 2,
            [] {
                headless::KeyOptions options;
                options.characters = u"/";
                headless::Tap(VK_DIVIDE, options);
            },
            u"ab/", 3},
        {"typing replaces the selection", u"abcd", 3, 1, [] { headless::Type(u"x"); }, u"axd", 2},
        {"read-only", u"ab", 1, 1, [] { headless::Type(u"x"); }, u"ab", 1, false},
        {"at the limit nothing is inserted", u"abcde", 5, 5, [] { headless::Type(u"x"); }, u"abcde",
            5, true, 5},
        {"at the limit a selection is replaced", u"abcde", 1, 2, [] { headless::Type(u"x"); },
            u"axcde", 2, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareMulti(c.before, c.anchor, c.caret);
        m_multi->SetEditable(c.editable);
        // A limit stays on the shared edit after its case, so the cases that set one come last in
        // the table.
        if (c.maxLength >= 0)
            m_multi->SetMaxLength(c.maxLength);
        c.typing();
        headless::RunUntilIdle();
        EXPECT_EQ(MultiText(), c.after);
        EXPECT_EQ(m_multi->GetCaretPosition(), c.caretAfter);
        // The edit is shared by all cases, so read-only has to be undone before the next one.
        m_multi->SetEditable(true);
    }
}

TEST_F(MultiEdit, ClipboardKeysOnEditableAndReadOnlyEdits)
{
    struct Case {
        const char* what;
        bool editable;
        UINT modifier;
        UINT key;
        std::u16string after;
        std::u16string clipboard;
    };
    // The selection 1 to 4 of "ab\ncd" is "b", the break and "c", which leaves as "b\r\nc".
    // Cutting or replacing it joins the two rows around it, hence "ad". Read-only edits still
    // copy, but neither cut nor paste alters their text.
    const Case cases[] = {
        {"Ctrl+C copies with CR LF", true, VK_CONTROL, 'C', u"ab\r\ncd", u"b\r\nc"},
        {"Ctrl+Insert copies", true, VK_CONTROL, VK_INSERT, u"ab\r\ncd", u"b\r\nc"},
        {"Ctrl+X cuts", true, VK_CONTROL, 'X', u"ad", u"b\r\nc"},
        {"Ctrl+V pastes", true, VK_CONTROL, 'V', u"a1\r\n2d", u"1\r\n2"},
        {"Shift+Insert pastes", true, VK_SHIFT, VK_INSERT, u"a1\r\n2d", u"1\r\n2"},
        {"read-only: Ctrl+C copies", false, VK_CONTROL, 'C', u"ab\r\ncd", u"b\r\nc"},
        {"read-only: Ctrl+X only copies", false, VK_CONTROL, 'X', u"ab\r\ncd", u"b\r\nc"},
        {"read-only: Ctrl+V changes nothing", false, VK_CONTROL, 'V', u"ab\r\ncd", u"1\r\n2"},
        {"read-only: Shift+Insert changes nothing", false, VK_SHIFT, VK_INSERT, u"ab\r\ncd",
            u"1\r\n2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrepareMulti(u"ab\ncd", 1, 4);
        m_multi->SetEditable(c.editable);
        // Fills the clipboard with something other than the selection, so a copy that did nothing
        // would leave "1\r\n2" behind and be noticed.
        SetClipboardText(nullptr, u"1\r\n2", 4);
        Chord({c.modifier}, c.key);
        headless::RunUntilIdle();
        EXPECT_EQ(MultiText(), c.after);
        EXPECT_EQ(Clipboard(), c.clipboard);
        m_multi->SetEditable(true);
    }
    PrepareMulti(u"ab", 0, 2);
    m_multi->SetEditable(false);
    // The whole text is selected here, so a drop that got through would show either as an
    // insertion or as a replacement.
    const std::vector<FormatData> dropped {FormatData {CF_TEXT, {'x', 0}}};
    headless::Drop(MultiScreen(POINT {5, 5}), dropped);
    headless::RunUntilIdle();
    EXPECT_EQ(MultiText(), u"ab") << "a drop changes a read-only edit no more than typing";
}

TEST_F(MultiEdit, EnterInADialogNeverPressesTheDefaultButton)
{
    // Sits on the same frame as the edit, where dialog handling of Enter could find it.
    auto* button = new DefaultButton();
    ASSERT_TRUE(
        button->Create(RECT {300, 10, 360, 30}, m_frame, u"", u"button", WS_CHILD | WS_VISIBLE));
    PrepareMulti(u"ab", 2, 2);
    Tap(VK_RETURN);
    headless::RunUntilIdle();
    EXPECT_EQ(button->presses, 0);
    // Enter has to arrive as a break in the text; a press count of 0 alone would also hold if the
    // key were lost.
    EXPECT_EQ(MultiText(), u"ab\r\n");
}

TEST_F(MultiEdit, PagesScrollByTheLinesShown)
{
    std::u16string text;
    for (int line = 0; line < 20; ++line)
        text += u"line\n";
    // Twenty rows of five characters put the end at 100. Starting there and going to the top with
    // Ctrl+Home gives a known first line.
    PrepareMulti(text, 100, 100);
    Chord({VK_CONTROL}, VK_HOME);
    headless::RunUntilIdle();
    ASSERT_EQ(m_multi->GetTopLine(), 0);
    RECT content {};
    m_multi->GetContentRect(&content, 0, nullptr);
    // Whole lines only: the division drops a line that is partly visible at the bottom.
    const INT page = (content.bottom - content.top) / m_lineHeight;
    ASSERT_GT(page, 0);
    Tap(VK_NEXT);
    headless::RunUntilIdle();
    EXPECT_EQ(m_multi->GetTopLine(), page);
    // Each line takes 5 positions including its break, so a page of 3 lines would put the caret at
    // 15, still on the top line shown.
    EXPECT_EQ(m_multi->GetCaretPosition(), page * 5) << "the caret keeps its place on the screen";
    Tap(VK_PRIOR);
    headless::RunUntilIdle();
    EXPECT_EQ(m_multi->GetTopLine(), 0);
    EXPECT_EQ(m_multi->GetCaretPosition(), 0);

    Chord({VK_CONTROL}, VK_END);
    headless::RunUntilIdle();
    POINT caret {};
    // Checks the caret's pixels instead of a top line number, so the line must be fully inside the
    // content, not just partly.
    m_multi->GetCaretPoint(m_multi->GetCaretPosition(), &caret);
    EXPECT_GE(caret.y, content.top);
    EXPECT_LE(caret.y + m_lineHeight, content.bottom) << "the caret's line is shown";

    PrepareMulti(u"short", 0, 0);
    Tap(VK_NEXT);
    headless::RunUntilIdle();
    EXPECT_EQ(m_multi->GetTopLine(), 0) << "a text shorter than a page does not scroll";
}

TEST_F(MultiEdit, TheScrollBarFollowsTheTopLineAndTheWheelMovesBoth)
{
    std::u16string text;
    for (int line = 0; line < 20; ++line)
        text += u"line\n";
    PrepareMulti(text, 100, 100);
    Chord({VK_CONTROL}, VK_END);
    headless::RunUntilIdle();
    CKvScrollBar* bar = m_multi->GetScrollBar();
    RECT content {};
    m_multi->GetContentRect(&content, 0, nullptr);
    const INT page = (content.bottom - content.top) / m_lineHeight;
    INT minimum = -1;
    INT maximum = -1;
    ASSERT_TRUE(bar->GetRange(&minimum, &maximum));
    // The range holds possible top lines, counted from 0, so 21 lines give a maximum of 20.
    EXPECT_EQ(std::make_pair(minimum, maximum), std::make_pair(0, 20))
        << "21 lines: the last one empty";
    EXPECT_EQ(bar->GetPage(), page);
    EXPECT_GT(m_multi->GetTopLine(), 0);
    // The view scrolled because the caret moved, and the bar has to follow; further down the bar
    // moves first and the text follows.
    EXPECT_EQ(bar->GetValue(), m_multi->GetTopLine());

    Chord({VK_CONTROL}, VK_HOME);
    headless::RunUntilIdle();
    EXPECT_EQ(m_multi->GetTopLine(), 0);
    EXPECT_EQ(bar->GetValue(), 0);

    RECT window {};
    m_multi->GetWindowRect(&window);
    // One notch towards the user, over the text and not over the bar. How many lines that scrolls
    // is left open; bar and text only have to agree.
    headless::Wheel(-120, POINT {window.left + 5, window.top + 5});
    headless::RunUntilIdle();
    EXPECT_GT(bar->GetValue(), 0);
    EXPECT_EQ(m_multi->GetTopLine(), bar->GetValue()) << "the text moved with the thumb";

    // Steps the bar directly, without mouse or keyboard, to show that the edit listens to the bar
    // itself.
    bar->LineStep(true);
    headless::RunUntilIdle();
    EXPECT_EQ(m_multi->GetTopLine(), bar->GetValue());

    RECT barRect {};
    bar->GetWindowRect(&barRect);
    EXPECT_EQ(barRect.right, window.left + content.right - 1) << "one pixel in from the right";
}

TEST_F(MultiEdit, TheMouseSelectsWithCaptureAndDoubleClickSelectsAll)
{
    PrepareMulti(u"abcdefgh\nab\nhello world", 0, 0);
    // The third displayed line, "hello", starts at 12, so column 3 is position 15.
    headless::Click(MultiScreen(At(3, 2)));
    headless::RunUntilIdle();
    EXPECT_EQ(Selection(), std::make_pair(15, 15));

    headless::Press(headless::Left, true, MultiScreen(At(1, 0)));
    headless::RunUntilIdle();
    EXPECT_EQ(GetCapture(), m_multi->GetSafeHwnd());
    // The point is outside the edit and reaches it only through the capture. The line still
    // counts: the second one starts at 9, while the anchor stays at 1.
    headless::MoveMouse(MultiScreen(POINT {-30, At(0, 1).y}));
    headless::RunUntilIdle();
    EXPECT_EQ(Selection(), std::make_pair(1, 9)) << "left of the edit: the line's start";
    headless::MoveMouse(MultiScreen(POINT {400, 400}));
    // The button goes up outside the edit, and the capture has to be released there too.
    headless::Press(headless::Left, false, MultiScreen(POINT {400, 400}));
    headless::RunUntilIdle();
    EXPECT_EQ(Selection(), std::make_pair(1, 23)) << "below the edit: the end";
    EXPECT_EQ(GetCapture(), nullptr);

    headless::DoubleClick(MultiScreen(At(2, 0)));
    headless::RunUntilIdle();
    // Selects the whole text, breaks included, and not just the word or line under the mouse.
    EXPECT_EQ(Selection(), std::make_pair(0, 23));
}

TEST_F(MultiEdit, TheCaretBlinksWhileFocusedAndRestartsOnTheNextFocus)
{
    PrepareMulti(u"ab", 1, 1);
    ASSERT_TRUE(m_multi->IsCaretShown());
    // Moves the test's clock by one interval, so the blink is checked without real waiting. Each
    // interval flips the caret: hidden after the first, shown after the second.
    headless::Advance(CKvMultiEdit::kCaretBlinkMilliseconds);
    headless::RunUntilIdle();
    EXPECT_FALSE(m_multi->IsCaretShown());
    headless::Advance(CKvMultiEdit::kCaretBlinkMilliseconds);
    headless::RunUntilIdle();
    EXPECT_TRUE(m_multi->IsCaretShown());

    m_edit->CWnd::SetFocus();
    headless::RunUntilIdle();
    // An odd number of intervals on purpose: if the blink still ran, three flips would leave the
    // caret hidden, while two would look like no blink at all.
    headless::Advance(3 * CKvMultiEdit::kCaretBlinkMilliseconds);
    headless::RunUntilIdle();
    EXPECT_TRUE(m_multi->IsCaretShown()) << "no blink without the focus";

    m_multi->CWnd::SetFocus();
    headless::RunUntilIdle();
    headless::Advance(CKvMultiEdit::kCaretBlinkMilliseconds);
    headless::RunUntilIdle();
    // One interval is enough to hide it, so the blink started again from the shown state.
    EXPECT_FALSE(m_multi->IsCaretShown()) << "the blink restarted";
}

TEST_F(MultiEdit, TheCaretDrawnTwiceRestoresThePixelsAndTheSelectionIsABand)
{
    PrepareMulti(u"ab\ncd", 2, 2);
    POINT caret {};
    m_multi->GetCaretPoint(2, &caret);
    // A pixel within the caret's width, halfway down the line, compared before, during and after
    // drawing.
    const POINT inside {caret.x - 1, caret.y + m_lineHeight / 2};
    const std::uint32_t before = headless::Pixel(m_multi->GetSafeHwnd(), inside);
    // Drawing inverts what is there, so a second call erases the caret without a repaint. Calls
    // therefore have to come in pairs to leave the picture unchanged.
    m_multi->DrawCaret(nullptr);
    const std::uint32_t drawn = headless::Pixel(m_multi->GetSafeHwnd(), inside);
    m_multi->DrawCaret(nullptr);
    EXPECT_NE(drawn, before) << "the caret inverts";
    EXPECT_EQ(headless::Pixel(m_multi->GetSafeHwnd(), inside), before);

    m_multi->SetColor(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
    // Look state 2 gets colours unlike those of state 0, so the selection can be told from plain
    // text by its background.
    m_multi->SetColor(2, GetColorRGB(255, 255, 0), GetColorRGB(0, 0, 255));
    PrepareMulti(u"abcdef", 1, 4);
    const POINT top = At(2, 0);
    // Column 2 lies inside the selection from 1 to 4. The point is one pixel below the line's top,
    // near the edge of the cell.
    const std::uint32_t band = headless::Pixel(m_multi->GetSafeHwnd(), POINT {top.x, top.y - 1});
    const std::uint32_t plain
        = headless::Pixel(m_multi->GetSafeHwnd(), POINT {At(8, 0).x, top.y - 1});
    EXPECT_EQ(band, 0x0000FFu) << "the band in the background colour of look state 2";
    EXPECT_NE(plain, band);
}

} // namespace
} // namespace toolkittest
