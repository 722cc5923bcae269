#pragma once
// The program's font descriptions and their "ActFont" settings text.

#include "platform/base/WinTypes.h"

#include <string>

// One font description as the program keeps it (the fields of a LOGFONTW it uses).
struct PdkFontDescription {
    INT height = 0; // points when 1 or more, else a pixel height (negative)
    INT width = 0;
    INT weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::u16string face;
};

// The "ActFont" text of the font: "face:points:charset:weight:italic:". A height below 1 is a
// pixel height and is written as round(-height * 72 / dpi). The face is engine text of at most
// 510 bytes.
std::string FormatActFont(const PdkFontDescription& font, INT dpi);
// The font of an "ActFont" text; missing fields, and fields that are not whole decimal numbers
// (a character set also from 0 to 255), stay 0. False for an empty text.
bool ParseActFont(const char* text, PdkFontDescription* font);
