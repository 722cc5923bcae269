// The edit's text model, events, capacity and ranges.
#include "tests/toolkit/EditFixture.h"

namespace toolkittest {
namespace {

using EditModel = EditTest;

// A button of the frame, default and cancel, that records being pressed.
class FrameButton : public CKvWndSimple {
public:
    FrameButton()
        : CKvWndSimple(0, nullptr)
    {
        // One object takes both roles, so Enter and Esc end up in the same list and the recorded
        // string tells which of the two arrived.
        SetDefaultButton(true);
        SetCancelButton(true);
    }
    // Both lookups answer with this window's own handle, so a search for either role ends at this
    // object and its press handler below.
    HWND FindDefaultButton() override { return GetSafeHwnd(); }
    HWND FindCancelButton() override { return GetSafeHwnd(); }
    void PressDefaultButton(LPARAM) override { presses.push_back("default"); }
    void PressCancelButton(LPARAM) override { presses.push_back("cancel"); }
    std::vector<std::string> presses;
};

// Typing is checked first on its own; the table then runs one change per row and compares both the
// text and the full list of events. An empty list means that the change must stay silent.
TEST_F(EditModel, EventsOfTypingSettingReplacingAndAppending)
{
    Focus();
    headless::Type(u"a");
    headless::RunUntilIdle();
    // 97 is the character code of the typed "a". Comparing whole vectors checks the order of the
    // events as well as their number.
    EXPECT_EQ(Events(), (std::vector<std::string> {"textChanged", "keyTyped 97"}))
        << "scripts see the change before the key";

    struct Case {
        const char* what;
        std::u16string before;
        std::function<void(CKvEdit&)> change;
        std::u16string after;
        std::vector<std::string> events;
    };
    // Replace takes a half-open range, and -1 as the count means the whole string: Replace(1, 3,
    // "XYZ", -1) on "abcdef" removes units 1 and 2, "bc", and leaves "aXYZdef".
    const Case cases[] = {
        {"SetText with events", u"old", [](CKvEdit& edit) { edit.SetText(u"new", true); }, u"new",
            {"textSet", "textChanged"}},
        {"SetText without events", u"old", [](CKvEdit& edit) { edit.SetText(u"new", false); },
            u"new", {}},
        {"SetText of nullptr", u"old", [](CKvEdit& edit) { edit.SetText(nullptr, false); }, u"",
            {}},
        {"Replace fires nothing", u"abcdef", [](CKvEdit& edit) { edit.Replace(1, 3, u"XYZ", -1); },
            u"aXYZdef", {}},
        {"AppendText with a separator", u"a", [](CKvEdit& edit) { edit.AppendText(u"b", u", "); },
            u"a, b", {"textSet", "textChanged"}},
        {"AppendText without a separator", u"a",
            [](CKvEdit& edit) { edit.AppendText(u"b", nullptr); }, u"ab",
            {"textSet", "textChanged"}},
        {"AppendText onto an empty text leaves the separator out", u"",
            [](CKvEdit& edit) { edit.AppendText(u"b", u", "); }, u"b", {"textSet", "textChanged"}},
        {"AppendText of nothing", u"a", [](CKvEdit& edit) { edit.AppendText(u"", u", "); }, u"a",
            {}},
        {"InsertText fires textChanged", u"ab", [](CKvEdit& edit) { edit.InsertText(u"X"); },
            u"abX", {"textChanged"}},
        {"InsertTextA converts engine text with its escapes", u"",
            [](CKvEdit& edit) { edit.InsertTextA("caf\\'e"); }, u"café", {"textChanged"}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // Both indexes are the length, so the caret starts behind the old text. That is why
        // InsertText of "X" into "ab" gives "abX".
        Prepare(test.before, INT(test.before.size()), INT(test.before.size()));
        test.change(*m_edit);
        EXPECT_EQ(EditText(), test.after);
        EXPECT_EQ(Events(), test.events);
    }
    // The edit is its own text model. The cast adjusts the pointer to that base, so the two sides
    // compare the same subobject.
    EXPECT_EQ(m_edit->AsTextDataModel(), static_cast<CKvTextDataModel*>(m_edit));
}

TEST_F(EditModel, EnterAndSpaceBelongToTheTextEscPressesTheCancelButton)
{
    auto* button = new FrameButton();
    ASSERT_TRUE(
        button->Create(RECT {200, 10, 260, 30}, m_frame, u"", u"button", WS_CHILD | WS_VISIBLE));
    Focus();
    Tap(VK_RETURN);
    Tap(VK_SPACE);
    headless::RunUntilIdle();
    EXPECT_TRUE(button->presses.empty());
    // Enter leaves neither a press nor a character, and Space leaves just its character, so a
    // single blank remains after both keys.
    EXPECT_EQ(EditText(), u" ");
    Tap(VK_ESCAPE);
    headless::RunUntilIdle();
    // Nothing was recorded for Enter, so this one entry shows that Esc pressed the cancel role
    // once and left the default role alone.
    EXPECT_EQ(button->presses, (std::vector<std::string> {"cancel"}));
}

TEST_F(EditModel, CapacityGrowsOrIsFixed)
{
    Focus();
    m_edit->SetMaxLength(5);
    headless::Type(u"abcdef");
    headless::RunUntilIdle();
    EXPECT_EQ(EditText(), u"abcde") << "the sixth character is refused";
    m_edit->SetText(u"0123456789", false);
    EXPECT_EQ(EditText(), u"0123456789") << "text set from code is stored whole";
    // The ten units stored from code go beyond the limit of 5, and the maximum now reported is 11,
    // one more than the length.
    EXPECT_EQ(m_edit->GetMaxLength(), 11);

    m_edit->SetMaxLength(-3);
    EXPECT_EQ(m_edit->GetMaxLength(), 11) << "a negative length is refused";
    EXPECT_EQ(EditText(), u"0123456789");

    // A full edit of fixed capacity: a paste in the middle keeps the user's text behind it.
    m_edit->SetMaxLength(6);
    // Six units fill the edit. With nothing selected the paste has 6 - 6 = 0 units of room and
    // changes nothing. Selecting "c" frees one unit, so just the "X" of "XYZ" goes in, and the
    // caret ends at 2 + 1 = 3.
    m_edit->SetText(u"abcdef", false);
    m_edit->SetSelection(2, 2);
    SetClipboardText(nullptr, u"XYZ", -1);
    m_edit->Paste();
    EXPECT_EQ(EditText(), u"abcdef");
    m_edit->SetSelection(2, 3);
    m_edit->Paste();
    EXPECT_EQ(EditText(), u"abXdef") << "only the inserted text is cut to the room left";
    EXPECT_EQ(m_edit->GetCaretPosition(), 3);

    // One unit left: a surrogate pair does not fit, a plain character does.
    m_edit->SetMaxLength(4);
    m_edit->SetText(u"abc", false);
    // U+1F600 takes two UTF-16 units: 3 + 2 = 5 exceeds the capacity of 4. It is refused whole,
    // since storing the half that fits would leave a broken pair in the text.
    headless::Type(u"\U0001F600");
    headless::RunUntilIdle();
    EXPECT_EQ(EditText(), u"abc");
    headless::Type(u"d");
    headless::RunUntilIdle();
    EXPECT_EQ(EditText(), u"abcd");
}

TEST_F(EditModel, AGrowableEditHoldingItsCapacityStillTakesTyping)
{
    Focus();
    const std::u16string full(CKvEdit::kInitialCapacity, u'x');
    m_edit->SetText(full.c_str(), false);
    // A text of exactly kInitialCapacity units leaves the capacity as it was, so the next typed
    // character is the one that forces it to grow. No SetMaxLength call comes before this, as that
    // would turn the capacity into a limit.
    EXPECT_EQ(m_edit->GetMaxLength(), CKvEdit::kInitialCapacity);
    headless::Type(u"y");
    headless::RunUntilIdle();
    EXPECT_EQ(EditText(), full + u"y");
    EXPECT_GT(m_edit->GetMaxLength(), CKvEdit::kInitialCapacity);
}

TEST_F(EditModel, RangesAreClampedAndOrdered)
{
    // Each row starts from "abcdef" with the caret at 6 and makes its change. The anchor and end
    // are those expected afterwards, and the caret must equal the end.
    struct Case {
        const char* what;
        std::function<void(CKvEdit&)> change;
        std::u16string text;
        INT anchor;
        INT end;
    };
    // An end of -1 means the end of the text, while -7 is clamped to 0, so SetSelection(3, -7)
    // selects backwards from 3 to 0. Replace orders its range first: (5, 2) removes units 2 to 4,
    // "cde", and leaves "abXf" with the caret at 3.
    const Case cases[] = {
        {"SetSelection to the end", [](CKvEdit& edit) { edit.SetSelection(2, -1); }, u"abcdef", 2,
            6},
        {"SetSelection with a negative start", [](CKvEdit& edit) { edit.SetSelection(-4, 3); },
            u"abcdef", 0, 3},
        {"SetSelection with an end below -1", [](CKvEdit& edit) { edit.SetSelection(3, -7); },
            u"abcdef", 3, 0},
        {"SetSelection beyond the end", [](CKvEdit& edit) { edit.SetSelection(9, 99); }, u"abcdef",
            6, 6},
        {"Replace of a reversed range", [](CKvEdit& edit) { edit.Replace(5, 2, u"X", -1); },
            u"abXf", 3, 3},
        {"Replace beyond both ends", [](CKvEdit& edit) { edit.Replace(-5, 50, u"X", 1); }, u"X", 1,
            1},
        {"Replace with a count", [](CKvEdit& edit) { edit.Replace(0, 0, u"XYZ", 2); }, u"XYabcdef",
            2, 2},
        {"Replace with a count beyond the text", [](CKvEdit& edit) { edit.Replace(6, 6, u"X", 9); },
            u"abcdefX", 7, 7},
        {"Replace of nullptr", [](CKvEdit& edit) { edit.Replace(1, 5, nullptr, -1); }, u"af", 1, 1},
        {"Reserve below the length cuts the text", [](CKvEdit& edit) { edit.Reserve(3); }, u"abc",
            3, 3},
        {"an index inside a pair moves to its start",
            [](CKvEdit& edit) {
                // The text has four units: "a" at 0, the pair at 1 and 2, "b" at 3. Index 2 would
                // split the pair, so both ends move back to 1.
                edit.SetText(u"a\U0001F600b", false);
                edit.SetSelection(2, 2);
            },
            u"a\U0001F600b", 1, 1},
        {"Reserve does not keep half a pair",
            [](CKvEdit& edit) {
                edit.SetText(u"a\U0001F600b", false);
                // Two units would hold "a" and the first half of the pair, so the cut moves back
                // to 1.
                edit.Reserve(2);
            },
            u"a", 1, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        Prepare(u"abcdef", 6, 6);
        test.change(*m_edit);
        EXPECT_EQ(EditText(), test.text);
        // No row expects -1, so an output that GetSelection leaves unwritten fails the comparison.
        INT anchor = -1;
        INT end = -1;
        m_edit->GetSelection(&anchor, &end);
        EXPECT_EQ(anchor, test.anchor);
        EXPECT_EQ(end, test.end);
        EXPECT_EQ(m_edit->GetCaretPosition(), test.end);
    }

    EXPECT_FALSE(m_edit->SetCaretPosition(-1));
    EXPECT_FALSE(m_edit->SetCaretPosition(m_edit->GetTextLength() + 1));
    // The last row left "a" with the caret at 1, so this move to 0 is a real change and returns
    // true. The result tells whether the caret moved, which is why the same call fails the second
    // time.
    EXPECT_TRUE(m_edit->SetCaretPosition(0));
    EXPECT_FALSE(m_edit->SetCaretPosition(0)) << "already there";
}

TEST_F(EditModel, GetTextCopiesAtMostSizeMinusOneUnits)
{
    m_edit->SetText(u"abcdef", false);
    const std::u16string untouched = u"untouched, never written";
    struct Case {
        INT size;
        std::u16string expected;
    };
    // The size counts the terminating zero: 3 gives "ab" and the zero, 7 just holds all six units
    // and the zero, and 1 leaves room for the zero alone. With size 0 not even the zero may be
    // written, so the filling survives.
    const Case cases[] = {{0, untouched}, {1, u""}, {3, u"ab"}, {7, u"abcdef"}, {20, u"abcdef"}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.size);
        // A fresh filling for each row. Its 24 units must be at least as many as the largest size
        // in the table, since GetText is told that size and not the string's real length.
        std::u16string buffer = untouched;
        m_edit->GetText(buffer.data(), test.size);
        // Reading through c_str() stops at the first zero, so what is left of the filling behind
        // it does not count.
        EXPECT_EQ(std::u16string(buffer.c_str()), test.expected);
    }
}

} // namespace
} // namespace toolkittest
