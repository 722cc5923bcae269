// What the edit paints: the selection band and its text in both focus states, the password mask
// and the inverting caret with its blinking; and the system caret record that follows it.
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvColorCache.h"
#include "platform/base/Utf.h"
#include "tests/toolkit/EditFixture.h"

namespace toolkittest {
namespace {

// Colours here read 0xRRGGBB, the order in which the tests compare pixels. A COLORREF has red in
// the lowest byte, so RGB(0, 0, 200) would be 0xC80000 there but is 0x0000C8 here.
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kBlack = 0x000000;
constexpr std::uint32_t kBand = 0x0000C8; // RGB(0, 0, 200)
constexpr std::uint32_t kSelectedInk = 0xFFFF00; // RGB(255, 255, 0)
constexpr std::uint32_t kUnfocusedBand = 0xDCDCDC; // RGB(220, 220, 220)

class EditPaint : public EditTest {
protected:
    // Sets the ink and then the background of two looks. Look 0 is the normal black on white; look
    // 2 supplies the band and its ink while the edit has the focus. The tests tell band, ink and
    // background apart by these exact values.
    void SetUp() override
    {
        EditTest::SetUp();
        m_edit->SetColor(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
        m_edit->SetColor(2, GetColorRGB(255, 255, 0), GetColorRGB(0, 0, 200));
        m_edit->Repaint(true, true);
    }
    std::uint32_t Pixel(INT x, INT y) const
    {
        return headless::Pixel(m_edit->GetSafeHwnd(), POINT {x, y});
    }
    // How many pixels of each colour the columns from..to hold (rows 2 to 17, clear of the
    // edges).
    std::map<std::uint32_t, int> Colours(INT from, INT to) const
    {
        std::map<std::uint32_t, int> counts;
        for (INT x = from; x < to; ++x)
            for (INT y = 2; y < 18; ++y)
                ++counts[Pixel(x, y)];
        return counts;
    }
    std::vector<std::uint32_t> Row(INT y) const
    {
        std::vector<std::uint32_t> row;
        for (INT x = 0; x < kEditRect.right - kEditRect.left; ++x)
            row.push_back(Pixel(x, y));
        return row;
    }
    // A full picture of the edit, compared as a whole where a paint must leave no trace anywhere.
    std::vector<std::vector<std::uint32_t>> Rows() const
    {
        std::vector<std::vector<std::uint32_t>> rows;
        for (INT y = 0; y < kEditRect.bottom - kEditRect.top; ++y)
            rows.push_back(Row(y));
        return rows;
    }
    // The qualified call goes to CWnd's own SetFocus, whatever the frame's class declares. Running
    // until idle lets the repaint finish before pixels are read.
    void Unfocus()
    {
        m_frame->CWnd::SetFocus();
        headless::RunUntilIdle();
    }
};

TEST_F(EditPaint, TheSelectionBandAndItsTextFollowTheFocus)
{
    struct Case {
        const char* what;
        bool focused;
        std::uint32_t band;
        std::uint32_t ink;
    };
    const Case cases[] = {
        {"with the focus: the pressed look's colours", true, kBand, kSelectedInk},
        {"without it: light grey and black", false, kUnfocusedBand, kBlack},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        if (test.focused)
            Focus();
        else
            Unfocus();
        m_edit->SetText(u"MMMMMM", false);
        // The anchor is 4 and the caret 2, so the band covers columns 2a to 4a, and the caret
        // stands in column 2a. Counting starts one column later, because the inverted pixels there
        // would add a third colour.
        m_edit->SetSelection(4, 2); // the caret stands at the selection's left end
        headless::RunUntilIdle();
        const INT a = m_advance;
        // Inside the selected characters, clear of the caret's column.
        const auto selected = Colours(2 * a + 1, 4 * a);
        EXPECT_GT(selected.count(test.band) ? selected.at(test.band) : 0, 0);
        EXPECT_GT(selected.count(test.ink) ? selected.at(test.ink) : 0, 0);
        EXPECT_EQ(selected.size(), 2u) << "only band and ink";
        const auto before = Colours(0, 2 * a);
        EXPECT_GT(before.count(kBlack) ? before.at(kBlack) : 0, 0);
        EXPECT_EQ(before.count(test.band), 0u);
        // Six characters end at 6a, so this pixel lies past the text as well as past the
        // selection.
        EXPECT_EQ(Pixel(6 * a + 5, 3), kWhite) << "no band beyond the selection";
    }
}

TEST_F(EditPaint, PasswordTextPaintsAsStars)
{
    // Five UTF-16 units but four characters, as the middle two units form one pair. A mask made
    // per unit would paint five stars.
    m_edit->SetText(u"a\U0001F600cd", false);
    m_edit->SetPassword(true);
    headless::RunUntilIdle();
    const auto masked = Rows();
    // Password mode is switched off before the real stars are set. Otherwise they would be masked
    // themselves, and the comparison would prove nothing about plain text.
    m_edit->SetPassword(false);
    m_edit->SetText(u"****", false);
    headless::RunUntilIdle();
    EXPECT_EQ(masked, Rows()) << "four characters, the pair among them, as four stars";
}

TEST_F(EditPaint, TheCaretInvertsAndBlinksWhileFocused)
{
    m_edit->SetText(u"MM", false);
    headless::RunUntilIdle();
    // The picture without a caret, against which each hidden state below is compared.
    const auto unfocused = Rows();
    // Two characters stand before the caret, so it starts two advances from the left edge.
    const INT caretX = 2 * m_advance;
    Focus();
    ASSERT_TRUE(m_edit->IsCaretShown());
    EXPECT_EQ(Pixel(caretX, 10), kBlack) << "white inverted";
    const RECT caret = m_edit->GetCaretRect();
    EXPECT_EQ(caret.left, caretX);
    EXPECT_EQ(caret.right - caret.left, 1);
    EXPECT_EQ(caret.bottom - caret.top, kEditRect.bottom - kEditRect.top);

    // Hidden and shown again by the same inverting paint.
    m_edit->ToggleCaret();
    EXPECT_EQ(Rows(), unfocused);
    m_edit->ToggleCaret();
    EXPECT_EQ(Pixel(caretX, 10), kBlack);

    // The caret is shown when the loop starts, so the first interval hides it and white comes
    // first.
    for (const std::uint32_t expected : {kWhite, kBlack, kWhite, kBlack}) {
        headless::Advance(CKvEdit::kCaretBlinkMilliseconds);
        EXPECT_EQ(Pixel(caretX, 10), expected);
    }
    Unfocus();
    EXPECT_FALSE(m_edit->IsCaretShown());
    EXPECT_EQ(Rows(), unfocused);
    // Three intervals, an odd number, so a timer still running would leave the hidden caret shown.
    // After an even number it would be hidden again and go unnoticed.
    headless::Advance(3 * CKvEdit::kCaretBlinkMilliseconds);
    EXPECT_EQ(Rows(), unfocused) << "the blinking stops with the focus";

    // A focus loss in the caret's off phase stops the blinking too.
    Focus();
    headless::Advance(CKvEdit::kCaretBlinkMilliseconds);
    ASSERT_FALSE(m_edit->IsCaretShown());
    Unfocus();
    headless::Advance(3 * CKvEdit::kCaretBlinkMilliseconds);
    EXPECT_FALSE(m_edit->IsCaretShown());
    EXPECT_EQ(Rows(), unfocused);
}

TEST_F(EditPaint, TheSkinsCaretImagePaintsByInversionToo)
{
    // The caret image is the UI defaults' and is made once: both begin again with the skin.
    DestroyWindow(m_edit->GetSafeHwnd());
    // The edit goes before the UI manager, and both go before the new skin source is set, so the
    // defaults made below take their caret image from the skin.
    DestroyUIManager();
    const std::u16string container = Utf8ToWide(PDK_GRAPHICS_SKIN_CONTAINER);
    // Keeps everything up to and including the last slash. Without a slash, npos + 1 wraps to 0
    // and the folder is empty.
    const std::u16string folder = container.substr(0, container.find_last_of(u'/') + 1);
    CKvDirMBXLoader loader(folder.c_str(), container.c_str());
    m_script.SetSkinLoader(&loader);
    GetBmpCache()->SetSkinSource(true);
    PutInputDefaults();
    m_edit = MakeEdit(kEditRect);
    ASSERT_NE(m_edit, nullptr);
    // This is a new edit, so the colours given in SetUp are gone, and the ones this test paints
    // with are set again.
    m_edit->SetColor(0, GetColorRGB(0, 0, 0), GetColorRGB(255, 255, 255));
    m_edit->SetText(u"MM", false);
    headless::RunUntilIdle();
    const auto unfocused = Rows();

    Focus();
    const RECT caret = m_edit->GetCaretRect();
    EXPECT_EQ(caret.right - caret.left, 8) << "the image's own size";
    EXPECT_EQ(caret.bottom - caret.top, 16);
    EXPECT_EQ(caret.left, 2 * m_advance);
    EXPECT_NE(Rows(), unfocused) << "shown";
    m_edit->ToggleCaret();
    EXPECT_EQ(Rows(), unfocused) << "the same paint erases it";

    // Undoes the setup in turn: the edit, the UI manager, the bitmap cache, and then the loader
    // pointer. The loader is a local object, so the script must let go of it before the test
    // returns. m_edit is cleared because its window no longer exists.
    DestroyWindow(m_edit->GetSafeHwnd());
    m_edit = nullptr;
    DestroyUIManager();
    DestroyBmpCache();
    m_script.SetSkinLoader(nullptr);
}

TEST_F(EditPaint, TimersOfOtherIdsReachTheBaseHandler)
{
    // With the focus the caret's own timer runs as well, so the test can show that only timer 7
    // reaches the onTimer event.
    Focus();
    SetTimer(m_edit->GetSafeHwnd(), 7, 100, nullptr);
    headless::Advance(100);
    KillTimer(m_edit->GetSafeHwnd(), 7);
    std::vector<std::string> timers;
    for (const Call& call : m_recorder.calls)
        if (call.tag == u"onTimer")
            timers.push_back(Narrow(call.variables.at(u"nTimerID")));
    EXPECT_EQ(timers, (std::vector<std::string> {"7"})) << "the caret's own timer fires none";
}

TEST_F(EditPaint, TheSystemCaretRecordFollowsTheEditsCaret)
{
    m_edit->SetText(u"abcdef", false);
    EXPECT_FALSE(headless::Caret());
    // Checks that there is a record before reading it, then compares its window and rectangle with
    // what the edit itself reports.
    const auto expectRecord = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_TRUE(headless::Caret());
        EXPECT_EQ(headless::Caret()->window, m_edit->GetSafeHwnd());
        EXPECT_EQ(Sides(headless::Caret()->rect), Sides(m_edit->GetCaretRect()));
    };
    Focus();
    expectRecord("focus gain");
    headless::Type(u"gh");
    headless::RunUntilIdle();
    expectRecord("typing");
    Tap(VK_HOME);
    headless::RunUntilIdle();
    expectRecord("Home");
    EXPECT_EQ(headless::Caret()->rect.left, 0);
    // The point lies on the border after the third character, so the caret must land at exactly
    // three advances.
    headless::Click(Screen(POINT {3 * m_advance, 10}));
    headless::RunUntilIdle();
    expectRecord("a click");
    EXPECT_EQ(headless::Caret()->rect.left, 3 * m_advance);
    Unfocus();
    EXPECT_FALSE(headless::Caret()) << "gone with the focus";
}

} // namespace
} // namespace toolkittest
