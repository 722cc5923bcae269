#pragma once
// Checks of the entry window's pixels that hold whatever shows them: the headless backend's
// surface or a real display. Each reads pixels through a function of client coordinates.

#include "comserver/server/EntryWindow.h"

#include "entryview/layout/EntryLayout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tessiltest {

// A pixel of the entry window at client coordinates, as 0xRRGGBB.
using PixelAt = std::function<std::uint32_t(int x, int y)>;

// The non-white pixels of `area` (client coordinates), every `step`-th pixel both ways, counted
// as the pixels they stand for (step x step each).
int InkIn(const PixelAt& pixel, const RECT& area, int step);

// The page (the client area left of the scroll bar's column) and its headword band at the top.
RECT PageOf(const CEntryFrame& frame);
RECT HeadwordBandOf(const CEntryFrame& frame);

// An entry of 200 short lines, longer than any window of the tests.
std::u16string LongEntry();

// The first word item of the entry shown whose text begins with `word`, or null.
const LayoutWordItem* FindWordItem(const CEntryFrame& frame, std::u16string_view word);

// A short entry shown: ink in the headword band, white page below the entry, no scroll bar.
void ExpectShortEntryShown(const CEntryFrame& frame, const PixelAt& pixel, int step);
// A long entry shown: the scroll bar's column drawn right of the page, ink down to the page's
// lower part.
void ExpectLongEntryShown(const CEntryFrame& frame, const PixelAt& pixel, int step);

} // namespace tessiltest
