#pragma once
// UTF-8 <-> UTF-16 for the platform's own use (native paths are UTF-8, system text is UTF-16).
// Invalid sequences become U+FFFD; nothing is dropped silently and nothing reads past the input.

#include <string>
#include <string_view>

std::u16string Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::u16string_view text);
