// Phonetic notation: single capital keys and "\p" pairs, written as Unicode IPA characters or as
// the bytes of an IPA font.

#include "entryview/layout/EntryLayout.h"

#include <string_view>

namespace {

// Turns phonetic text into Unicode IPA characters or into the bytes of an IPA font, one code unit
// at a time. A two-key sound arrives as "\p" plus two letters or as one code of 0x100 or more that
// packs both letters, and both forms end in the same pair table. Font bytes are first rewritten to
// packed codes, so that one converter serves them too. The run function at the end chooses between
// a callback of the state and that converter.
struct SingleKey {
    char16_t key;
    char16_t ipa;
};

constexpr SingleKey kSingleKeys[] = {{u'\'', 0x02C8}, {u',', 0x02CC}, {u':', 0x02D0},
    {u'A', 0x0251}, {u'C', 0x02A7}, {u'D', 0x00F0}, {u'E', 0x0259}, {u'F', 0x025C},
    {u'H', 0x00E6}, {u'I', 0x026A}, {u'N', 0x014B}, {u'O', 0x0254}, {u'Q', 0x0252},
    {u'S', 0x0283}, {u'T', 0x03B8}, {u'U', 0x028A}, {u'V', 0x028C}, {u'Z', 0x0292}};

struct PairKey {
    char first;
    char second;
    char16_t byte;
    // The second element is 0 when one character is enough; otherwise it follows the first, as
    // with 0x0251 and the combining 0x0303.
    char16_t ipa[2];
};

constexpr PairKey kPairs[] = {{'a', 'g', 0x80, {0x00E3, 0}}, {'e', 'w', 0x81, {0x1EBD, 0}},
    {'i', 'v', 0x82, {0x0129, 0}}, {'o', 'g', 0x83, {0x00F5, 0}}, {'u', 'v', 0x84, {0x0169, 0}},
    {'a', 'v', 0x85, {0x0251, 0x0303}}, {'c', 'v', 0x86, {0x0254, 0x0303}},
    {'e', 'v', 0x87, {0x0259, 0x0303}}, {'e', 'l', 0x88, {0x03B5, 0}},
    {'e', 'x', 0x89, {0x03B5, 0x0303}}, {'o', 'u', 0x8A, {0x0153, 0}},
    {'o', 'v', 0x8B, {0x0153, 0x0303}}, {'B', 'e', 0x8C, {0x03B2, 0}},
    {'c', 'h', 0x8D, {0x00E7, 0}}, {'v', 'h', 0x8E, {0x0263, 0}}, {'h', 'i', 0x8F, {0x0265, 0}},
    {'n', 'h', 0x90, {0x0272, 0}}, {'o', 'h', 0x91, {0x00F8, 0}}, {'R', 'c', 0x92, {0x0280, 0}},
    {'x', 'c', 0x93, {0x03C7, 0}}, {'o', 'r', 0x94, {0x0278, 0}}, {'y', 'e', 0x95, {0x028E, 0}},
    {'i', 'w', 0x98, {0x0045, 0x0049}}, {'e', 'k', 0x99, {0x025A, 0}},
    {'T', 't', 0x9A, {0x25C2, 0}}, {'X', 'o', 0x9B, {0x01C1, 0}}, {'L', 'i', 0x9C, {0xFFE2, 0}},
    {'a', 'j', 0x9D, {0x0250, 0}}, {'a', 's', 0x9E, {0x0101, 0}}, {'a', 'e', 0x9F, {0x00E4, 0}},
    {'e', 's', 0xA1, {0x0113, 0}}, {'i', 's', 0xA2, {0x012B, 0}}, {'o', 's', 0xA3, {0x014D, 0}},
    {'o', 'e', 0xA5, {0x00F6, 0}}, {'u', 'c', 0xA7, {0x00F9, 0}}, {'u', 'd', 0xA8, {0x00FC, 0}},
    {'u', 'e', 0xA9, {0x00FB, 0}}, {'u', 's', 0xAA, {0x016B, 0}}, {'J', 'q', 0xAB, {0x02BC, 0}},
    {'r', 'b', 0xAD, {0x02B3, 0}}, {'a', 'w', 0xAE, {0x0252, 0x0303}},
    {'X', 's', 0xB1, {0x0294, 0}}, {'z', 'v', 0xB2, {0x01EF, 0}}};

constexpr std::string_view kLetters
    = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Packs two letters into one code above the byte range: 'a' is 0 and 'g' is 6, so "ag" gives
// 0x106. The factor 64 exceeds the 62 letters, so two pairs cannot share a code. Both characters
// must occur in kLetters.
char16_t PairCode(char first, char second)
{
    return char16_t(0x100 + 64 * kLetters.find(first) + kLetters.find(second));
}

const PairKey* FindPair(char16_t code)
{
    for (const PairKey& pair : kPairs)
        if (PairCode(pair.first, pair.second) == code)
            return &pair;
    return nullptr;
}

const PairKey* FindPair(char16_t first, char16_t second)
{
    for (const PairKey& pair : kPairs)
        if (char16_t(pair.first) == first && char16_t(pair.second) == second)
            return &pair;
    return nullptr;
}

} // namespace

// Writes at most end - out units and adds no terminator; the count goes to length, which is set to
// 0 even when the buffer is unusable.
WCHAR* PhoneticToIpa(WCHAR* out, const WCHAR* text, std::int32_t textLength, const WCHAR* end,
    std::int32_t* length, std::uint16_t flags)
{
    std::int32_t written = 0;
    if (length)
        *length = 0;
    if (!out || !end || out >= end)
        return out;
    const bool unicode = (flags & kTextUnicodeIpa) != 0;
    auto put = [&](char16_t c) {
        if (out + written < end)
            out[written++] = c;
    };
    auto putPair = [&](const PairKey* pair) {
        if (!pair)
            return;
        if (!unicode) {
            put(pair->byte);
            return;
        }
        const std::int32_t need = pair->ipa[1] ? 2 : 1;
        // A base letter without its combining mark would be another sound, so a pair that does not
        // fit whole is dropped.
        if (out + written + need > end)
            return;
        put(pair->ipa[0]);
        if (pair->ipa[1])
            put(pair->ipa[1]);
    };
    for (std::int32_t i = 0; text && i < textLength && text[i]; ++i) {
        const char16_t c = text[i];
        if (c == u'\\' && i + 1 < textLength && text[i + 1] == u'p') {
            if (i + 3 < textLength && text[i + 2] && text[i + 3])
                putPair(FindPair(text[i + 2], text[i + 3]));
            // With the loop's own increment this passes all four units, whether or not the pair
            // was known.
            i += 3;
            continue;
        }
        if (c >= 0x100) {
            putPair(FindPair(c));
            continue;
        }
        bool single = false;
        for (const SingleKey& key : kSingleKeys)
            if (key.key == c) {
                put(unicode ? key.ipa : c);
                single = true;
                break;
            }
        // Capitals without an entry in kSingleKeys, such as B or G, produce no output in either
        // mode.
        if (single || (c >= u'A' && c <= u'Z'))
            continue;
        put(c);
    }
    if (length)
        *length = written;
    return out;
}

std::u16string PhoneticBytesToIpa(std::u16string_view codes)
{
    std::u16string pairs(codes);
    for (char16_t& c : pairs) {
        // Values from 0x100 up are already packed codes. Bytes must be repacked because
        // PhoneticToIpa copies them unchanged: 0x80 becomes 0x106 and then 0x00E3.
        if (c < 0x80 || c >= 0x100)
            continue;
        for (const PairKey& pair : kPairs)
            if (pair.byte == c) {
                c = PairCode(pair.first, pair.second);
                break;
            }
    }
    // One packed code can yield two characters, hence twice the size.
    std::u16string out(pairs.size() * 2 + 1, u'\0');
    std::int32_t written = 0;
    PhoneticToIpa(out.data(), pairs.data(), std::int32_t(pairs.size()), out.data() + out.size(),
        &written, kTextUnicodeIpa);
    out.resize(std::size_t(written));
    return out;
}

std::u16string LayoutPhoneticRun(
    const EntryLayoutState* state, const WCHAR* text, std::int32_t length)
{
    std::u16string out;
    if (!text || length <= 0)
        return out;
    // Without a state the flags are 0, which selects font bytes.
    const std::uint16_t flags = state ? state->textFlags : 0;
    if (state && state->phoneticCodes) {
        state->phoneticCodes(text, length, &out);
        return (flags & kTextUnicodeIpa) ? PhoneticBytesToIpa(out) : out;
    }
    out.assign(std::size_t(length) * 2 + 1, u'\0');
    std::int32_t written = 0;
    PhoneticToIpa(out.data(), text, length, out.data() + out.size(), &written, flags);
    out.resize(std::size_t(written));
    return out;
}
