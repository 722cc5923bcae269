/*
 * Checks the entry records on their own, without a window: first the base record's selection, hot
 * rectangles and rectangle splitting on plain numbers, then the mark-up record through layout,
 * painting, hit testing and clicks. Records draw into a memory bitmap, so heights and single
 * pixels can be read back. With text the order of calls is SetMarkup, BeginPaint with a DC and an
 * area, Measure, then BeginPaint again and Paint. Hit tests and clicks come last, as they use the
 * word and object items which that order leaves in the layout buffers.
 */
#include "tests/entryview/EntryDisplayFixture.h"

#include "platform/mfc/Dc.h"

#include <array>

namespace {

using entrytest::EntryDisplayTest;
using entrytest::Markup;

// A memory DC over a white bitmap of the given size, wrapped for the record.
class MemoryCanvas {
public:
    explicit MemoryCanvas(SIZE size)
    {
        HDC screen = GetDC(nullptr);
        m_dc = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with m_dc: a new memory DC holds a one-pixel
        // monochrome bitmap, and a bitmap compatible with that would have no colours.
        m_bitmap = CreateCompatibleBitmap(screen, size.cx, size.cy);
        ReleaseDC(nullptr, screen);
        // The former bitmap is kept because the destructor has to select it back before ours can
        // be deleted.
        m_old = SelectObject(m_dc, m_bitmap);
        const RECT all {0, 0, size.cx, size.cy};
        // A new bitmap has no defined content, and the picture test counts pixels by exact colour,
        // so the ground must be known.
        FillRect(m_dc, &all, HBRUSH(GetStockObject(WHITE_BRUSH)));
        m_wrapper.Attach(m_dc);
    }
    ~MemoryCanvas()
    {
        // Undoes the constructor in reverse. The wrapper lets go of the DC first, so that the
        // DeleteDC below is the one place that destroys it.
        m_wrapper.Detach();
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // Borrowed: the pointer is good as long as the canvas lives.
    CDC* Dc() { return &m_wrapper; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    CDC m_wrapper;
};

// Hot rectangles are open on all four sides, unlike PtInRect, which counts the left and top edges
// as inside. The queries answer -1 when no rectangle fits.
TEST(EntryRecordBase, SelectionStartsEmptyAndHotRectanglesAnswerByTheirInsides)
{
    CKvBaseEntry record(nullptr);
    EXPECT_TRUE(record.IsSelectionEmpty());
    record.SetSelection(2, 3, 10, 12);
    EXPECT_FALSE(record.IsSelectionEmpty());
    record.ClearSelection();
    EXPECT_TRUE(record.IsSelectionEmpty());

    EXPECT_EQ(record.TopmostTop(), -1);
    EXPECT_EQ(record.LowestBottom(), -1);
    EXPECT_EQ(record.LowestBottomOf(7), -1);
    record.AddHotRect(10, 10, 20, 10, 7); // 10,10 - 30,20
    record.AddHotRect(RECT {25, 15, 50, 40}, 8); // newest first
    // Covers 0,50 - 5,55, so data 7 now has two rectangles, with bottoms 20 and 55.
    record.AddHotRect(0, 50, 5, 5, 7);

    struct Case {
        const char* what;
        INT x;
        INT y;
        bool found;
        INT data;
    };
    // The point 27,17 lies in both 10,10 - 30,20 and 25,15 - 50,40; the one added later answers,
    // hence 8. The edge points miss although they touch the first rectangle.
    const Case cases[] = {
        {"inside the first", 15, 12, true, 7},
        {"on the left edge", 10, 12, false, 0},
        {"on the top edge", 15, 10, false, 0},
        {"on the right edge", 30, 12, false, 0},
        {"overlap: the newer wins", 27, 17, true, 8},
        {"outside all", 100, 100, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        INT data = 0;
        EXPECT_EQ(record.HotDataAt(c.x, c.y, &data), c.found);
        // The data is compared after a hit only; what a miss leaves in it is not laid down here.
        if (c.found) {
            EXPECT_EQ(data, c.data);
        }
        const CKvHotRect* node = nullptr;
        EXPECT_EQ(record.HotRectAt(c.x, c.y, &node), c.found);
    }
    INT data = 0;
    EXPECT_TRUE(record.HotDataIntersecting(0, 0, 11, 11, &data)); // touches 10,10 - 11,11
    EXPECT_EQ(data, 7);
    // This area shares just the corner point 10,10 with the first rectangle, and touching is not
    // intersecting.
    EXPECT_FALSE(record.HotDataIntersecting(0, 0, 10, 10, &data));
    // A row test looks at y alone: 16 is within 10 to 20, while 45 falls in the gap between 40 and
    // 50.
    EXPECT_TRUE(record.IsInHotRow(16));
    EXPECT_FALSE(record.IsInHotRow(45));
    EXPECT_FALSE(record.IsInHotRow(50)); // the top edge is outside
    // The least of the tops 10, 15 and 50, and below it the greatest of the bottoms 20, 40 and 55.
    EXPECT_EQ(record.TopmostTop(), 10);
    EXPECT_EQ(record.LowestBottom(), 55);
    EXPECT_EQ(record.LowestBottomOf(7), 55);
    EXPECT_EQ(record.LowestBottomOf(8), 40);
    EXPECT_EQ(record.LowestBottomOf(9), -1);
    record.ClearHotRects();
    EXPECT_EQ(record.HotRects(), nullptr);
    EXPECT_EQ(record.TopmostTop(), -1);
}

// The output is nine pieces of left, top, right, bottom, row by row from the top left. Piece 4, at
// indexes 16 to 19, is the hole where R lies and stays zero.
TEST(EntryRecordBase, SplitAroundRectCutsTheRectangleIntoNinePieces)
{
    const CKvBaseEntry record(nullptr);
    const RECT r {10, 10, 20, 20};
    // Rectangle (x, y, w, h) = (0, 0, 30, 30): R lies in its middle.
    std::array<INT, CKvBaseEntry::kSplitValues> out {};
    ASSERT_TRUE(record.SplitAroundRect(0, 0, 30, 30, r, out.data()));
    // Read by fours: 0,0 - 10,10, then 10,0 - 20,10, then 20,0 - 30,10 form the top row; the fifth
    // group is the hole.
    const std::array<INT, CKvBaseEntry::kSplitValues> middle {0, 0, 10, 10, 10, 0, 20, 10, 20,
        0, 30, 10, 0, 10, 10, 20, 0, 0, 0, 0, 20, 10, 30, 20, 0, 20, 10, 30, 10, 20, 20, 30, 20,
        20, 30, 30};
    EXPECT_EQ(out, middle);

    // R overlapping each of the nine positions of a 30 by 30 rectangle at (100, 100): the
    // centre piece is always the four zeros, the pieces cover the rest.
    struct Case {
        const char* where;
        RECT rect;
    };
    // Except for the centre, each R sticks out beyond the rectangle 100,100 - 130,130, so the
    // split has to clip it.
    const Case cases[] = {
        {"top left", {90, 90, 105, 105}},
        {"top", {110, 90, 120, 105}},
        {"top right", {125, 90, 140, 105}},
        {"left", {90, 110, 105, 120}},
        {"centre", {110, 110, 120, 120}},
        {"right", {125, 110, 140, 120}},
        {"bottom left", {90, 125, 105, 140}},
        {"bottom", {110, 125, 120, 140}},
        {"bottom right", {125, 125, 140, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        // Refilled for each case, so that values from the case before cannot pass for new ones.
        out.fill(-7);
        ASSERT_TRUE(record.SplitAroundRect(100, 100, 30, 30, c.rect, out.data()));
        EXPECT_EQ(out[16], 0);
        EXPECT_EQ(out[17], 0);
        EXPECT_EQ(out[18], 0);
        EXPECT_EQ(out[19], 0);
        INT area = 0;
        for (INT piece = 0; piece < 9; ++piece) {
            const INT* p = &out[std::size_t(piece * 4)];
            // A piece may be empty but not turned inside out: with both sides negative its area
            // would still count as positive in the sum.
            EXPECT_LE(p[0], p[2]);
            EXPECT_LE(p[1], p[3]);
            area += (p[2] - p[0]) * (p[3] - p[1]);
        }
        // R clipped to the rectangle. For the top left case that is 100,100 - 105,105, an area of
        // 25, so the pieces must add up to 875 of the 900.
        const RECT cut {std::max<LONG>(c.rect.left, 100), std::max<LONG>(c.rect.top, 100),
            std::min<LONG>(c.rect.right, 130), std::min<LONG>(c.rect.bottom, 130)};
        EXPECT_EQ(area + (cut.right - cut.left) * (cut.bottom - cut.top), 900);
    }
    out.fill(-7);
    // R ends where the rectangle begins, at 100,100. Without a common area the call fails and must
    // leave the output alone.
    EXPECT_FALSE(record.SplitAroundRect(100, 100, 30, 30, RECT {0, 0, 100, 100}, out.data()));
    EXPECT_EQ(out[0], -7); // nothing written
}

class EntryRecordTest : public EntryDisplayTest {
protected:
    // Lays the mark-up out into a 400 by 600 canvas: BeginPaint, Measure, Paint.
    INT PaintOn(CKvPDKIEntry& record, MemoryCanvas& canvas, INT bottom = 600)
    {
        // The layout width is 400 whatever the size of the canvas, so a smaller canvas changes
        // what can be seen but not where words wrap.
        const RECT area {0, 0, 400, 600};
        record.BeginPaint(canvas.Dc(), &area);
        record.Measure();
        // Painting begins a pass of its own after the measuring one.
        record.BeginPaint(canvas.Dc(), &area);
        bool done = false;
        // The result is the bottom of what was laid out, without the extra line that Measure adds.
        return record.Paint(0, 0, bottom, &done);
    }
};

TEST_F(EntryRecordTest, WithoutTextNothingIsDrawnAndTheHeightIsMinusOne)
{
    CKvPDKIEntry record(nullptr);
    // Measure may be called before BeginPaint here, as there is no text to lay out. Its -1 differs
    // from the 0 of an empty head part.
    EXPECT_EQ(record.Measure(), -1);
    MemoryCanvas canvas({100, 100});
    const RECT area {0, 0, 100, 100};
    record.BeginPaint(canvas.Dc(), &area);
    bool done = false;
    EXPECT_EQ(record.Paint(0, 0, 100, &done), 0);
    record.SetMarkup(u"");
    EXPECT_EQ(record.Measure(), -1);
    EXPECT_FALSE(record.HitTest(10, 10, nullptr));
}

TEST_F(EntryRecordTest, MeasuresARealEntryAsTheLayoutsHeightPlusOneLine)
{
    ASSERT_TRUE(m_document->IsOpen());
    const EntryId house = m_document->Find(u"house");
    ASSERT_NE(house, 0u);
    const std::u16string text = m_document->TextOf(house);
    ASSERT_FALSE(text.empty());

    CKvPDKIEntry record(nullptr);
    record.SetMarkup(text.c_str());
    MemoryCanvas canvas({400, 600});
    const RECT area {0, 0, 400, 600};
    record.BeginPaint(canvas.Dc(), &area);
    const INT height = record.Measure();
    EntryLayoutState& state = record.GetLayoutState();
    ASSERT_GT(state.lineHeight, 0);
    // With more than two lines, the painted height is more than one line, so the paint cut at one
    // line below really leaves something out.
    EXPECT_GT(height, 2 * state.lineHeight);
    // The layout alone, on a state of its own, gives the same first-pass bottom.
    CKvPDKIEntry other(nullptr);
    other.SetMarkup(text.c_str());
    other.BeginPaint(canvas.Dc(), &area);
    EntryLayoutState& second = other.GetLayoutState();
    // The header is read first because it yields the position from which LayoutEntry goes on.
    const std::int32_t body = LayoutReadEntryHeader(&second, text.c_str());
    EXPECT_EQ(LayoutEntry(&second, text.c_str(), body, kLayoutFirstPass) + second.lineHeight,
        height);
    INT stored = 0;
    // GetHeight gives back what the last Measure found.
    record.GetHeight(&stored);
    EXPECT_EQ(stored, height);

    // Painting lays out only down to the visible bottom.
    record.BeginPaint(canvas.Dc(), &area);
    bool done = false;
    // "done": the visible part lies within the entry.
    const INT part = record.Paint(0, 0, state.lineHeight, &done);
    EXPECT_TRUE(done);
    EXPECT_LT(part, height - state.lineHeight);
    record.BeginPaint(canvas.Dc(), &area);
    const INT whole = record.Paint(0, 0, 600, &done);
    // The flag is false when the entry ends above the visible bottom, so this entry has to be
    // shorter than 600.
    EXPECT_FALSE(done);
    EXPECT_EQ(whole, height - state.lineHeight);
}

TEST_F(EntryRecordTest, TheShortFormStopsAtItsEndCode)
{
    // One line stands before the end code and two after it; the full form paints on past the code.
    const std::u16string text
        = Markup(u"|d0|l1first|l. words|n1|Ix|n1|l1second|l. line|n1|l1third|l. line");
    CKvPDKIEntry full(nullptr);
    CKvPDKIEntry shortForm(nullptr);
    shortForm.SetShortForm(true);
    MemoryCanvas canvas({400, 600});
    full.SetMarkup(text.c_str());
    shortForm.SetMarkup(text.c_str());
    const INT fullHeight = PaintOn(full, canvas);
    const INT shortHeight = PaintOn(shortForm, canvas);
    EXPECT_GT(fullHeight, shortHeight);
    EXPECT_GT(shortHeight, 0);
}

// The head part: the entry up to the short form's end code. A head that holds nothing (the code
// first, or no code at all) measures and paints no height; a head with a line measures that line
// and the line step under it.
TEST_F(EntryRecordTest, AnEmptyHeadTakesNoHeight)
{
    struct Case {
        const char* what;
        const char16_t* text;
        bool empty;
    };
    // A line break alone does not make a head, and without an end code the body is not taken for
    // one.
    const Case cases[] = {
        {"the end code first", u"|Ix|d1|l1body|l.", true},
        {"the end code after a paragraph code", u"|d0|Ix|d1|l1body|l.", true},
        {"the end code after an empty line", u"|d0|n1|Ix|d1|l1body|l.", true},
        {"no end code", u"|d1|l1body|l.", true},
        {"a head line", u"|d0|l1head|l.|Ix|d1|l1body|l.", false},
        {"a head line ended", u"|d0|l1head|l.|n1|Ix|d1|l1body|l.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::u16string text = Markup(c.text);
        CKvPDKIEntry head(nullptr);
        // The part is chosen before the text is set and laid out.
        head.SetPart(CKvPDKIEntry::Part::Head);
        head.SetMarkup(text.c_str());
        MemoryCanvas canvas({400, 600});
        const INT painted = PaintOn(head, canvas);
        // Starts at a value neither branch accepts, so a GetHeight that writes nothing is noticed.
        INT measured = -1;
        head.GetHeight(&measured);
        if (c.empty) {
            EXPECT_EQ(painted, 0);
            EXPECT_EQ(measured, 0);
        } else {
            EXPECT_GT(painted, 0);
            EXPECT_EQ(measured, painted + head.GetLayoutState().lineHeight);
        }
    }
}

TEST_F(EntryRecordTest, HitTestsWordsAndKeepsTheWordCut)
{
    const std::u16string longWord(300, u'w');
    const std::u16string text = Markup(u"|d0|l1alpha|l. |l2beta|l. |l1") + longWord + Markup(u"|l.");
    CKvPDKIEntry record(nullptr);
    record.SetMarkup(text.c_str());
    MemoryCanvas canvas({4000, 200});
    // PaintOn is not used, since its area is fixed at 400; this one gives the long word more room
    // on its line.
    const RECT area {0, 0, 4000, 200};
    record.BeginPaint(canvas.Dc(), &area);
    record.Measure();
    record.BeginPaint(canvas.Dc(), &area);
    bool done = false;
    record.Paint(0, 0, 200, &done);

    const EntryLayoutBuffers& buffers = *record.GetLayoutState().buffers;
    ASSERT_EQ(buffers.wordCount, 3);
    struct Case {
        const char* what;
        INT item;
        INT kind;
        std::u16string word;
    };
    // In these cases the kind is the class digit plus 4: |l1 gives 5 and |l2 gives 6.
    const Case cases[] = {
        {"class 1", 0, 5, u"alpha"},
        {"class 2", 1, 6, u"beta"},
        {"a word longer than 255 characters", 2, 5, longWord.substr(0, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const LayoutWordItem& item = buffers.words[c.item];
        // Needs room for 255 characters and the closing zero up to which the comparison reads.
        std::array<WCHAR, CKvPDKIEntry::kWordUnits> word {};
        // One pixel in from the item's corner, to be clear of the edge.
        EXPECT_TRUE(record.HitTest(item.x + 1, item.y + 1, word.data()));
        EXPECT_EQ(record.GetLastHitKind(), c.kind);
        EXPECT_EQ(std::u16string(word.data()), c.word);
        EXPECT_EQ(std::u16string(record.GetHitWord()), c.word);
    }
    EXPECT_FALSE(record.HitTest(3000, 150, nullptr));
    // A miss wipes the former hit, so no old word can be taken for the current one.
    EXPECT_EQ(record.GetLastHitKind(), 0);
    EXPECT_EQ(record.GetHitWord()[0], 0);
}

// A plain click takes the neighbouring words of the same style too; Shift or Alt narrows it to the
// word under the pointer.
TEST_F(EntryRecordTest, ClicksGroupByStyleUnlessAltOrShiftAndReportObjects)
{
    const std::u16string text = Markup(
        u"|d0|l1|kAone two|l. |A{t=link;ent=x}|l1linked|l.|A. |A{t=morf;ico=morf}");
    CKvPDKIEntry record(nullptr);
    record.SetMarkup(text.c_str());
    MemoryCanvas canvas({400, 200});
    PaintOn(record, canvas, 200);
    const EntryLayoutBuffers& buffers = *record.GetLayoutState().buffers;
    ASSERT_GE(buffers.wordCount, 2);
    // The reference is used through the clicks below, which therefore must not lay the text out
    // anew.
    const LayoutWordItem& two = buffers.words[1];

    record.OnClick(0, POINT {two.x + 1, two.y + 1});
    EXPECT_EQ(std::u16string(record.GetSelectionText()), u"one two");
    INT begin = 0;
    INT end = 0;
    ASSERT_TRUE(record.GetSelectionInfo(&begin, &end, nullptr, nullptr));
    // The offsets count in the mark-up, end excluded. The selection begins at the word itself,
    // after the style code in front of it.
    EXPECT_EQ(text.substr(std::size_t(begin), std::size_t(end - begin)).find(u"one"), 0u);

    record.OnClick(MK_SHIFT, POINT {two.x + 1, two.y + 1});
    EXPECT_EQ(std::u16string(record.GetSelectionText()), u"two");
    // Mouse messages carry a flag for Shift but none for Alt, so Alt has to be pressed on the
    // keyboard and processed before the click.
    headless::Key(VK_MENU, true);
    headless::RunUntilIdle();
    record.OnClick(0, POINT {buffers.words[0].x + 1, buffers.words[0].y + 1});
    EXPECT_EQ(std::u16string(record.GetSelectionText()), u"one");
    headless::Key(VK_MENU, false);
    headless::RunUntilIdle();

    // The selection was "one"; OnMouseUp moves it to the single word under the point, without
    // grouping and without a modifier.
    record.OnMouseUp(0, POINT {two.x + 1, two.y + 1});
    EXPECT_EQ(std::u16string(record.GetSelectionText()), u"two");

    // Objects: the link and the morphology icon reach the listener with their tag offsets.
    ASSERT_GE(buffers.objectCount, 2);
    for (INT i = 0; i < buffers.objectCount; ++i) {
        const LayoutObjectItem& object = buffers.objects[i];
        record.OnClick(0, POINT {object.x + 1, object.y + 1});
    }
    // One activation for each object also proves that the word clicks above reported none.
    ASSERT_EQ(m_listener.activations.size(), std::size_t(buffers.objectCount));
    EXPECT_EQ(m_listener.activations[0].kind, 23);
    EXPECT_EQ(m_listener.activations[0].record, &record);
    EXPECT_EQ(text.substr(std::size_t(m_listener.activations[0].position), 3), Markup(u"|A{"));
    EXPECT_EQ(m_listener.activations.back().kind, 22);
    EXPECT_EQ(text.substr(std::size_t(m_listener.activations.back().position), 3), Markup(u"|A{"));
}

} // namespace

namespace {

// Hands out the right half of a sheet whose left half is red and right half blue.
class SheetPartListener : public CKvKelvorEntryListener {
public:
    // The name finds the sheet the test loads under it. The numbers are the part's left 20, top 0,
    // width 20 and height 19.
    CKvImage* GetItemImage(CKvBaseEntry*, INT, const WCHAR*, INT) override
    {
        return new CKvBufferedImage(u"sheet", 20, 0, 20, 19);
    }
};

TEST_F(EntryRecordTest, APictureCutFromASheetIsDrawnFromItsPartsCorner)
{
    std::vector<std::uint8_t> sheet = entrytest::SolidBmp(SIZE {40, 19}, 0xFF, 0, 0);
    // Bitmap rows are padded to a multiple of four bytes: 40 * 3 is 120, which already fits.
    const std::uint32_t row = (40 * 3 + 3) & ~3u;
    for (std::size_t y = 0; y < 19; ++y)
        for (std::size_t x = 20; x < 40; ++x) {
            // The pixels follow 54 bytes of headers; x 20 in row 1 is at 54 + 120 + 60 = 234. Rows
            // are alike, so their bottom-up order does not matter.
            const std::size_t at = 54 + y * row + x * 3;
            sheet[at] = 0xFF; // blue
            sheet[at + 1] = 0;
            sheet[at + 2] = 0;
        }
    // Held until the end of the test, so the sheet is there when the listener's image asks for it
    // by name.
    const auto cached = CKvBufferedImage::CreateFromMemory(u"sheet", sheet);
    ASSERT_TRUE(cached->IsLoaded());
    SheetPartListener listener;
    CKvKelvorEntryListener::SetDocumentListener(&listener);
    const std::u16string text = Markup(u"|d0|A{t=pron;num=1} x");
    CKvPDKIEntry record(nullptr);
    record.SetMarkup(text.c_str());
    MemoryCanvas canvas({200, 60});
    PaintOn(record, canvas, 60);
    INT blue = 0;
    INT red = 0;
    const HDC dc = canvas.Dc()->GetSafeHdc();
    for (INT y = 0; y < 60; ++y)
        for (INT x = 0; x < 200; ++x) {
            const COLORREF pixel = GetPixel(dc, x, y);
            blue += pixel == RGB(0, 0, 0xFF) ? 1 : 0;
            red += pixel == RGB(0xFF, 0, 0) ? 1 : 0;
        }
    // The listener is a static pointer to a local object, so the fixture's own is put back before
    // that object dies.
    CKvKelvorEntryListener::SetDocumentListener(&m_listener);
    // Unscaled and complete: 380 blue pixels. A cut taken from the sheet's own corner would show
    // up as red.
    EXPECT_EQ(blue, 20 * 19);
    EXPECT_EQ(red, 0);
}

} // namespace

