#pragma once
// How one character of engine text is read: a plain byte or one of the backslash escapes. The
// conversions, the packer and the index keys all read characters through TextReadChar, so they
// agree on where each character ends.

#include <cstddef>

enum class TextCharKind {
    End, // the terminating zero (or no bytes left)
    Byte, // one byte of the code page (also a backslash without a complete escape)
    Backslash, // "\\"
    Pair, // "\p" and two letters
    Unicode, // "\u" and four hexadecimal digits
    Accented, // "\" with an accent mark and a letter
};

struct TextChar {
    TextCharKind kind = TextCharKind::End;
    std::size_t length = 0; // bytes, 0 only at the end
    unsigned char byte = 0; // Byte: the byte
    int accent = 0; // Accented: accent code; Pair: the letter codes of both letters
    int letter = 0;
    int extra = 0;
    char16_t value = 0; // Unicode: the character; Pair: the character number
};

// Reads the character at `p`, of which at most `available` bytes may be read; a zero byte ends
// the text. In encoding mode 5 every byte is one character.
TextChar TextReadChar(const char* p, std::size_t available);

// TextReadChar with its commonest case, a plain byte, read in place: for loops over whole texts.
inline TextChar TextReadCharQuick(const char* p, std::size_t available)
{
    if (available == 0 || p[0] == 0 || p[0] == '\\')
        return TextReadChar(p, available);
    TextChar ch;
    ch.kind = TextCharKind::Byte;
    ch.length = 1;
    ch.byte = static_cast<unsigned char>(p[0]);
    return ch;
}

// The UTF-16 value of a character read by TextReadChar (0 when it has none).
char16_t TextCharValueOf(const TextChar& ch);

// Writes a character outside the repertoire in the current encoding mode's form. Returns the new
// end; a form is written whole or not at all.
char* TextPutOutsideRepertoire(char* out, char16_t ch, const char* end);

// Writes `count` bytes whole, or nothing when they do not fit before `end`.
char* TextPutBytes(char* out, const char* end, const char* bytes, std::size_t count);
