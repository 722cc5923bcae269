#pragma once
// Words in dictionary order and capitals, through the engine's collation and character tables
// (EngineHooks.h). The collation calls change the engine's global collation settings.

#include "platform/base/WinTypes.h"

// The characters that CountSignificantChars and CollateCompareIgnoring leave out.
inline constexpr char16_t kInsignificantChars[] = u" -()'+";

// Installs up to 16 bytes of set (engine text; nullptr for none) as the characters to ignore.
void SetCollationIgnoreChars(const char* set);
// -1, 0 or 1: a before, equal to or after b in dictionary order with the ignore set applied;
// when both weigh the same, the word with fewer characters outside the set comes first.
INT CollateCompareNarrow(const char* a, const char* b, const char* ignoreSet);
// CollateCompareNarrow of the engine texts of a and b, ignoring " -()'+" (the set stays).
INT CollateCompareIgnoring(const WCHAR* a, const WCHAR* b);
// Characters of text not in set (bytes; the plain length for an empty or nullptr set).
INT CountCharsNotInSetA(const char* text, const char* set);
INT CountSignificantChars(const WCHAR* text);

// In place: every small letter of engine text becomes its capital; escapes stay as they are.
void TextUpperAll(char* text);
// In place: the text's capitals, through engine text; the text never grows.
void WideToUpper(WCHAR* text);
