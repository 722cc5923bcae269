/*
 * Tests the text form of a registry tree in both directions, FormatRegText for writing and
 * ParseRegText for reading. ValueCases() supplies values together with the line each should
 * become; the round-trip test and the damage test both build their trees from it. Other tests feed
 * in text as a person might type it, empty text, and broken text with the line the error should
 * name. The last test cuts and damages a good file at every position and demands either a proper
 * error or a tree that can be written and read again without change.
 */
#include "platform/reg/RegText.h"

#include "platform/base/Utf.h"
#include "platform/reg/Registry.h"
#include "tests/platform/reg/RegistryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using regtest::Bytes;
using regtest::WideBytes;

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

// Compares by position, so values and subkeys must come in the same order in both trees. The sizes
// are asserted before each loop, because a shorter actual list would otherwise be read past its
// end. Such an ASSERT leaves only this call, and the comparison of the parent's other subkeys goes
// on. The nested traces spell out the path to the key that differs.
void ExpectSameTree(const RegKey& expected, const RegKey& actual)
{
    SCOPED_TRACE(WideToUtf8(expected.Name()));
    EXPECT_EQ(actual.Name(), expected.Name());
    ASSERT_EQ(actual.Values().size(), expected.Values().size());
    for (std::size_t i = 0; i < expected.Values().size(); ++i) {
        EXPECT_EQ(actual.Values()[i].name, expected.Values()[i].name);
        EXPECT_EQ(actual.Values()[i].type, expected.Values()[i].type);
        EXPECT_EQ(actual.Values()[i].data, expected.Values()[i].data);
    }
    ASSERT_EQ(actual.SubkeyCount(), expected.SubkeyCount());
    for (std::size_t i = 0; i < expected.SubkeyCount(); ++i)
        ExpectSameTree(expected.SubkeyAt(i), actual.SubkeyAt(i));
}

struct ValueCase {
    const char* what;
    std::u16string name;
    DWORD type;
    Bytes data;
    const char* line; // the line the file holds for it (its start when long)
};

std::vector<ValueCase> ValueCases()
{
    Bytes large(200);
    // The cast keeps the low eight bits: 0, 7, 14 and 21 give the 00,07,0e,15 expected below, and
    // 37 * 7 = 259 wraps to 3.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<std::uint8_t>(i * 7);
    // Text is written in quotes only if that loses nothing. A line feed, an odd byte count or a
    // NUL in the middle sends it to hex(1), with the terminating NUL spelled out as 00,00. Other
    // types carry their number in hexadecimal, so type 11 becomes hex(b), while REG_BINARY is
    // plain hex. A REG_DWORD is stored lowest byte first: 1, 2, 3, 0xF4 reads dword:f4030201. With
    // two bytes instead of four it falls back to hex(4).
    return {
        {"plain text", u"Name", REG_SZ, WideBytes(u"plain"), "\"Name\"=\"plain\""},
        {"quotes and backslashes", u"Say \"hi\"", REG_SZ, WideBytes(u"C:\\dir\\\"x\""),
            "\"Say \\\"hi\\\"\"=\"C:\\\\dir\\\\\\\"x\\\"\""},
        {"non-ASCII", u"Jméno", REG_SZ, WideBytes(u"Žluťoučký кот \U0001F600"),
            "\"Jm\xC3\xA9no\"=\"\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD \xD0\xBA\xD0\xBE\xD1\x82 "
            "\xF0\x9F\x98\x80\""},
        {"default value", u"", REG_SZ, WideBytes(u"default"), "@=\"default\""},
        {"empty text", u"Empty", REG_SZ, WideBytes(u""), "\"Empty\"=\"\""},
        {"tab stays text", u"Tab", REG_SZ, WideBytes(u"a\tb"), "\"Tab\"=\"a\tb\""},
        {"line feed goes hex", u"Lines", REG_SZ, WideBytes(u"a\nb"),
            "\"Lines\"=hex(1):61,00,0a,00,62,00,00,00"},
        {"odd byte count goes hex", u"Odd", REG_SZ, Bytes {0x41, 0x00, 0x42},
            "\"Odd\"=hex(1):41,00,42"},
        {"NUL inside goes hex", u"Nul", REG_SZ, Bytes {0x41, 0, 0, 0, 0x42, 0, 0, 0},
            "\"Nul\"=hex(1):41,00,00,00,42,00,00,00"},
        {"expandable", u"Path", REG_EXPAND_SZ, WideBytes(u"%A%"),
            "\"Path\"=hex(2):25,00,41,00,25,00,00,00"},
        {"multi", u"List", REG_MULTI_SZ, Bytes {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0},
            "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00"},
        {"dword", u"Count", REG_DWORD, Bytes {10, 0, 0, 0}, "\"Count\"=dword:0000000a"},
        {"dword top bit", u"Big", REG_DWORD, Bytes {1, 2, 3, 0xF4}, "\"Big\"=dword:f4030201"},
        {"short dword", u"Short", REG_DWORD, Bytes {1, 2}, "\"Short\"=hex(4):01,02"},
        {"empty binary", u"None", REG_BINARY, Bytes {}, "\"None\"=hex:"},
        {"long binary wraps", u"Blob", REG_BINARY, large, "\"Blob\"=hex:00,07,0e,15,"},
        {"other type", u"Q", 11, Bytes {1, 2, 3, 4, 5, 6, 7, 8}, "\"Q\"=hex(b):01,02,03,04"},
    };
}

TEST(RegText, ValuesRoundTripInTheirForms)
{
    RegKey root(u"HKEY_CURRENT_USER");
    bool created = false;
    RegKey& key = root.AddSubkey(u"Software", created).AddSubkey(u"Kelvor", created);
    for (const ValueCase& c : ValueCases())
        key.SetValue(c.name, c.type, c.data);
    // A key without values or subkeys would vanish on reading back unless it got a line of its
    // own.
    root.AddSubkey(u"Empty key", created);
    // Values directly on the root need a section too, although the root is not a subkey of
    // anything.
    root.SetValue(u"AtRoot", REG_DWORD, Bytes {0, 0, 0, 0});

    const std::string text = FormatRegText(kRoot, root);
    for (const ValueCase& c : ValueCases()) {
        SCOPED_TRACE(c.what);
        // The line feed in front ties the match to the start of a line. The end is left open, as
        // the long cases give only the beginning of theirs.
        EXPECT_NE(text.find(std::string("\n") + c.line), std::string::npos) << text;
    }
    EXPECT_NE(text.find("\n[HKEY_CURRENT_USER\\Empty key]\n"), std::string::npos);
    // Walks the text line by line, with end - start as the length without the line feed. The
    // 200-byte value takes about 600 characters in hex, so it passes only if it is broken over
    // several lines.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 80u) << "a line longer than a person reads";

    auto parsed = ParseRegText(kRoot, text);
    ASSERT_TRUE(parsed) << parsed.error().reason;
    ExpectSameTree(root, **parsed);
    // Writing the parsed tree again must give the identical text, so saving an unchanged tree does
    // not alter the file.
    EXPECT_EQ(FormatRegText(kRoot, **parsed), text);
}

TEST(RegText, ReadsWhatAPersonWrites)
{
    // Packs the liberties a person may take into one text: a byte order mark, CRLF line ends,
    // comments before the header and between values, spaces around the equals sign, keywords and
    // root in another case, single hex digits, and a value continued on an indented line.
    const std::string text = "\xEF\xBB\xBF; settings kept by hand\r\n"
                             "Windows Registry Editor Version 5.00\r\n"
                             "\r\n"
                             "[hkey_current_user\\Software\\B]\r\n"
                             "\"Text\" = \"one\"\r\n"
                             "  ; an indented comment\r\n"
                             "\"Bytes\"=HEX:0A, b,\\\r\n"
                             "    FF\r\n"
                             "\"Word\"=DWORD:A\r\n"
                             "[HKEY_CURRENT_USER\\Software\\A]\r\n"
                             "@=\"first\"\r\n"
                             "[HKEY_CURRENT_USER\\SOFTWARE\\a]\r\n"
                             "@=\"last wins\"\r\n";
    auto parsed = ParseRegText(kRoot, text);
    ASSERT_TRUE(parsed) << parsed.error().line << ": " << parsed.error().reason;
    const RegKey& root = **parsed;
    ASSERT_EQ(root.SubkeyCount(), 1u);
    const RegKey& software = root.SubkeyAt(0);
    // Three sections give two subkeys, because SOFTWARE\a and Software\A are the same key when
    // case is ignored. A comes first although B stands first in the file, so the order is by name
    // and not by appearance.
    ASSERT_EQ(software.SubkeyCount(), 2u);
    // The spelling met first is kept; the later section in lower case adds its values without
    // renaming the key.
    EXPECT_EQ(software.SubkeyAt(0).Name(), u"A");
    ASSERT_EQ(software.SubkeyAt(0).Values().size(), 1u);
    // Both sections set the default value, and the later one replaces the earlier instead of
    // adding a second.
    EXPECT_EQ(software.SubkeyAt(0).Values()[0].data, WideBytes(u"last wins"));
    const RegKey& b = software.SubkeyAt(1);
    ASSERT_EQ(b.Values().size(), 3u);
    // Looked up in lower case while the file says Text: value names ignore case as well.
    EXPECT_EQ(b.FindValue(u"text")->data, WideBytes(u"one"));
    // The lone b counts as 0B, and the FF after the backslash and line break belongs to the same
    // list.
    EXPECT_EQ(b.FindValue(u"bytes")->data, (Bytes {0x0A, 0x0B, 0xFF}));
    // DWORD:A is hexadecimal without leading zeros, so it means 10 and is stored as 0A 00 00 00.
    EXPECT_EQ(b.FindValue(u"word")->data, (Bytes {10, 0, 0, 0}));
}

TEST(RegText, EmptyTextIsAnEmptyRoot)
{
    // Text with nothing in it needs no header, unlike the case below where a key line comes first
    // and is refused.
    for (const char* text : {"", "\n\n", "Windows Registry Editor Version 5.00\n"}) {
        auto parsed = ParseRegText(kRoot, text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ((*parsed)->SubkeyCount(), 0u);
        EXPECT_TRUE((*parsed)->Values().empty());
    }
}

TEST(RegText, RejectsDamagedText)
{
    const std::string header = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K]\n";
    struct Damaged {
        const char* what;
        std::string text;
        // Counted from 1. When a value runs over a line end, as in the text over two lines or the
        // hex list continued past the end, the expected number is that of the line where the value
        // begins.
        std::size_t line;
    };
    const Damaged cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\K]\n", 1},
        {"other version", "REGEDIT4\n", 1},
        {"value before any key", "Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n", 2},
        {"other root", "Windows Registry Editor Version 5.00\n[HKEY_LOCAL_MACHINE\\K]\n", 2},
        {"deleting a key", "Windows Registry Editor Version 5.00\n[-HKEY_CURRENT_USER\\K]\n", 2},
        {"empty key name", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\\\K]\n", 2},
        {"unclosed key line", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\K\n", 2},
        {"unclosed text", header + "\"a\"=\"b\n", 3},
        {"text over two lines", header + "\"a\"=\"b\nc\"\n", 3},
        {"unknown escape", header + "\"a\"=\"C:\\dir\"\n", 3},
        {"no '='", header + "\"a\" \"b\"\n", 3},
        {"deleting a value", header + "\"a\"=-\n", 3},
        {"junk after text", header + "\"a\"=\"b\" c\n", 3},
        {"stray line", header + "a=b\n", 3},
        {"dword too long", header + "\"a\"=dword:123456789\n", 3},
        {"dword empty", header + "\"a\"=dword:\n", 3},
        {"dword junk", header + "\"a\"=dword:12x\n", 3},
        {"bad hex byte", header + "\"a\"=hex:0g\n", 3},
        {"hex byte too long", header + "\"a\"=hex:123\n", 3},
        {"hex trailing comma", header + "\"a\"=hex:12,\n", 3},
        {"hex continued past the end", header + "\"a\"=hex:12,\\\n", 3},
        {"hex type unclosed", header + "\"a\"=hex(2:00\n", 3},
        {"unknown data form", header + "\"a\"=qword:1\n", 3},
        {"control character", header + "\"a\x01\"=\"b\"\n", 3},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.what);
        auto parsed = ParseRegText(kRoot, c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().line, c.line);
        EXPECT_FALSE(parsed.error().reason.empty());
    }
}

// Every cut and every damaged byte of a good file gives a tree or a clean error; the sanitizers
// catch a read past the text.
TEST(RegText, SurvivesCutAndDamagedText)
{
    // The key names contain a quote and a closing bracket, characters that have a meaning of their
    // own in the file, so the writer and the reader must agree on them inside a key line too.
    RegKey root(u"HKEY_CURRENT_USER");
    bool created = false;
    RegKey& key = root.AddSubkey(u"Soft\"ware", created).AddSubkey(u"K]", created);
    for (const ValueCase& c : ValueCases())
        key.SetValue(c.name, c.type, c.data);
    const std::string good = FormatRegText(kRoot, root);
    // A text either fails with a reason and the line reading stopped at, or reads as a tree that
    // writes out and reads back exactly.
    const auto judge = [](std::string_view text) {
        const auto parsed = ParseRegText(kRoot, text);
        if (!parsed.has_value()) {
            const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
            EXPECT_GE(parsed.error().line, 1u);
            EXPECT_LE(parsed.error().line, lines + 1);
            EXPECT_FALSE(parsed.error().reason.empty());
            return;
        }
        // The tree is not compared with the original, since a cut at a line end can leave a valid
        // file with fewer values. What must hold is that anything accepted survives being written
        // and read again.
        const std::string written = FormatRegText(kRoot, **parsed);
        const auto again = ParseRegText(kRoot, written);
        ASSERT_TRUE(again.has_value()) << again.error().reason;
        EXPECT_EQ(FormatRegText(kRoot, **again), written);
    };
    // Covers every cut from the empty text to one byte short of the whole.
    for (std::size_t size = 0; size < good.size(); ++size) {
        SCOPED_TRACE(size);
        judge(std::string_view(good).substr(0, size));
    }
    // Characters that could upset the reader's structure: quote, escape, line end, NUL and key
    // bracket, and with \xFF a byte that never occurs in valid UTF-8.
    const char damage[] = {'"', '\\', '\n', '\0', '[', '\xFF'};
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (char c : damage) {
            // The damaging byte is shown as a number because some of them, such as NUL and the
            // line feed, would not be readable in the trace.
            SCOPED_TRACE(testing::Message() << at << " " << int(c));
            // A fresh copy each time, so only one byte differs from the good text. Where that byte
            // was already the same character, the text stays good and is simply judged as such.
            std::string bad = good;
            bad[at] = c;
            judge(bad);
        }
    }
}

} // namespace
