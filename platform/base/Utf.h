#pragma once
// UTF-8 <-> UTF-16 for the platform's own use (native paths are UTF-8, system text is UTF-16).
// Ill-formed input becomes U+FFFD, one for each maximal ill-formed part, as MultiByteToWideChar
// does for CP_UTF8; nothing reads past the input.

#include <string>
#include <string_view>

std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
