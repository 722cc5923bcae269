#pragma once
// EngineText: the engine's 8-bit text in the active code page, with backslash escapes for every
// character outside it. This header holds the character tables (class and value of each byte,
// the code page's composite bytes), the engine-wide encoding mode, the conversions between
// engine text and UTF-16, case mapping and the engine's small bounded string routines.
//
// Buffers are bounded by an end position (never written at or past) or a size in bytes; every
// output is terminated. Engine text is passed as char; each byte is read as unsigned.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/WinTypes.h"

// Accent codes (40 + position of the mark in kTextAccentMarks) and the classes built on them.
inline constexpr int kAccentFirst = 40;
inline constexpr int kAccentGrave = 40;
inline constexpr int kAccentLigature = 51;
inline constexpr int kAccentGreek = 52;
inline constexpr int kAccentCyrillic = 53;
inline constexpr int kAccentFurther = 54;
inline constexpr int kAccentHebrew = 55;
inline constexpr int kClassSpecial = 59; // special sign, numbered by the letter code
inline constexpr int kClassNumbered = 60; // "\p" character given by two letters
inline constexpr int kClassPlain = 61; // plain letter
inline constexpr int kClassSymbol = 62; // symbol: the letter code is a symbol code
inline constexpr int kClassUnicode = 63; // "\u" escape

inline constexpr int kCapitalOffset = 31; // a small letter's code + 31 is its capital
inline constexpr int kFirstCapital = 32; // letter codes 32 and above are capitals
inline constexpr int kSymbolBackslash = 35;
inline constexpr int kSeparatorFirst = 32; // blank, ".", "-", ",", 0x02, 0x05 are 32-37
inline constexpr int kSeparatorLast = 37;

// The fixed alphabets.
inline constexpr char kTextAccentMarks[] = "`'^~:-.\"+,_@gcdh   splau";
inline constexpr char kTextLetters[]
    = "abcdefghijklmnopqrstuvwxyz01234ABCDEFGHIJKLMNOPQRSTUVWXYZ56789!";
inline constexpr char kTextSymbols[] = ":;+*/=`'\"0123456789!?#$%&@()<>[]{}\\|^_~\t\n";
inline constexpr char kTextSeparators[] = " .-,\x02\x05";
inline constexpr char kTextHexDigits[] = "0123456789ABCDEF";
// The 62 characters whose positions number the two letters of a "\p" escape.
inline constexpr char kTextPairLetters[]
    = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Layout of the 1,792-byte character table of the active code page.
inline constexpr std::size_t kCharTableClassAt = 0;
inline constexpr std::size_t kCharTableValueAt = 256;
inline constexpr std::size_t kCharTableCompositeAt = 512;
inline constexpr std::size_t kCharTableCompositeSize = 1280;
inline constexpr std::size_t kCharTableSize = 1792;

// Encoding modes: how characters outside the plain 7-bit set are written.
inline constexpr int kEncodingCodePageOrPlain = 1; // code-page byte, else the bare letter
inline constexpr int kEncodingEscapes = 2; // always escapes (the start-up mode)
inline constexpr int kEncodingCodePageOrEscape = 3;
inline constexpr int kEncodingNumericReference = 4; // code-page byte, else "&#value;"
inline constexpr int kEncodingRaw = 5; // no escapes are read; 0x1C before {}#$&
inline constexpr int kEncodingUpgradeOfPlain = 9; // for TextRecode: 2 when the mode is 1

// --- Character tables -------------------------------------------------------------------------

// Builds the tables from the code page's description: three "|"-separated segments of equal
// length (code-page characters, their base letters, their accent marks; a blank in the first
// skips the position, "*" in the third stands for a double quote). Null enters only the fixed
// alphabets.
void TextInitCharTables(const char* description);

// Everything TextInitCharTables sets, as bytes, and putting such a copy back (a copy of another
// size is ignored); TextCharTablesScope uses them.
std::vector<std::uint8_t> TextSaveCharTables();
void TextRestoreCharTables(const std::vector<std::uint8_t>& saved);

// The active 1,792-byte table (class[256], value[256], composite[1280]).
const std::uint8_t* TextCharTable();
// For each byte, the one index-key code it is where plain letters are the running class (a
// capital folded to its small letter, with kPlainKeyFolded added); 0 when the byte is not one
// such code (a backslash, a byte of another class, one unknown to the table).
inline constexpr int kPlainKeyFolded = 0x80;
const std::uint8_t* TextPlainKeyTable();
int TextCharClass(unsigned char byte);
int TextCharValue(unsigned char byte);
// The code page's byte for (letter, accent), 0 when it has none.
unsigned char TextCompositeByte(int letter, int accent);
// Reverse tables: accent code of a mark character, letter code of a letter character (0: none).
int TextAccentCode(char mark);
int TextLetterCode(char letter);
// The characters of the fixed alphabets for a code, 0 when the code has none.
char TextAccentMark(int accent);
char TextLetterChar(int letter);
char TextSymbolChar(int symbol);

// --- Encoding mode ----------------------------------------------------------------------------

int TextGetEncodingMode();
void TextSetEncodingMode(int mode);
// Mode 1 becomes mode 2; other modes stay.
void TextUpgradeEncodingMode();

// (accent, letters) pairs that TextPutLetter writes as nothing: `letters` is a zero-terminated
// list of letter codes, kept by pointer (the caller keeps it alive); null clears the list.
void TextSetSuppressionList(int accent, const std::uint8_t* letters);
// True when a suppression list for `accent` is set.
bool TextLettersSuppressed(int accent);
// True when a suppression list is set, for whatever accent.
bool TextAnyLettersSuppressed();

// --- Conversion -------------------------------------------------------------------------------

// Appends UTF-16 `ch` as engine text at `out` (an escape is written whole or not at all).
// Returns the new end; nothing is terminated here.
char* TextEncodeChar(char* out, char16_t ch, const char* end);

// UTF-16 text as engine text of at most `maxBytes` bytes, cut between whole characters (an
// escape is never cut in half).
std::string EngineTextFromWide(std::u16string_view text, std::size_t maxBytes);
// The longest start of `text` of at most `maxBytes` bytes that ends between whole characters:
// of a converted text, what converting with `maxBytes` would have given.
std::string TextCutWhole(const std::string& text, std::size_t maxBytes);

// Writes (accent, letter) in the current encoding mode; `extra` is the second letter of a "\p"
// escape. Returns the new end.
char* TextPutLetter(char* out, int accent, int letter, int extra, const char* end);

// Reads one character (with its escape) and returns the position behind it. Never steps over a
// terminating zero: a backslash not followed by a complete escape is one ordinary character.
const char* TextDecodeChar(const char* in, char16_t& ch);

// The character number of the "\p" letters `first` and `second`; 0 when either is not in
// kTextPairLetters.
char16_t TextDecodeEscapePair(char first, char second);

inline constexpr unsigned kTextToWideReturnEnd = 1;
// Engine text to NUL-terminated UTF-16, stopping one place before `end`; characters that decode
// to 0 are dropped. Returns `out`, or the terminator's position with flag bit 0.
char16_t* TextToWide(const char* in, char16_t* out, const char16_t* end, unsigned flags);
// The same over `length` bytes of `in` (an escape is not read past the range). Returns `out`.
char16_t* TextRangeToWide(const char* in, std::size_t length, char16_t* out, const char16_t* end);
// UTF-16 (NUL-terminated) to the Windows code page `codePage` in `out`, a buffer of `size` bytes,
// terminated; for registry values. Returns `out`, or null when either pointer is null or the text
// does not fit or cannot be converted. UTF-16 to engine text is TextEncodeChar per character.
char* TextWideToCodePage(char* out, const char16_t* wide, std::size_t size, unsigned codePage);
// One- to three-byte UTF-8 sequences to UTF-16 (broken sequences give U+FFFD), bounded and
// terminated. Returns `out`.
char16_t* TextUtf8ToWide(const char* in, char16_t* out, const char16_t* end);

// --- Bounded strings --------------------------------------------------------------------------

// Copies `in` doubling every backslash (a doubled one is written whole or not at all). Returns
// the position of the terminator.
char* TextDoubleBackslashes(const char* in, char* out, const char* end);
// Copies at most `n` bytes of `in`, never at or past `end`, always terminated; returns the
// terminator's position.
char* TextCopyBounded(char* out, const char* in, std::size_t n, const char* end);
char* TextStrCopy(char* out, std::size_t size, const char* in);
char* TextStrAppend(char* out, std::size_t size, const char* in);
// A new copy (free with delete[]), null when memory runs out or `s` is null.
char* TextDup(const char* s);
// `value` in `base` (2-36; digits, then small letters), "0" for 0. Returns the new end.
char* TextNumberToText(char* out, const char* end, unsigned base, std::uint32_t value);

// --- Characters and case ----------------------------------------------------------------------

bool TextIsLower(unsigned char byte);
bool TextIsUpper(unsigned char byte);
unsigned char TextToLower(unsigned char byte);
unsigned char TextToUpper(unsigned char byte);
inline constexpr int kUpperWholeText = 1;
inline constexpr int kUpperFirstChar = 2;
void TextUpperInPlace(char* text, int how);
// 2: one capital, or a capital first with small letters after it; 1: capitals without small
// letters after them; 3: capitals after the first place; 0: otherwise.
int TextCaseKind(const char* text);
// The plain letter under an accented letter, with its accent mark in `accentMark` (0: none).
unsigned char TextBaseLetter(unsigned char byte, char& accentMark);
char TextLigaturePartner(char letter);
const char* TextNextChar(const char* p);
// True when the character at `ch` (with its escape) occurs in `text`.
bool TextFindChar(const char* text, const char* ch);
void TextStripBlanksAndHyphens(char* text);
inline constexpr std::size_t kTextWordPartMax = 127;
// Copies the leading word (letters, apostrophes, digits, "#" and escapes) into `out`, which
// holds at least kTextWordPartMax + 1 bytes. Returns its length.
std::size_t TextWordPart(const char* text, char* out);
// One u16 per character: the base letter; "*" for the escapes "s", "p" and "u"; a ligature
// adds its partner. Terminated within `size` bytes of `out`.
void TextToBaseLetters(std::size_t size, const char* text, char16_t* out);

// Puts the character tables, the encoding mode and the suppression list back to their start-up
// state (fixed alphabets only, mode 2).
void TextResetState();
