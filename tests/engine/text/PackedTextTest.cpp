#include "engine/text/PackedText.h"

#include "engine/text/EngineText.h"
#include "engine/text/TextEscape.h"
#include "tests/engine/text/TextFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::uint8_t> Pack(const char* text, unsigned flags = 0, std::size_t capacity = 256)
{
    std::vector<std::uint8_t> out(capacity, 0xEE);
    const std::uint8_t* end = TextPack(text, out.data(), out.data() + out.size(), flags);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}

std::string Unpack(const std::vector<std::uint8_t>& packed, unsigned flags = 0,
    std::size_t capacity = 256, std::size_t* consumed = nullptr)
{
    std::vector<char> out(capacity, '#');
    const std::uint8_t* cursor = packed.data();
    const std::uint8_t* behind = TextUnpack(
        out.data(), out.data() + out.size(), cursor, packed.data() + packed.size(), flags);
    EXPECT_EQ(behind, cursor);
    if (consumed)
        *consumed = static_cast<std::size_t>(behind - packed.data());
    return std::string(out.data());
}

std::vector<std::uint8_t> Key(const char* text, std::size_t size = 64, int* capitals = nullptr)
{
    std::vector<std::uint8_t> out(size, 0xEE);
    const std::size_t count = TextIndexKey(text, out.data(), out.size(), 0, capitals);
    EXPECT_EQ(out[count], 0);
    out.resize(count);
    return out;
}

using Bytes = std::vector<std::uint8_t>;

TEST(PackedText, GoldenPackings)
{
    const struct {
        const char* text;
        Bytes packed;
    } cases[] = {
        {"abc", {0x04, 0x20, 0xC0}},
        {"Abc", {0xF6, 0x00, 0x83, 0x00}},
        {"spa", {0x4D, 0x00, 0x40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Pack(c.text), c.packed);
    }
}

TEST(PackedText, CodesInByteForm)
{
    const struct {
        const char* text;
        Bytes codes; // without the end code and the extra zero byte
    } cases[] = {
        {"a", {1}}, {"A", {61, 32}}, {"5", {62, 15}}, {"0", {62, 10}},
        {"a b.c-d,e", {1, 32, 2, 33, 3, 34, 4, 35, 5}}, {"\\\\", {62, 35}},
        {"\\u00e9", {63, 1, 1, 15, 10}}, {"\\pab", {60, 1, 2}}, {"\\'e", {41, 5}},
        {"\\'!e", {41, 63, 61, 5}}, // a class set by letter code 63 makes plain letters need 61
        {"a\x01z", {1, 26}}, // a byte unknown to the table is left out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Bytes expected = c.codes;
        expected.push_back(0); // end code
        EXPECT_EQ(Pack(c.text, kPackByteForm), expected);
    }
}

TEST(PackedText, RoundTripsThroughBothForms)
{
    TextInitCharTables(kWesternDescription);
    const struct {
        const char* text;
        int mode;
        const char* back; // the text unpacked in the same mode
    } cases[] = {
        {"abc", 2, "abc"},
        {"Abc Def-Ghi", 2, "Abc Def-Ghi"},
        {"x\\\\y", 2, "x\\\\y"},
        {"\\u4E00\\'e", 2, "\\u4E00\\'e"},
        {"\\u00e9", 2, "\\u00E9"},
        {"\\pab", 2, "\\pab"},
        {"5 + 3 = 8?", 2, "5 + 3 = 8?"},
        {"\\ga\\gB", 2, "\\ga\\gB"},
        {"\xE9t\xE9", 2, "\\'et\\'e"},
        {"\xE9t\xE9", 3, "\xE9t\xE9"},
        {"\\\"r\xE9", 1, "r\xE9"},
        {"{a}", 5, "\x1C{a\x1C}"},
        {"a\x02\x05z", 2, "a\x02\x05z"},
    };
    for (const auto& c : cases) {
        for (unsigned form : {0u, kPackByteForm}) {
            SCOPED_TRACE(std::string(c.text) + (form ? ", byte form" : ", 6-bit form"));
            TextSetEncodingMode(c.mode);
            const Bytes packed = Pack(c.text, form);
            std::size_t consumed = 0;
            EXPECT_EQ(Unpack(packed, form, 256, &consumed), c.back);
            EXPECT_EQ(consumed, packed.size()); // self-delimiting: the stored length is read
        }
    }
}

TEST(PackedText, UnpackStaysInsideItsBuffers)
{
    const Bytes abcdef = Pack("abcdef");
    EXPECT_EQ(Unpack(abcdef, 0, 3), "ab"); // output cut, terminated
    std::size_t consumed = 0;
    const Bytes cut(abcdef.begin(), abcdef.begin() + 1);
    EXPECT_EQ(Unpack(cut, 0, 16, &consumed), "a"); // input cut: no read past it
    EXPECT_EQ(consumed, 1u);
    EXPECT_EQ(Unpack(Bytes {}, 0, 16, &consumed), "");
    EXPECT_EQ(consumed, 0u);
    // Class code without its letter, unicode without digits, bad digits.
    for (const Bytes& codes :
        {Bytes {41}, Bytes {63, 1, 2}, Bytes {63, 40, 1, 1, 1, 0}, Bytes {60, 1}}) {
        EXPECT_EQ(Unpack(codes, kPackByteForm, 16), "");
    }
    // An empty byte ends the written text; the codes behind it are still read.
    EXPECT_EQ(Unpack(Bytes {1, 38, 2, 0, 9}, kPackByteForm, 16, &consumed), "a");
    EXPECT_EQ(consumed, 4u);

    // Packing stops before the end: whole characters, always the end code and the zero byte.
    std::uint8_t small[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    const std::uint8_t* zero = TextPack("abcdefgh", small, small + 4, 0);
    EXPECT_EQ(zero, small + 3);
    EXPECT_EQ(*zero, 0);
    const Bytes stored(static_cast<const std::uint8_t*>(small), zero);
    EXPECT_EQ(Unpack(stored), "abc");
    EXPECT_EQ(TextPack("abc", small, small + 1, 0), small);
}

TEST(PackedText, IndexKeys)
{
    TextInitCharTables(kWesternDescription);
    const struct {
        const char* text;
        Bytes key;
        int capitals;
    } cases[] = {
        {"abc", {1, 2, 3}, 0},
        {"Abc", {1, 2, 3}, 1},
        {"\\'Eb", {41, 5, 2}, 1},
        {"\xC9t\xE9", {41, 5, 20, 41, 5}, 1},
        {"ab\x01"
         "cd",
            {1, 2}, 0},
        {"x\\paby", {24, 25}, 0},
        {"\\u00e9", {63, 1, 1, 15, 10}, 0},
        {"a-b 1", {1, 34, 2, 32, 62, 11}, 0},
        {"\\sc", {59, 3}, 0},
        {"\\'!e", {41, 63, 61, 5}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int capitals = -1;
        EXPECT_EQ(Key(c.text, 64, &capitals), c.key);
        EXPECT_EQ(capitals, c.capitals);
    }
    EXPECT_EQ(Key("abcdef", 4), (Bytes {1, 2})); // at most size - 2 codes
    EXPECT_EQ(Key("\\u00e9", 6), Bytes {}); // a character is keyed whole or not at all
    EXPECT_EQ(Key("a\xE9", 4), Bytes {1}); // nor a byte whose class code does not fit beside it
}

// Keys of texts strung together from characters of every kind (small letters, which runs of are
// keyed a byte at a time, capitals, separators, digits, letters of another class, escapes): the
// key is the characters' keys in a row, and a key cut short ends after the last character whose
// codes all fit.
TEST(PackedText, IndexKeysOfMixedTextsAndTheirCuts)
{
    TextInitCharTables(kWesternDescription);
    const struct {
        const char* text;
        Bytes key;
    } pieces[] = {{"a", {1}}, {"z", {26}}, {"K", {11}}, {" ", {32}}, {"-", {34}}, {"1", {62, 11}},
        {"\xE9", {41, 5}}, {"\xC9", {41, 5}}, {"\\'E", {41, 5}}, {"\\u00e9", {63, 1, 1, 15, 10}}};
    std::uint32_t seed = 7;
    for (int round = 0; round < 40; ++round) {
        std::string text;
        Bytes full;
        std::vector<std::size_t> ends; // the key's length behind each character
        const int length = round < 10 ? round : 24;
        for (int i = 0; i < length; ++i) {
            seed = seed * 1103515245u + 12345u;
            // Small letters most of the time, so that runs of them come at every place.
            const std::size_t pick = (seed >> 16) % 16;
            const auto& piece = pieces[pick < 6 ? pick % 2 : pick - 6];
            text += piece.text;
            full.insert(full.end(), piece.key.begin(), piece.key.end());
            ends.push_back(full.size());
        }
        SCOPED_TRACE(text);
        EXPECT_EQ(Key(text.c_str(), 256), full);
        for (std::size_t size = 2; size <= full.size() + 3; ++size) {
            std::size_t fits = 0;
            for (const std::size_t end : ends)
                if (end <= size - 2)
                    fits = end;
            EXPECT_EQ(Key(text.c_str(), size), Bytes(full.begin(), full.begin() + fits))
                << "size " << size;
        }
    }
}

// The index key worked out a character at a time from the reader and the class and value
// tables, without the runs the key routine takes whole: what the routine must give.
Bytes KeyByCharacters(const char* text, std::size_t size, int initialClass, int& capitals)
{
    Bytes key;
    capitals = 0;
    const std::size_t most = size - 2;
    int running = initialClass == 0 ? kClassPlain : initialClass;
    for (const char* p = text; *p;) {
        const TextChar ch = TextReadChar(p, std::strlen(p));
        p += ch.length;
        Bytes codes;
        bool folded = false;
        if (ch.kind == TextCharKind::Pair)
            continue;
        if (ch.kind == TextCharKind::Unicode) {
            codes.push_back(63);
            for (int shift = 12; shift >= 0; shift -= 4)
                codes.push_back(static_cast<std::uint8_t>(((ch.value >> shift) & 15) + 1));
        } else {
            int cls = kClassSymbol;
            int value = kSymbolBackslash;
            if (ch.kind == TextCharKind::Accented)
                cls = ch.accent, value = ch.letter;
            else if (ch.kind == TextCharKind::Byte)
                cls = TextCharClass(ch.byte), value = TextCharValue(ch.byte);
            if (value == 0)
                break;
            const bool setsClass = ch.kind == TextCharKind::Accented && value == 63;
            if (!setsClass && cls != 0 && cls != kClassSymbol && cls != kClassSpecial
                && value >= kFirstCapital) {
                value -= kCapitalOffset;
                folded = true;
            }
            if (cls != 0 && cls != running)
                codes.push_back(static_cast<std::uint8_t>(cls));
            codes.push_back(static_cast<std::uint8_t>(value));
            if (key.size() + codes.size() <= most && setsClass)
                running = cls;
        }
        if (key.size() + codes.size() > most)
            break;
        key.insert(key.end(), codes.begin(), codes.end());
        capitals |= folded ? 1 : 0;
    }
    return key;
}

// The key routine against the character-at-a-time key: words of every kind of character, under
// each code page, encoding mode and initial alphabet, whole and cut at every length.
TEST(PackedText, IndexKeysAgreeWithTheCharacterAtATimeKey)
{
    const char* const words[] = {"", "abc", "Abc", "ABC xyz", "zebra-crossing, etc.", "a1b2c3!",
        "don't", "\\\\back\\\\slash", "caf\\'e au lait", "\\u00e9t\\u00C9", "x\\paby", "\\sc",
        "\\'!e\\'Ebc", "\\'!eAbc\\'!aZ", "\\c!cSMALL", "\xC9t\xE9 \xE8\xC8\xB9\xA9\xEA\xB1",
        "ab\\x", "a\\", "a\x1C{b}", "ab\x01" "cd", "\x7F\x80\xFFq", "tab\there", "Stra\xDF" "e",
        "longwordlongwordlongwordLONGWORDlongword longword"};
    const char* const pages[] = {nullptr, kWesternDescription, kCentralDescription};
    const int alphabets[] = {0, kClassPlain, kClassSymbol, 41, kAccentCyrillic};
    for (const char* page : pages) {
        TextInitCharTables(page);
        for (int mode = 1; mode <= 5; ++mode) {
            TextSetEncodingMode(mode);
            for (const int alphabet : alphabets) {
                for (const char* word : words) {
                    SCOPED_TRACE(testing::Message() << word << " page " << (page ? "set" : "-")
                                                    << " mode " << mode << " alphabet " << alphabet);
                    for (std::size_t size = 2; size <= std::strlen(word) * 6 + 4; ++size) {
                        int expectedCapitals = 0;
                        const Bytes expected = KeyByCharacters(word, size, alphabet, expectedCapitals);
                        std::vector<std::uint8_t> out(size, 0xEE);
                        int capitals = -1;
                        const std::size_t count
                            = TextIndexKey(word, out.data(), out.size(), alphabet, &capitals);
                        ASSERT_LT(count, size);
                        EXPECT_EQ(out[count], 0);
                        EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<long>(count)), expected)
                            << "size " << size;
                        EXPECT_EQ(capitals, expectedCapitals) << "size " << size;
                    }
                }
            }
        }
    }
    TextSetEncodingMode(2);
    TextInitCharTables(nullptr);
}

// A character outside the repertoire unpacks as the character writer writes it, in every mode
// and with the output cut around its escape.
TEST(PackedText, OutsideRepertoireAgreesWithTheCharacterWriter)
{
    TextInitCharTables(kWesternDescription);
    for (const char16_t ch : {u'\u4E00', u'\u2260', u'\u0259', u'\uFFFF'}) {
        std::vector<std::uint8_t> packed(8, 0);
        for (std::size_t i = 0; i < 5; ++i)
            packed[i] = static_cast<std::uint8_t>(
                i == 0 ? kCodeUnicode : ((ch >> (12 - 4 * (i - 1))) & 15) + 1);
        for (const int mode : {1, 2, 3, 4, 5}) {
            for (std::size_t capacity = 1; capacity <= 12; ++capacity) {
                SCOPED_TRACE("mode " + std::to_string(mode) + ", capacity "
                    + std::to_string(capacity) + ", U+" + std::to_string(ch));
                TextSetEncodingMode(mode);
                std::vector<char> expected(capacity, 0);
                TextPutOutsideRepertoire(expected.data(), ch, expected.data() + capacity - 1);
                EXPECT_EQ(Unpack(packed, kPackByteForm, capacity), std::string(expected.data()));
            }
        }
    }
    TextSetEncodingMode(2);
}

TEST(PackedText, RecodeRestoresTheMode)
{
    TextInitCharTables(kWesternDescription);
    char text[64] = "\\'e\\\"r\\@o\\u4E00";
    TextRecode(text, kEncodingCodePageOrPlain, sizeof(text));
    EXPECT_STREQ(text, "\xE9roe*");
    EXPECT_EQ(TextGetEncodingMode(), kEncodingEscapes);

    TextSetEncodingMode(kEncodingCodePageOrPlain);
    char upgraded[64] = "\xE9t\xE9";
    TextRecode(upgraded, kEncodingUpgradeOfPlain, sizeof(upgraded));
    EXPECT_STREQ(upgraded, "\\'et\\'e");
    EXPECT_EQ(TextGetEncodingMode(), kEncodingCodePageOrPlain);

    char small[6] = "abcde";
    TextRecode(small, kEncodingEscapes, 4);
    EXPECT_STREQ(small, "abc");
}

TEST(PackedText, CodedLength)
{
    TextInitCharTables(kWesternDescription);
    const Bytes word = {1, 41, 5, 63, 1, 1, 15, 10, 47, 18, 2};
    const struct {
        int mode;
        int accent;
        std::size_t length;
    } cases[] = {
        {2, 0, 1 + 3 + 1 + 3 + 1}, // a, e acute, "?" item, r caron, b
        {3, 0, 1 + 1 + 1 + 3 + 1}, // e acute has a code-page byte, r caron has none
        {1, 0, 5}, {2, 41, 3 + 3 + 1 + 3 + 3}, // plain small letters carry the acute
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", accent " << c.accent);
        TextSetEncodingMode(c.mode);
        EXPECT_EQ(TextCodedLength(word.data(), word.size(), c.accent), c.length);
    }
}

} // namespace

// Plain letters, capitals, digits and symbols are written by shortcuts (runs of them taken
// several codes at a time, the digits of a character outside the repertoire read at once); the
// general letter writer (taken whenever a suppression list names the plain class, here one that
// suppresses nothing) must agree with them in every mode, in both forms, and when the output or
// the input is cut.
TEST(PackedText, PlainLetterShortcutAgreesWithTheLetterWriter)
{
    TextInitCharTables(kWesternDescription);
    static const std::uint8_t kNothing[] = {0};
    const std::string longText = std::string(300, 'q') + " Zz-9.";
    const char* texts[] = {"", "abc", "Abc Def-Ghi, jkl.", "x\\\\y\x02\x05z", "\\u4E00\\'e",
        "\\pab", "5 + 3 = 8?", "\\ga\\gB", "\xE9t\xE9 \xDF", "{a}#$&", "\\sc\\:a",
        longText.c_str(),
        // A character of another class before a run of plain letters, at each place of a group.
        "\xE9"
        "bcdefghijklmnopq",
        "a\xE9"
        "cdefghijklmnopq",
        "ab\xE9"
        "defghijklmnopq",
        "abc\xE9"
        "efghijklmnop\xE9qrstuvwxyz ab",
        "abcdefgh\\u4E00ijklmnopqrstu, vwxyz.",
        // Runs of plain codes that start and end at every place of a group, each long enough to
        // be taken several codes at a time.
        "Abcdefghij Kbcdefghijk Lmnopq Rstuvwxyzab, Cdefghijklmno Pq-rstuvwxyzabcdefghijkLm",
        // Capitals, digits and symbols inside runs, at every place of a group; the backslash
        // (doubled) and the symbols the raw mode marks among them.
        "Kurventrommel <fem>, Mantelkurve <fem>, Zylinderkurve <fem> [techn.]",
        "a<b>c(d)e[f]g{h}i#j$k&l@m\\\\n|o^p_q~r:s;t+u*v/w=x'y\"z?A!B%C",
        "xA<B>Cd eF(G)Hi jkL[M]N, 12 ab34 c5d6 e7f8 9g0h",
        // Characters outside the repertoire, alone and in runs, at every place of a group (the
        // cuts below end some inside their digits).
        "bl\\u02C8u\\u02D0 t\\u02C8\\u025Bmp\\u0259 h\\u02C8i\\u02D0t",
        "\\u02C8\\u02C8\\u02C8a\\u02C8ab\\u02C8abc\\u02C8abcd\\u02C8",
        "ab\\u4E00cde\\uFFFF\\u0001"};
    for (const char* text : texts) {
        for (const int mode : {1, 2, 3, 4, 5}) {
            for (const unsigned form : {0u, kPackByteForm}) {
                SCOPED_TRACE(std::string(text).substr(0, 20) + ", mode " + std::to_string(mode)
                    + (form ? ", byte form" : ", 6-bit form"));
                TextSetEncodingMode(2);
                const Bytes packed = Pack(text, form, 1024);
                TextSetEncodingMode(mode);
                // Every output cut around the four- and eight-code runs the 6-bit form writes at
                // once, and the input cut at every byte (a group whose bytes are not all there).
                for (const std::size_t capacity :
                    {std::size_t {1}, std::size_t {4}, std::size_t {5}, std::size_t {6},
                        std::size_t {7}, std::size_t {8}, std::size_t {9}, std::size_t {11},
                        std::size_t {12}, std::size_t {13}, std::size_t {1024}}) {
                    const std::size_t step
                        = capacity == 1024 ? 1 : std::max<std::size_t>(packed.size(), 1);
                    for (std::size_t cut = 0; cut <= packed.size(); cut += step) {
                        const Bytes input(packed.begin(),
                            packed.begin() + static_cast<std::ptrdiff_t>(cut));
                        std::size_t fastRead = 0;
                        std::size_t generalRead = 0;
                        const std::string fast = Unpack(input, form, capacity, &fastRead);
                        TextSetSuppressionList(kClassPlain, kNothing);
                        const std::string general = Unpack(input, form, capacity, &generalRead);
                        TextSetSuppressionList(0, nullptr);
                        EXPECT_EQ(fast, general) << "capacity " << capacity << ", cut " << cut;
                        EXPECT_EQ(fastRead, generalRead);
                    }
                }
            }
        }
    }
    TextSetEncodingMode(2);
}

// Damaged 6-bit streams (as a broken file gives them) take the shortcuts and the general road
// alike: a character outside the repertoire whose digits are not digits or stop short, class
// codes without their letters, empty bytes inside runs, in every mode and cut at every byte.
TEST(PackedText, DamagedCodesReadAlikeOnBothRoads)
{
    TextInitCharTables(kWesternDescription);
    static const std::uint8_t kNothing[] = {0};
    using Codes = std::vector<int>;
    const Codes run = {1, 2, 3, 4, 5, 32, 6, 7, 8, 9, 33, 10, 11, 12};
    const auto around = [&run](const Codes& middle) {
        Codes codes = run;
        codes.insert(codes.end(), middle.begin(), middle.end());
        codes.insert(codes.end(), run.begin(), run.end());
        codes.push_back(0);
        return codes;
    };
    const Codes cases[] = {around({63, 1, 2, 3, 4}), around({63, 1, 2, 3, 17}),
        around({63, 1, 0, 3, 4}), around({63, 17, 2, 3, 4}), around({63, 16, 16, 16, 16}),
        around({63, 63, 1, 2, 3, 4}), around({61, 63, 61, 5}), around({62, 40}),
        around({62, 63, 1, 2}), around({38, 63, 1, 2, 3, 4}), around({1, 63}),
        around({63, 1, 2, 3, 4, 63, 5, 6, 7, 8, 2, 63, 9, 10, 11, 12})};
    for (const Codes& codes : cases) {
        Bytes packed(TextCode6Bytes(codes.size()) + 1, 0);
        for (std::size_t n = 0; n < codes.size(); ++n)
            TextPutCode6(packed.data(), n, codes[n]);
        for (const int mode : {1, 2, 3, 4, 5}) {
            TextSetEncodingMode(mode);
            for (std::size_t cut = 0; cut <= packed.size(); ++cut) {
                for (const std::size_t capacity : {std::size_t {7}, std::size_t {20},
                         std::size_t {22}, std::size_t {256}}) {
                    SCOPED_TRACE(testing::Message() << "case " << (&codes - cases) << ", mode "
                                                    << mode << ", cut " << cut << ", capacity "
                                                    << capacity);
                    const Bytes input(
                        packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(cut));
                    std::size_t fastRead = 0;
                    std::size_t generalRead = 0;
                    const std::string fast = Unpack(input, 0, capacity, &fastRead);
                    TextSetSuppressionList(kClassPlain, kNothing);
                    const std::string general = Unpack(input, 0, capacity, &generalRead);
                    TextSetSuppressionList(0, nullptr);
                    EXPECT_EQ(fast, general);
                    EXPECT_EQ(fastRead, generalRead);
                }
            }
        }
    }
    TextSetEncodingMode(2);
}

namespace {

// What TextUnpackWide gives for `packed` read from its start to `cut` bytes: the characters, or
// "(refused)", and how many bytes it read.
std::u16string UnpackWide(const Bytes& packed, std::size_t cut, unsigned flags, std::size_t* read)
{
    std::u16string out(256, u'#');
    const std::uint8_t* cursor = packed.data();
    const char16_t* end = TextUnpackWide(
        out.data(), out.data() + out.size(), cursor, packed.data() + cut, flags);
    *read = static_cast<std::size_t>(cursor - packed.data());
    if (!end)
        return u"(refused)";
    return std::u16string(out.data(), static_cast<std::size_t>(end - out.data()));
}

// The plain road: the engine text TextUnpack writes, read back character by character.
std::u16string UnpackThenRead(
    const Bytes& packed, std::size_t cut, unsigned flags, std::size_t* read)
{
    std::vector<char> text(1024, '#');
    const std::uint8_t* cursor = packed.data();
    TextUnpack(text.data(), text.data() + text.size(), cursor, packed.data() + cut, flags);
    *read = static_cast<std::size_t>(cursor - packed.data());
    char16_t wide[1024];
    TextToWide(text.data(), wide, wide + 1024, 0);
    return wide;
}

// Reads `packed` (to `cut` bytes) with the embedded codes taken; when it is taken, checks it
// against its engine text character by character: the same characters, each ASCII one but the
// backslash that one byte of the engine text, an embedded-code separator reported. Returns
// whether it was taken.
bool ExpectCodesReadAsTheEngineText(const Bytes& packed, std::size_t cut, unsigned flags)
{
    std::u16string out(256, u'#');
    const std::uint8_t* cursor = packed.data();
    bool codes = false;
    const char16_t* end = TextUnpackWide(out.data(), out.data() + out.size(), cursor,
        packed.data() + cut, flags | kPackWideCodes, &codes);
    if (!end) {
        EXPECT_EQ(cursor, packed.data());
        return false;
    }
    const std::u16string_view wide(out.data(), static_cast<std::size_t>(end - out.data()));
    std::vector<char> text(1024, '#');
    const std::uint8_t* plainCursor = packed.data();
    TextUnpack(text.data(), text.data() + text.size(), plainCursor, packed.data() + cut, flags);
    EXPECT_EQ(cursor, plainCursor);
    std::size_t i = 0;
    bool sawCode = false;
    for (const char* p = text.data(); *p;) {
        const TextChar ch = TextReadChar(p, std::strlen(p));
        const char16_t value = TextCharValueOf(ch);
        EXPECT_NE(value, 0) << "a character that reads as none is refused: " << text.data();
        EXPECT_LT(i, wide.size()) << text.data();
        if (value == 0 || i >= wide.size())
            return true;
        EXPECT_EQ(wide[i], value) << text.data();
        if (value < 0x80 && value != u'\\') {
            EXPECT_EQ(ch.length, 1u) << text.data();
        }
        sawCode = sawCode || (ch.length == 1 && *p == 0x02);
        ++i;
        p += ch.length;
    }
    EXPECT_EQ(i, wide.size()) << text.data();
    EXPECT_EQ(codes, sawCode) << text.data();
    return true;
}

} // namespace

// Reading packed text straight to characters gives what its engine text reads as, and stops
// where the unpacking stops; what it refuses is what reads otherwise (embedded codes, a special
// sign's character given by number) or is broken.
TEST(PackedText, WideUnpackingReadsAsTheEngineText)
{
    const struct {
        const char* text;
        int initialClass;
        bool taken;
    } cases[] = {
        {"", 0, true},
        {"abc", 0, true},
        {"plain words, with stops. and-hyphens", 0, true},
        {"Capitals And Digits 0123456789 !", 0, true},
        {"caf\\'e na\\:ive \\@s \\,c", 0, true},
        {"\\u02C8\\u025Bd sl\\u02C8\\u0259\\u028A \\u0000 \\uFFFF", 0, true},
        {"symbols: ;+*/=`'\"?#$%&@()<>[]{}|^_~ \\\\ \t\n", 0, true},
        {"ends in a code \x05", 0, true},
        {"\\'a\\'e\\'i\\`o\\^u \\~n \\-a \\.z \\\"o \\+a \\_e", 0, true},
        {"greek \\ga\\gb and cyrillic \\cd", 0, true},
        {"abc", kAccentGreek, true},
        {"ABC xyz \\'e", kClassSymbol, true},
        {"a \x02"
         "cnote\x05 b",
            0, false},
        {"special signs \\sa\\sc\\sj quoted\\sk, \\sN \\so \\sx", 0, true},
        {"a special sign of no character \\sP", 0, true},
        {"\\u00A8 \\u00B4 \\u2015 \\u2040 next to the signs' characters", 0, true},
        {"the character of a special sign by number \\u2026", 0, false},
        {"\\u00A9", 0, false},
        {"\\u20AC", 0, false},
        {"numbered \\pab \\pZ9, and one of no number \\pa!", 0, true},
        // An initial class the text leaves at once.
        {"abc", kClassSpecial, true},
        {"abc", kClassNumbered, true},
    };
    for (const auto& c : cases) {
        const Bytes packed = Pack(c.text, static_cast<unsigned>(c.initialClass));
        for (std::size_t cut = 0; cut <= packed.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << '"' << c.text << "\" cut at " << cut);
            std::size_t wideRead = 0;
            std::size_t plainRead = 0;
            const std::u16string wide
                = UnpackWide(packed, cut, static_cast<unsigned>(c.initialClass), &wideRead);
            if (cut == packed.size()) {
                EXPECT_EQ(wide != u"(refused)", c.taken);
            }
            if (wide == u"(refused)") {
                EXPECT_EQ(wideRead, 0u);
                continue;
            }
            EXPECT_EQ(wide,
                UnpackThenRead(packed, cut, static_cast<unsigned>(c.initialClass), &plainRead));
            EXPECT_EQ(wideRead, plainRead);
        }
    }
}

// Every letter of the plain, the symbol, the special sign and each accented class reads straight
// as its engine text reads, none refused, and with the embedded codes taken as ExpectCodesReadAsTheEngineText
// checks: the class table of the straight reading holds each of its cells.
TEST(PackedText, WideUnpackingReadsEveryLetterOfEveryClass)
{
    std::vector<int> classes = {kClassPlain, kClassSymbol, kClassSpecial};
    for (int accent = kAccentFirst; accent <= kAccentHebrew; ++accent)
        classes.push_back(accent);
    for (const int cls : classes) {
        for (int letter = 1; letter < kCodeSetClass; ++letter) {
            char text[16] {};
            TextPutLetter(text, cls, letter, 0, text + sizeof(text) - 1);
            if (text[0] == 0)
                continue; // a cell the encoding has no text for
            SCOPED_TRACE(testing::Message() << "class " << cls << " letter " << letter << " \""
                                            << text << '"');
            const Bytes packed = Pack(text);
            std::size_t wideRead = 0;
            std::size_t plainRead = 0;
            EXPECT_EQ(UnpackWide(packed, packed.size(), 0, &wideRead),
                UnpackThenRead(packed, packed.size(), 0, &plainRead));
            EXPECT_EQ(wideRead, plainRead);
            ExpectCodesReadAsTheEngineText(packed, packed.size(), 0);
        }
    }
}

// With the embedded codes taken, a text reads as its engine text with its codes where they stand;
// characters whose escapes read as ASCII characters or as none are refused, at every cut.
TEST(PackedText, WideUnpackingKeepsEmbeddedCodesAsTheEngineText)
{
    const struct {
        const char* text;
        bool taken;
    } cases[] = {
        {"abc", true},
        {"a \x02" "cnote\x05 b", true},
        {"Kurve \x02X.(fem)\x05, Mantel \x02X.(fem)\x05", true},
        {"\x02" "tb\x02_inner\x05 outer\x05", true},
        {"caf\\'e \x02" "c\\'e\x05 \\u02C8x", true},
        {"\\\\ \x02\\\\x\x05", true},
        {"unterminated \x02" "c", true},
        {"\\u0041 written as an escape", false},
        {"\\u0002 and \\u0005", false},
        {"\\u0000", false},
        {"special \\sa sign \x02" "c\\sk\x05", true},
        {"special sign of no character \\sP", false},
        {"special sign by number \\u201A", false},
        {"numbered \\pab \x02" "c\\pZ9\x05", true},
        {"numbered, of no number \\pa!", false},
    };
    for (const auto& c : cases) {
        const Bytes packed = Pack(c.text, 0);
        for (std::size_t cut = 0; cut <= packed.size(); ++cut) {
            SCOPED_TRACE(testing::Message() << '"' << c.text << "\" cut at " << cut);
            const bool taken = ExpectCodesReadAsTheEngineText(packed, cut, 0);
            if (cut == packed.size()) {
                EXPECT_EQ(taken, c.taken);
            }
        }
    }
}

// Streams of codes of every kind, and damaged ones (random bytes): whatever is taken reads as
// the engine text reads and stops where the unpacking stops.
TEST(PackedText, WideUnpackingOfRandomCodesAgreesWithTheEngineText)
{
    std::uint32_t seed = 43;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    // Codes drawn so that runs of plain letters, class pairs and escapes all come up.
    const int kinds[] = {1, 5, 26, 31, 32, 33, 37, 61, 62, 63, 40, 44, 52, 55, 59};
    std::size_t taken = 0;
    std::size_t takenWithCodes = 0;
    for (int round = 0; round < 4000; ++round) {
        Bytes packed;
        if (round % 2 == 0) {
            std::vector<int> codes;
            const std::size_t count = 1 + next() % 40;
            for (std::size_t i = 0; i < count; ++i) {
                const int kind = kinds[next() % std::size(kinds)];
                codes.push_back(kind);
                if (kind >= 40 && kind < 63)
                    codes.push_back(1 + static_cast<int>(next() % 63));
                if (kind == 63)
                    for (int d = 0; d < 4; ++d)
                        codes.push_back(1 + static_cast<int>(next() % (d == 3 ? 20 : 16)));
            }
            codes.push_back(0);
            packed.assign(TextCode6Bytes(codes.size()) + 1, 0);
            for (std::size_t n = 0; n < codes.size(); ++n)
                TextPutCode6(packed.data(), n, codes[n]);
        } else {
            packed.resize(1 + next() % 24);
            for (std::uint8_t& byte : packed)
                byte = static_cast<std::uint8_t>(next());
        }
        const unsigned flags = round % 7 == 0 ? kAccentGrave
            : round % 11 == 0                 ? kClassSpecial
            : round % 13 == 0                 ? kClassSymbol
                                              : 0;
        SCOPED_TRACE(testing::Message() << "round " << round);
        takenWithCodes += ExpectCodesReadAsTheEngineText(packed, packed.size(), flags) ? 1 : 0;
        std::size_t wideRead = 0;
        std::size_t plainRead = 0;
        const std::u16string wide = UnpackWide(packed, packed.size(), flags, &wideRead);
        if (wide == u"(refused)")
            continue;
        ++taken;
        EXPECT_EQ(wide, UnpackThenRead(packed, packed.size(), flags, &plainRead));
        EXPECT_EQ(wideRead, plainRead);
    }
    EXPECT_GT(taken, 1000u);
    EXPECT_GT(takenWithCodes, 200u);
}

// The four digits of a character outside the repertoire, read at once in a long stream: a place
// that holds no digit (0, or above 16) refuses the text wherever it stands, the borrow of a 0
// included; every digit read gives the character the engine text reads as.
TEST(PackedText, WideUnpackingReadsOutsideDigitsOrRefusesThem)
{
    const int places[][4] = {{1, 1, 1, 1}, {16, 16, 16, 16}, {1, 4, 1, 16}, {2, 10, 3, 9}};
    for (const auto& digits : places) {
        for (int place = -1; place < 4; ++place) {
            for (const int bad : {0, 17, 32, 63}) {
                int codes[4] = {digits[0], digits[1], digits[2], digits[3]};
                if (place >= 0)
                    codes[place] = bad;
                // Plain letters in front and behind, so that the digits are read from the window.
                std::vector<int> stream = {1, 2, 3, 63, codes[0], codes[1], codes[2], codes[3]};
                for (int i = 0; i < 12; ++i)
                    stream.push_back(1 + i % 26);
                stream.push_back(0);
                Bytes packed(TextCode6Bytes(stream.size()) + 1, 0);
                for (std::size_t n = 0; n < stream.size(); ++n)
                    TextPutCode6(packed.data(), n, stream[n]);
                SCOPED_TRACE(testing::Message() << digits[0] << ' ' << digits[1] << ' '
                                                << digits[2] << ' ' << digits[3] << " place "
                                                << place << " holds " << bad);
                std::size_t wideRead = 0;
                std::size_t plainRead = 0;
                const std::u16string wide = UnpackWide(packed, packed.size(), 0, &wideRead);
                if (place >= 0) {
                    EXPECT_EQ(wide, u"(refused)");
                    continue;
                }
                EXPECT_EQ(wide, UnpackThenRead(packed, packed.size(), 0, &plainRead));
                EXPECT_EQ(wideRead, plainRead);
            }
        }
    }
}

// Texts that reach every kind of code: letters, blanks and signs, capitals and digits, brackets,
// an embedded code, escapes.
const char* const kEveryCodeTexts[] = {
    "abcdefghijklmnopqrstuvwxyz",
    "a b. c-d, e",
    "Capitals And Digits 0123456789",
    "symbols [x] {y} (z)",
    "a \x02"
    "t=link;ent=x\x05 b",
    "caf\\'e \\u02C8\\u025Bd",
};

// A reader needs a place for every code the input holds, and no more: read into exactly that many
// places (the sanitizers see a write behind them), at every cut, the text reads as with room.
TEST(PackedText, WideUnpackingWritesOnlyThePlacesOfTheCodes)
{
    for (const char* text : kEveryCodeTexts) {
        const Bytes packed = Pack(text, 0);
        for (std::size_t cut = 0; cut <= packed.size(); ++cut) {
            for (const unsigned flags : {0u, kPackWideCodes}) {
                SCOPED_TRACE(
                    testing::Message() << '"' << text << "\" cut at " << cut << " flags " << flags);
                std::u16string roomy(256, u'#');
                const std::uint8_t* roomyCursor = packed.data();
                const char16_t* roomyEnd = TextUnpackWide(roomy.data(), roomy.data() + roomy.size(),
                    roomyCursor, packed.data() + cut, flags);
                const std::size_t places = cut * 4 / 3;
                const auto exact = std::make_unique<char16_t[]>(places);
                const std::uint8_t* cursor = packed.data();
                const char16_t* end = TextUnpackWide(
                    exact.get(), exact.get() + places, cursor, packed.data() + cut, flags);
                ASSERT_EQ(end == nullptr, roomyEnd == nullptr);
                EXPECT_EQ(cursor, roomyCursor);
                if (!end)
                    continue;
                EXPECT_EQ(
                    std::u16string_view(exact.get(), static_cast<std::size_t>(end - exact.get())),
                    std::u16string_view(
                        roomy.data(), static_cast<std::size_t>(roomyEnd - roomy.data())));
            }
        }
    }
}

// What TextUnpackWideField gives for `packed` read from its start to `cut` bytes, as UnpackWide
// gives it, and whether it saw an embedded code.
std::u16string UnpackWideField(const Bytes& packed, std::size_t cut, std::size_t* read, bool* codes)
{
    std::u16string out(256, u'#');
    const std::uint8_t* cursor = packed.data();
    const char16_t* end = TextUnpackWideField(
        out.data(), out.data() + out.size(), cursor, packed.data() + cut, 0, *codes);
    *read = static_cast<std::size_t>(cursor - packed.data());
    if (!end)
        return u"(refused)";
    return std::u16string(out.data(), static_cast<std::size_t>(end - out.data()));
}

// With the slack behind the input, the bytes there are read but never taken: at every cut, with
// the text's own bytes behind the cut and then bytes of every bit set, or with zero bytes, a text
// reads as it reads without the slack, or is refused as it is, and the reader stops in the same
// place; so does the reader of a display read's fields (the codes taken, with the slack).
TEST(PackedText, WideUnpackingWithSlackReadsAsWithout)
{
    std::vector<const char*> texts(std::begin(kEveryCodeTexts), std::end(kEveryCodeTexts));
    texts.insert(texts.end(), {"Haus", "ab"});
    for (const char* text : texts) {
        const Bytes packed = Pack(text, 0);
        for (std::size_t cut = 0; cut <= packed.size(); ++cut) {
            for (const std::uint8_t filler : {std::uint8_t {0xFF}, std::uint8_t {0}}) {
                Bytes input(packed);
                if (filler == 0)
                    std::fill(input.begin() + static_cast<std::ptrdiff_t>(cut), input.end(), 0);
                input.resize(packed.size() + kPackSlackBytes, filler);
                for (const unsigned flags : {0u, kPackWideCodes}) {
                    SCOPED_TRACE(testing::Message() << '"' << text << "\" cut at " << cut
                                                    << " filler " << int {filler} << " flags "
                                                    << flags);
                    std::size_t read = 0;
                    const std::u16string expected = UnpackWide(input, cut, flags, &read);
                    std::size_t slackRead = 0;
                    EXPECT_EQ(UnpackWide(input, cut, flags | kPackWideSlack, &slackRead), expected);
                    EXPECT_EQ(slackRead, read);
                    if (flags != kPackWideCodes)
                        continue;
                    std::u16string out(256, u'#');
                    const std::uint8_t* cursor = input.data();
                    bool codes = false;
                    TextUnpackWide(out.data(), out.data() + out.size(), cursor, input.data() + cut,
                        flags | kPackWideSlack, &codes);
                    std::size_t fieldRead = 0;
                    bool fieldCodes = false;
                    EXPECT_EQ(UnpackWideField(input, cut, &fieldRead, &fieldCodes), expected);
                    EXPECT_EQ(fieldRead, read);
                    EXPECT_EQ(fieldCodes, codes);
                }
            }
        }
    }
}

// Only the escape mode without suppression lists reads packed text straight to characters.
TEST(PackedText, WideUnpackingOnlyInTheEscapeMode)
{
    EXPECT_TRUE(TextWideUnpackable());
    for (const int mode : {1, 3, 4, 5}) {
        TextSetEncodingMode(mode);
        EXPECT_FALSE(TextWideUnpackable()) << mode;
    }
    TextSetEncodingMode(2);
    static const std::uint8_t kLetters[] = {1, 0};
    TextSetSuppressionList(kAccentGrave, kLetters);
    EXPECT_FALSE(TextWideUnpackable());
    TextSetSuppressionList(0, nullptr);
    EXPECT_TRUE(TextWideUnpackable());
}
