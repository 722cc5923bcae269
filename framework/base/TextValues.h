#pragma once
// Values read from UTF-16 text: a decimal integer, a yes word, the position of a word in a list
// and the index of a content type.

#include "platform/base/WinTypes.h"

#include <string_view>

// A decimal integer at the start of text (leading blanks, a sign, digits); 0 without digits.
// Values beyond 32 bits are clamped.
INT WideToInt(const WCHAR* text);
INT WideToInt(std::u16string_view text);

// True for "1", "true", "yes", "ok" or "y" in any case.
bool IsYesWord(const WCHAR* text);

// The position of word in the list of items separated by separator (exact case); the default
// when it is not there.
INT FindListWord(const WCHAR* word, const WCHAR* list, WCHAR separator, INT defaultValue);
// The index of a MIME top-level type ("text" 0, "multipart", "message", "application", "image",
// "audio", "video" 6) in any case; -1 for another.
INT GetMimeTypeIndex(const WCHAR* type);
