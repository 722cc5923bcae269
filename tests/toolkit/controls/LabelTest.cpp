/*
 * Checks labels and progress bars as they appear on screen, reading back both their state and the
 * pixels they paint. Both fixtures put the control, set transparent, on a white frame, so whatever
 * is not white in a count comes from the control itself. The label tests cover text access, sizing
 * to content, painting by look state and cloning. The progress tests feed in values and compare
 * the clamped value, the percentage text and the exact pixel where the fill ends.
 */
#include "framework/base/CKvString.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvImageIcon.h"
#include "tests/toolkit/ComponentFixture.h"
#include "tests/toolkit/PictureFixture.h"
#include "toolkit/controls/CKvLabel.h"
#include "toolkit/controls/CKvProgressBar.h"
#include "toolkit/models/CKvTextPainter.h"

namespace toolkittest {
namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;

// Measures with the font the label reports, so the expected sizes follow the installed font
// instead of fixed numbers.
SIZE ExtentOf(const WCHAR* text, CKvFont* font)
{
    CKvString string(text);
    SIZE size {};
    INT width = 0;
    INT height = 0;
    string.GetExtent(font, &width, &height);
    size.cx = width;
    size.cy = height;
    return size;
}

// Forces the look state under which a label draws its icon but leaves out its text, whatever state
// the label would compute for itself.
class NoLookLabel : public CKvLabel {
public:
    NoLookLabel()
        : CKvLabel(0, nullptr)
    {
    }
    INT GetLookState() const override { return kNoImageLook; }
};

// Records each text it is asked to paint and draws nothing. Dark pixels in a label that uses it
// could therefore only come from the label painting its own text as well. The strings are copied,
// so they can be compared after painting has ended.
class CountingPainter : public CKvTextPainter {
public:
    void PaintText(HDC, const WCHAR* text, CKvContainer*) override { painted.push_back(text); }
    std::vector<std::u16string> painted;
};

class Label : public ToolkitTest {
protected:
    Label() { CKvGUIUtils::Get(); } // strings draw and measure through it

    // Each call builds a new frame and points m_frame at it; labels made earlier stay on their own
    // frames. The constexpr branch is needed because CKvLabel takes constructor arguments, while a
    // subclass such as NoLookLabel is default constructed.
    template <typename T = CKvLabel> T* Make(RECT rect = {0, 0, 50, 20})
    {
        m_frame = MakeFrame(u"frame", 200, 100);
        m_frame->SetColor(0, nullptr, GetColorRGB(255, 255, 255));
        m_frame->SetPaintBackgroundColor(true);
        T* label = nullptr;
        if constexpr (std::is_same_v<T, CKvLabel>)
            label = new CKvLabel(3, nullptr);
        else
            label = new T;
        label->SetName(KvDuplicateWide(u"label"));
        label->SetTransparent(true);
        label->Create(rect, m_frame, WS_CHILD | WS_VISIBLE);
        return label;
    }

    TestFrame* m_frame = nullptr;
};

TEST_F(Label, TextModel)
{
    CKvLabel* label = Make();
    // Both events are recorded under different tags, so the single call expected below also proves
    // that no "changed" event arrived.
    label->AddAction(MakeAction(u"textSet", u"Record", u"set"));
    label->AddAction(MakeAction(u"textChanged", u"Record", u"changed"));
    EXPECT_EQ(label->GetTextLength(), 0);
    label->SetText(u"hello", true);
    EXPECT_EQ(label->GetTextLength(), 5);
    EXPECT_EQ(Sides(PlacedIn(label)), (std::vector<LONG> {0, 0, 50, 20})); // no resize
    label->SetText(u"world", false);
    // Appending and replacing have no effect on a label: the text read back is still "world", and
    // neither call adds an event.
    label->AppendText(u"!", u" ");
    label->Replace(0, 2, u"xx", -1);
    WCHAR buffer[16] {};
    label->GetText(buffer, 16);
    EXPECT_EQ(std::u16string(buffer), u"world");
    // The size counts the terminator, so 3 units hold "wo" and the closing null. GetTextAlloc
    // follows the same rule below.
    label->GetText(buffer, 3);
    EXPECT_EQ(std::u16string(buffer), u"wo");
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_recorder.calls[0].tag, u"set");

    // A copy asked for more than the text holds stops at its end.
    const KvWideText copy(label->GetTextAlloc(nullptr, 100));
    EXPECT_EQ(std::u16string(copy.get()), u"world");
    const KvWideText part(label->GetTextAlloc(nullptr, 3));
    EXPECT_EQ(std::u16string(part.get()), u"wo");
    char narrow[16] {};
    label->GetTextNarrow(narrow, 16, 0);
    EXPECT_EQ(std::string(narrow), "world");
}

TEST_F(Label, AutoSizeIsTheIconPlusTheText)
{
    const auto icon = PlainPicture(u"label-icon", 10, 8, kGreen);
    CKvLabel* label = Make();
    label->SetIcon(std::make_unique<CKvImageIcon>(u"label-icon"));
    // Long, short, then long again: the label has to shrink as well as grow, and must return to
    // the same size for the same text.
    for (const WCHAR* text : {u"a much longer text", u"short", u"a much longer text"}) {
        SCOPED_TRACE(Narrow(text));
        CKvString string(text);
        label->SetString(&string, true);
        const SIZE extent = ExtentOf(text, label->GetFont(-1));
        // Icon and text extents are added in both directions. With the 10 by 8 icon, a text of 60
        // by 12 would give 70 by 20.
        EXPECT_EQ(label->GetPreferredWidth(), 10 + extent.cx);
        EXPECT_EQ(label->GetPreferredHeight(), 8 + extent.cy);
        EXPECT_EQ(
            Sides(PlacedIn(label)), (std::vector<LONG> {0, 0, 10 + extent.cx, 8 + extent.cy}));
    }
    // Without autoSize only the text changes.
    CKvString other(u"x");
    label->SetString(&other, false);
    EXPECT_EQ(label->GetTextLength(), 1);
    // The preferred width still belongs to the last string set with autoSize, although the text is
    // now the one-character "x".
    EXPECT_EQ(
        label->GetPreferredWidth(), 10 + ExtentOf(u"a much longer text", label->GetFont(-1)).cx);
}

TEST_F(Label, PaintsByLookState)
{
    const auto icon = PlainPicture(u"label-icon", 10, 8, kGreen);
    CKvLabel* plain = Make(RECT {0, 0, 120, 30});
    // Black text on the white frame is what makes CountDarkPixels a count of glyph pixels.
    plain->SetColor(0, GetColorRGB(0, 0, 0), nullptr);
    plain->SetIcon(std::make_unique<CKvImageIcon>(u"label-icon"));
    plain->SetText(u"WWWW", false);
    EXPECT_GT(CountDarkPixels(plain->GetSafeHwnd()), 0);
    // 80 is the whole 10 by 8 icon: it is drawn unscaled and the text covers none of it.
    EXPECT_EQ(CountPixels(plain->GetSafeHwnd(), kGreen), 80);

    NoLookLabel* iconOnly = Make<NoLookLabel>(RECT {0, 0, 120, 30});
    iconOnly->SetColor(0, GetColorRGB(0, 0, 0), nullptr);
    iconOnly->SetIcon(std::make_unique<CKvImageIcon>(u"label-icon"));
    iconOnly->SetText(u"WWWW", false);
    EXPECT_EQ(CountDarkPixels(iconOnly->GetSafeHwnd()), 0);
    EXPECT_EQ(CountPixels(iconOnly->GetSafeHwnd(), kGreen), 80);
    // A point well to the right of the 10-pixel icon shows the frame's white, so nothing fills the
    // area where the text would be.
    EXPECT_EQ(headless::Pixel(iconOnly->GetSafeHwnd(), POINT {60, 20}), kWhite);

    // A painter paints the text instead of the label.
    CountingPainter painter;
    CKvLabel* painted = Make(RECT {0, 0, 120, 30});
    painted->SetColor(0, GetColorRGB(0, 0, 0), nullptr);
    // False leaves ownership with the test, which is required here because the painter lives on
    // the stack.
    painted->SetTextPainter(&painter, false);
    painted->SetText(u"WWWW", false);
    EXPECT_EQ(CountDarkPixels(painted->GetSafeHwnd()), 0);
    ASSERT_FALSE(painter.painted.empty());
    // Only the last entry is compared, since the number of repaints is not part of what is tested.
    EXPECT_EQ(painter.painted.back(), u"WWWW");
}

TEST_F(Label, CloneHasNoWindowAndSharesNothingOwned)
{
    const auto icon = PlainPicture(u"label-icon", 10, 8, kGreen);
    CKvLabel* label = Make();
    label->SetIcon(std::make_unique<CKvImageIcon>(u"label-icon"));
    label->SetText(u"text", false);
    // Lent to the label without ownership, so the test has to delete it itself at the end.
    auto* borrowed = new CountingPainter;
    label->SetTextPainter(borrowed, false);
    std::unique_ptr<CKvLabel> copy(dynamic_cast<CKvLabel*>(label->Clone()));
    // Also catches a clone of the wrong type, for which the dynamic_cast yields null.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSafeHwnd(), nullptr);
    // The label holds its icon through a unique_ptr, and the clone starts without one instead of
    // sharing it.
    EXPECT_EQ(copy->GetIcon(), nullptr);
    EXPECT_EQ(copy->GetTextPainter(), borrowed);
    EXPECT_FALSE(copy->OwnsTextPainter());
    EXPECT_EQ(copy->GetTextLength(), 4);

    // A painter the source owns stays with the source.
    label->SetTextPainter(new CountingPainter, true);
    std::unique_ptr<CKvLabel> second(dynamic_cast<CKvLabel*>(label->Clone()));
    // If the clone got the same pointer, two labels would refer to a painter that just one of them
    // may delete; it gets none instead.
    EXPECT_EQ(second->GetTextPainter(), nullptr);
    label->DestroyWindow();
    delete borrowed;
}

class Progress : public ToolkitTest {
protected:
    // The bar is 200 pixels in both directions, so with a range of 200 one unit of value is one
    // pixel of fill, whichever way the bar runs.
    CKvProgressBar* Make(INT minimum, INT maximum, INT orientation = 0)
    {
        TestFrame* frame = MakeFrame(u"frame", 300, 300);
        frame->SetColor(0, nullptr, GetColorRGB(255, 255, 255));
        frame->SetPaintBackgroundColor(true);
        auto* bar = new CKvProgressBar(9, minimum, maximum);
        bar->SetOrientation(orientation);
        bar->SetTransparent(true);
        bar->SetFillImage(PlainPicture(u"progress-fill", 4, 4, kBlue));
        bar->Create(RECT {0, 0, 200, 200}, frame, WS_CHILD | WS_VISIBLE, 0);
        return bar;
    }

    // Reads the text the bar itself put into its percentage label; it is empty until a first value
    // is set.
    static std::u16string Percent(CKvProgressBar* bar)
    {
        WCHAR buffer[16] {};
        bar->GetPercentLabel()->GetText(buffer, 16);
        return buffer;
    }
};

TEST_F(Progress, ValuesAndPercent)
{
    struct Case {
        const char* name;
        INT minimum;
        INT maximum;
        // The first entry goes through SetValue, later ones through AddValue; an empty list leaves
        // the bar untouched.
        std::vector<INT> values;
        INT value;
        std::u16string percent;
        INT filledPixels; // of a 200-pixel row
    };
    // Values are clamped to the range, then measured from the minimum: 70 in 20 to 220 is 50 of
    // 200, so 25 % and 50 pixels. An empty range counts as full instead of dividing by zero. With
    // 10 plus 5 of 100 the bar shows 15 %, which is 30 of 200 pixels.
    const Case cases[] = {
        {"nothing before the first value", 0, 200, {}, -1, u"", 0},
        {"a quarter", 0, 200, {50}, 50, u"25 %", 50},
        {"beyond the maximum", 0, 200, {500}, 200, u"100 %", 200},
        {"below the minimum", 0, 200, {-20}, 0, u"0 %", 0},
        {"minimum equal to maximum", 7, 7, {3}, 7, u"100 %", 200},
        {"a minimum of 20", 20, 220, {70}, 70, u"25 %", 50},
        {"added", 0, 100, {10, 5}, 15, u"15 %", 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CKvProgressBar* bar = Make(c.minimum, c.maximum);
        for (size_t i = 0; i < c.values.size(); ++i)
            if (i == 0)
                bar->SetValue(c.values[i]);
            else
                bar->AddValue(c.values[i]);
        EXPECT_EQ(bar->GetValue(), c.value);
        EXPECT_EQ(Percent(bar), c.percent);
        // Below the percentage text: the fill ends at its pixel.
        InvalidateRect(bar->GetSafeHwnd(), nullptr, TRUE);
        const HWND window = bar->GetSafeHwnd();
        if (c.filledPixels > 0) {
            // Two neighbouring pixels pin the edge: the last filled one here, the first unfilled
            // one below. Each check is skipped where its pixel would lie outside the bar, at -1 or
            // 200.
            EXPECT_EQ(headless::Pixel(window, POINT {c.filledPixels - 1, 150}), kBlue);
        }
        if (c.filledPixels < 200) {
            EXPECT_EQ(headless::Pixel(window, POINT {c.filledPixels, 150}), kWhite);
        }
        // Destroying the parent frame takes the bar's window with it, so the next case starts
        // without leftovers.
        DestroyWindow(GetParent(bar->GetSafeHwnd()));
    }
}

// Value 50 of 200 fills pixels 0 to 49 in both orientations. The vertical bar fills from the top
// downwards, as y 0 is blue and y 199 is white.
TEST_F(Progress, FillEdge)
{
    for (INT orientation : {0, CKvProgressBar::kVertical}) {
        SCOPED_TRACE(orientation);
        CKvProgressBar* bar = Make(0, 200, orientation);
        bar->SetValue(50);
        const HWND window = bar->GetSafeHwnd();
        const bool vertical = orientation == CKvProgressBar::kVertical;
        const auto at = [&](INT along) {
            return vertical ? POINT {100, along} : POINT {along, 100};
        };
        EXPECT_EQ(headless::Pixel(window, at(0)), kBlue);
        EXPECT_EQ(headless::Pixel(window, at(49)), kBlue);
        EXPECT_EQ(headless::Pixel(window, at(50)), kWhite);
        EXPECT_EQ(headless::Pixel(window, at(199)), kWhite);
        DestroyWindow(GetParent(window));
    }
}

} // namespace
} // namespace toolkittest
