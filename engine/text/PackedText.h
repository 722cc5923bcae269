#pragma once
// PackedText: engine text as a stream of 6-bit codes, four codes in three bytes (or one code a
// byte in byte form), and the index keys of the word index (one code a byte, capitals folded).
//
//   code   meaning
//   0      end of text
//   1-31   a letter of the current class
//   32-37  separator: blank . - , 0x02 0x05
//   38-39  an empty byte: ends the written text
//   40-62  class code, then a letter code L (class 60: and a second letter X); L = 63 makes the
//          class the current class and writes nothing
//   63     a character outside the repertoire: four codes follow, hex digit + 1, high first

#include <cstddef>
#include <cstdint>

inline constexpr int kCodeEnd = 0;
inline constexpr int kCodeEmptyFirst = 38;
inline constexpr int kCodeEmptyLast = 39;
inline constexpr int kCodeSetClass = 63; // as a letter code after a class code
inline constexpr int kCodeUnicode = 63; // as a code of its own
inline constexpr unsigned kPackClassMask = 0xFF; // flags: low byte = initial class (0 = 61)
inline constexpr unsigned kPackByteForm = 0x400; // flags: one code a byte
// TextUnpackWide: the embedded-code separator is taken too, and every ASCII character written
// is the one byte of the engine text that it reads as (an escape that reads as an ASCII
// character or as none - a character outside the repertoire, an accented letter - is refused),
// so that the codes of embedded codes are read from the characters as from the engine text.
inline constexpr unsigned kPackWideCodes = 0x800;
// TextUnpackWide: kPackSlackBytes bytes behind the input's end may be read (what they hold is
// never taken), so that its last codes too are read eight bytes at a time. Sixteen: an entry
// record's stored bytes are unscrambled sixteen at a time with it too.
inline constexpr unsigned kPackWideSlack = 0x1000;
inline constexpr std::size_t kPackSlackBytes = 16;
inline constexpr std::size_t kRecodeWorkSize = 2048;

// Code number n of a 6-bit stream: written into `out` / read from `in`. The reader needs
// (6n + 13) / 8 bytes present.
void TextPutCode6(std::uint8_t* out, std::size_t n, int code);
int TextGetCode6(const std::uint8_t* in, std::size_t n);
// Bytes that codes 0 .. count - 1 occupy.
inline constexpr std::size_t TextCode6Bytes(std::size_t count)
{
    return (6 * count + 7) / 8;
}

// Packs engine text; stops at the end of the input or when the output reaches `end` - 2. Writes
// the end code, then one zero byte behind the last byte that holds code bits, and returns the
// position of that zero byte (the stored length is the result minus `out`).
std::uint8_t* TextPack(const char* in, std::uint8_t* out, const std::uint8_t* end, unsigned flags);

// Reads codes from `in` (never at or past `inEnd`) until the end code and writes engine text in
// the current encoding mode, never at or past `end`, terminated. Advances `in` to the position
// behind the codes read (in 6-bit form rounded up to a whole byte) and returns it.
const std::uint8_t* TextUnpack(
    char* out, const char* end, const std::uint8_t*& in, const std::uint8_t* inEnd, unsigned flags);

// Whether TextUnpackWide reads packed text in the engine's present state: in the escape mode,
// with no suppression list set (every character then reads back as it was packed).
bool TextWideUnpackable();

// Reads codes as TextUnpack does and writes the characters that its engine text stands for
// (each read as TextReadChar reads it, characters of value 0 left out) as UTF-16 at `out`,
// never at or past `end`, not terminated; in TextWideUnpackable's state. Advances `in` as
// TextUnpack would and returns the position behind the last character. Null, with `in` left
// as it was, for text that holds what a reader of the engine text must see for itself: the
// embedded-code separator (0x02), an empty byte, a class whose mark is a blank, a character
// outside the repertoire whose digits are broken or that a special sign reads as (so that each
// such character written is a special sign's), a class code without its letter, or codes that
// run out before the end code; and when `out` has fewer places than the input holds codes.
// With kPackWideCodes in `flags` the embedded-code separator
// is taken (see there), and `codes` (when given) is set when the text holds one. With
// kPackWideSlack the bytes behind `inEnd` are read as that says where `out` has nine places more
// than the input holds codes (a refused text may have written them).
char16_t* TextUnpackWide(char16_t* out, const char16_t* end, const std::uint8_t*& in,
    const std::uint8_t* inEnd, unsigned flags, bool* codes = nullptr);

// TextUnpackWide with kPackWideCodes and kPackWideSlack, for the fields of an entry record's
// display read (the slack bytes and the room made once for the whole record): `in` and `out`
// are not null, and null is returned too when `out` has fewer than nine places more than the
// input holds codes. `initialClass` as the low byte of TextUnpackWide's flags; `codes` is set
// when the text holds an embedded code.
char16_t* TextUnpackWideField(char16_t* out, const char16_t* end, const std::uint8_t*& in,
    const std::uint8_t* inEnd, int initialClass, bool& codes);

// The index key of a headword: one code a byte, at most `size` - 2 codes, terminated by 0.
// `hadCapitals` (when given) becomes 1 if a capital was folded, else 0. Returns the number of
// codes.
std::size_t TextIndexKey(
    const char* in, std::uint8_t* out, std::size_t size, int initialClass, int* hadCapitals);

// Re-writes `text` in place (at most `capacity` bytes with the terminator) under encoding
// `mode` (9: mode 2 when the current mode is 1, else the current mode); the encoding mode is
// restored afterwards. Texts longer than the work area are cut.
void TextRecode(char* text, int mode, std::size_t capacity);

// The bytes that `n` bytes of a coded word (one code a byte) take as engine text in the
// current encoding mode; `accent`, when not 0, is carried by plain small letters.
std::size_t TextCodedLength(const std::uint8_t* codes, std::size_t n, int accent);
