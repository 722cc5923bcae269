#pragma once
// printf- and scanf-style formatting of UTF-16 (char16_t) text, with the conversions the Windows
// wide forms have:
//   %d %i %u %x %X  integers; flags "-", "+", " ", "#", "0"; width and precision, "*" for either
//   %c  a UTF-16 character (passed as int); %hc a narrow char
//   %s  a UTF-16 string; %S and %hs a narrow string, converted from the ANSI code page (CP_ACP);
//       a null pointer prints "(null)"; the precision limits the characters taken
//   %%  a percent sign
// Sizes follow the Windows data model, so LONG and DWORD match "l": no modifier and "l" take 32
// bits, "h" 16, "hh" 8, "ll" and "I64" 64, "z" and "I" the size of a pointer. A conversion this
// list lacks (floating point among them, except in FormatWideArgs) is copied to the output as
// written and takes no argument.

#include "platform/base/WinTypes.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// Writes at most count - 1 characters and a terminator. Returns the characters written without
// the terminator, or -1 when the text was cut to fit (the buffer still holds the terminated
// start) or count is 0 (nothing is written).
int swprintf(char16_t* buffer, std::size_t count, const char16_t* format, ...);
int vswprintf(char16_t* buffer, std::size_t count, const char16_t* format, va_list args);

// One argument of FormatWideArgs: formats whose arguments are not known at compile time (texts
// made by scripts) pass typed values, so a format that asks for the wrong kind or too many
// arguments cannot read beyond them: an integer conversion given a text, or given no argument,
// formats 0; a text conversion given an integer, or no argument, formats an empty text. Typed
// lists also have floating point (%f %F %e %E %g %G with flags, width and precision): an integer
// conversion given a number formats its whole part, a floating conversion given an integer
// formats its value, and one given a text or no argument formats 0.
struct FormatArg {
    enum class Kind { Integer, Text, Float };
    Kind kind;
    std::int64_t integer;
    std::u16string_view text;
    double number = 0;

    static FormatArg Integer(std::int64_t value) { return {Kind::Integer, value, {}}; }
    static FormatArg Text(std::u16string_view value) { return {Kind::Text, 0, value}; }
    static FormatArg Float(double value) { return {Kind::Float, 0, {}, value}; }
};

// As swprintf, with the arguments taken from the list; "*" takes an integer argument too.
int FormatWideArgs(
    char16_t* buffer, std::size_t count, const char16_t* format, std::span<const FormatArg> args);

// Reads text by a format: %d %i %u %x %X (optional "0x" for %x and %i, with a width limiting the
// characters read), %c (width characters, default one, not terminated), %s (a run of non-space
// characters, terminated), %% and "*" to read without storing; a space in the format matches any
// run of white space. Modifiers size the target as above (%d into an int, %ld into a LONG, %hd
// into a SHORT, %lld into a LONGLONG); a number too large for its target is clamped to the
// target's range (for %u and %x a leading "-" wraps, as strtoul does, so "-1" is all ones).
// Returns the number of targets stored, or -1 when the text ended before the first conversion.
int swscanf(const char16_t* text, const char16_t* format, ...);
