#pragma once
// A line of entry mark-up as the plain text a control that draws its text as it is can show.

#include <string>

// The text of the line without its mark-up codes and hidden spans (empty for nullptr).
std::u16string PlainMarkupLine(const char16_t* markup);
