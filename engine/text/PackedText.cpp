#include "engine/text/PackedText.h"

#include "engine/text/AccentTable.h"
#include "engine/text/EngineText.h"
#include "engine/text/TextEscape.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kUnlimited = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kMaxCodesPerChar = 5; // code 63 and four digits
constexpr std::ptrdiff_t kOutsideEscapeLength = 6; // "\u" and four hex digits

int InitialClass(unsigned flags)
{
    const int cls = static_cast<int>(flags & kPackClassMask);
    return cls == 0 ? kClassPlain : cls;
}

// The codes of one character, collected before they are written so that a character is stored
// whole or not at all.
struct CharCodes {
    int codes[kMaxCodesPerChar]; // the first `count` are set
    std::size_t count = 0;
    void Add(int code) { codes[count++] = code; }
};

void AddUnicode(CharCodes& codes, char16_t value)
{
    codes.Add(kCodeUnicode);
    for (int shift = 12; shift >= 0; shift -= 4)
        codes.Add(((value >> shift) & 15) + 1);
}

// A code stream being written in 6-bit or byte form, bounded by its capacity in bytes (the end
// code and the trailing zero byte included).
class CodeWriter {
public:
    CodeWriter(std::uint8_t* out, std::size_t capacity, bool byteForm)
        : m_out(out)
        , m_capacity(capacity)
        , m_byteForm(byteForm)
    {
    }

    // Room for `count` more codes, then the end code and the zero byte.
    bool Fits(std::size_t count) const { return BytesFor(m_count + count + 1) + 1 <= m_capacity; }

    void Put(int code)
    {
        if (m_byteForm)
            m_out[m_count] = static_cast<std::uint8_t>(code);
        else
            TextPutCode6(m_out, m_count, code);
        ++m_count;
    }

    std::uint8_t* Finish()
    {
        Put(kCodeEnd);
        std::uint8_t* zero = m_out + BytesFor(m_count);
        *zero = 0;
        return zero;
    }

private:
    std::size_t BytesFor(std::size_t codes) const
    {
        return m_byteForm ? codes : TextCode6Bytes(codes);
    }

    std::uint8_t* m_out;
    std::size_t m_capacity;
    bool m_byteForm;
    std::size_t m_count = 0;
};

// Code n of a 6-bit stream: four codes in three bytes, high bits first.
inline int Code6At(const std::uint8_t* in, std::size_t n)
{
    const std::uint8_t* group = in + 3 * (n / 4);
    switch (n % 4) {
    case 0:
        return group[0] >> 2;
    case 1:
        return ((group[0] & 3) << 4) | (group[1] >> 4);
    case 2:
        return ((group[1] & 15) << 2) | (group[2] >> 6);
    default:
        return group[2] & 63;
    }
}

// The byte a code of the plain class stands for when it is written as it stands (a small or
// capital letter or a digit, or a separator), 0 for every other code; indexed by the code + 1,
// so that the reader's -1 (no more bytes) and any byte of the byte form have their place.
constexpr std::array<char, 257> kPlainCodeBytes = [] {
    std::array<char, 257> bytes {};
    for (int code = 1; code <= 31; ++code)
        bytes[static_cast<std::size_t>(code + 1)] = kTextLetters[code - 1];
    for (int code = kSeparatorFirst; code <= kSeparatorLast; ++code)
        bytes[static_cast<std::size_t>(code + 1)] = kTextSeparators[code - kSeparatorFirst];
    return bytes;
}();

// Two plain codes at once: indexed by 12 bits of a group (the first code high), the two bytes
// they stand for, the first in the low byte; 0 when either code is not plain.
constexpr std::array<std::uint16_t, 4096> kPlainCodePairs = [] {
    std::array<std::uint16_t, 4096> pairs {};
    for (std::size_t first = 0; first < 64; ++first) {
        for (std::size_t second = 0; second < 64; ++second) {
            const auto a = static_cast<unsigned char>(kPlainCodeBytes[first + 1]);
            const auto b = static_cast<unsigned char>(kPlainCodeBytes[second + 1]);
            if (a != 0 && b != 0)
                pairs[first << 6 | second] = static_cast<std::uint16_t>(a | b << 8);
        }
    }
    return pairs;
}();

// The byte each symbol code stands for where TextPutLetter writes it as that byte in every mode
// but the raw one (indexed by the code, 64 places); 0 for the backslash, which it doubles, and
// for codes that are no symbol.
constexpr std::array<char, 64> kSymbolBytes = [] {
    std::array<char, 64> bytes {};
    for (std::size_t code = 1; code < sizeof(kTextSymbols) && code < bytes.size(); ++code)
        bytes[code] = kTextSymbols[code - 1] == '\\' ? 0 : kTextSymbols[code - 1];
    return bytes;
}();

// A class code and its letter that stand for one byte, indexed by the two codes (12 bits, the
// class high): a capital or digit of the plain class (as TextPutLetter writes it) and a symbol of
// kSymbolBytes; 0 for every other pair.
constexpr std::array<char, 4096> kClassPairBytes = [] {
    std::array<char, 4096> bytes {};
    for (std::size_t letter = 1; letter < kCodeSetClass; ++letter) {
        bytes[kClassPlain << 6 | letter] = kTextLetters[letter - 1];
        bytes[kClassSymbol << 6 | letter] = kSymbolBytes[letter];
    }
    return bytes;
}();

// Two codes that are hex digits (each a digit + 1), indexed by the two (12 bits, the first high):
// the digits as written in a "\u" escape, the first in the low byte; 0 when either code is no
// digit.
constexpr std::array<std::uint16_t, 4096> kHexCodePairs = [] {
    std::array<std::uint16_t, 4096> pairs {};
    for (std::size_t first = 1; first <= 16; ++first) {
        for (std::size_t second = 1; second <= 16; ++second) {
            const auto a = static_cast<unsigned char>(kTextHexDigits[first - 1]);
            const auto b = static_cast<unsigned char>(kTextHexDigits[second - 1]);
            pairs[first << 6 | second] = static_cast<std::uint16_t>(a | b << 8);
        }
    }
    return pairs;
}();

// Writes a "\u" escape with its four digits (first in the low byte, as kHexCodePairs gives
// them two at a time) at `at`: six bytes.
void PutOutsideEscape(char* at, std::uint32_t digits)
{
    at[0] = '\\';
    at[1] = 'u';
    for (std::size_t i = 0; i < 4; ++i)
        at[2 + i] = static_cast<char>((digits >> (8 * i)) & 0xFF);
}

// Eight bytes as a number, the first byte highest.
std::uint64_t LoadBigEndian64(const std::uint8_t* p)
{
    std::uint64_t word = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&word, p, sizeof word);
        return __builtin_bswap64(word);
    }
    for (std::size_t i = 0; i < sizeof word; ++i)
        word = word << 8 | p[i];
    return word;
}

// A code stream being read, never past the bytes it was given; in byte form or 6-bit form.
template <bool ByteForm>
class CodeReader {
public:
    CodeReader(const std::uint8_t* in, const std::uint8_t* inEnd)
        : m_in(in)
    {
        const std::size_t available = in && inEnd > in ? static_cast<std::size_t>(inEnd - in) : 0;
        // The codes whose bytes are all present: 6n bits take (6n + 7) / 8 bytes.
        m_available = available;
        m_limit = ByteForm ? available : available * 4 / 3;
    }

    // The next code, or -1 when the bytes run out.
    int Next()
    {
        if (m_count >= m_limit)
            return -1;
        const std::size_t n = m_count++;
        if constexpr (ByteForm) {
            return m_in[n];
        } else {
            // A group's four codes are taken apart when its first one is read.
            if ((n & 3) == 0)
                Split(m_in + 3 * (n / 4), m_limit - n);
            return m_codes[n & 3];
        }
    }

    const std::uint8_t* Behind() const
    {
        return m_in + (ByteForm ? m_count : TextCode6Bytes(m_count));
    }

    // 6-bit form: writes the codes of the plain class that stand for one byte each from the next
    // one on, as long as they come and fit before `limit`: letters and separators (see
    // kPlainCodeBytes) four or two at a time whatever their place in a group (two table look-ups
    // of twelve bits), and a class code with its letter that stands for one byte (see
    // kClassPairBytes; a symbol only with `symbols`), and with `escapes` a character outside the
    // repertoire as its "\u" escape. Eight bytes are read at once, so only where eight bytes are
    // left in the input (the codes behind are read one by one).
    void TakePlainRuns(char*& out, const char* limit, bool symbols, bool escapes)
    {
        // Held in locals: a store through `at` could otherwise change them.
        const std::uint8_t* const in = m_in;
        const std::size_t available = m_available;
        const std::size_t codeLimit = m_limit;
        std::size_t count = m_count;
        char* at = out;
        // The last code from which four codes are inside the stream and eight bytes inside the
        // input (code c starts in byte 6c / 8); -1 when there is none.
        const std::ptrdiff_t last = std::min(
            available >= 8 ? static_cast<std::ptrdiff_t>((8 * (available - 7) - 1) / 6) : -1,
            static_cast<std::ptrdiff_t>(codeLimit) - 4);
        for (;;) {
            const std::size_t bit = 6 * count;
            const std::size_t byte = bit / 8;
            if (static_cast<std::ptrdiff_t>(count) > last || limit - at < 4)
                break;
            const std::uint64_t word = LoadBigEndian64(in + byte);
            const auto codes = static_cast<unsigned>(word >> (40 - bit % 8)) & 0xFFFFFF;
            // Two plain codes (12 bits) written at at[i] as their two bytes; false, with the two
            // places left to be written again, when either code is not plain.
            const auto plainPair = [at](std::size_t i, unsigned twelve) {
                const unsigned two = kPlainCodePairs[twelve];
                at[i] = static_cast<char>(two & 0xFF);
                at[i + 1] = static_cast<char>(two >> 8);
                return two != 0;
            };
            if (plainPair(0, codes >> 12)) {
                std::size_t n = 2; // the codes behind a run that stops are looked at one by one
                if (plainPair(2, codes & 0xFFF)) {
                    n = 4;
                    // The word holds the next four codes too (bit % 8 is at most 6): a long run
                    // takes eight codes a round where the stream and the output have room.
                    if (count + 8 <= codeLimit && limit - at >= 8) {
                        const auto more = static_cast<unsigned>(word >> (16 - bit % 8)) & 0xFFFFFF;
                        if (plainPair(4, more >> 12))
                            n = plainPair(6, more & 0xFFF) ? 8 : 6;
                    }
                }
                at += n;
                count += n;
                continue;
            }
            // The next code alone may still be plain, or a class code with its letter one byte.
            if (const char c = kPlainCodeBytes[(codes >> 18) + 1]; c != 0) {
                *at++ = c;
                ++count;
                continue;
            }
            const char pair = kClassPairBytes[codes >> 12];
            if (pair != 0 && (symbols || (codes >> 18) == kClassPlain)) {
                *at++ = pair;
                count += 2;
                continue;
            }
            // A character outside the repertoire, with `escapes`: its "\u" escape when its four
            // digits follow and it fits (else it is read the general way).
            if ((codes >> 18) != kCodeUnicode || !escapes || limit - at < kOutsideEscapeLength)
                break;
            const auto digits = static_cast<unsigned>(word >> (34 - bit % 8)) & 0xFFFFFF;
            const unsigned high = kHexCodePairs[digits >> 12];
            const unsigned low = kHexCodePairs[digits & 0xFFF];
            if (high == 0 || low == 0 || count + 5 > codeLimit)
                break;
            PutOutsideEscape(at, high | low << 16);
            at += kOutsideEscapeLength;
            count += 5;
        }
        if (count == m_count)
            return;
        out = at;
        m_count = count;
        // Next() takes a group apart when it reads its first code: a run that ends inside a
        // group leaves that group taken apart for it.
        if ((count & 3) != 0)
            Split(m_in + 3 * (count / 4), m_limit - (count & ~std::size_t {3}));
    }

    // 6-bit form: the next four codes as the digits of a character outside the repertoire
    // (each code a digit + 1), read at once where eight bytes are left in the input: `value`
    // and `digits`, the four as a "\u" escape writes them (the first in the low byte). False,
    // with nothing read, when they are not four such codes or the bytes are not there (read them
    // one by one then).
    bool TakeHexDigits(char16_t& value, std::uint32_t& digits)
    {
        const std::size_t count = m_count;
        const std::size_t bit = 6 * count;
        const std::size_t byte = bit / 8;
        if (byte + 8 > m_available || count + 4 > m_limit)
            return false;
        const auto codes = static_cast<unsigned>(LoadBigEndian64(m_in + byte) >> (40 - bit % 8));
        const unsigned high = kHexCodePairs[(codes >> 12) & 0xFFF];
        const unsigned low = kHexCodePairs[codes & 0xFFF];
        if (high == 0 || low == 0)
            return false; // 0 (the end) or not a digit
        // Each code is its digit + 1: four ones off the four places.
        const unsigned ones = (codes & 0xFFFFFF) - 0x041041;
        value = static_cast<char16_t>((ones >> 18 & 15) << 12 | (ones >> 12 & 15) << 8
            | (ones >> 6 & 15) << 4 | (ones & 15));
        digits = high | low << 16;
        m_count = count + 4;
        if ((m_count & 3) != 0)
            Split(m_in + 3 * (m_count / 4), m_limit - (m_count & ~std::size_t {3}));
        return true;
    }

private:
    // Loads the group at `group`, of which `codes` (or more) codes are inside the input: the
    // bytes behind the input are never read (the codes they would finish are never asked for).
    void Split(const std::uint8_t* group, std::size_t codes)
    {
        unsigned bits = static_cast<unsigned>(group[0]) << 16;
        if (codes > 2) {
            bits |= static_cast<unsigned>(group[1]) << 8 | group[2];
        } else if (codes > 1) {
            bits |= static_cast<unsigned>(group[1]) << 8;
        }
        if constexpr (std::endian::native == std::endian::little) {
            // All four in one store, the first in the lowest byte.
            const std::uint32_t four = (bits >> 18) | ((bits >> 12) & 63) << 8
                | ((bits >> 6) & 63) << 16 | (bits & 63) << 24;
            std::memcpy(m_codes, &four, sizeof four);
        } else {
            m_codes[0] = static_cast<std::uint8_t>(bits >> 18);
            m_codes[1] = static_cast<std::uint8_t>((bits >> 12) & 63);
            m_codes[2] = static_cast<std::uint8_t>((bits >> 6) & 63);
            m_codes[3] = static_cast<std::uint8_t>(bits & 63);
        }
    }

    const std::uint8_t* m_in;
    std::size_t m_available = 0; // bytes
    std::size_t m_limit = 0;
    std::size_t m_count = 0;
    std::uint8_t m_codes[4] = {}; // the codes of the group being read
};

} // namespace

void TextPutCode6(std::uint8_t* out, std::size_t n, int code)
{
    // Codes are written in order, so a code that starts a byte clears the bits that later codes
    // fill: the stream never carries stale bits.
    std::uint8_t* group = out + 3 * (n / 4);
    const auto value = static_cast<unsigned>(code) & 63;
    switch (n % 4) {
    case 0:
        group[0] = static_cast<std::uint8_t>(value << 2);
        break;
    case 1:
        group[0] = static_cast<std::uint8_t>((group[0] & 0xFC) | (value >> 4));
        group[1] = static_cast<std::uint8_t>((value & 15) << 4);
        break;
    case 2:
        group[1] = static_cast<std::uint8_t>((group[1] & 0xF0) | (value >> 2));
        group[2] = static_cast<std::uint8_t>((value & 3) << 6);
        break;
    default:
        group[2] = static_cast<std::uint8_t>((group[2] & 0xC0) | value);
        break;
    }
}

int TextGetCode6(const std::uint8_t* in, std::size_t n)
{
    return Code6At(in, n);
}

std::uint8_t* TextPack(const char* in, std::uint8_t* out, const std::uint8_t* end, unsigned flags)
{
    if (!out || end <= out)
        return out;
    CodeWriter writer(out, static_cast<std::size_t>(end - out), (flags & kPackByteForm) != 0);
    if (!writer.Fits(0))
        return out;
    int current = InitialClass(flags);
    for (const char* p = in ? in : ""; *p;) {
        const TextChar ch = TextReadChar(p, kUnlimited);
        p += ch.length;
        CharCodes codes;
        int nextClass = current;
        switch (ch.kind) {
        case TextCharKind::End:
            break;
        case TextCharKind::Backslash:
            codes.Add(kClassSymbol);
            codes.Add(kSymbolBackslash);
            break;
        case TextCharKind::Unicode:
            AddUnicode(codes, ch.value);
            break;
        case TextCharKind::Pair:
            if (ch.letter != 0 && ch.extra != 0) {
                codes.Add(kClassNumbered);
                codes.Add(ch.letter);
                codes.Add(ch.extra);
            }
            break;
        case TextCharKind::Accented:
            codes.Add(ch.accent);
            codes.Add(ch.letter);
            if (ch.letter == kCodeSetClass)
                nextClass = ch.accent;
            break;
        case TextCharKind::Byte: {
            const int cls = TextCharClass(ch.byte);
            const int value = TextCharValue(ch.byte);
            if (cls == kClassNumbered || cls == kClassUnicode) {
                // These classes take other codes behind them in the stream; such a byte of a
                // code page is stored by its character value instead.
                const char16_t wide = TextCharValueOf(ch);
                if (wide != 0)
                    AddUnicode(codes, wide);
                break;
            }
            if (cls != 0 && (cls != current || value > 31))
                codes.Add(cls);
            if (value != 0)
                codes.Add(value);
            else
                codes.count = 0; // an unknown byte is left out whole
            break;
        }
        }
        if (!writer.Fits(codes.count))
            break;
        for (std::size_t i = 0; i < codes.count; ++i)
            writer.Put(codes.codes[i]);
        current = nextClass;
    }
    return writer.Finish();
}

namespace {

template <bool ByteForm>
const std::uint8_t* Unpack(
    char* out, const char* end, const std::uint8_t*& in, const std::uint8_t* inEnd, unsigned flags)
{
    CodeReader<ByteForm> reader(in, inEnd);
    // One place is kept for the terminator; an output that has no place at all is only read.
    bool writing = out && end > out;
    const char* limit = writing ? end - 1 : out;
    int current = InitialClass(flags);
    // A plain letter is its own byte in every encoding mode, unless plain letters are suppressed.
    const bool plainLetters = !TextLettersSuppressed(kClassPlain);
    // A character outside the repertoire is written as a "\u" escape in every mode but these.
    const int mode = TextGetEncodingMode();
    const bool escapeOutside = mode != kEncodingCodePageOrPlain
        && mode != kEncodingNumericReference && mode != kEncodingRaw;
    // A symbol is its own byte (kSymbolBytes) outside the raw mode, unless symbols are suppressed.
    const bool plainSymbols
        = plainLetters && mode != kEncodingRaw && !TextLettersSuppressed(kClassSymbol);
    for (;;) {
        int code = reader.Next();
        if (writing && current == kClassPlain && plainLetters) {
            // Plain letters and separators as long as they come and fit.
            for (char c; (c = kPlainCodeBytes[static_cast<std::size_t>(code + 1)]) != 0
                 && out < limit;) {
                *out++ = c;
                if constexpr (!ByteForm)
                    reader.TakePlainRuns(out, limit, plainSymbols, escapeOutside);
                code = reader.Next();
            }
        }
        if (code <= kCodeEnd)
            break;
        if (code <= 31) {
            if (!writing)
                continue;
            if (current == kClassPlain && plainLetters) {
                if (out < limit)
                    *out++ = kTextLetters[code - 1];
            } else {
                out = TextPutLetter(out, current, code, 0, limit);
            }
        } else if (code <= kSeparatorLast) {
            if (writing && out < limit)
                *out++ = kTextSeparators[code - kSeparatorFirst];
        } else if (code <= kCodeEmptyLast) {
            writing = false; // an empty byte ends the written text; the codes are still read
        } else if (code < kCodeUnicode) {
            const int letter = reader.Next();
            const int extra = code == kClassNumbered ? reader.Next() : 0;
            if (letter <= 0 || extra < 0)
                break;
            if (letter == kCodeSetClass) {
                current = code;
            } else if (writing && code == kClassPlain && plainLetters) {
                // A capital or digit of the plain class: its own byte, as TextPutLetter writes it.
                if (out < limit)
                    *out++ = kTextLetters[letter - 1];
            } else if (writing && code == kClassSymbol && plainSymbols
                && kSymbolBytes[static_cast<std::size_t>(letter)] != 0) {
                // A symbol that every mode but the raw one writes as its own byte.
                if (out < limit)
                    *out++ = kSymbolBytes[static_cast<std::size_t>(letter)];
            } else if (writing) {
                out = TextPutLetter(out, code, letter, extra, limit);
            }
        } else {
            char16_t value = 0;
            std::uint32_t digits = 0; // as the escape writes them, once read at once
            bool complete = false;
            if constexpr (!ByteForm)
                complete = plainLetters && reader.TakeHexDigits(value, digits);
            if (!complete) {
                complete = true;
                for (int i = 0; i < 4 && complete; ++i) {
                    const int digit = reader.Next() - 1;
                    complete = digit >= 0 && digit < 16;
                    value = static_cast<char16_t>(value * 16 + (complete ? digit : 0));
                }
                for (int i = 0; i < 4; ++i)
                    digits |= static_cast<std::uint32_t>(static_cast<unsigned char>(
                                  kTextHexDigits[(value >> (12 - 4 * i)) & 15]))
                        << (8 * i);
            }
            if (!complete)
                break;
            if (writing && escapeOutside) {
                // "\u" and four hex digits, as TextPutOutsideRepertoire writes it in these modes.
                if (limit - out >= kOutsideEscapeLength) {
                    PutOutsideEscape(out, digits);
                    out += kOutsideEscapeLength;
                }
            } else if (writing) {
                out = TextPutOutsideRepertoire(out, value, limit);
            }
        }
    }
    if (out && end > out)
        *out = 0;
    in = reader.Behind();
    return in;
}

} // namespace

const std::uint8_t* TextUnpack(
    char* out, const char* end, const std::uint8_t*& in, const std::uint8_t* inEnd, unsigned flags)
{
    return (flags & kPackByteForm) ? Unpack<true>(out, end, in, inEnd, flags)
                                   : Unpack<false>(out, end, in, inEnd, flags);
}

namespace {

// The UTF-16 of two codes of the plain class that TextUnpack writes as a byte each and that read
// back as that byte (letters, and the separators but 0x02), indexed by the two codes (12 bits,
// the first high); the first character in the low half. 0 when either code is no such code.
constexpr std::array<std::uint32_t, 4096> kWidePlainPairs = [] {
    std::array<std::uint32_t, 4096> pairs {};
    const auto wide = [](std::size_t code) -> std::uint32_t {
        if (code == kSeparatorFirst + 4)
            return 0; // 0x02 starts an embedded code
        return static_cast<unsigned char>(kPlainCodeBytes[code + 1]);
    };
    for (std::size_t first = 0; first < 64; ++first) {
        for (std::size_t second = 0; second < 64; ++second) {
            const std::uint32_t a = wide(first);
            const std::uint32_t b = wide(second);
            if (a != 0 && b != 0)
                pairs[first << 6 | second] = a | b << 16;
        }
    }
    return pairs;
}();

// The same for one plain code, indexed by the code.
constexpr std::array<std::uint32_t, 64> kWidePlainSingles = [] {
    std::array<std::uint32_t, 64> singles {};
    for (std::size_t code = 0; code < 64; ++code)
        singles[code] = code == kSeparatorFirst + 4
            ? 0
            : static_cast<unsigned char>(kPlainCodeBytes[code + 1]);
    return singles;
}();

// The character that the four codes in the low 24 bits of `codes` stand for as the digits of a
// character outside the repertoire (each code its hex digit + 1, the first highest); above
// 0xFFFF when a code is no digit. A code of 0 borrows from the places above it, and one above 16
// leaves its digit over 15: either shows in bits 4 and 5 of some place or above the four.
constexpr unsigned OutsideDigitsValue(unsigned codes)
{
    const unsigned ones = (codes & 0xFFFFFF) - 0x041041;
    if ((ones & 0xFFC30C30u) != 0)
        return 0x10000;
    return (ones >> 6 & 0xF000) | (ones >> 4 & 0x0F00) | (ones >> 2 & 0x00F0) | (ones & 0x000F);
}

// What a class code (40-63) and a letter (0-63) read back as in the escape mode: the character
// (0: none), or kWideRefused for what TextUnpackWide leaves to the engine-text road.
constexpr std::uint32_t kWideRefused = 0x10000;
constexpr int kWideClassFirst = kAccentFirst;
constexpr int kWideClassCount = 64 - kWideClassFirst;

// The character a special sign reads as, 0 for none.
constexpr std::uint32_t SpecialSignChar(int letter)
{
    return kTextRepertoire[kTextRepertoireRowWidth * static_cast<std::size_t>(letter)
        + static_cast<std::size_t>(kClassSpecial - kAccentFirst)];
}

// The characters that special signs read as, a bit each: those of U+0080-U+00FF, then those of
// U+2000-U+213F. The bit of a character, kNoSignBit outside the two ranges.
constexpr std::size_t kSignLatinFirst = 0x80;
constexpr std::size_t kSignGeneralFirst = 0x2000;
constexpr std::size_t kSignGeneralCount = 0x140;
constexpr std::size_t kNoSignBit = 0x80 + kSignGeneralCount;
constexpr std::size_t SignBit(std::size_t ch)
{
    if (ch - kSignLatinFirst < 0x80)
        return ch - kSignLatinFirst;
    if (ch - kSignGeneralFirst < kSignGeneralCount)
        return 0x80 + ch - kSignGeneralFirst;
    return kNoSignBit;
}

constexpr bool EverySpecialSignHasABit()
{
    for (int letter = 1; letter < kCodeSetClass; ++letter) {
        const std::size_t ch = SpecialSignChar(letter);
        if (ch != 0 && SignBit(ch) == kNoSignBit)
            return false;
    }
    return true;
}
static_assert(EverySpecialSignHasABit());

constexpr std::array<std::uint64_t, kNoSignBit / 64> kSpecialSignBits = [] {
    std::array<std::uint64_t, kNoSignBit / 64> bits {};
    for (int letter = 1; letter < kCodeSetClass; ++letter) {
        const std::size_t bit = SignBit(SpecialSignChar(letter));
        if (bit != kNoSignBit)
            bits[bit / 64] |= std::uint64_t {1} << (bit % 64);
    }
    return bits;
}();

// Whether `value` is a character that a special sign reads as. TextUnpackWide refuses such a
// character given by its digits (code 63), so that each one it writes stands for a special
// sign: a reader of the characters tells the signs from them as a reader of the engine text
// tells them from their escapes. ("\p" characters are 0x100-0x107D: never one of them.)
[[gnu::always_inline]] inline bool IsSpecialSignChar(unsigned value)
{
    const std::size_t bit = SignBit(value);
    return bit != kNoSignBit && (kSpecialSignBits[bit / 64] >> (bit % 64) & 1) != 0;
}

struct WideClassTable {
    std::uint32_t cells[kWideClassCount][64];
    // The same with the embedded-code separator taken (kPackWideCodes): a character below 0x80
    // or none is refused but in the plain and the symbol class.
    std::uint32_t cellsTakingCodes[kWideClassCount][64];
};

// Plain letters and symbols are their own characters; an accented letter of classes 40-55 and a
// special sign are written as their escapes, which read back as the repertoire's characters. The
// blank marks and the numbered class read back in ways of their own: refused. Built at compile
// time from the same constants as TextLetterChar, TextSymbolChar and TextRepertoireChar: a start
// maps only the pages of it that its texts' classes reach instead of filling all of it.
constexpr WideClassTable kWideClasses = [] {
    const auto listed = [](const auto& list, int code) -> std::uint32_t {
        return code <= static_cast<int>(sizeof(list) - 1)
            ? static_cast<unsigned char>(list[code - 1])
            : 0;
    };
    WideClassTable cells {};
    for (auto& row : cells.cells)
        for (std::uint32_t& cell : row)
            cell = kWideRefused;
    for (int letter = 1; letter < kCodeSetClass; ++letter) {
        cells.cells[kClassPlain - kWideClassFirst][letter] = listed(kTextLetters, letter);
        cells.cells[kClassSymbol - kWideClassFirst][letter] = listed(kTextSymbols, letter);
        for (int cls = kAccentFirst; cls <= kAccentHebrew; ++cls)
            cells.cells[cls - kWideClassFirst][letter] = kTextRepertoire[kTextRepertoireRowWidth
                    * static_cast<std::size_t>(letter)
                + static_cast<std::size_t>(cls - kAccentFirst)];
        cells.cells[kClassSpecial - kWideClassFirst][letter] = SpecialSignChar(letter);
    }
    for (int cls = kWideClassFirst; cls < 64; ++cls) {
        for (int letter = 0; letter < 64; ++letter) {
            const std::uint32_t cell = cells.cells[cls - kWideClassFirst][letter];
            const bool taken = cell >= 0x80 || cls == kClassPlain || cls == kClassSymbol;
            cells.cellsTakingCodes[cls - kWideClassFirst][letter] = taken ? cell : kWideRefused;
        }
    }
    return cells;
}();

[[gnu::always_inline]] inline const WideClassTable& WideClasses()
{
    return kWideClasses;
}

} // namespace

bool TextWideUnpackable()
{
    return TextGetEncodingMode() == kEncodingEscapes && !TextAnyLettersSuppressed();
}

namespace {

// The reading of TextUnpackWide once its input and output are checked: `limit` codes whose bytes
// are all present at `in`, eight-byte windows read from the stream while fewer than `windowBits`
// of its bits lie in front of them, the class `current` first.
template <bool TakeCodes>
[[gnu::always_inline]] inline char16_t* UnpackWide(char16_t* out, const std::uint8_t*& in,
    std::size_t limit, std::size_t windowBits, int current, bool* codes)
{
    bool sawCode = false;
    // With the separators taken, characters 2 and 5 stand for them alone, and each ASCII
    // character for the one byte of the engine text that it is: an escape that reads as an ASCII
    // character or as none (a character outside the repertoire, an accented letter) is refused.
    // A character outside the repertoire that a special sign reads as is refused always.
    const auto outsideTaken = [](unsigned value) {
        return (!TakeCodes || value >= 0x80) && !IsSpecialSignChar(value);
    };
    const WideClassTable& table = WideClasses();
    const auto& classes = TakeCodes ? table.cellsTakingCodes : table.cells;
    const std::uint8_t* const bytes = in;
    const auto put = [&out](std::uint32_t cell) {
        if (cell & kWideRefused)
            return false;
        if (cell != 0)
            *out++ = static_cast<char16_t>(cell);
        return true;
    };
    // A class code and its letter, indexed by the two codes less the first class's.
    const std::uint32_t* const pairCells = &classes[0][0];
    std::size_t count = 0;
    bool ended = false;
    for (;;) {
        // Whole characters read from an eight-byte window while four codes are in it: two or
        // four plain codes, one when the next is no plain code, a class code with its letter, or
        // a character outside the repertoire with its four digits.
        std::size_t bit = 6 * count; // where the window starts, in bits of the stream
        while (bit < windowBits) {
            const std::uint64_t window = LoadBigEndian64(bytes + bit / 8) << (bit % 8);
            const auto twelve = static_cast<unsigned>(window >> 52);
            // A class code first (the class codes are the highest codes): a class code with
            // its letter, or a character outside the repertoire with its four digits.
            if (twelve >= static_cast<unsigned>(kWideClassFirst) << 6) {
                if ((twelve >> 6) != kCodeUnicode) {
                    const std::uint32_t cell = pairCells[twelve - (kWideClassFirst << 6)];
                    if (cell - 1 >= 0xFFFF)
                        break; // no character, or one read the slow way
                    *out++ = static_cast<char16_t>(cell);
                    bit += 6 * 2;
                    continue;
                }
                if (bit + 6 * 5 > 6 * limit)
                    break;
                const unsigned value = OutsideDigitsValue(static_cast<unsigned>(window >> 34));
                if (value > 0xFFFF || !outsideTaken(value))
                    break;
                if (value != 0)
                    *out++ = static_cast<char16_t>(value);
                bit += 6 * 5;
                continue;
            }
            if (current == kClassPlain) {
                const std::uint32_t first = kWidePlainPairs[twelve];
                if (first != 0) {
                    out[0] = static_cast<char16_t>(first & 0xFFFF);
                    out[1] = static_cast<char16_t>(first >> 16);
                    const std::uint32_t second = kWidePlainPairs[(window >> 40) & 0xFFF];
                    if (second == 0) {
                        out += 2;
                        bit += 6 * 2;
                        continue;
                    }
                    out[2] = static_cast<char16_t>(second & 0xFFFF);
                    out[3] = static_cast<char16_t>(second >> 16);
                    // The window holds four codes more: a long run takes eight a round.
                    const std::uint32_t third = kWidePlainPairs[(window >> 28) & 0xFFF];
                    if (third != 0) {
                        out[4] = static_cast<char16_t>(third & 0xFFFF);
                        out[5] = static_cast<char16_t>(third >> 16);
                        const std::uint32_t fourth = kWidePlainPairs[(window >> 16) & 0xFFF];
                        if (fourth != 0) {
                            out[6] = static_cast<char16_t>(fourth & 0xFFFF);
                            out[7] = static_cast<char16_t>(fourth >> 16);
                            out += 8;
                            bit += 6 * 8;
                            continue;
                        }
                        out += 6;
                        bit += 6 * 6;
                        continue;
                    }
                    out += 4;
                    bit += 6 * 4;
                    continue;
                }
                if (const std::uint32_t single = kWidePlainSingles[twelve >> 6]; single != 0) {
                    *out++ = static_cast<char16_t>(single);
                    bit += 6;
                    continue;
                }
                // The end code and a taken embedded-code separator (about one a field each)
                // spare the code-by-code road below.
                if ((twelve >> 6) == kCodeEnd) {
                    bit += 6;
                    ended = true;
                    break;
                }
                if (TakeCodes && (twelve >> 6) == kSeparatorFirst + 4) {
                    *out++ = static_cast<char16_t>(kTextSeparators[4]);
                    sawCode = true;
                    bit += 6;
                    continue;
                }
            }
            break;
        }
        count = bit / 6;
        if (ended) {
            if (count > limit)
                return nullptr; // the end code read lies behind the stream
            break;
        }
        if (count >= limit)
            return nullptr; // the codes run out before the end code
        const int code = Code6At(bytes, count++);
        if (code == kCodeEnd)
            break;
        if (code <= 31) {
            if (!put(classes[current - kWideClassFirst][code]))
                return nullptr;
            continue;
        }
        if (code <= kSeparatorLast) {
            if (code == kSeparatorFirst + 4) {
                if (!TakeCodes)
                    return nullptr;
                sawCode = true;
            }
            put(static_cast<unsigned char>(kTextSeparators[code - kSeparatorFirst]));
            continue;
        }
        if (code <= kCodeEmptyLast)
            return nullptr;
        if (code == kClassNumbered) {
            // A numbered character: its two letters make its "\p" escape, which reads back as
            // the character of that number (nothing when either letter stands for no byte).
            if (count + 2 > limit)
                return nullptr;
            const int letter = Code6At(bytes, count++);
            const int extra = Code6At(bytes, count++);
            if (letter == kCodeEnd || letter == kCodeSetClass)
                return nullptr;
            const char first = TextLetterChar(letter);
            const char second = TextLetterChar(extra);
            const unsigned value
                = first != 0 && second != 0 ? TextDecodeEscapePair(first, second) : 0u;
            if ((value != 0 || (first != 0 && second != 0)) && !outsideTaken(value))
                return nullptr;
            put(value);
            continue;
        }
        if (code < kCodeUnicode) {
            if (count >= limit)
                return nullptr;
            const int letter = Code6At(bytes, count++);
            if (letter == kCodeSetClass) {
                current = code;
                continue;
            }
            if (!put(classes[code - kWideClassFirst][letter]))
                return nullptr;
            continue;
        }
        // A character outside the repertoire: four codes, each a hex digit + 1.
        if (count + 4 > limit)
            return nullptr;
        unsigned value = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = Code6At(bytes, count++) - 1;
            if (digit < 0 || digit > 15)
                return nullptr;
            value = value * 16 + static_cast<unsigned>(digit);
        }
        if (!outsideTaken(value) || !put(value))
            return nullptr;
    }
    in = bytes + TextCode6Bytes(count);
    if (codes)
        *codes = sawCode;
    return out;
}

} // namespace

char16_t* TextUnpackWide(char16_t* out, const char16_t* end, const std::uint8_t*& in,
    const std::uint8_t* inEnd, unsigned flags, bool* codes)
{
    const int current = InitialClass(flags);
    if (!out || !in || end < out || (flags & kPackByteForm) || current < kWideClassFirst
        || current >= kCodeUnicode)
        return nullptr;
    const std::size_t available = inEnd > in ? static_cast<std::size_t>(inEnd - in) : 0;
    const std::size_t limit = available * 4 / 3; // codes whose bytes are all present
    // Each character takes a code at least: with a place for every code the output never fills.
    if (static_cast<std::size_t>(end - out) < limit)
        return nullptr;
    // Where an eight-byte window no longer fits in the input, in bits of the stream (0 when it
    // never does). Before it a window holds nine codes, all inside the stream. With the slack
    // behind the input, a window may start at any of its bytes: the codes read from it that
    // reach past the stream stand for nothing (the text ends in front of them or is refused
    // below), and a round takes nine codes at most, so nine places more than the stream's codes
    // keep the output from filling.
    const bool slack = (flags & kPackWideSlack) != 0
        && static_cast<std::size_t>(end - out) >= limit + 9;
    const std::size_t windowBits = slack ? 8 * available
        : available >= 8                 ? 8 * (available - 7)
                                         : 0;
    return (flags & kPackWideCodes) != 0
        ? UnpackWide<true>(out, in, limit, windowBits, current, codes)
        : UnpackWide<false>(out, in, limit, windowBits, current, codes);
}

char16_t* TextUnpackWideField(char16_t* out, const char16_t* end, const std::uint8_t*& in,
    const std::uint8_t* inEnd, int initialClass, bool& codes)
{
    const int current = initialClass == 0 ? kClassPlain : initialClass;
    if (in >= inEnd || current < kWideClassFirst || current >= kCodeUnicode)
        return nullptr;
    const auto available = static_cast<std::size_t>(inEnd - in);
    const std::size_t limit = available * 4 / 3;
    if (end - out < static_cast<std::ptrdiff_t>(limit + 9))
        return nullptr; // never for a display read's field
    return UnpackWide<true>(out, in, limit, 8 * available, current, &codes);
}

std::size_t TextIndexKey(
    const char* in, std::uint8_t* out, std::size_t size, int initialClass, int* hadCapitals)
{
    if (hadCapitals)
        *hadCapitals = 0;
    if (!out || size == 0)
        return 0;
    const std::size_t maxCodes = size >= 2 ? size - 2 : 0;
    std::size_t count = 0;
    int running = initialClass == 0 ? kClassPlain : initialClass;
    bool capital = false;
    const std::uint8_t* table = TextCharTable();
    const std::uint8_t* classes = table + kCharTableClassAt;
    const std::uint8_t* values = table + kCharTableValueAt;
    const std::uint8_t* plainKey = TextPlainKeyTable();
    unsigned plainFolds = 0;
    for (const char* p = in ? in : ""; *p;) {
        // A run of bytes that are one code each: where plain letters run (nearly always), each
        // byte's code straight from its table, capitals folded; else small letters (and other
        // codes below the capitals) of no class or of the running one, as they stand.
        if (running == kClassPlain) {
            // Four bytes a round while four places are left, then byte by byte.
            auto take = [&](std::size_t at) {
                const unsigned code = plainKey[static_cast<unsigned char>(p[at])];
                out[count + at] = static_cast<std::uint8_t>(code & ~unsigned{kPlainKeyFolded});
                plainFolds |= code;
                return code != 0;
            };
            while (count + 4 <= maxCodes) {
                if (!take(0))
                    break;
                if (!take(1)) {
                    p += 1, count += 1;
                    break;
                }
                if (!take(2)) {
                    p += 2, count += 2;
                    break;
                }
                if (!take(3)) {
                    p += 3, count += 3;
                    break;
                }
                p += 4, count += 4;
            }
            for (; count < maxCodes && take(0); ++p)
                ++count;
        } else {
            for (; count < maxCodes; ++p) {
                const auto byte = static_cast<unsigned char>(*p);
                const int value = values[byte];
                const int cls = classes[byte];
                if (byte == '\\' || value == 0 || value >= kFirstCapital
                    || (cls != 0 && cls != running))
                    break;
                out[count++] = static_cast<std::uint8_t>(value);
            }
        }
        if (!*p)
            break;
        // Only a backslash can start more than one byte's character: any other byte is its
        // class and value, read here straight from the table.
        if (*p != '\\') {
            const auto byte = static_cast<unsigned char>(*p);
            const int cls = table[kCharTableClassAt + byte];
            int value = table[kCharTableValueAt + byte];
            if (value == 0)
                break; // a byte unknown to the table ends the key
            bool folded = false;
            if (value >= kFirstCapital && cls != 0 && cls != kClassSymbol && cls != kClassSpecial) {
                value -= kCapitalOffset;
                folded = true;
            }
            const bool classCode = cls != 0 && cls != running;
            if (count + (classCode ? 2 : 1) > maxCodes)
                break;
            if (classCode)
                out[count++] = static_cast<std::uint8_t>(cls);
            out[count++] = static_cast<std::uint8_t>(value);
            capital = capital || folded;
            ++p;
            continue;
        }
        const TextChar ch = TextReadChar(p, kUnlimited);
        p += ch.length;
        CharCodes codes;
        int cls = 0;
        int value = 0;
        switch (ch.kind) {
        case TextCharKind::End:
            break;
        case TextCharKind::Pair:
            continue;
        case TextCharKind::Unicode:
            AddUnicode(codes, ch.value);
            break;
        case TextCharKind::Backslash:
            cls = kClassSymbol;
            value = kSymbolBackslash;
            break;
        case TextCharKind::Accented:
            cls = ch.accent;
            value = ch.letter;
            break;
        case TextCharKind::Byte:
            cls = TextCharClass(ch.byte);
            value = TextCharValue(ch.byte);
            break;
        }
        if (ch.kind != TextCharKind::Unicode) {
            if (value == 0)
                break; // a byte unknown to the table ends the key
            const bool setsClass = ch.kind == TextCharKind::Accented && value == kCodeSetClass;
            bool folded = false;
            if (!setsClass && cls != 0 && cls != kClassSymbol && cls != kClassSpecial
                && value >= kFirstCapital) {
                value -= kCapitalOffset;
                folded = true;
            }
            if (cls != 0 && cls != running)
                codes.Add(cls);
            codes.Add(value);
            if (count + codes.count > maxCodes)
                break;
            capital = capital || folded;
            if (setsClass)
                running = cls;
        } else if (count + codes.count > maxCodes) {
            break;
        }
        for (std::size_t i = 0; i < codes.count; ++i)
            out[count++] = static_cast<std::uint8_t>(codes.codes[i]);
    }
    out[count] = 0;
    if (hadCapitals)
        *hadCapitals = capital || (plainFolds & kPlainKeyFolded) != 0 ? 1 : 0;
    return count;
}

void TextRecode(char* text, int mode, std::size_t capacity)
{
    if (!text || capacity == 0)
        return;
    std::uint8_t work[kRecodeWorkSize];
    const std::uint8_t* packedEnd = TextPack(text, work, work + kRecodeWorkSize, kPackByteForm);
    const int previous = TextGetEncodingMode();
    if (mode == kEncodingUpgradeOfPlain)
        mode = previous == kEncodingCodePageOrPlain ? kEncodingEscapes : previous;
    TextSetEncodingMode(mode);
    const std::uint8_t* cursor = work;
    TextUnpack(text, text + capacity, cursor, packedEnd + 1, kPackByteForm);
    TextSetEncodingMode(previous);
}

std::size_t TextCodedLength(const std::uint8_t* codes, std::size_t n, int accent)
{
    const int mode = TextGetEncodingMode();
    auto accentedLength = [mode](int cls, int letter) -> std::size_t {
        if (cls == kClassPlain || cls == kClassSymbol)
            return 1;
        if (mode == kEncodingEscapes)
            return 3;
        if (mode == kEncodingCodePageOrEscape)
            return TextCompositeByte(letter, cls) != 0 ? 1 : 3;
        return 1;
    };
    std::size_t length = 0;
    for (std::size_t i = 0; codes && i < n;) {
        const int code = codes[i];
        if (code == kCodeUnicode) {
            length += 1; // the marker and its four digits are one character
            i += 5;
        } else if (code >= kAccentFirst) {
            const int letter = i + 1 < n ? codes[i + 1] : 0;
            length += accentedLength(code, letter);
            i += 2;
        } else if (accent != 0 && code >= 1 && code < kFirstCapital) {
            length += accentedLength(accent, code);
            i += 1;
        } else {
            length += 1;
            i += 1;
        }
    }
    return length;
}
