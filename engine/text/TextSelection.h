#pragma once
// Two text services of the user interface: turning a selected run of displayed entry mark-up
// back into plain text, and finding the word (or words) around a position in a text.

#include <cstddef>
#include <string_view>

inline constexpr char16_t kMarkupCodeChar = 0x7F;
inline constexpr std::size_t kSelectionReserve = 100;

// Writes the plain text of a run of displayed entry text (mark-up codes introduced by the code
// character, engine-text backslash escapes) into `out` (`capacity` characters with the
// terminator); `wideLayout` selects the wide column and list rules. Ordinary characters stop
// 100 characters before the capacity (for buffers of at most 100, at the capacity); nothing is
// ever written past it. Returns the length written.
std::size_t EntrSelectionToText(
    char16_t* out, std::size_t capacity, std::u16string_view text, bool wideLayout);

// The separator set of the word search: grave accent and "/,;+*!?()[]{}", blank, tab, CR, LF.
inline constexpr char kWordSeparators[] = "`/,;+*!?()[]{} \t\r\n";

// True when the character at `position` separates words: a backslash, a character below 256
// of `separators`, a hyphen at the start or next to a hyphen or a blank, an apostrophe at the
// start or next to a separator. Positions outside the text separate.
bool TextIsSeparatorAt(std::u16string_view text, std::size_t position, const char* separators);

// Copies the word around `position` into `out` (`capacity` characters with the terminator),
// extended by up to `wordsBefore` and `wordsAfter` neighbouring words across blanks, tabs and
// line breaks (never across the other separators); every run of separators in the range becomes
// one blank. A position on a separator gives an empty text. Returns the length written.
std::size_t TextFindWordAt(char16_t* out, std::size_t capacity, std::u16string_view text,
    std::size_t position, int wordsBefore, int wordsAfter);
