#pragma once
// The ellipses of the GUI utilities' text drawing: the path ellipsis removes units from the
// middle of a text, alternately towards its start and its end, the end ellipsis from its end,
// with "..." in their place, until it fits a width.

#include "platform/gdi/GdiTypes.h"

#include <string>
#include <string_view>

// The text itself when it fits; else the shortened text, which keeps the first and last units as
// long as any remain. Stops when nothing is left to remove, even if "..." alone is too wide.
std::u16string ShortenInMiddle(HDC dc, std::u16string_view text, int width);

// The text itself when it fits; else its longest start that fits with "..." after it (trailing
// blanks dropped), or "..." alone when no unit does.
std::u16string ShortenAtEnd(HDC dc, std::u16string_view text, int width);
