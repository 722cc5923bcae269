#pragma once
// The path ellipsis of the GUI utilities' text drawing: units removed from the middle of a text,
// alternately towards its start and its end, with "..." in their place, until it fits a width.

#include "platform/gdi/GdiTypes.h"

#include <string>
#include <string_view>

// The text itself when it fits; else the shortened text, which keeps the first and last units as
// long as any remain. Stops when nothing is left to remove, even if "..." alone is too wide.
std::u16string ShortenInMiddle(HDC dc, std::u16string_view text, int width);
