#pragma once
// The A forms of the window calls convert through the ANSI code page (CP_ACP).

#include <string>
#include <string_view>

std::string WideToAnsi(std::u16string_view text);
std::u16string AnsiToWide(std::string_view text);
