#pragma once
// The narrow twins of the system services take paths in the ANSI code page.

#include <string>

// The UTF-16 text of a narrow text in the ANSI code page; empty for nullptr.
std::u16string WideFromAnsi(const char* text);
