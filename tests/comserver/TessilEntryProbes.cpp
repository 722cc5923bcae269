/*
 * Turns pixels of the entry window into counts of ink and checks those counts against what a short
 * or a long entry should look like. PageOf gives the area to measure, HeadwordBandOf and the two
 * Expect functions derive their rectangles from it, and InkIn reads them through the caller's
 * pixel function. FindWordItem works on the recorded layout instead of pixels. The frame is only
 * read, so the entry must be set and painted before a probe is called.
 */
#include "tests/comserver/TessilEntryProbes.h"

#include "platform/gdi/SystemMetrics.h"
#include "platform/win/WinUser.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tessiltest {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFF;
// Height of the band that holds the headword line.
constexpr int kHeadwordBand = 36;

} // namespace

int InkIn(const PixelAt& pixel, const RECT& area, int step)
{
    // A step of 0 would keep both loops from advancing.
    step = std::max(step, 1);
    int ink = 0;
    for (int y = area.top; y < area.bottom; y += step)
        for (int x = area.left; x < area.right; x += step)
            ink += (pixel(x, y) & 0xFFFFFF) != kWhite ? step * step : 0;
    return ink;
}

RECT PageOf(const CEntryFrame& frame)
{
    RECT client {};
    GetClientRect(frame.Window(), &client);
    if (IsWindowVisible(frame.ScrollBar()))
        client.right -= GetSystemMetrics(SM_CXVSCROLL);
    return client;
}

RECT HeadwordBandOf(const CEntryFrame& frame)
{
    const RECT page = PageOf(frame);
    return RECT {page.left, page.top, page.right, page.top + kHeadwordBand};
}

std::u16string LongEntry()
{
    std::u16string text;
    for (int i = 0; i < 200; ++i)
        text += u"word " + std::u16string(1, char16_t(u'a' + i % 26)) + u"\x7Fn1";
    return text;
}

const LayoutWordItem* FindWordItem(const CEntryFrame& frame, std::u16string_view word)
{
    const EntryLayoutState& layout = frame.Layout();
    // Before a layout exists there is nothing to search.
    if (!layout.buffers || !layout.text)
        return nullptr;
    const std::u16string_view text(layout.text, std::size_t(layout.textLength));
    const EntryLayoutBuffers& buffers = *layout.buffers;
    for (std::int32_t i = 0; i < buffers.wordCount; ++i) {
        const LayoutWordItem& item = buffers.words[std::size_t(i)];
        // A negative offset is skipped because its cast would make substr throw; near the end
        // substr shortens, so a cut word does not match.
        if (item.offset >= 0 && text.substr(std::size_t(item.offset), word.size()) == word)
            return &item;
    }
    return nullptr;
}

void ExpectShortEntryShown(const CEntryFrame& frame, const PixelAt& pixel, int step)
{
    EXPECT_FALSE(IsWindowVisible(frame.ScrollBar())) << "a short entry has no scroll bar";
    EXPECT_GT(InkIn(pixel, HeadwordBandOf(frame), step), 80) << "the headword line";
    const RECT page = PageOf(frame);
    // With at least 9 rows to spare, the strip checked below keeps 3 or more.
    ASSERT_LT(frame.ContentHeight() + 8, page.bottom - page.top) << "the entry is short";
    const RECT below {page.left, page.top + frame.ContentHeight() + 4, page.right, page.bottom - 2};
    EXPECT_EQ(InkIn(pixel, below, step), 0) << "white page below the entry";
}

void ExpectLongEntryShown(const CEntryFrame& frame, const PixelAt& pixel, int step)
{
    ASSERT_TRUE(IsWindowVisible(frame.ScrollBar()));
    const RECT page = PageOf(frame);
    EXPECT_GT(InkIn(pixel, RECT {page.right, page.top, page.right + 8, page.bottom}, step), 80)
        << "the scroll bar's column";
    EXPECT_GT(InkIn(pixel, RECT {page.left, page.bottom - 60, page.right, page.bottom}, step), 40)
        << "the page's lower part";
}

} // namespace tessiltest
