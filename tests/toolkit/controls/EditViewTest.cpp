// The edit under the mouse, and its horizontally scrolled view.
#include "tests/toolkit/EditFixture.h"

namespace toolkittest {
namespace {

// Helpers for tests that reckon in pixels. Points are given in the edit's own coordinates, and
// expected positions are mostly multiples of m_advance, the width of one character in the
// fixture's font.
class EditView : public EditTest {
protected:
    // Far apart in time, so no two clicks make a double click.
    void ClickAt(INT x)
    {
        headless::Advance(1000);
        headless::Click(Screen(POINT {x, 10}));
        headless::RunUntilIdle();
    }
    // The x is relative to the view and not to the start of the text, so it changes when the view
    // scrolls even if the caret's index stays the same.
    INT CaretX()
    {
        POINT point {};
        m_edit->CharToPoint(m_edit->GetCaretPosition(), &point, false);
        return point.x;
    }
    INT ContentRight() const
    {
        RECT content {};
        m_edit->GetContentRect(&content, 0, nullptr);
        return content.right;
    }
    // A text three times as wide as the edit.
    std::u16string LongText() const
    {
        std::u16string text;
        // Multiplying before dividing loses less to rounding: with a width of 100 and an advance
        // of 6 this gives 300 / 6 = 50 characters, where 3 * (100 / 6) would give 48.
        const INT count = 3 * (kEditRect.right - kEditRect.left) / m_advance;
        for (INT index = 0; index < count; ++index)
            text.push_back(char16_t(u'a' + index % 26));
        return text;
    }
};

TEST_F(EditView, ClicksPlaceTheCaretOnTheCharacterUnderThePoint)
{
    m_edit->SetText(u"abcdefgh", false);
    const INT a = m_advance;
    struct Case {
        const char* what;
        INT x;
        INT caret;
    };
    // The caret goes in front of the character that was hit, whichever half of it the point is in:
    // 3 * a + a / 2 gives 3, and 5 * a - 1, still inside the fifth character, gives 4. A point
    // right of the text gives the length, 8.
    const Case cases[] = {
        {"left edge", 0, 0},
        {"inside the first character", a / 2, 0},
        {"boundary after two", 2 * a, 2},
        {"middle of the fourth", 3 * a + a / 2, 3},
        {"last pixel of the fifth", 5 * a - 1, 4},
        {"right of the text", 8 * a + 20, 8},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        ClickAt(test.x);
        EXPECT_EQ(m_edit->GetCaretPosition(), test.caret);
        INT anchor = -1;
        INT end = -1;
        m_edit->GetSelection(&anchor, &end);
        // Anchor and end both equal the caret, so a plain click leaves an empty selection.
        EXPECT_EQ(anchor, test.caret);
        EXPECT_EQ(end, test.caret);
        EXPECT_EQ(GetCapture(), nullptr) << "the release ends the capture";
    }
}

TEST_F(EditView, DraggingBeyondEitherEdgeScrollsTheView)
{
    const std::u16string text = LongText();
    m_edit->SetText(text.c_str(), false);
    Focus();
    // Home puts the view at character 0, so that the scrolling measured below comes from the drag
    // alone.
    Tap(VK_HOME);
    headless::RunUntilIdle();
    ASSERT_EQ(m_edit->GetFirstVisible(), 0);
    const INT width = kEditRect.right - kEditRect.left;

    // The press falls on the boundary after the first character and sets the anchor to 1. The
    // anchor stays there through both moves and is checked after the release.
    headless::Press(headless::Left, true, Screen(POINT {m_advance, 10}));
    headless::RunUntilIdle();
    EXPECT_EQ(GetCapture(), m_edit->GetSafeHwnd());
    // This point is three characters right of the window. The edit gets the move because the press
    // captured the mouse.
    headless::MoveMouse(Screen(POINT {width + 3 * m_advance, 10}));
    headless::RunUntilIdle();
    const INT scrolledTo = m_edit->GetFirstVisible();
    EXPECT_GT(scrolledTo, 0);
    // The width divided by the advance is the number of characters that fit in the unscrolled
    // view, so a greater index shows that the selection went on growing while the view scrolled.
    EXPECT_GT(m_edit->GetCaretPosition(), width / m_advance);
    EXPECT_GE(CaretX(), 0);
    EXPECT_LE(CaretX(), ContentRight());

    // Left of the window: negative coordinates under the capture scroll back.
    headless::MoveMouse(Screen(POINT {-2 * m_advance, 10}));
    headless::RunUntilIdle();
    EXPECT_LT(m_edit->GetFirstVisible(), scrolledTo);
    // While the drag is left of the window the caret sits on the first character shown, so caret
    // and view move back together.
    EXPECT_EQ(m_edit->GetCaretPosition(), m_edit->GetFirstVisible());
    // The release also happens outside the window and must reach the edit through the capture, or
    // the drag would not end.
    headless::Press(headless::Left, false, Screen(POINT {-2 * m_advance, 10}));
    headless::RunUntilIdle();
    INT anchor = -1;
    INT end = -1;
    m_edit->GetSelection(&anchor, &end);
    EXPECT_EQ(anchor, 1);
    EXPECT_EQ(end, m_edit->GetCaretPosition());
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(EditView, DoubleTripleAndMiddleClicks)
{
    m_edit->AddAction(MakeAction(u"lButtonTripleClk", u"Record", u"lButtonTripleClk"));
    m_edit->SetText(u"ab cd ef", false);
    // Three advances from the left is the start of "c" in "ab cd ef", so a single press here puts
    // the caret at 3.
    const POINT point = Screen(POINT {3 * m_advance, 10});
    headless::DoubleClick(point);
    headless::RunUntilIdle();
    INT anchor = -1;
    INT end = -1;
    m_edit->GetSelection(&anchor, &end);
    EXPECT_EQ(anchor, 0);
    EXPECT_EQ(end, 8) << "the whole text, spaces and all";

    // The third press is a press (the caret goes under it); the triple click adds only events.
    m_recorder.calls.clear();
    // The clock is not advanced before this press, so it still belongs to the series begun by the
    // double click and counts as its third.
    headless::Press(headless::Left, true, point);
    headless::Press(headless::Left, false, point);
    headless::RunUntilIdle();
    m_edit->GetSelection(&anchor, &end);
    EXPECT_EQ(anchor, 3);
    EXPECT_EQ(end, 3);
    EXPECT_EQ(Events(), (std::vector<std::string> {"lButtonTripleClk"}));

    m_recorder.calls.clear();
    // A second of pause ends the click series, so the middle click stands on its own.
    headless::Advance(1000);
    headless::Click(point, headless::Middle);
    headless::RunUntilIdle();
    EXPECT_EQ(Events(), (std::vector<std::string> {"mButtonUp"}));
    EXPECT_EQ(EditText(), u"ab cd ef") << "no middle-button paste";
}

TEST_F(EditView, APasswordClickMapsByTheWidthOfTheStar)
{
    CKvFont* proportional = GetFontCache()->GetFont(u"DejaVu Sans", 10, 0, 0, 400, 0, 0, 0);
    ASSERT_NE(proportional, nullptr);
    SIZE star {};
    SIZE wide {};
    CKvGUIUtils::GetTextExtent(u"*", 1, proportional, nullptr, &star);
    CKvGUIUtils::GetTextExtent(u"W", 1, proportional, nullptr, &wide);
    ASSERT_LT(star.cx, wide.cx) << "the probe needs a star narrower than a W";
    m_edit->SetFont(proportional, true, 0);
    m_edit->SetText(u"WWWW", false);
    m_edit->SetPassword(true);
    // One pixel into the third star: two whole stars lie to the left, so the caret is at 2.
    ClickAt(2 * star.cx + 1);
    EXPECT_EQ(m_edit->GetCaretPosition(), 2);
    // The pair takes two units but shows as one star. The two stars left of the point stand for
    // "a" and the pair, so the index behind them is 1 + 2 = 3.
    m_edit->SetText(u"a\U0001F600cd", false);
    ClickAt(2 * star.cx + 1);
    EXPECT_EQ(m_edit->GetCaretPosition(), 3) << "a pair is one star: two stars end behind it";
    m_edit->SetText(u"WWWW", false);
    m_edit->SetPassword(false);
    ClickAt(2 * star.cx + 1);
    // With the password off the same point is divided by the width of a W. If a star were 5 pixels
    // wide and a W 10, the point 11 would now give 11 / 10 = 1 instead of 2.
    EXPECT_EQ(m_edit->GetCaretPosition(), (2 * star.cx + 1) / wide.cx);
}

TEST_F(EditView, TheViewFollowsTheCaret)
{
    const std::u16string text = LongText();
    const INT length = INT(text.size());
    Focus();
    m_edit->SetText(text.c_str(), false);
    const INT right = ContentRight();

    Tap(VK_HOME);
    Tap(VK_END);
    headless::RunUntilIdle();
    const INT width = kEditRect.right - kEditRect.left;
    // The division counts the whole characters scrolled out at the left: 60 characters of 5 pixels
    // in a view of 100 would give (300 - 100) / 5 = 40.
    EXPECT_EQ(m_edit->GetFirstVisible(), (length * m_advance - width) / m_advance)
        << "the character under the text's width less the view's";
    EXPECT_EQ(m_edit->GetLastVisible(), length);
    EXPECT_EQ(CaretX(), right - 2) << "the last character shows with a margin of 2 pixels";

    Tap(VK_HOME);
    headless::RunUntilIdle();
    EXPECT_EQ(m_edit->GetFirstVisible(), 0);
    // The first visible index alone would not show a view that is shifted by part of a character,
    // so the pixel offset is checked too.
    EXPECT_EQ(m_edit->GetPixelOffset(), 0);
    EXPECT_EQ(CaretX(), 0);

    Tap(VK_END);
    headless::Type(u"xyz");
    headless::RunUntilIdle();
    EXPECT_EQ(m_edit->GetCaretPosition(), length + 3);
    EXPECT_EQ(CaretX(), right - 2) << "typing at the end keeps the caret in view";

    Tap(VK_BACK);
    headless::RunUntilIdle();
    POINT end {};
    m_edit->CharToPoint(m_edit->GetTextLength(), &end, false);
    // Backspace shortens the text by one character, so the view has to scroll back until the end
    // of the text lies within the last 2 pixels of the content again.
    EXPECT_GE(end.x, right - 2) << "no empty space opens at the right";
    EXPECT_LE(end.x, right);
}

TEST_F(EditView, AResizeOrAFontChangeKeepsTheCaretWhereItStood)
{
    const std::u16string text = LongText();
    Focus();
    m_edit->SetText(text.c_str(), false);
    Tap(VK_HOME);
    // Five steps from the start leave the view unscrolled, so the caret stands at 5 * m_advance.
    for (int step = 0; step < 5; ++step)
        Tap(VK_RIGHT);
    headless::RunUntilIdle();
    const INT before = CaretX();
    ASSERT_EQ(before, 5 * m_advance);

    m_edit->SetWindowPos(
        nullptr, kEditRect.left, kEditRect.top, 150, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    headless::RunUntilIdle();
    EXPECT_EQ(CaretX(), before);

    CKvFont* larger = GetFontCache()->GetFont(u"DejaVu Sans Mono", 12, 0, 0, 400, 0, 0, 0);
    m_edit->SetFont(larger, true, 0);
    headless::RunUntilIdle();
    // The caret's index is still 5. If the new font is wider, that index would lie further right,
    // so the view must scroll by five times the growth to hold the same x.
    EXPECT_EQ(CaretX(), before);
}

TEST_F(EditView, AWiderEditLeavesNoEmptySpaceRightOfTheText)
{
    const std::u16string text = LongText();
    Focus();
    m_edit->SetText(text.c_str(), false);
    Tap(VK_END);
    Tap(VK_LEFT);
    headless::RunUntilIdle();
    // The view stands at the end of a text longer than the edit. Keeping its offset while the edit
    // widens would uncover blank space behind the last character.
    m_edit->SetWindowPos(
        nullptr, kEditRect.left, kEditRect.top, 150, 20, SWP_NOZORDER | SWP_NOACTIVATE);
    headless::RunUntilIdle();
    POINT end {};
    m_edit->CharToPoint(m_edit->GetTextLength(), &end, false);
    EXPECT_EQ(end.x, ContentRight()) << "the text moves right to fill the new width";
    // Filling the width takes precedence over keeping the caret's old x: the caret travels with
    // the text and stays one character left of its end.
    EXPECT_EQ(CaretX(), ContentRight() - m_advance);
}

} // namespace
} // namespace toolkittest
