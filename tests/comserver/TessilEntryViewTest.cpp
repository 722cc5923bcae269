// The entry window's view: painting with pixel probes, its scroll bar, and the double click that
// follows a word.

#include "tests/comserver/TessilEntryProbes.h"
#include "tests/comserver/TessilInProcess.h"

#include "comserver/server/EntryWindow.h"

#include "engine/dict/DictionarySet.h"
#include "engine/doc/MediaAccess.h"
#include "engine/doc/UserItems.h"
#include "entryview/layout/EntryLayout.h"

#include "platform/dlg/Dialogs.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Icon.h"
#include "platform/gdi/Surface.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/headless/Headless.h"
#include "platform/win/Cursors.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>

namespace {

// What points outside a captured surface read as, so that they count as no ink.
constexpr std::uint32_t kWhite = 0xFFFFFF;

// Clips the area to the surface before counting, because the shared InkIn reads each point it is
// given. Step 1 makes the result an exact pixel count.
int InkIn(const Surface& surface, const RECT& area)
{
    return tessiltest::InkIn([&](int x, int y) { return surface.Pixel(x, y); },
        RECT {std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
            std::min<LONG>(area.right, surface.Width()), std::min<LONG>(area.bottom, surface.Height())},
        1);
}

using tessiltest::LongEntry;

// The entry window's pixels as the headless backend shows them, at client coordinates.
tessiltest::PixelAt PixelsOf(const CEntryFrame& frame, std::shared_ptr<Surface> surface)
{
    // The surface is indexed from the window's corner, the probes from the client area's corner,
    // so the difference is added to each point. With the window at (100, 100) and its client
    // origin on screen at (104, 130), client point (0, 0) reads surface pixel (4, 30).
    RECT window {};
    GetWindowRect(frame.Window(), &window);
    POINT origin {0, 0};
    ClientToScreen(frame.Window(), &origin);
    const int dx = origin.x - window.left;
    const int dy = origin.y - window.top;
    // The reader holds the surface by shared pointer and the shift by value, so it outlives this
    // call. It does not follow a window that is moved or resized later; capture again and build a
    // new reader then.
    return [surface, dx, dy](int x, int y) {
        x += dx;
        y += dy;
        return x >= 0 && y >= 0 && x < surface->Width() && y < surface->Height() ? surface->Pixel(x, y)
                                                                                  : kWhite;
    };
}

// Starts each test with the entry "house" shown by an in-process word object, with a visible host
// window active. SetUp opens the data, finds the entry's id and then opens the view on it;
// TearDown undoes this in reverse, and the base class is set up first and torn down last.
class TessilEntryView : public tessiltest::TessilInProcess {
protected:
    void SetUp() override
    {
        TessilInProcess::SetUp();
        WNDCLASSW hostClass {};
        hostClass.lpfnWndProc = &DefWindowProcW;
        hostClass.lpszClassName = u"TessilViewHost";
        RegisterClassW(&hostClass);
        m_host = CreateWindowExW(0, u"TessilViewHost", u"Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            100, 100, 300, 300, nullptr, nullptr, nullptr, nullptr);
        SetActiveWindow(m_host);
        m_word = MakeWord();
        // A fatal failure here or in the next two steps skips the test's body, but TearDown still
        // runs.
        ASSERT_GE(m_word->InitData(u""), 0);
        ASSERT_EQ(m_word->EntrFind(u"house", &m_house), 1);
        ASSERT_EQ(m_word->InitView(m_house, 0), 1);
        headless::RunUntilIdle();
    }
    void TearDown() override
    {
        // The object can be missing when SetUp failed early. A test may also have closed the view
        // itself, so DoneView has to bear being called a second time.
        if (m_word) {
            m_word->DoneView();
            m_word->DoneData();
        }
        m_word.reset();
        DestroyWindow(m_host);
        TessilInProcess::TearDown();
    }
    // Valid only while a view is open: the object's Frame() is null after DoneView, and this
    // dereferences it unchecked.
    CEntryFrame& Frame() { return *m_word->Frame(); }
    // Asks the bar as a control (SB_CTL), since it is a window of its own and not the frame's
    // built-in bar. The structure's size must be filled in before the call.
    SCROLLINFO Scroll()
    {
        SCROLLINFO info {};
        info.cbSize = sizeof info;
        info.fMask = SIF_ALL;
        GetScrollInfo(Frame().ScrollBar(), SB_CTL, &info);
        return info;
    }

    HWND m_host = nullptr;
    tessiltest::WordPtr m_word;
    // The id of "house" from EntrFind. Tests that close and reopen the data use it again without a
    // new search.
    std::int32_t m_house = 0;
};

TEST_F(TessilEntryView, AnEntryIsDrawnFromTheTopAndABadIdLeavesTheWindowWhite)
{
    RECT client {};
    GetClientRect(Frame().Window(), &client);
    auto surface = headless::Capture(Frame().Window());
    ASSERT_NE(surface, nullptr);
    EXPECT_GT(InkIn(*surface, RECT {0, 0, client.right, 40}), 30) << "the headword line";
    EXPECT_GT(Frame().Layout().buffers->wordCount, 3);
    // The surface is moved into the pixel reader, so the variable is empty until the next capture
    // fills it.
    tessiltest::ExpectShortEntryShown(Frame(), PixelsOf(Frame(), std::move(surface)), 1);

    // An id that names no entry must clear what was shown before: no ink may be left in the client
    // area, and the scroll bar must be hidden.
    m_word->UpdateView(0x05000001, 0);
    headless::RunUntilIdle();
    surface = headless::Capture(Frame().Window());
    EXPECT_EQ(InkIn(*surface, client), 0);
    EXPECT_FALSE(IsWindowVisible(Frame().ScrollBar()));
}

TEST_F(TessilEntryView, ALongEntryGetsTheScrollBarAndScrollsByLinesAndPages)
{
    Frame().SetEntry(LongEntry(), u"long");
    headless::RunUntilIdle();
    ASSERT_TRUE(IsWindowVisible(Frame().ScrollBar())) << Frame().ContentHeight() << " line " << Frame().LineHeight();
    RECT client {};
    GetClientRect(Frame().Window(), &client);
    // Read once before scrolling; the range and page size serve as the basis of the positions
    // expected below.
    const SCROLLINFO info = Scroll();
    const std::int32_t line = Frame().LineHeight();
    EXPECT_EQ(info.nMin, 0);
    EXPECT_EQ(info.nMax, Frame().ContentHeight());
    // A page is one line less than the client height, so a line stays in view from one page to the
    // next.
    EXPECT_EQ(std::int32_t(info.nPage), client.bottom - line);
    tessiltest::ExpectLongEntryShown(Frame(), PixelsOf(Frame(), headless::Capture(Frame().Window())), 1);
    // The furthest position a scroll bar with a page size can reach is nMax - nPage + 1. A range
    // up to 1000 with a page of 300 ends at 701.
    const int last = info.nMax - int(info.nPage) + 1;
    // The requests run in order, each from the position the one before left. With a line of 16 and
    // a page of 284 they give 0, 16, 32, 316, 32, the last position twice, and 0. The first
    // SB_LINEUP and the SB_LINEDOWN after SB_BOTTOM check that the position is held at both ends.
    const struct {
        int request;
        int expected;
    } steps[] = {
        {SB_LINEUP, 0},
        {SB_LINEDOWN, line},
        {SB_LINEDOWN, 2 * line},
        {SB_PAGEDOWN, 2 * line + int(info.nPage)},
        {SB_PAGEUP, 2 * line},
        {SB_BOTTOM, last},
        {SB_LINEDOWN, last},
        {SB_TOP, 0},
    };
    for (const auto& step : steps) {
        SendMessageW(Frame().Window(), WM_VSCROLL, WPARAM(step.request),
            reinterpret_cast<LPARAM>(Frame().ScrollBar()));
        // The view's own position and the one kept in the bar are separate values and must agree
        // after each request.
        EXPECT_EQ(Frame().ScrollPosition(), step.expected) << "request " << step.request;
        EXPECT_EQ(Scroll().nPos, step.expected);
    }
    // Scrolled, the page shows other lines than at the top.
    auto top = headless::Capture(Frame().Window());
    // The last step was SB_TOP, so the capture above shows position 0 and this request moves one
    // page down from there.
    SendMessageW(Frame().Window(), WM_VSCROLL, SB_PAGEDOWN, reinterpret_cast<LPARAM>(Frame().ScrollBar()));
    auto down = headless::Capture(Frame().Window());
    int differing = 0;
    for (int y = 0; y < top->Height(); ++y)
        for (int x = 0; x < top->Width(); ++x)
            differing += top->Pixel(x, y) != down->Pixel(x, y) ? 1 : 0;
    EXPECT_GT(differing, 50);
}

TEST_F(TessilEntryView, TheEntryBufferIsCutWithRoomForItsEnd)
{
    // The text is longer than the view's buffer. The expected length is one unit short of
    // kEntryViewUnits, which leaves that unit for the terminator.
    Frame().SetEntry(std::u16string(70000, u'a'), u"long");
    headless::RunUntilIdle();
    EXPECT_EQ(Frame().Layout().textLength, std::int32_t(kEntryViewUnits - 1));
}

TEST_F(TessilEntryView, ADoubleClickedWordIsFollowedUnlessAltIsHeld)
{
    const LayoutWordItem* haus = tessiltest::FindWordItem(Frame(), u"Haus");
    ASSERT_NE(haus, nullptr);
    // Aims 2 pixels inside the word's left edge and at half its height. The layout's coordinates
    // are relative to the client area, while the simulated mouse takes screen coordinates, hence
    // the conversion.
    POINT point {haus->x + 2, haus->y + haus->height / 2};
    ClientToScreen(Frame().Window(), &point);

    // Alt goes down before the double click and is released only after the click has been handled.
    // The second RunUntilIdle lets the release through, so the next double click is seen without
    // Alt.
    headless::Key(VK_MENU, true);
    headless::DoubleClick(point);
    headless::RunUntilIdle();
    headless::Key(VK_MENU, false);
    headless::RunUntilIdle();
    EXPECT_EQ(Frame().Headword(), u"house") << "with Alt the word is not followed";

    headless::DoubleClick(point);
    headless::RunUntilIdle();
    // Only the first four characters are compared, so a longer headword that begins with "Haus"
    // passes too.
    EXPECT_EQ(Frame().Headword().substr(0, 4), u"Haus");
    EXPECT_NE(m_word->PosInfo(32, 0), m_house);
}

} // namespace

namespace {

// The same entry laid out whole from the top on a tall page, as the view's settings have it.
// Rows `from` to `from + rows` of it.
std::unique_ptr<Surface> FullLayout(const std::u16string& markup, CKvFont* baseFont, int width,
    int height, int from, int rows)
{
    // A layout state apart from the window's, given the same base font so that its text has the
    // same measures. LayoutFree releases it at the end.
    EntryLayoutState state;
    InitEntryViewLayout(&state, nullptr, baseFont);
    const HDC screen = GetDC(nullptr);
    const HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen and not with the new memory DC: that one still holds its
    // initial monochrome bitmap, and a bitmap made from it would have no colours.
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    // Kept so that it can be selected back, because a bitmap must not be deleted while a DC holds
    // it.
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT all {0, 0, width, height};
    const HBRUSH white = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    // A new bitmap's contents are undefined, so the ground is painted first in the window colour.
    FillRect(dc, &all, white);
    DeleteObject(white);
    // The entry is laid out twice, first with kLayoutFirstPass and then with kLayoutRecordItems.
    // LayoutBeginPaint and the header are repeated in between so that the second pass starts from
    // the top again; the body's offset is the same for both and is kept from the first reading.
    LayoutBeginPaint(&state, &all, dc);
    const std::int32_t body = LayoutReadEntryHeader(&state, markup.c_str());
    LayoutEntry(&state, markup.c_str(), body, kLayoutFirstPass);
    LayoutBeginPaint(&state, &all, dc);
    LayoutReadEntryHeader(&state, markup.c_str());
    LayoutEntry(&state, markup.c_str(), body, kLayoutRecordItems);
    auto surface = Surface::Create(width, rows, PixelFormat::Xrgb32);
    // Copies only the rows asked for. The bitmap must reach down to `from + rows`, since GetPixel
    // answers CLR_INVALID outside it.
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            // A COLORREF keeps red in its lowest byte, while the surface wants 0xRRGGBB: pure red,
            // 0x0000FF here, is stored as 0xFF0000.
            const COLORREF colour = GetPixel(dc, x, from + y);
            surface->SetPixel(x, y, std::uint32_t(GetRValue(colour)) << 16
                    | std::uint32_t(GetGValue(colour)) << 8 | GetBValue(colour));
        }
    }
    LayoutFree(&state);
    // The order matters: the bitmap is first replaced in the DC, then deleted, and the DC goes
    // last.
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return surface;
}

TEST_F(TessilEntryView, AScrolledRepaintStartsAtARestartPointAndMatchesAWholeLayout)
{
    const std::u16string markup = LongEntry();
    Frame().SetEntry(markup, u"long");
    headless::RunUntilIdle();
    // The entry needs a good number of restart points, or a repaint from the middle would have
    // little to start from and the comparison would show little.
    ASSERT_GT(Frame().Layout().buffers->restartCount, 10);
    EXPECT_EQ(Frame().Layout().buffers->restartCapacity, kViewRestarts);
    const SCROLLINFO info = Scroll();
    // Halfway through the scroll range: a range up to 1000 with a page of 300 gives 350. This need
    // not be the start of a line, so a line cut at the page's top is compared as well.
    const int middle = (info.nMax - int(info.nPage)) / 2;
    SCROLLINFO to = info;
    // Only the position is marked for setting; the range and page size copied along with it are
    // ignored.
    to.fMask = SIF_POS;
    to.nPos = middle;
    SetScrollInfo(Frame().ScrollBar(), SB_CTL, &to, TRUE);
    // The message's high word, where the thumb's position normally travels, is 0 here. Reaching
    // `middle` therefore shows that the view takes the position from the bar, where SetScrollInfo
    // has just put it.
    SendMessageW(Frame().Window(), WM_VSCROLL, SB_THUMBPOSITION, reinterpret_cast<LPARAM>(Frame().ScrollBar()));
    ASSERT_EQ(Frame().ScrollPosition(), middle);
    const auto shown = headless::Capture(Frame().Window());
    RECT client {};
    GetClientRect(Frame().Window(), &client);
    // The width left of the scroll bar. The whole layout must have the same width as the page, or
    // its lines would wrap elsewhere and no row would match.
    const int width = client.right - GetSystemMetrics(SM_CXVSCROLL);
    const auto whole
        = FullLayout(markup, Frame().Layout().baseFont, width,
            Frame().ContentHeight() + client.bottom, middle, client.bottom);
    // The comparison is exact, pixel by pixel, with the top byte of the captured pixel masked off
    // because FullLayout leaves it zero.
    int differing = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < width; ++x)
            differing += (shown->Pixel(x, y) & 0xFFFFFF) != whole->Pixel(x, y);
    EXPECT_EQ(differing, 0);
    // Guards against two blank pictures passing as equal.
    EXPECT_GT(InkIn(*shown, RECT {0, 0, width, client.bottom}), 100);
}

TEST_F(TessilEntryView, MoreWordsThanTheServersCapacityAreLaidOutWithinIt)
{
    // 3000 lines of three one-letter words make 9000 words. Laying them out may stop recording at
    // the capacities, but the counts must not pass them, as readers of the arrays loop up to the
    // counts.
    std::u16string markup;
    for (int i = 0; i < 3000; ++i)
        markup += u"a b c\x7Fn1";
    Frame().SetEntry(markup, u"many");
    headless::RunUntilIdle();
    const EntryLayoutBuffers& buffers = *Frame().Layout().buffers;
    EXPECT_EQ(buffers.wordCapacity, kViewWords);
    EXPECT_LE(buffers.wordCount, kViewWords);
    EXPECT_LE(buffers.restartCount, kViewRestarts);
}

} // namespace

namespace {

// Gives the centre of the first pronunciation object in screen coordinates, ready for the
// simulated mouse. An x of -1 means that no such object was recorded; the sound tests assert on
// this before they click.
POINT PronunciationIcon(CEntryFrame& frame)
{
    const EntryLayoutBuffers& buffers = *frame.Layout().buffers;
    for (std::int32_t i = 0; i < buffers.objectCount; ++i) {
        const LayoutObjectItem& item = buffers.objects[std::size_t(i)];
        if (item.kind == kObjectPronunciation) {
            POINT point {item.x + item.width / 2, item.y + item.height / 2};
            ClientToScreen(frame.Window(), &point);
            return point;
        }
    }
    return POINT {-1, -1};
}

TEST_F(TessilEntryView, AClickOnThePronunciationPlaysTheSoundUntilItsEnd)
{
    const POINT icon = PronunciationIcon(Frame());
    ASSERT_GE(icon.x, 0) << "the entry shows its pronunciation icon";
    headless::Click(icon);
    headless::RunUntilIdle();
    // Running until idle does not bring the sound's end, so it still counts as playing here;
    // Advance then moves past the end.
    EXPECT_TRUE(Frame().IsPlaying());
    headless::Advance(30000);
    EXPECT_FALSE(Frame().IsPlaying());
    EXPECT_EQ(Frame().PlaysFinished(), 1) << "the end is reported once";
}

TEST_F(TessilEntryView, AViewClosedWhilePlayingReceivesNoLateReport)
{
    const POINT icon = PronunciationIcon(Frame());
    ASSERT_GE(icon.x, 0);
    headless::Click(icon);
    headless::RunUntilIdle();
    ASSERT_TRUE(Frame().IsPlaying());
    // Closes the view in the middle of the sound. From here on the fixture's Frame() must not be
    // used, because it would dereference null; the last check asks the word object itself.
    m_word->DoneView();
    headless::Advance(30000); // under the sanitizers: nothing reaches the freed view
    EXPECT_EQ(m_word->Frame(), nullptr);
}

} // namespace

namespace {

TEST_F(TessilEntryView, TheWidePronunciationIconIsDrawnAndShowsTheHand)
{
    // The width of the first object item (the icon).
    const auto widthOfIcon = [&]() {
        const EntryLayoutBuffers& buffers = *Frame().Layout().buffers;
        // Without objects the answer is -1, which fails the comparison instead of reading past the
        // recorded ones.
        return buffers.objectCount > 0 ? buffers.objects[0].width : -1;
    };
    EXPECT_TRUE(Frame().Layout().wideIcons) << "the sample entry has \"w=1\"";
    EXPECT_EQ(widthOfIcon(), 22) << "the wide pronunciation icon";

    m_word->UpdateView(m_house, 0);
    headless::RunUntilIdle();
    // Looked up only after the entry was shown anew, since each layout records its objects again.
    const POINT icon = PronunciationIcon(Frame());
    headless::MoveMouse(icon);
    headless::RunUntilIdle();
    // The hand is the library's own cursor 130, pointing with its finger's tip.
    ASSERT_NE(Frame().HandCursor(), nullptr);
    EXPECT_EQ(GetCursor(), Frame().HandCursor());
    ICONINFO hand {};
    ASSERT_TRUE(GetIconInfo(Frame().HandCursor(), &hand));
    // The structure serves icons and cursors alike; false marks a cursor.
    EXPECT_FALSE(hand.fIcon);
    EXPECT_EQ(hand.xHotspot, 10u);
    EXPECT_EQ(hand.yHotspot, 1u);
    // GetIconInfo hands out copies of both bitmaps, and the caller has to delete them. The cursor
    // itself stays with the frame.
    DeleteObject(hand.hbmColor);
    DeleteObject(hand.hbmMask);
    // Leaves the icon by 120 pixels downwards. The hand must not stay once the pointer is off the
    // icon.
    POINT away {icon.x, icon.y + 120};
    headless::MoveMouse(away);
    headless::RunUntilIdle();
    EXPECT_NE(GetCursor(), Frame().HandCursor());
}

} // namespace

namespace {

// The mark-up the view shows, without its codes: the characters that are letters, digits, blanks.
std::u16string ShownText(const CEntryFrame& frame)
{
    // Drops the code mark 0x7F, the tag marks and whatever lies outside printable ASCII, but the
    // letters and digits of a code stay: "a", the mark and "n1" come out as "an1". Searches for a
    // number must therefore look for its leading blank too. As only ASCII is left, the tests can
    // turn the result into a plain string for their messages.
    std::u16string text;
    for (std::int32_t i = 0; i < frame.Layout().textLength; ++i) {
        const char16_t c = frame.Layout().text[i];
        if (c >= u' ' && c < 0x7F)
            text += c;
    }
    return text;
}

TEST_F(TessilEntryView, AUserEntryNumbersItsTranslationsOnlyWhenThereAreSeveral)
{
    // The set opened again with a user dictionary of its own.
    m_word->DoneView();
    // The view is closed before the data, and the flags are set before InitData so that they are
    // in place when the set is opened again.
    m_word->DoneData();
    DictEngineConfig().flags |= kConfigAddUserSlot | kConfigCreateUserFiles;
    ASSERT_GE(m_word->InitData(u""), 0);
    ASSERT_EQ(m_word->InitView(m_house, 0), 1);
    DictContext& context = m_word->Options().context;
    struct Case {
        const char* what;
        std::u16string lines;
        bool numbered;
    };
    // Builds 120 lines, "=tb", "=tc" and so on, enough for the numbering to reach three digits.
    std::u16string many;
    for (int i = 1; i <= 120; ++i)
        many += u"=t" + std::u16string(1, char16_t(u'a' + i % 26)) + u"\r\n";
    // The single translation comes with a "?" line, so that case also shows that the numbering
    // depends on the count of translations and not on the count of lines.
    const Case cases[] = {
        {"two translations", u"=first\r\n=second\r\n", true},
        {"one translation", u"=only\r\n?note = value\r\n", false},
        {"120 translations", many, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint32_t id = UsrAddItem(context, kSlotUser);
        ASSERT_NE(id, 0u);
        // The length 5 is given explicitly because the string holds a NUL at its end, which the
        // constructor without a length would drop.
        ASSERT_TRUE(UsrSetItemText(context, id, u"mine", "e", std::u16string(u"mine\0", 5), c.lines));
        m_word->UpdateView(std::int32_t(id), 0);
        headless::RunUntilIdle();
        const std::u16string shown = ShownText(Frame());
        EXPECT_NE(shown.find(u"mine"), std::u16string::npos) << std::string(shown.begin(), shown.end());
        // Checked both ways: the label must be there when numbering is expected and absent when it
        // is not. A one-digit number is padded to two characters, hence the blank before the 1.
        EXPECT_EQ(shown.find(u" 1") != std::u16string::npos, c.numbered)
            << std::string(shown.begin(), shown.end());
        if (c.numbered) {
            EXPECT_NE(shown.find(u" 2"), std::u16string::npos);
        }
        if (c.lines == many) {
            EXPECT_NE(shown.find(u"120"), std::u16string::npos) << "numbers past 99 in full";
        }
        // Item numbers of the slot that hold nothing.
        const std::uint32_t slotBits = id & 0xFF000000u;
        // Keeps the id's top byte, the slot, and replaces the item number below it. Both ids point
        // into the user slot but at no item, so the headword must become empty each time.
        for (const std::uint32_t number : {0u, 0x7FFF00u}) {
            m_word->UpdateView(std::int32_t(slotBits | number), 0);
            headless::RunUntilIdle();
            EXPECT_EQ(Frame().Headword(), u"") << number;
        }
    }
}

TEST_F(TessilEntryView, EachItemOfAUserEntryIsWrittenByItsFirstCharacter)
{
    m_word->DoneView();
    m_word->DoneData();
    // Set while the data is closed, for InitData to find when it opens the set with the user slot.
    DictEngineConfig().flags |= kConfigAddUserSlot | kConfigCreateUserFiles;
    ASSERT_GE(m_word->InitData(u""), 0);
    ASSERT_EQ(m_word->InitView(m_house, 0), 1);
    DictContext& context = m_word->Options().context;
    const std::uint32_t id = UsrAddItem(context, kSlotUser);
    ASSERT_NE(id, 0u);
    // Items of every first character; "#" and "?" carry a second text.
    const struct {
        const char16_t* line;
        const char16_t* written; // without its first character, or whole
        const char16_t* second;  // the second text written with it, or null
        bool numbered;
    } items[] = {
        {u"#colloc = colvalue", u"colloc", u"colvalue", true},
        {u"%numerus", u"numerus", nullptr, false},
        {u"+synonym", u"synonym", nullptr, false},
        {u"-antonym", u"antonym", nullptr, false},
        {u"=translation", u"translation", nullptr, true},
        {u"?remark = remvalue", u"remark", u"remvalue", false},
        {u"~description", u"description", nullptr, true},
        {u"whole", u"whole", nullptr, false},
    };
    std::u16string lines;
    for (const auto& item : items)
        lines += std::u16string(item.line) + u"\r\n";
    ASSERT_TRUE(UsrSetItemText(context, id, u"mine", "e", std::u16string(u"mine\0", 5), lines));
    m_word->UpdateView(std::int32_t(id), 0);
    headless::RunUntilIdle();
    const std::u16string shown = ShownText(Frame());
    const std::string trace(shown.begin(), shown.end());
    // End of the text found last. Each search starts here, so the items must appear in the order
    // in which they were written.
    std::size_t from = 0;
    int number = 0;
    for (const auto& item : items) {
        const std::u16string written(item.written);
        SCOPED_TRACE(std::string(written.begin(), written.end()));
        const std::size_t at = shown.find(written, from);
        ASSERT_NE(at, std::u16string::npos) << "in order: " << trace;
        // The item "whole" has no leading sign, so its line and its written form begin alike and
        // there is nothing to look for. For the others, a text such as "=translation" must not
        // appear.
        if (item.line[0] != written[0]) {
            EXPECT_EQ(shown.find(item.line[0] + written), std::u16string::npos)
                << "without its first character: " << trace;
        }
        if (item.second) {
            EXPECT_NE(shown.find(item.second, at), std::u16string::npos) << trace;
        }
        if (item.numbered) {
            // Its number among the numbered items, right-aligned in two characters, before it.
            const std::u16string label = u" " + std::u16string(1, char16_t(u'1' + number++));
            // Searches backwards from the item for the nearest label. It must lie after the
            // previous item's text, or it would belong to another item. The labels expected are "
            // 1" for "colloc", " 2" for "translation" and " 3" for "description"; unnumbered items
            // in between do not use up a number.
            const std::size_t labelAt = shown.rfind(label, at);
            EXPECT_TRUE(labelAt != std::u16string::npos && labelAt >= from) << trace;
        }
        from = at + written.size();
    }
    EXPECT_EQ(shown.find(u" 4"), std::u16string::npos) << "three items are numbered: " << trace;
}

} // namespace

namespace {

// A 24-bit BMP of `side` x `side` pixels: red inside a white frame (the layout takes the corner
// colour as transparent).
std::vector<std::uint8_t> FramedRedBitmap(int side)
{
    // BMP rows are padded to a multiple of 4 bytes: a side of 5 needs 15 bytes a row and gets 16.
    const int stride = (side * 3 + 3) & ~3;
    const std::uint32_t pixelBytes = std::uint32_t(stride * side);
    // The 54 bytes before the pixels are the 14-byte file header and the 40-byte information
    // header. The vector starts zeroed, so fields not written below, such as the compression, are
    // 0.
    std::vector<std::uint8_t> file(54 + pixelBytes, 0);
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, std::uint32_t(file.size()));
    // Where the pixels begin, followed by the size of the information header.
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(side));
    put32(22, std::uint32_t(side));
    file[26] = 1;
    file[28] = 24;
    put32(34, pixelBytes);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The frame is one pixel wide, so a side of 48 leaves 46 x 46 red pixels. The picture
            // is symmetric, so the bottom-up row order of the format makes no difference.
            const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
            std::uint8_t* pixel = &file[54 + std::size_t(y * stride + x * 3)];
            pixel[0] = edge ? 0xFF : 0x00; // blue
            pixel[1] = edge ? 0xFF : 0x00; // green
            pixel[2] = 0xFF; // red
        }
    return file;
}

// Counts only pure red, 0xFF0000; a scaled or blended pixel would not count. The area is clipped
// to the surface first.
int RedIn(const Surface& surface, const RECT& area)
{
    int red = 0;
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, surface.Height()); ++y)
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, surface.Width()); ++x)
            red += (surface.Pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
    return red;
}

TEST_F(TessilEntryView, PicturesAreDrawnWholeAndADamagedOneIsSkipped)
{
    const std::vector<std::uint8_t> large = FramedRedBitmap(48);
    ASSERT_GT(large.size(), 4096u);
    std::vector<std::uint8_t> damaged = large;
    // 30 bytes end inside the 54 bytes of headers, so neither the headers nor any pixel can be
    // read in full.
    damaged.resize(30); // the header cut short
    std::vector<std::pair<int, std::string>> asked;
    // Answers with the picture for "big" and "7", the truncated one for "bad", and no bytes for
    // other identifiers. Each request is noted before it is answered, so failed ones are recorded
    // too.
    Frame().SetPictureSource([&](int kind, const std::string& identifier) {
        asked.emplace_back(kind, identifier);
        return identifier == "big" || identifier == "7" ? large
            : identifier == "bad"                        ? damaged
                                                         : std::vector<std::uint8_t> {};
    });
    // The tag's type decides whether and as what kind a picture is asked for: the checks at the
    // end expect kind 2 for "symb" and kind 4 for "help". The last case names a good picture under
    // the type "data" and must still draw nothing.
    const struct {
        const char16_t* markup;
        bool red;
    } cases[] = {
        {u"a|D{t=symb;id=big}|n1", true},
        {u"a|D{t=help;id=7}|n1", true},
        {u"a|D{t=symb;id=bad}|n1", false},
        {u"a|D{t=symb;id=none}|n1", false},
        {u"a|D{t=data;id=big}|n1", false},
    };
    for (const auto& c : cases) {
        std::u16string markup(c.markup);
        for (char16_t& unit : markup)
            unit = unit == u'|' ? char16_t(0x7F) : unit == u'{' ? char16_t(0x02)
                : unit == u'}'                                  ? char16_t(0x05)
                                                                : unit;
        Frame().SetEntry(markup, u"p");
        headless::RunUntilIdle();
        auto surface = headless::Capture(Frame().Window());
        ASSERT_NE(surface, nullptr);
        RECT client {};
        GetClientRect(Frame().Window(), &client);
        const int red = RedIn(*surface, client);
        if (c.red)
            EXPECT_EQ(red, 46 * 46) << "the whole picture inside its frame";
        else
            EXPECT_EQ(red, 0);
    }
    // Each picture is decoded once per entry shown, not on every paint.
    const auto count = std::count(asked.begin(), asked.end(), std::pair<int, std::string>(2, "big"));
    // Only the first case may ask for "big" as kind 2, and only once, however often its entry is
    // laid out and painted. The "data" case uses the same identifier, so such a request from it
    // would raise the count.
    EXPECT_EQ(count, 1);
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair<int, std::string>(4, "7")), asked.end());
}

TEST_F(TessilEntryView, PicturesOfTheEntryAreReadWholeThroughTheEngine)
{
    // The sample keeps picture "1" among the pictures of the entry "house"'s dictionary.
    std::size_t length = 0;
    // A single byte is enough room here: the call is made for the item's full length, which is
    // then compared with what EntryPicture returns.
    std::uint8_t probe = 0;
    ASSERT_NE(DictReadMediaItem(m_word->Options().context, std::uint32_t(m_house), "1", 0,
                  std::span<std::uint8_t>(&probe, 1), kMediaPictures, &length),
        0);
    const std::vector<std::uint8_t> symbol = m_word->EntryPicture(std::uint32_t(m_house), 2, "1");
    EXPECT_EQ(symbol.size(), length);
    // Each row fails in its own way, among them an unknown name, a number that is not there, a
    // number with a letter after it, a kind other than 2 and 4, and an entry id that names no
    // entry. The answer must be an empty picture, not an error.
    const struct {
        std::uint32_t id;
        int kind;
        const char* identifier;
    } nothing[] = {
        {std::uint32_t(m_house), 2, "no such picture"},
        {std::uint32_t(m_house), 4, "99999"},
        {std::uint32_t(m_house), 4, "1x"},
        {std::uint32_t(m_house), 4, ""},
        {std::uint32_t(m_house), 5, "1"},
        {0x05000001u, 2, "1"},
    };
    for (const auto& c : nothing)
        EXPECT_TRUE(m_word->EntryPicture(c.id, c.kind, c.identifier).empty()) << c.identifier;
}

} // namespace

namespace {

// Mark-up written readably: "|" is the code mark, "{" and "}" enclose a tag.
std::u16string Markup(std::u16string_view readable)
{
    // Units are replaced one for one, so lengths and offsets stay as written. A bar or brace can
    // therefore not be used as ordinary text.
    std::u16string markup(readable);
    for (char16_t& unit : markup)
        unit = unit == u'|' ? char16_t(0x7F) : unit == u'{' ? char16_t(0x02)
            : unit == u'}'                                  ? char16_t(0x05)
                                                            : unit;
    return markup;
}

// The word items (text of a word class, "|l1") of the entry shown, by line: the x of each line's first item, top to bottom.
std::vector<std::int32_t> LineStarts(const CEntryFrame& frame)
{
    const EntryLayoutBuffers& buffers = *frame.Layout().buffers;
    std::vector<std::pair<std::int32_t, std::int32_t>> firsts; // y, x
    for (std::int32_t i = 0; i < buffers.wordCount; ++i) {
        const LayoutWordItem& item = buffers.words[std::size_t(i)];
        // Items with the same y form one line. The smallest x is kept, so the result does not
        // depend on the order in which the words were recorded.
        auto line = std::find_if(firsts.begin(), firsts.end(),
            [&](const auto& first) { return first.first == item.y; });
        if (line == firsts.end())
            firsts.emplace_back(item.y, item.x);
        else
            line->second = std::min(line->second, item.x);
    }
    // Sorts by y; each y occurs once, so x never decides the order.
    std::sort(firsts.begin(), firsts.end());
    std::vector<std::int32_t> starts;
    for (const auto& first : firsts)
        starts.push_back(first.second);
    return starts;
}

TEST_F(TessilEntryView, IndentationCodesUseTheTabStopItselfWithoutTheLeftMargin)
{
    // 61 words in a row, too many for one line, so a code that allows wrapping gives several
    // lines.
    std::u16string words = u"word";
    for (int i = 0; i < 60; ++i)
        words += u" word";
    const struct {
        const char16_t* code;
        int stop;
        const char* measure; // of the default tab stops
        bool wraps;
    } cases[] = {
        {u"|d0", 0, "2t", false},
        {u"|d1", 1, "4t", true},
        {u"|d2", 2, "2x", true},
        {u"|d3", 3, "5x", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code + 1, c.code + 3));
        // The word class comes first because only text inside one is recorded as word items, and
        // LineStarts sees nothing else.
        Frame().SetEntry(Markup(u"|l1" + std::u16string(c.code) + words), u"indented");
        headless::RunUntilIdle();
        const EntryLayoutState& layout = Frame().Layout();
        // Works the stop out anew from its measure with the layout's own state and width. The
        // stored stop must equal it exactly; a left margin added in would show up as a difference.
        const std::int32_t measure = LayoutParseMeasure(&layout, c.measure, layout.width, nullptr);
        ASSERT_GT(measure, 0);
        EXPECT_EQ(layout.tabStops[std::size_t(c.stop)], measure) << "the stop holds its measure alone";
        const std::vector<std::int32_t> starts = LineStarts(Frame());
        ASSERT_FALSE(starts.empty());
        // With "|d0" the 61 words stay on a single line, so there are no continuation lines to
        // check.
        if (!c.wraps) {
            EXPECT_EQ(starts.size(), 1u) << "wrapping stays off";
            continue;
        }
        ASSERT_GT(starts.size(), 2u) << "the words wrap";
        // The first line begins at the first stop and the margin, or at the stop when that lies
        // further right; every continuation line at the stop.
        const std::int32_t first = layout.tabStops[0] + layout.marginLeft;
        // With a first stop of 10 and a margin of 5 the line cannot begin before 15: a stop at 12
        // gives 15, one at 40 gives 40. The continuation lines ignore the margin and begin at 12
        // or 40.
        EXPECT_EQ(starts[0], std::max(first, measure));
        for (std::size_t line = 1; line < starts.size(); ++line)
            EXPECT_EQ(starts[line], measure) << "line " << line;
    }
}

TEST_F(TessilEntryView, PronunciationsAreWrittenAsIpaWithoutThePhoneticFace)
{
    Frame().SetEntry(Markup(u"|fI'haUs|f."), u"p");
    headless::RunUntilIdle();
    const EntryLayoutState& shown = Frame().Layout();
    EXPECT_TRUE(shown.textFlags & kTextUnicodeIpa) << "the sample tree has no phonetic byte face";
    // The same conversion with the byte face: the face's codes.
    EntryLayoutState withFace;
    InitEntryViewLayout(&withFace, nullptr, nullptr);
    // Comes to 256 + 2240 + 16 = 2512, or 0x9D0, a single unit outside ASCII that the conversion
    // has to map.
    const char16_t jq = char16_t(0x100 + 64 * 35 + 16);
    // "\p" and two letters stand for one sound: in the second row "\pel" becomes the code 0x88 or
    // U+03B5, and the "z" after it stays a letter. In the fourth row the unknown pair "zz" and the
    // Cyrillic letter vanish, which leaves "ab" in both forms.
    const struct {
        std::u16string text;
        std::u16string codes;
        std::u16string ipa;
    } cases[] = {
        {u"'haUs", u"'haUs", u"\u02C8ha\u028As"},
        {u"'k\\pelzE", u"'k\u0088zE", u"\u02C8k\u03B5z\u0259"},
        {u"\\pag" + std::u16string(1, jq), u"\u0080\u00AB", u"\u00E3\u02BC"},
        {u"a\\pzzb\u0416", u"ab", u"ab"},
        // Pairs and capitals of the main program's notation that this face lacks or keeps.
        {u"\\prbX\\paw", u"X", u""},
    };
    for (const auto& c : cases) {
        const std::string trace(c.text.begin(), c.text.end());
        EXPECT_EQ(LayoutPhoneticRun(&withFace, c.text.data(), std::int32_t(c.text.size())), c.codes)
            << trace;
        EXPECT_EQ(LayoutPhoneticRun(&shown, c.text.data(), std::int32_t(c.text.size())), c.ipa)
            << trace;
    }
    LayoutFree(&withFace);
}

TEST_F(TessilEntryView, APronunciationLongerThanSixtyThreeCharactersIsDrawnWhole)
{
    // Without the byte face the phonetic family is the base face: a run of letters that the
    // conversion keeps looks as the same letters in ordinary text.
    const std::u16string run(90, u'l');
    RECT frame {};
    GetWindowRect(Frame().Window(), &frame);
    // Widens the window to 700 pixels so that the 90 letters fit on one line; a later check
    // confirms that they do.
    SetWindowPos(Frame().Window(), nullptr, frame.left, frame.top, 700, frame.bottom - frame.top,
        SWP_NOZORDER | SWP_NOACTIVATE);
    Frame().SetEntry(Markup(u"|l1|fI" + run + u"|f."), u"p");
    headless::RunUntilIdle();
    const auto phonetic = headless::Capture(Frame().Window());
    ASSERT_EQ(Frame().Layout().buffers->wordCount, 1);
    // Copied, not referenced, because the next SetEntry lays out a new entry in the same buffers.
    const LayoutWordItem item = Frame().Layout().buffers->words[0];
    Frame().SetEntry(Markup(u"|l1" + run), u"p");
    headless::RunUntilIdle();
    const auto plain = headless::Capture(Frame().Window());
    RECT client {};
    GetClientRect(Frame().Window(), &client);
    ASSERT_LT(item.x + item.width, client.right) << "the whole run is inside the window";
    // The run is 90 equal letters, so a 90th of its width is the width of one. The area checked
    // next starts 64 letters in and would be blank if the run were cut at 63.
    const int width = item.width / 90;
    ASSERT_GT(width, 0);
    EXPECT_GT(InkIn(*phonetic, RECT {item.x + 64 * width, 0, item.x + item.width, client.bottom}), 10)
        << "characters past the 63rd are drawn";
    // Both captures are compared over the client size, so a shift, a gap or a different glyph in
    // the phonetic run would be found.
    int differing = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            differing += phonetic->Pixel(x, y) != plain->Pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0);
}

TEST_F(TessilEntryView, ThePronunciationIconIsWideOnlyWhenTheHeadSaysSo)
{
    // The icon's width moves the text after it.
    const auto startOfX = [&](std::u16string_view readable) {
        Frame().SetEntry(Markup(readable), u"icon");
        headless::RunUntilIdle();
        const EntryLayoutBuffers& buffers = *Frame().Layout().buffers;
        // Takes the last word item, which is the "x" at the end of each mark-up; -1 means that no
        // word was recorded.
        return buffers.wordCount > 0 ? buffers.words[std::size_t(buffers.wordCount - 1)].x : -1;
    };
    // The position without an icon. Subtracting it from the others leaves only the width that the
    // icon adds.
    const std::int32_t bare = startOfX(u"|l1x");
    ASSERT_GT(bare, 0);
    // "w=1" in the head widens the icon from 14 to 22 pixels; "w=0" and a missing head both give
    // 14. An unknown type adds no width at all, so the difference is 0.
    const struct {
        const char16_t* readable;
        std::int32_t iconWidth;
    } cases[] = {
        {u"|I{w=1}|l1|A{t=pron}x", 22},
        {u"|I{w=0}|l1|A{t=pron}x", 14},
        {u"|l1|A{t=pron}x", 14},
        {u"|l1|A{t=morf}x", 14},
        {u"|l1|A{t=pron;ico=morf}x", 14},
        {u"|l1|A{t=other}x", 0},
    };
    for (const auto& c : cases) {
        const std::u16string readable(c.readable);
        EXPECT_EQ(startOfX(readable) - bare, c.iconWidth) << std::string(readable.begin(), readable.end());
    }
}

TEST_F(TessilEntryView, AnEmbeddedObjectIsDrawnOnceWhateverItsRepeatCount)
{
    // A side of 12 less the frame leaves 10 x 10 red pixels. Drawing the picture three times for
    // "rpt=3" would give 300 instead of 100.
    const std::vector<std::uint8_t> picture = FramedRedBitmap(12);
    Frame().SetPictureSource([&](int, const std::string&) { return picture; });
    for (const char16_t* readable : {u"a|D{t=symb;id=p}", u"a|D{t=symb;id=p;rpt=3}"}) {
        Frame().SetEntry(Markup(readable), u"p");
        headless::RunUntilIdle();
        auto surface = headless::Capture(Frame().Window());
        RECT client {};
        GetClientRect(Frame().Window(), &client);
        EXPECT_EQ(RedIn(*surface, client), 10 * 10) << std::u16string_view(readable).size();
    }
}

} // namespace
