/*
 * Converts engine text, which is single bytes mixed with backslash escapes, to and from UTF-16,
 * and builds bounded string, case and word helpers on the same reading. TextReadChar splits off
 * one whole character and TextCharValueOf turns it into UTF-16; the walkers step by the length it
 * reports, so an escape is not split. In the other direction TextEncodeChar looks up accent and
 * letter codes and TextPutLetter spells them as the encoding mode asks. Both directions depend on
 * the tables and mode in g_text, so these have to be set before text is converted, and the same
 * bytes can decode differently after a change.
 */
#include "engine/text/EngineText.h"

#include "engine/EngineReset.h"
#include "engine/text/AccentTable.h"
#include "engine/text/TextEscape.h"
#include "platform/base/CodePage.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iterator>
#include <limits>
#include <new>
#include <string>

namespace {

// The counts leave out each literal's terminating zero, so a zero byte is not taken for a mark,
// letter or symbol.
constexpr std::size_t kMarkCount = sizeof(kTextAccentMarks) - 1;
constexpr std::size_t kLetterCount = sizeof(kTextLetters) - 1;
constexpr std::size_t kSymbolCount = sizeof(kTextSymbols) - 1;
constexpr std::size_t kPairLetterCount = sizeof(kTextPairLetters) - 1;
constexpr int kFirstBlankMark = 56; // accent codes 56-58 are blanks: no mark
constexpr int kLastBlankMark = 58;
constexpr char16_t kNotEqualSign = 0x2260;
constexpr unsigned char kRawModePrefix = 0x1C;
constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();

// All mutable state of the conversions. `table` holds three areas, reached by offset: the class of
// each byte, its value within that class, and the composite bytes indexed by letter and accent.
// The two 128-entry maps serve ASCII characters only, so callers test for 128 before indexing, and
// 0 in them means "no such mark" or "no such letter".
struct TextState {
    std::uint8_t table[kCharTableSize];
    std::uint8_t accentOfMark[128];
    std::uint8_t letterOfChar[128];
    std::uint8_t plainKey[256]; // see TextPlainKeyTable, made from `table`
    int mode = kEncodingEscapes;
    int suppressedAccent = 0;
    // Borrowed, not copied: a zero-terminated list of letter codes that has to outlive its use
    // here. Null means that nothing is suppressed.
    const std::uint8_t* suppressedLetters = nullptr;
};

TextState g_text;

// Runs during static initialization. g_text is defined above in the same file and so is
// initialized first; moving this line over it would let the member initializers run after the
// reset.
const bool kResetRegistered = [] {
    TextResetState();
    EngineRegisterReset(&TextResetState);
    return true;
}();

// Returns a reference because the same accessor fills the table and reads it. The unsigned
// parameter keeps the index within 0-255; a signed high byte used directly would index before the
// area.
std::uint8_t& ClassOf(unsigned char byte)
{
    return g_text.table[kCharTableClassAt + byte];
}
std::uint8_t& ValueOf(unsigned char byte)
{
    return g_text.table[kCharTableValueAt + byte];
}

// Remakes plainKey from the class and value tables.
void MakePlainKeyTable()
{
    for (unsigned byte = 0; byte < 256; ++byte) {
        const int cls = ClassOf(static_cast<unsigned char>(byte));
        int value = ValueOf(static_cast<unsigned char>(byte));
        int code = 0;
        // The backslash gets code 0 because it may begin an escape, so its meaning can't be
        // settled from one byte. Accented, symbol and valueless bytes get 0 as well.
        if (byte != '\\' && value != 0 && (cls == 0 || cls == kClassPlain)) {
            // A capital shares the code of its small letter and differs only in the folded bit, so
            // masking that bit gives a comparison without case.
            if (cls == kClassPlain && value >= kFirstCapital)
                code = (value - kCapitalOffset) | kPlainKeyFolded;
            else
                code = value;
        }
        g_text.plainKey[byte] = static_cast<std::uint8_t>(code);
    }
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Expects a character that IsHexDigit accepted; anything else falls to the last return and gives a
// meaningless number.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

// Letters whose case folds: every class except symbols, special signs and the escapes.
bool IsFoldingClass(int accent)
{
    return accent != 0 && accent != kClassSymbol && accent != kClassSpecial
        && accent != kClassNumbered && accent != kClassUnicode;
}

// The position of a character in kTextPairLetters, which serves as its digit in a pair escape, or
// -1 when it is not there.
int PairIndex(char c)
{
    const void* found = c == 0 ? nullptr : std::memchr(kTextPairLetters, c, kPairLetterCount);
    return found ? static_cast<int>(static_cast<const char*>(found) - kTextPairLetters) : -1;
}

// The mode-1 spelling of a special sign (accent "s") by its letter code.
const char* SpelledSpecialSign(int letter)
{
    switch (letter) {
    case 3:
        return "...";
    case 7:
        return "<";
    case 13:
    case 14:
        return "-";
    case 15:
        return "TM";
    case 16:
        return ">";
    case 24:
        return "(c)";
    case 26:
        return "<<";
    case 38:
        return ">>";
    case 39:
        return "1/4";
    case 40:
        return "1/2";
    case 41:
        return "3/4";
    case 43:
        return "x";
    default:
        return "*";
    }
}

char* PutString(char* out, const char* end, const char* text)
{
    return TextPutBytes(out, end, text, std::strlen(text));
}

// "&#" + decimal value + ";", whole or nothing.
char* PutNumericReference(char* out, char16_t ch, const char* end)
{
    char number[16] = "&#";
    // The end passed here holds back the last byte of `number` for the semicolon, which then
    // overwrites the terminating zero. A char16_t has at most five decimal digits, so 16 bytes are
    // enough: 0x2260 becomes "&#8800;", 7 bytes.
    char* tail = TextNumberToText(number + 2, number + sizeof(number) - 1, 10, ch);
    *tail++ = ';';
    return TextPutBytes(out, end, number, static_cast<std::size_t>(tail - number));
}

bool IsSuppressed(int accent, int letter)
{
    // One accent at a time can have suppressed letters. Code 0 ends the list, so letter code 0
    // cannot be listed.
    if (!g_text.suppressedLetters || accent != g_text.suppressedAccent)
        return false;
    for (const std::uint8_t* p = g_text.suppressedLetters; *p; ++p) {
        if (*p == letter)
            return true;
    }
    return false;
}

// The UTF-16 value of one byte of the code page.
char16_t ByteValue(unsigned char byte)
{
    // ASCII stands for itself whatever the tables say; only the upper half depends on the loaded
    // code page. An upper byte without an entry has class 0 and value 0 and gives 0, which
    // TextToWide and TextRangeToWide leave out.
    if (byte < 128)
        return byte;
    const int cls = ClassOf(byte);
    const int value = ValueOf(byte);
    if (cls == 0)
        return value >= kSeparatorFirst && value <= kSeparatorLast
            ? static_cast<unsigned char>(kTextSeparators[value - kSeparatorFirst])
            : 0;
    if (cls == kClassPlain)
        return static_cast<unsigned char>(TextLetterChar(value));
    if (cls == kClassSymbol)
        return static_cast<unsigned char>(TextSymbolChar(value));
    return TextRepertoireChar(value, cls);
}

// Case of one character: 1 small, 2 capital, 0 neither.
int CaseOf(const TextChar& ch)
{
    if (ch.kind == TextCharKind::Byte) {
        // TextIsLower, then TextIsUpper, on the byte's class and value read once.
        const int value = ValueOf(ch.byte);
        // Class is tested before value because values are numbered separately in each class: the
        // same number can be a letter in one and a symbol in another.
        if (!IsFoldingClass(ClassOf(ch.byte)))
            return 0;
        return value >= 1 && value < kFirstCapital ? 1 : value >= kFirstCapital && value != 63 ? 2 : 0;
    }
    // No test for letter 0 is needed, since TextReadChar reports an accented character only with a
    // nonzero letter code. Letter 63 counts as neither small nor capital.
    if (ch.kind != TextCharKind::Accented || !IsFoldingClass(ch.accent) || ch.letter == 63)
        return 0;
    return ch.letter < kFirstCapital ? 1 : 2;
}

} // namespace

// --- Character tables -------------------------------------------------------------------------

void TextInitCharTables(const char* description)
{
    // The destructor remakes plainKey on every way out, including the two early returns, so the
    // derived table can't fall behind the class and value tables.
    struct RemakeAtEnd {
        ~RemakeAtEnd() { MakePlainKeyTable(); }
    } remake;
    std::memset(g_text.table, 0, sizeof(g_text.table));
    std::memset(g_text.accentOfMark, 0, sizeof(g_text.accentOfMark));
    std::memset(g_text.letterOfChar, 0, sizeof(g_text.letterOfChar));
    for (std::size_t i = 0; i < kMarkCount; ++i)
        g_text.accentOfMark[static_cast<unsigned char>(kTextAccentMarks[i])]
            = static_cast<std::uint8_t>(kAccentFirst + i);
    // Codes start at 1 so that 0 can mean "not a letter". The passes for letters, symbols and
    // separators run in this order, and a character found in two of the strings would keep the
    // class and value of the later pass.
    for (std::size_t i = 0; i < kLetterCount; ++i) {
        const auto c = static_cast<unsigned char>(kTextLetters[i]);
        g_text.letterOfChar[c] = static_cast<std::uint8_t>(i + 1);
        ClassOf(c) = kClassPlain;
        ValueOf(c) = static_cast<std::uint8_t>(i + 1);
    }
    for (std::size_t i = 0; i < kSymbolCount; ++i) {
        const auto c = static_cast<unsigned char>(kTextSymbols[i]);
        ClassOf(c) = kClassSymbol;
        ValueOf(c) = static_cast<std::uint8_t>(i + 1);
    }
    for (int i = 0; i <= kSeparatorLast - kSeparatorFirst; ++i) {
        const auto c = static_cast<unsigned char>(kTextSeparators[i]);
        ClassOf(c) = 0;
        ValueOf(c) = static_cast<std::uint8_t>(kSeparatorFirst + i);
    }
    if (!description)
        return;

    // Three "|"-separated segments; a description with segments of unequal length is read only
    // as far as its shortest segment.
    const char* bases = std::strchr(description, '|');
    const char* marks = bases ? std::strchr(bases + 1, '|') : nullptr;
    if (!marks)
        return;
    ++bases;
    ++marks;
    // Each difference leaves out the separator itself. With segments of 3, 3 and 2 characters,
    // only positions 0 and 1 are read.
    std::size_t length = static_cast<std::size_t>(bases - 1 - description);
    length = std::min(length, static_cast<std::size_t>(marks - 1 - bases));
    length = std::min(length, std::strlen(marks));
    for (std::size_t i = 0; i < length; ++i) {
        // Position i of the three segments describes one byte: the byte itself, its base letter
        // and its accent mark. A blank in the first segment skips the position.
        const auto byte = static_cast<unsigned char>(description[i]);
        if (byte == ' ')
            continue;
        const auto base = static_cast<unsigned char>(bases[i]);
        auto mark = static_cast<unsigned char>(marks[i]);
        // An asterisk in the description stands for the double quote mark.
        if (mark == '*')
            mark = '"';
        // A mark that is unknown or above ASCII gives code 0, and the byte is then entered as a
        // plain letter without accent.
        const int accent = mark < 128 ? g_text.accentOfMark[mark] : 0;
        const int cls = accent != 0 ? accent : kClassPlain;
        const int letter = base < 128 ? g_text.letterOfChar[base] : 0;
        ClassOf(byte) = static_cast<std::uint8_t>(cls);
        ValueOf(byte) = static_cast<std::uint8_t>(letter);
        // A letter high in the alphabet with a late accent would index past the 1,280 composite
        // bytes; such pairs have no composite.
        const std::size_t index = kTextRepertoireRowWidth * letter + (cls - kAccentFirst);
        if (index < kCharTableCompositeSize)
            g_text.table[kCharTableCompositeAt + index] = byte;
    }
}

// Packs the three loaded tables into one block, in the order TextRestoreCharTables reads them.
// plainKey is left out because it can be remade, and the encoding mode and the suppression list
// are not part of the snapshot.
std::vector<std::uint8_t> TextSaveCharTables()
{
    std::vector<std::uint8_t> saved;
    saved.reserve(sizeof(g_text.table) + sizeof(g_text.accentOfMark) + sizeof(g_text.letterOfChar));
    saved.insert(saved.end(), std::begin(g_text.table), std::end(g_text.table));
    saved.insert(saved.end(), std::begin(g_text.accentOfMark), std::end(g_text.accentOfMark));
    saved.insert(saved.end(), std::begin(g_text.letterOfChar), std::end(g_text.letterOfChar));
    return saved;
}

void TextRestoreCharTables(const std::vector<std::uint8_t>& saved)
{
    // A block of any other size is ignored and the current tables stay. The size is the only
    // check, so the content has to come from TextSaveCharTables.
    if (saved.size()
        != sizeof(g_text.table) + sizeof(g_text.accentOfMark) + sizeof(g_text.letterOfChar))
        return;
    const std::uint8_t* from = saved.data();
    std::memcpy(g_text.table, from, sizeof(g_text.table));
    from += sizeof(g_text.table);
    std::memcpy(g_text.accentOfMark, from, sizeof(g_text.accentOfMark));
    from += sizeof(g_text.accentOfMark);
    std::memcpy(g_text.letterOfChar, from, sizeof(g_text.letterOfChar));
    // plainKey is not in the saved block; without this call it would still describe the tables
    // that were just replaced.
    MakePlainKeyTable();
}

// Points at the live table, not a copy: a later TextInitCharTables or TextRestoreCharTables
// changes the contents under the same address.
const std::uint8_t* TextCharTable()
{
    return g_text.table;
}
const std::uint8_t* TextPlainKeyTable()
{
    return g_text.plainKey;
}
int TextCharClass(unsigned char byte)
{
    return ClassOf(byte);
}
int TextCharValue(unsigned char byte)
{
    return ValueOf(byte);
}

// The single code page byte for a letter with an accent, or 0 when the loaded tables have none.
// Negative letters and accents below the first are turned away before the index is computed,
// because the unsigned arithmetic would wrap.
unsigned char TextCompositeByte(int letter, int accent)
{
    if (letter < 0 || accent < kAccentFirst)
        return 0;
    const std::size_t index
        = kTextRepertoireRowWidth * static_cast<std::size_t>(letter) + (accent - kAccentFirst);
    return index < kCharTableCompositeSize ? g_text.table[kCharTableCompositeAt + index] : 0;
}

int TextAccentCode(char mark)
{
    const auto c = static_cast<unsigned char>(mark);
    return c < 128 ? g_text.accentOfMark[c] : 0;
}

int TextLetterCode(char letter)
{
    const auto c = static_cast<unsigned char>(letter);
    return c < 128 ? g_text.letterOfChar[c] : 0;
}

// The inverse of TextAccentCode. Codes outside the mark string give 0, which TextPutLetter takes
// as "cannot be written as an escape".
char TextAccentMark(int accent)
{
    const int index = accent - kAccentFirst;
    return index >= 0 && index < static_cast<int>(kMarkCount) ? kTextAccentMarks[index] : 0;
}

char TextLetterChar(int letter)
{
    return letter >= 1 && letter <= static_cast<int>(kLetterCount) ? kTextLetters[letter - 1] : 0;
}

char TextSymbolChar(int symbol)
{
    return symbol >= 1 && symbol <= static_cast<int>(kSymbolCount) ? kTextSymbols[symbol - 1] : 0;
}

// --- Encoding mode ----------------------------------------------------------------------------

int TextGetEncodingMode()
{
    return g_text.mode;
}
void TextSetEncodingMode(int mode)
{
    g_text.mode = mode;
}

// Moves only the code-page-or-plain mode up to escapes; numeric references and raw mode stay as
// they are.
void TextUpgradeEncodingMode()
{
    if (g_text.mode == kEncodingCodePageOrPlain)
        g_text.mode = kEncodingEscapes;
}

// Keeps the pointer without copying the list, so the caller must leave the letters in place until
// another list, or null, is set or the state is reset.
void TextSetSuppressionList(int accent, const std::uint8_t* letters)
{
    g_text.suppressedAccent = accent;
    g_text.suppressedLetters = letters;
}

bool TextAnyLettersSuppressed()
{
    return g_text.suppressedLetters != nullptr;
}

bool TextLettersSuppressed(int accent)
{
    return g_text.suppressedLetters && g_text.suppressedAccent == accent;
}

// Returns to the built-in ASCII tables, escape mode and no suppression. It also drops the borrowed
// list pointer, so the list's owner may release it afterwards.
void TextResetState()
{
    TextInitCharTables(nullptr);
    g_text.mode = kEncodingEscapes;
    g_text.suppressedAccent = 0;
    g_text.suppressedLetters = nullptr;
}

// --- Reading characters -----------------------------------------------------------------------

TextChar TextReadChar(const char* p, std::size_t available)
{
    TextChar ch;
    if (available == 0 || p[0] == 0)
        return ch;
    // The result starts as a single byte, and each failed escape test below returns it unchanged.
    // A malformed escape therefore reads as a lone backslash of length 1, and the bytes after it
    // are read again as ordinary characters.
    ch.kind = TextCharKind::Byte;
    ch.length = 1;
    ch.byte = static_cast<unsigned char>(p[0]);
    // In raw mode the backslash has no special meaning, so every byte is a character by itself.
    if (p[0] != '\\' || g_text.mode == kEncodingRaw || available < 2 || p[1] == 0)
        return ch;

    if (p[1] == '\\') {
        ch.kind = TextCharKind::Backslash;
        ch.length = 2;
        return ch;
    }
    if (p[1] == 'p') {
        // All four bytes must be there. The letter codes are kept for writing the escape out
        // again, while the value is decoded separately from the same two characters.
        if (available >= 4 && p[2] != 0 && p[3] != 0) {
            ch.kind = TextCharKind::Pair;
            ch.length = 4;
            ch.accent = kClassNumbered;
            ch.letter = TextLetterCode(p[2]);
            ch.extra = TextLetterCode(p[3]);
            ch.value = TextDecodeEscapePair(p[2], p[3]);
        }
        return ch;
    }
    if (p[1] == 'u') {
        if (available < 6)
            return ch;
        char16_t value = 0;
        for (int i = 2; i < 6; ++i) {
            if (!IsHexDigit(p[i]))
                return ch; // stops at the first non-digit, so never passes a zero
            // Four digits shift in from the left: for 00e9 the value runs 0, 0, 14, 233. At most
            // 16 bits are collected, so nothing overflows.
            value = static_cast<char16_t>(value * 16 + HexValue(p[i]));
        }
        ch.kind = TextCharKind::Unicode;
        ch.length = 6;
        ch.value = value;
        return ch;
    }
    const int accent = TextAccentCode(p[1]);
    // Blank marks are refused because a backslash before a blank is no accent escape.
    if (accent == 0 || (accent >= kFirstBlankMark && accent <= kLastBlankMark) || available < 3)
        return ch;
    // A terminating zero in the letter's place has letter code 0, so a text cut after the mark is
    // turned away here and not read past its end.
    const int letter = TextLetterCode(p[2]);
    if (letter == 0)
        return ch;
    ch.kind = TextCharKind::Accented;
    ch.length = 3;
    ch.accent = accent;
    ch.letter = letter;
    return ch;
}

// Gives 0 both at the end and for a character without a UTF-16 value. Loops must therefore test
// the kind for the end, as TextToWide does, and not the value.
char16_t TextCharValueOf(const TextChar& ch)
{
    switch (ch.kind) {
    case TextCharKind::End:
        return 0;
    case TextCharKind::Byte:
        return ByteValue(ch.byte);
    case TextCharKind::Backslash:
        return u'\\';
    case TextCharKind::Pair:
    case TextCharKind::Unicode:
        return ch.value;
    case TextCharKind::Accented:
        if (ch.accent == kClassPlain)
            return static_cast<unsigned char>(TextLetterChar(ch.letter));
        if (ch.accent == kClassSymbol)
            return static_cast<unsigned char>(TextSymbolChar(ch.letter));
        return TextRepertoireChar(ch.letter, ch.accent);
    }
    return 0;
}

// Writes all the bytes or none and adds no terminator. An unchanged pointer tells the caller that
// nothing was written, which TextDoubleBackslashes and EngineTextFromWide use to stop. The order
// of the tests matters: with `out` past `end`, the cast difference would become a huge room.
char* TextPutBytes(char* out, const char* end, const char* bytes, std::size_t count)
{
    if (out >= end || static_cast<std::size_t>(end - out) < count)
        return out;
    std::memcpy(out, bytes, count);
    return out + count;
}

char* TextPutOutsideRepertoire(char* out, char16_t ch, const char* end)
{
    switch (g_text.mode) {
    case kEncodingCodePageOrPlain:
        return PutString(out, end, ch == kNotEqualSign ? "x" : "*");
    case kEncodingNumericReference:
        return PutNumericReference(out, ch, end);
    case kEncodingRaw:
        return out;
    default: {
        // Four hexadecimal digits, highest first, make a fixed length of six bytes, which
        // TextReadChar relies on. For 0x2260 the digits are 2, 2, 6, 0.
        const char escape[6]
            = {'\\', 'u', kTextHexDigits[(ch >> 12) & 15], kTextHexDigits[(ch >> 8) & 15],
                kTextHexDigits[(ch >> 4) & 15], kTextHexDigits[ch & 15]};
        return TextPutBytes(out, end, escape, sizeof(escape));
    }
    }
}

// --- Conversion -------------------------------------------------------------------------------

char* TextEncodeChar(char* out, char16_t ch, const char* end)
{
    // A single backslash would be read back as the start of an escape, so it is doubled before the
    // plain ASCII case can take it.
    if (ch == u'\\')
        return TextPutBytes(out, end, "\\\\", 2);
    if (ch < 128) {
        const char byte = static_cast<char>(ch);
        return TextPutBytes(out, end, &byte, 1);
    }
    int accent = 0;
    int letter = 0;
    if (TextRepertoireFind(ch, accent, letter))
        return TextPutLetter(out, accent, letter, 0, end);
    return TextPutOutsideRepertoire(out, ch, end);
}

// Spells a letter given by its codes. Plain letters, symbols and numbered pairs are settled first
// because they need no accent mark; what remains is tried as one code page byte and then as the
// mode's fallback. The pointer comes back unchanged when the letter is suppressed, has no
// character or does not fit, and the caller can't tell these apart.
char* TextPutLetter(char* out, int accent, int letter, int extra, const char* end)
{
    if (IsSuppressed(accent, letter))
        return out;
    const int mode = g_text.mode;
    if (accent == kClassPlain) {
        const char c = TextLetterChar(letter);
        return c ? TextPutBytes(out, end, &c, 1) : out;
    }
    if (accent == kClassSymbol) {
        const char c = TextSymbolChar(letter);
        // This return must come before the strchr below, which would otherwise match a zero with
        // the end of its own list.
        if (c == 0)
            return out;
        if (c == '\\' && mode != kEncodingCodePageOrPlain)
            return TextPutBytes(out, end, "\\\\", 2);
        if (mode == kEncodingRaw && std::strchr("{}#$&", c)) {
            const char prefixed[2] = {static_cast<char>(kRawModePrefix), c};
            return TextPutBytes(out, end, prefixed, 2);
        }
        return TextPutBytes(out, end, &c, 1);
    }
    if (accent == kClassNumbered) {
        const char escape[4] = {'\\', 'p', TextLetterChar(letter), TextLetterChar(extra)};
        return escape[2] && escape[3] ? TextPutBytes(out, end, escape, 4) : out;
    }
    const char mark = TextAccentMark(accent);
    const char letterChar = TextLetterChar(letter);
    if (accent == kClassUnicode || mark == 0 || letterChar == 0)
        return out;

    // Escape mode passes over the composite bytes, so its output for accented letters doesn't
    // depend on the loaded code page.
    if (mode != kEncodingEscapes) {
        const unsigned char byte = TextCompositeByte(letter, accent);
        if (byte != 0) {
            const char c = static_cast<char>(byte);
            return TextPutBytes(out, end, &c, 1);
        }
    }
    switch (mode) {
    case kEncodingCodePageOrPlain:
        // The plain spelling loses the accent: a sign becomes its nearest ASCII text, a ligature
        // two letters, such as "AE" for letter A, and any other letter stands alone.
        if (accent == kClassSpecial)
            return PutString(out, end, SpelledSpecialSign(letter));
        if (accent == kAccentLigature) {
            const char partner = TextLigaturePartner(letterChar);
            const char pair[2] = {letterChar, partner};
            // A ligature letter without a partner is written by itself: the count of 1 keeps the
            // zero partner out of the text.
            return TextPutBytes(out, end, pair, partner ? 2 : 1);
        }
        return TextPutBytes(out, end, &letterChar, 1);
    case kEncodingNumericReference: {
        const char16_t value = TextRepertoireChar(letter, accent);
        return value ? PutNumericReference(out, value, end) : out;
    }
    // Raw mode also comes here when the code page has no composite byte for the letter.
    default: {
        const char escape[3] = {'\\', mark, letterChar};
        return TextPutBytes(out, end, escape, 3);
    }
    }
}

const char* TextDecodeChar(const char* in, char16_t& ch)
{
    const TextChar read = TextReadChar(in, kUnlimited);
    ch = TextCharValueOf(read);
    return in + read.length;
}

char16_t TextDecodeEscapePair(char first, char second)
{
    // Two base-64 digits above an offset of 256: positions 1 and 2 give 1 * 64 + 2 + 256 = 322.
    // The smallest valid result is 256, so 0 is free to mean an invalid pair.
    const int high = PairIndex(first);
    const int low = PairIndex(second);
    if (high < 0 || low < 0)
        return 0;
    return static_cast<char16_t>(high * 64 + low + 256);
}

char16_t* TextToWide(const char* in, char16_t* out, const char16_t* end, unsigned flags)
{
    char16_t* start = out;
    // Without room for even the terminator nothing is written. Otherwise the result is always
    // terminated, and null input gives an empty string.
    if (out >= end)
        return out;
    if (in) {
        // One slot stays reserved for the terminator, so a buffer of 4 takes at most 3 characters.
        while (end - out > 1) {
            const TextChar read = TextReadChar(in, kUnlimited);
            if (read.kind == TextCharKind::End)
                break;
            in += read.length;
            const char16_t value = TextCharValueOf(read);
            if (value != 0)
                *out++ = value;
        }
    }
    *out = 0;
    return (flags & kTextToWideReturnEnd) ? out : start;
}

char16_t* TextRangeToWide(const char* in, std::size_t length, char16_t* out, const char16_t* end)
{
    char16_t* start = out;
    if (out >= end)
        return out;
    std::size_t position = 0;
    while (in && position < length && end - out > 1) {
        if (in[position] == 0) {
            ++position; // a zero inside the range decodes to nothing
            continue;
        }
        // Only the rest of the range is offered to the reader. An escape cut by the end of the
        // range is not completed from the bytes behind it; its backslash and remaining bytes come
        // out as separate characters.
        const TextChar read = TextReadChar(in + position, length - position);
        position += read.length;
        const char16_t value = TextCharValueOf(read);
        if (value != 0)
            *out++ = value;
    }
    *out = 0;
    return start;
}

char* TextWideToCodePage(char* out, const char16_t* wide, std::size_t size, unsigned codePage)
{
    if (!out || !wide || size == 0)
        return nullptr;
    // The conversion function takes its size as an int, so a larger buffer is used only up to
    // INT_MAX.
    const int capacity = static_cast<int>(std::min<std::size_t>(size, INT_MAX));
    // The length -1 converts up to and including the terminator, so a successful result is
    // terminated. A text that doesn't fit makes the call fail, and the caller gets null, not a
    // shortened text.
    if (WideCharToMultiByte(codePage, 0, wide, -1, out, capacity, nullptr, nullptr) == 0)
        return nullptr;
    return out;
}

char16_t* TextUtf8ToWide(const char* in, char16_t* out, const char16_t* end)
{
    char16_t* start = out;
    if (out >= end)
        return out;
    const auto* p = reinterpret_cast<const unsigned char*>(in ? in : "");
    while (*p && end - out > 1) {
        const unsigned char lead = *p;
        // The replacement character with a length of 1 is the default, kept for a stray trail
        // byte, the leads C0 and C1 and everything from F0 up. A four-byte sequence therefore
        // gives four replacements, one for each byte.
        char32_t value = 0xFFFD;
        std::size_t length = 1;
        std::size_t trail = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            value = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            value = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            value = lead & 0x0F;
            minimum = 0x800;
        }
        if (trail > 0) {
            // The terminating zero is not a trail byte, so the loop stops there and never reads
            // past a sequence cut by the end of the text. C3 A9 gives 3 * 64 + 41 = 233.
            std::size_t i = 1;
            for (; i <= trail && (p[i] & 0xC0) == 0x80; ++i)
                value = (value << 6) | (p[i] & 0x3F);
            // E0 80 80 has the right shape but yields 0, below the minimum of 0x800, and is
            // refused. The length then stays 1, so the trail bytes are read next and replaced in
            // turn.
            if (i <= trail || value < minimum || (value >= 0xD800 && value <= 0xDFFF))
                value = 0xFFFD; // cut, overlong or a surrogate: one replacement for the lead
            else
                length = trail + 1;
        }
        *out++ = static_cast<char16_t>(value);
        p += length;
    }
    *out = 0;
    return start;
}

// --- Bounded strings --------------------------------------------------------------------------

char* TextDoubleBackslashes(const char* in, char* out, const char* end)
{
    // The output can be longer than the input, so the two must not overlap: a doubled backslash
    // would overwrite input not yet read.
    if (out >= end)
        return out;
    const char* limit = end - 1; // the terminator's place
    for (; in && *in; ++in) {
        char* next
            = *in == '\\' ? TextPutBytes(out, limit, "\\\\", 2) : TextPutBytes(out, limit, in, 1);
        // Copying stops at the first piece that doesn't fit, so a doubled backslash is never
        // halved. With 3 bytes of room, "a" followed by a backslash gives just "a", since the pair
        // needs 2 and only 1 is left before the terminator.
        if (next == out)
            break;
        out = next;
    }
    *out = 0;
    return out;
}

// Returns the position of the terminator, so that copies can be chained. It cuts by bytes and may
// split an escape; TextCutWhole is the one that keeps characters whole.
char* TextCopyBounded(char* out, const char* in, std::size_t n, const char* end)
{
    if (out >= end)
        return out;
    if (in) {
        // Up to the text's end, n bytes or the room before the terminator, whichever is first.
        const std::size_t count = strnlen(in, std::min(n, static_cast<std::size_t>(end - out) - 1));
        std::memmove(out, in, count); // a caller may move a text within its buffer
        out += count;
    }
    *out = 0;
    return out;
}

char* TextStrCopy(char* out, std::size_t size, const char* in)
{
    if (size > 0)
        TextCopyBounded(out, in, kUnlimited, out + size);
    return out;
}

char* TextStrAppend(char* out, std::size_t size, const char* in)
{
    // The search stays within `size`. A buffer with no zero in it counts as full and is left
    // untouched, still unterminated.
    const void* terminator = std::memchr(out, 0, size);
    const std::size_t used
        = terminator ? static_cast<std::size_t>(static_cast<const char*>(terminator) - out) : size;
    if (used < size)
        TextCopyBounded(out + used, in, kUnlimited, out + size);
    return out;
}

// The copy comes from new[], so the caller releases it with delete[]. Null is returned for null
// input and also when memory runs out.
char* TextDup(const char* s)
{
    if (!s)
        return nullptr;
    const std::size_t length = std::strlen(s);
    char* copy = new (std::nothrow) char[length + 1];
    if (copy)
        std::memcpy(copy, s, length + 1);
    return copy;
}

char* TextNumberToText(char* out, const char* end, unsigned base, std::uint32_t value)
{
    if (out >= end)
        return out;
    // A base outside 2-36 falls back to decimal, which also keeps a base of 0 from dividing by
    // zero.
    if (base < 2 || base > 36)
        base = 10;
    // Base 2 needs the most digits, 32 for a 32-bit value. They are produced lowest first and
    // written out in reverse.
    char digits[33];
    std::size_t count = 0;
    // The body runs once before the test, so 0 gives "0" and not an empty string.
    do {
        const unsigned digit = value % base;
        digits[count++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value != 0);
    // The comparison is strict to leave a byte for the terminator: 255 in decimal needs 4 bytes,
    // and with 3 the result is empty.
    if (static_cast<std::size_t>(end - out) > count) { // the number whole, or nothing
        for (std::size_t i = 0; i < count; ++i)
            *out++ = digits[count - 1 - i];
    }
    *out = 0;
    return out;
}

// --- Characters and case ----------------------------------------------------------------------

bool TextIsLower(unsigned char byte)
{
    const int cls = ClassOf(byte);
    const int value = ValueOf(byte);
    return IsFoldingClass(cls) && value >= 1 && value < kFirstCapital;
}

bool TextIsUpper(unsigned char byte)
{
    const int cls = ClassOf(byte);
    return IsFoldingClass(cls) && ValueOf(byte) >= kFirstCapital && ValueOf(byte) != 63;
}

namespace {

// Plain letters go through the letter string, accented ones through the composite table. When the
// code page has no such letter in the other case, the byte is returned as it was, so a case change
// may have no effect.
unsigned char ChangeCase(unsigned char byte, int newLetter)
{
    const int cls = ClassOf(byte);
    if (cls == kClassPlain) {
        const char c = TextLetterChar(newLetter);
        return c ? static_cast<unsigned char>(c) : byte;
    }
    const unsigned char composite = TextCompositeByte(newLetter, cls);
    return composite ? composite : byte;
}

} // namespace

unsigned char TextToLower(unsigned char byte)
{
    return TextIsUpper(byte) ? ChangeCase(byte, ValueOf(byte) - kCapitalOffset) : byte;
}

unsigned char TextToUpper(unsigned char byte)
{
    return TextIsLower(byte) ? ChangeCase(byte, ValueOf(byte) + kCapitalOffset) : byte;
}

// Works in place because nothing changes length: a byte is replaced by a byte, and in an accent
// escape only the letter at its third position changes. Pair and Unicode escapes are left alone.
void TextUpperInPlace(char* text, int how)
{
    if (!text)
        return;
    char* p = text;
    while (*p) {
        const TextChar ch = TextReadChar(p, kUnlimited);
        if (ch.kind == TextCharKind::Byte) {
            *p = static_cast<char>(TextToUpper(ch.byte));
        } else if (ch.kind == TextCharKind::Accented && IsFoldingClass(ch.accent)
            && ch.letter < kFirstCapital && !(ch.accent == kAccentLigature && p[2] == 's')) {
            // "\@s" stays: the sharp s has no capital of its own.
            const char capital = TextLetterChar(ch.letter + kCapitalOffset);
            if (capital)
                p[2] = capital;
        }
        p += ch.length;
        // Stops after the first character whether or not it was a letter, so a leading quote mark
        // keeps the word behind it unchanged.
        if (how == kUpperFirstChar)
            break;
    }
}

// Sorts a text by its letters, passing over everything else: 0 for no capitals, 1 for all
// capitals, 2 for a capital followed only by small letters, 3 for any other mixture. "abc" gives
// 0, "ABC" 1, "Abc" 2, "aBc" and "ABc" 3.
int TextCaseKind(const char* text)
{
    if (!text)
        return 0;
    int letters = 0;
    bool firstIsCapital = false;
    bool smallAfterFirst = false;
    bool capitalAfterFirst = false;
    for (const char* p = text; *p;) {
        const TextChar ch = TextReadCharQuick(p, kUnlimited);
        const int letterCase = CaseOf(ch);
        if (letterCase != 0) {
            if (letters == 0)
                firstIsCapital = letterCase == 2;
            else if (letterCase == 1)
                smallAfterFirst = true;
            else
                capitalAfterFirst = true;
            ++letters;
        }
        p += ch.length;
    }
    if (!firstIsCapital)
        return capitalAfterFirst ? 3 : 0;
    // A single capital is both "all capitals" and "first capital"; it is counted as the latter, so
    // this test must precede the next.
    if (letters == 1)
        return 2;
    if (!smallAfterFirst)
        return 1;
    return capitalAfterFirst ? 3 : 2;
}

// A zero accentMark tells the caller that the byte came back unchanged, either because its class
// lies outside the accent range or because it has no letter.
unsigned char TextBaseLetter(unsigned char byte, char& accentMark)
{
    accentMark = 0;
    const int cls = ClassOf(byte);
    if (cls < kAccentFirst || cls > kAccentHebrew)
        return byte;
    const char letter = TextLetterChar(ValueOf(byte));
    if (letter == 0)
        return byte;
    accentMark = TextAccentMark(cls);
    return static_cast<unsigned char>(letter);
}

char TextLigaturePartner(char letter)
{
    switch (letter) {
    case 'A':
    case 'O':
        return 'E';
    case 'I':
        return 'J';
    case 'a':
    case 'o':
        return 'e';
    case 'i':
        return 'j';
    case 's':
        return 's';
    default:
        return 0;
    }
}

const char* TextNextChar(const char* p)
{
    return p ? p + TextReadChar(p, kUnlimited).length : p;
}

// Looks for the first character of `ch`, whole against whole, so a plain "e" isn't found inside an
// escape that ends in e. The bytes are compared, so the same letter written once as a code page
// byte and once as an escape does not match.
bool TextFindChar(const char* text, const char* ch)
{
    if (!text || !ch)
        return false;
    const std::size_t length = TextReadChar(ch, kUnlimited).length;
    if (length == 0)
        return false;
    for (const char* p = text; *p;) {
        const std::size_t here = TextReadChar(p, kUnlimited).length;
        if (here == length && std::memcmp(p, ch, length) == 0)
            return true;
        p += here;
    }
    return false;
}

void TextStripBlanksAndHyphens(char* text)
{
    if (!text)
        return;
    char* out = text;
    for (const char* p = text; *p;) {
        const std::size_t length = TextReadChar(p, kUnlimited).length;
        // The length test confines the removal to bare blanks and hyphens; escapes are copied
        // whole, whatever bytes they hold.
        if (!(length == 1 && (*p == ' ' || *p == '-'))) {
            // `out` never runs ahead of `p`, but the two ranges can overlap, which memmove allows
            // and memcpy does not.
            std::memmove(out, p, length);
            out += length;
        }
        p += length;
    }
    *out = 0;
}

// Copies the leading run of word characters and returns its length. `out` needs kTextWordPartMax +
// 1 bytes. Every complete escape counts as a word character, and one that would cross the limit
// ends the word and is not cut.
std::size_t TextWordPart(const char* text, char* out)
{
    std::size_t length = 0;
    if (!text) {
        *out = 0;
        return 0;
    }
    for (const char* p = text; *p;) {
        const TextChar ch = TextReadChar(p, kUnlimited);
        const bool isWordChar = ch.kind != TextCharKind::Byte || ch.byte == '\'' || ch.byte == '#'
            || (ch.byte >= '0' && ch.byte <= '9') || TextIsLower(ch.byte) || TextIsUpper(ch.byte);
        if (!isWordChar || length + ch.length > kTextWordPartMax)
            break;
        std::memcpy(out + length, p, ch.length);
        length += ch.length;
        p += ch.length;
    }
    // Closing apostrophes are dropped unless the text opens with one: "dogs'" gives "dogs" and
    // "don't" stays, while "'tis'" keeps both of its marks.
    if (text[0] != '\'') {
        while (length > 0 && out[length - 1] == '\'') // escapes never end in an apostrophe
            --length;
    }
    out[length] = 0;
    return length;
}

void TextToBaseLetters(std::size_t size, const char* text, char16_t* out)
{
    // `size` is in bytes, not characters: 8 bytes are 4 slots, which hold 3 characters and the
    // terminator.
    const std::size_t slots = size / sizeof(char16_t);
    if (slots == 0)
        return;
    std::size_t count = 0;
    auto put = [&](char16_t c) {
        // Once the buffer is full, further characters are dropped while the loop runs on, so a
        // ligature at the limit may leave only its first letter.
        if (count + 1 < slots)
            out[count++] = c;
    };
    for (const char* p = text; p && *p;) {
        const TextChar ch = TextReadChar(p, kUnlimited);
        p += ch.length;
        if (ch.kind == TextCharKind::Pair || ch.kind == TextCharKind::Unicode) {
            put(u'*');
            continue;
        }
        if (ch.kind == TextCharKind::Accented) {
            if (ch.accent == kClassSpecial) {
                put(u'*');
                continue;
            }
            const char letter
                = ch.accent == kClassSymbol ? TextSymbolChar(ch.letter) : TextLetterChar(ch.letter);
            put(static_cast<unsigned char>(letter));
            if (ch.accent == kAccentLigature && TextLigaturePartner(letter))
                put(static_cast<unsigned char>(TextLigaturePartner(letter)));
            continue;
        }
        // Code page bytes get the same treatment as accent escapes, so a letter reduces to the
        // same base in either spelling. A byte without an accent mark falls through to its
        // ordinary value.
        if (ch.kind == TextCharKind::Byte && ch.byte >= 128) {
            char mark = 0;
            const unsigned char base = TextBaseLetter(ch.byte, mark);
            if (mark != 0) {
                put(base);
                if (ClassOf(ch.byte) == kAccentLigature
                    && TextLigaturePartner(static_cast<char>(base)))
                    put(static_cast<unsigned char>(TextLigaturePartner(static_cast<char>(base))));
                continue;
            }
        }
        put(TextCharValueOf(ch));
    }
    out[count] = 0;
}

std::string EngineTextFromWide(std::u16string_view text, std::size_t maxBytes)
{
    // A query's few hundred bytes are written on the stack and copied once at their length.
    char local[512];
    std::string out;
    // The string is sized only for limits of 512 or more; below that the stack buffer serves and
    // `out` stays empty.
    if (maxBytes >= sizeof local)
        out.assign(maxBytes + 1, '\0');
    char* const start = maxBytes < sizeof local ? local : out.data();
    char* at = start;
    const char* end = start + maxBytes;
    for (const char16_t ch : text) {
        // When the buffer is full, a plain character fails this test too and goes to
        // TextEncodeChar, which writes nothing, so the loop ends through the same break.
        if (ch < 128 && ch != u'\\' && at < end) {
            *at++ = static_cast<char>(ch); // as TextEncodeChar writes it
            continue;
        }
        char* next = TextEncodeChar(at, ch, end);
        if (next == at)
            break; // the next character does not fit whole
        at = next;
    }
    if (start == local)
        return std::string(local, at);
    out.resize(static_cast<std::size_t>(at - start));
    return out;
}

std::string TextCutWhole(const std::string& text, std::size_t maxBytes)
{
    // No character reaches past a zero, and only an escape begun two bytes before the end could
    // reach the terminator: a text within the bound, with no zero inside and no backslash there,
    // is whole (a typed query nearly always), without reading it character by character.
    const std::size_t size = text.size();
    if (size <= maxBytes && (size < 2 || text[size - 2] != '\\')
        && std::memchr(text.data(), 0, size) == nullptr)
        return text;
    const char* at = text.c_str();
    const char* const start = at;
    const char* const end = start + text.size();
    while (at < end) {
        const char* next = TextNextChar(at);
        // An unmoved pointer means a zero inside the text, where reading ends. The length is
        // tested before stepping: with a limit of 4, "ab" followed by a three-byte escape would
        // reach 5, so only "ab" is kept.
        if (next == at || static_cast<std::size_t>(next - start) > maxBytes)
            break;
        at = next;
    }
    return std::string(start, at);
}
