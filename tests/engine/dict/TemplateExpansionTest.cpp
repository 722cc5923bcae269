/*
 * Expands entry templates into display mark-up in a bounded UTF-16 buffer and compares the text
 * with what is expected. Expand sets up an output state from an Expansion (view, hit words, list
 * codes, capacity), runs one template over a value and an optional second value, and returns what
 * was written. The tests go from literals and conditions through embedded codes and the marking of
 * hit words to cut outputs. Others call the template text parser, the limit expressions and the
 * morphology property string directly. One test runs the full-text index writer over the same
 * values, because word numbers must agree between the index and the display.
 */
#include "engine/dict/TemplateExpansion.h"

#include "engine/dict/DescriptionText.h"
#include "engine/dict/DictDescription.h"
#include "engine/dict/LimitExpr.h"
#include "tools/ftxwriter/FtxWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Expected mark-up written with "|" for the code character.
std::u16string Markup(std::string_view text)
{
    // Going through unsigned char keeps a byte such as 0xE9 at U+00E9; where char is signed, a
    // direct conversion would give U+FFE9.
    std::u16string out;
    for (char c : text)
        out += c == '|' ? kMarkupCode : static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

constexpr int kFieldId = 1;

// The defaults describe the plainest case: no view, no hit words and room for 511 characters plus
// a terminator.
struct Expansion {
    const DictView* view = nullptr;
    std::vector<EntrHitWord> hits;
    std::string_view listCodes;
    std::size_t capacity = 512;
};

std::u16string Expand(
    const Expansion& setup, const char* templ, const char* value, const char* second = nullptr)
{
    // No terminator is relied on: the text is taken up to the returned end, and the # filling
    // would show up if that end lay too far.
    std::u16string buffer(setup.capacity, u'#');
    EntrOutput state;
    state.out = buffer.data();
    state.end = buffer.data() + buffer.size();
    state.view = setup.view;
    state.hits = setup.hits;
    state.listCodes = setup.listCodes;
    char16_t* end = EntrExpandTemplate(kFieldId, state, templ, value, second);
    // The end is reported twice, as the result and in the state, and the two must agree so that a
    // following template continues at the right place.
    EXPECT_EQ(end, state.out);
    EXPECT_LT(end, buffer.data() + buffer.size()) << "a place stays for the terminator";
    return std::u16string(buffer.data(), end);
}

DictDescription CodeView()
{
    DictDescription d;
    // The codes are spread over three sections, so lookups in each can be tried: c and B under
    // #emph, the two-letter tb under #list, and x under #mtra, which a value reaches through the M
    // code.
    ParseDictDescriptionText("View: codes\n#emph\nc: (%s)\nB: |b+%s|b.\n#list\ntb: <%s>\n#mtra\n"
                             "x: [%s]\n\n",
        d);
    return d;
}

TEST(TemplateExpansion, LiteralsConditionsAndCodes)
{
    const Expansion plain;
    // "?=" compares the whole value, so "abcd" and "ab" both fail against "abc". Several "?+"
    // tests are each tried: "abc" passes "a" and "ab" and gives "AAB", and the "?-" branch shows
    // when none has passed. "?^" looks at the kind of the first character, and an empty value has
    // none. An unknown test such as "?*" fails, and an unknown "%x" or a lone "%" at the end
    // writes nothing.
    const struct {
        const char* templ;
        const char* value;
        const char* second;
        const char* expected;
    } cases[] = {
        {"%%", "v", nullptr, "%"},
        {"a%?b%|c", "v", nullptr,
            "a?b\x01"
            "c"},
        {"|b+%s|b.", "word", nullptr, "|b+word|b."},
        {"?=abc?yes?-no?.!", "abc", nullptr, "yes!"},
        {"?=abc?yes?-no?.!", "abcd", nullptr, "no!"},
        {"?=abc?yes?-no?.!", "ab", nullptr, "no!"},
        {"?+a?A?+ab?AB?-none?.!", "abc", nullptr, "AAB!"},
        {"?+a?A?+ab?AB?-none?.!", "xyz", nullptr, "none!"},
        {"?+x%?y?q?.", "x?yz", nullptr, "q"},
        {"?^L?low?-other?.", "abc", nullptr, "low"},
        {"?^U?up?-other?.", "Abc", nullptr, "up"},
        {"?^N?digit?-other?.", "7a", nullptr, "digit"},
        {"?^N?digit?-other?.", "", nullptr, "other"},
        {"?*x?never?-else?.", "x", nullptr, "else"},
        {"%c|%r", "hello", nullptr, "h|hello"},
        {"%s/%t", "a", "b", "a/b"},
        {"%s/%t", "a", nullptr, "a/"},
        {"%x%s%", "v", nullptr, "v"},
        {"%s", "\\'ecole", nullptr,
            "\xE9"
            "cole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.templ << " with " << c.value);
        // \x01 stands for a plain bar ("%|"), "|" for the code character.
        std::u16string want = Markup(c.expected);
        std::replace(want.begin(), want.end(), u'\x01', u'|');
        EXPECT_EQ(Expand(plain, c.templ, c.value, c.second), want);
    }
    // A missing template or a missing value gives an empty text, not a failure.
    EXPECT_EQ(Expand(plain, nullptr, "v"), u"");
    EXPECT_EQ(Expand(plain, "%s", nullptr), u"");
}

TEST(TemplateExpansion, EmbeddedCodesUseTheViewsTemplatesOrTheDefaults)
{
    DictDescription d = CodeView();
    Expansion setup;
    setup.view = d.views[0].get();
    // Byte 02 opens a code and byte 05 ends it; the letter behind 02 picks the template, and the
    // rest is the value given to it. A dot ends a two-letter name, so "tb.in" gives "in" to the
    // template of tb. After M, the next letter is looked up in the morphology table, which turns
    // "Mxm" into "[m]".
    const struct {
        const char* what;
        const char* value;
        const char* expected;
    } cases[] = {
        {"a view template",
            "x \x02"
            "cnote\x05 y",
            "x (note) y"},
        {"the default of E",
            "x \x02"
            "Eemph\x05 y",
            "x |yE|s1emph|s.|y. y"},
        {"the default of '", "\x02'plain\x05", "plain"},
        {"no template: nothing", "x \x02Zlost\x05 y", "x  y"},
        {"a two-letter code and its dot", "\x02tb.in\x05", "<in>"},
        {"a morphology-table code", "\x02Mxm\x05", "[m]"},
        {"nested codes",
            "\x02"
            "c\x02"
            "Bb\x05 a\x05",
            "(|b+b|b. a)"},
        {"a code without its end stops at the value's end",
            "a \x02"
            "Eab",
            "a |yE|s1ab|s.|y."},
        {"a code at the very end", "a\x02", "a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Expand(setup, "%s", c.value), Markup(c.expected));
    }
    // Two hundred codes are opened and none is ended. The innermost word must still appear within
    // the 511 characters that the default buffer allows.
    std::string deep;
    for (int i = 0; i < 200; ++i)
        deep += "\x02"
                "c";
    deep += "core";
    const std::u16string nested = Expand(setup, "%s", deep.c_str());
    EXPECT_NE(nested.find(u"core"), std::u16string::npos) << "deep nesting ends as plain text";

    // Without a view the defaults still apply; code templates the view gains after its first
    // use replace a default and give a letter without one its template.
    EXPECT_EQ(Expand(Expansion {}, "%s",
                  "\x02"
                  "Eemph\x05 \x02"
                  "cnote\x05"),
        Markup("|yE|s1emph|s.|y. "));
    ASSERT_TRUE(DictAddTemplate(*d.views[0], kSectionEmph, "E", "{%s}"));
    ASSERT_TRUE(DictAddTemplate(*d.views[0], kSectionEmph, "Z", "<%s>"));
    EXPECT_EQ(Expand(setup, "%s",
                  "\x02"
                  "Eemph\x05 \x02Zfound\x05"),
        Markup("{emph} <found>"));
}

TEST(TemplateExpansion, HitWordsAreMarked)
{
    const DictDescription d = CodeView();
    Expansion setup;
    setup.view = d.views[0].get();
    // A hit names its place by the field id shifted into the upper bits, and its word by a number
    // that starts at 1. A separate flag bit stands for the second value.
    const std::uint32_t position = static_cast<std::uint32_t>(kFieldId) << kFieldPositionFieldShift;
    setup.hits = {{position, 2}, {position | kFieldPositionSecond, 1}};
    // A comma ends a word without being part of it, so word 2 is "two" and the closing mark comes
    // before the comma.
    EXPECT_EQ(Expand(setup, "%s", "one two,three"), Markup("one |c!two|c.,three"));
    EXPECT_EQ(Expand(setup, "%s|%t", "one", "eins zwei"), Markup("one||c!eins|c. zwei"));
    // A code named in listCodes does not break the word around it: "a" is word 1, and "b(x)y" is
    // word 2 and gets a single pair of marks.
    setup.listCodes = "c";
    EXPECT_EQ(Expand(setup, "%s",
                  "a b\x02"
                  "cx\x05y"),
        Markup("a |c!b(x)y|c."))
        << "one word";
}

// The full-text index names a word by its number in the field's value (tools/ftxwriter): the
// display marks that word, after links, labels and notes too. Each word the writer numbers is
// marked alone when hit; the words of labels, notes and a link's target name have no number.
TEST(TemplateExpansion, HitMarksFollowTheIndexNumbering)
{
    DictDescription d;
    // The r template writes its value twice, first inside the link's attribute and then as shown
    // text. A mark may go only into the second, or the link's target would be damaged.
    ParseDictDescriptionText("View: codes\n#emph\nr: |A{t=link;ent=%r}|b+%s|b.|A.\nc: (%s)\n"
                             "n: [%s]\nL: |A{t=link;ent=%s}\nE: |A.\n\n",
        d);
    Expansion setup;
    setup.view = d.views[0].get();
    const std::uint32_t field = static_cast<std::uint32_t>(kFieldId) << kFieldPositionFieldShift;
    const struct {
        const char* what;
        std::string value;
        std::vector<std::string> words; // in the writer's order
    } cases[] = {
        {"links", "see \x02rhouse music\x05 and \x02rhome\x05 too",
            {"see", "house", "music", "and", "home", "too"}},
        {"a label and a note", "go \x02" "cv, intr\x05 away \x02" "nugs., fig.\x05 now",
            {"go", "away", "now"}},
        {"a target name before the link's text", "\x02" "Lhouse\x05the house\x02" "E\x05 stands",
            {"the", "house", "stands"}},
        {"a label inside a link", "a \x02rb \x02" "cc d\x05 e\x05 f", {"a", "b", "e", "f"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FtxDictionaryWords written;
        // Numbering starts from the position given here, so the first word of the value gets 1, as
        // in the hits.
        FtxPosting at;
        at.entry = 1;
        at.position = 1;
        FtxAddText(written, c.value, at);
        // The strings start out empty, so a number the writer left out shows up as a gap in the
        // comparison below.
        std::vector<std::string> numbered(c.words.size());
        for (const auto& [key, word] : written.words) {
            for (const FtxPosting& posting : word.postings) {
                // The range is asserted before the position is used as an index; the words are
                // stored by key, so their positions put them back in text order.
                ASSERT_GE(posting.position, 1u);
                ASSERT_LE(posting.position, numbered.size());
                numbered[posting.position - 1] = word.text;
            }
        }
        EXPECT_EQ(numbered, c.words);
        // Each word is hit alone, so a display that counts differently from the writer marks the
        // wrong word at that position.
        for (std::uint32_t position = 1; position <= numbered.size(); ++position) {
            setup.hits = {{field, position}};
            const std::u16string markup = Expand(setup, "%s", c.value.c_str());
            const std::u16string open = Markup("|c!");
            const std::size_t mark = markup.find(open);
            ASSERT_NE(mark, std::u16string::npos) << position;
            const std::size_t from = mark + open.size();
            const std::size_t close = markup.find(Markup("|c."), from);
            ASSERT_NE(close, std::u16string::npos);
            EXPECT_EQ(markup.substr(from, close - from),
                std::u16string(numbered[position - 1].begin(), numbered[position - 1].end()))
                << position;
            // The search goes on from the closing mark, so a second marked word anywhere behind
            // the first is found.
            EXPECT_EQ(markup.find(open, close), std::u16string::npos) << "one word marked";
        }
    }
}

// Typographic signs kept as escapes in engine text (quotes, dashes, the ellipsis) are shown as
// their characters, like every other special sign.
TEST(TemplateExpansion, TypographicSignsShowAsCharacters)
{
    // Exactly one letter after "\s" belongs to the escape: "\sbja" is a low quote followed by
    // "ja". The expected texts are UTF-16 and skip Markup, which takes single bytes only. A plain
    // "(c)" and apostrophe must stay as they are.
    const struct {
        const char* value;
        std::u16string expected;
    } cases[] = {
        {"a\\sab (c) d's", u"a\u201Ab (c) d's"},
        {"Haupt\\sc", u"Haupt\u2026"},
        {"\\sbja\\sj, \\sm \\sf \\sg\\sh\\si\\sk\\sl\\sn\\sp",
            u"\u201Eja\u201C, \u2013 \u2030 \u2039\u2018\u2019\u201D\u2022\u2014\u203A"},
        {"\\sz\\so", u"\u00AB\u2122"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Expand(Expansion {}, "%s", c.value), c.expected);
    }
}

// Without hit words a value's words go straight to the output; with hits they are gathered
// first. A hit that names no word of the value takes the gathering road without marking
// anything, so both roads must write the same text: escapes, code-page bytes, embedded codes,
// separators, empty and long values, and outputs cut anywhere.
TEST(TemplateExpansion, DirectAndGatheredWordsAgree)
{
    const DictDescription d = CodeView();
    // A single word of 700 letters is far longer than the small outputs below, so it is cut in the
    // middle, while the largest output holds it whole.
    const std::string longValue = std::string(700, 'w') + " tail, end";
    const char* values[] = {"", "one", "one two,three (four) [five]", "a\\\\b \\\\",
        "\\:a\\'e \\u02C8x\\u4E00 \\pab", "\\sc \\sa\\sz", "\\", "\\u12", "caf\\'e-cr\\^eme",
        "\xE9t\xE9 \xFC\xDF", "a\\x02cnote\\x05b",
        "x \x02"
        "cnote\x05 y \x02"
        "Bbold\x05",
        "\x02"
        "tbpair\x05",
        "\x02"
        "E.e\x05\x02"
        "Q.unknown\x05z",
        "\x01"
        "a\x03\x1F",
        "!?\"'#%*+=~`{}/:;", longValue.c_str(),
        // ASCII is written sixteen bytes at a time: escapes, codes and upper-half bytes on both
        // sides of a block's edge.
        "abcdefghijklmno\\'e pqrstuvwxyz0123456789 ABCDEFGHIJKLMNOPQRSTUVWXYZ tail",
        "abcdefghijklmnop\x02"
        "cnote\x05 0123456789abcdefghijklmnopq\xE9rstuvwxyz",
        "0123456789abcdef0123456789abcdef\x02"
        "Bbold words here\x05 0123456789abcdef0",
        "ab\\'cdefghijklmnopqrstu vwx\\u02C8yzabcdefghijklmnop\xE9q\\u0259rstuvwxyzabcdefgh",
        // "\u" escapes inside blocks: good, zero, bad and cut ones, and one after another.
        "abcdefghijklm\\u02C8\\u0259nopqrstuvwxyz0123456789 \\u0000abcdefghijklmnopqrstuv",
        "abcdefghijklmnopq\\u12G4rstuvwxyzabcdefghijklmno\\sc abcdefghijklmnopqrst\\u02C"};
    // Between them the templates place the value alone, inside codes, beside a second value,
    // behind a condition, after its own first character, and after a long literal that can fill a
    // small buffer by itself.
    const char* templates[] = {"%s", "|b+%s|b.", "[%s]%t", "?^L?low: %s?-%r?.", "%c%s",
        "|l1 literal text|l. of a template %% and %? %|%s|x"};
    for (const char* templ : templates) {
        for (const char* value : values) {
            // One place always goes to the terminator, so 17 leaves room for exactly one block of
            // sixteen and 33 for exactly two. The sizes 13 and 18 fall on either side of the first
            // block, and 1 leaves no room for text.
            for (const std::size_t capacity : {std::size_t {1}, std::size_t {5}, std::size_t {13},
                     std::size_t {17}, std::size_t {18}, std::size_t {33}, std::size_t {2048}}) {
                // The value is cut to 24 characters so that a failure on the long one stays
                // readable.
                SCOPED_TRACE(std::string(templ) + " / " + std::string(value).substr(0, 24)
                    + " / " + std::to_string(capacity));
                Expansion direct;
                direct.view = d.views[0].get();
                direct.capacity = capacity;
                Expansion gathered = direct;
                // With all bits set, the position differs from that of field 1, so the hit list is
                // not empty and yet matches nothing.
                gathered.hits = {{0xFFFFFFFFu, 1}};
                EXPECT_EQ(Expand(direct, templ, value, "sec ond"),
                    Expand(gathered, templ, value, "sec ond"));
            }
        }
    }
}

TEST(TemplateExpansion, OptionalGroupsCountTemplatesWithValues)
{
    std::u16string buffer(64, u'\0');
    EntrOutput state;
    state.out = buffer.data();
    state.end = buffer.data() + buffer.size();
    // At depth 1 the count for the open group is kept in the first element of written.
    state.groupDepth = 1;
    state.fieldPosition = 0x12345;
    // "y" is not "x", so the condition writes nothing, but the template had a value and the
    // group's count still rises to 1.
    EntrExpandTemplate(5, state, "?=x?shown?.", "y", nullptr);
    EXPECT_EQ(state.written[0], 1u) << "counted whatever the conditions let through";
    // Neither a call without a template nor one without a value counts, so the group stays at 1.
    EntrExpandTemplate(5, state, nullptr, "y", nullptr);
    EntrExpandTemplate(5, state, "%s", nullptr, nullptr);
    EXPECT_EQ(state.written[0], 1u);
    EXPECT_EQ(state.fieldPosition, 0x12345u) << "the field id is restored";
}

TEST(TemplateExpansion, OutputStaysInsideItsBuffer)
{
    const DictDescription d = CodeView();
    Expansion setup;
    setup.view = d.views[0].get();
    // Six places hold five characters and the terminator: three for the opening code, then "a" and
    // a space. The rest is lost, the closing code included.
    setup.capacity = 6;
    EXPECT_EQ(Expand(setup, "|b+%s|b.",
                  "a long value \x02"
                  "cnote\x05"),
        Markup("|b+a "));
    // The only place is kept for the terminator, so not even the first literal fits.
    setup.capacity = 1;
    EXPECT_EQ(Expand(setup, "abc%s", "v"), u"");
}

TEST(TemplateExpansion, ParseTemplateTextStops)
{
    // The cursor is left on the character that stopped the scan, not behind it: in "x?+a?" it
    // stays at 1, on the question mark. A code is the exception in that its letter is taken too,
    // so "ab|c%s" stops at 4. The escape case reads 12 bytes for 4 characters.
    const struct {
        const char* templ;
        int stop;
        const char* written;
        std::size_t cursorAt;
    } cases[] = {
        {"ab|c%s", kTemplateAtCode, "ab|c", 4},
        {"x?+a?", kTemplateAtCondition, "x", 1},
        {"?-y", kTemplateAtElse, "", 0},
        {"z?.", kTemplateAtEndOfCondition, "z", 1},
        {"100%% done", kTemplateAtEnd, "100% done", 10},
        {"\\:a\\u00e9\\\\|", kTemplateAtEnd, "\xE4\xE9\\|", 12}, // escapes, not bytes
        {"", kTemplateAtEnd, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.templ);
        char16_t out[32];
        const char* cursor = c.templ;
        int stop = -1;
        char16_t* end = EntrParseTemplateText(&stop, out, out + 32, cursor, true);
        EXPECT_EQ(stop, c.stop);
        EXPECT_EQ(std::u16string(out, end), Markup(c.written));
        EXPECT_EQ(cursor, c.templ + c.cursorAt);
        // The scan is repeated from the start with the last argument false, which must write
        // nothing, so the end equals the beginning.
        cursor = c.templ;
        EXPECT_EQ(EntrParseTemplateText(&stop, out, out + 32, cursor, false), out);
    }
}

TEST(LimitExpr, Golden)
{
    // "n" is the count and "p" the second number, and a test picks the part before or after the
    // semicolon. For "n>10?M5;M8", 12 gives 5, while 10 fails the test and gives 8. The result is
    // capped by the count, so 3 stays 3 and "n*2" of 9 stays 9. Division drops the remainder (9/2
    // is 4), division by zero gives 0, and numbers too large for an int end at the count.
    const struct {
        const char* expression;
        int count;
        int second;
        int expected;
    } cases[] = {
        {"n>10?M5;M8", 12, 0, 5},
        {"n>10?M5;M8", 10, 0, 8},
        {"n>10?M5;M8", 9, 0, 8},
        {"n>10?M5;M8", 3, 0, 3},
        {"5", 12, 0, 5},
        {"5", 3, 0, 3},
        {"F", 40, 0, 40},
        {"Fxy;5", 40, 0, 40},
        {"", 7, 0, 7},
        {nullptr, 7, 0, 7},
        {"/0", 9, 0, 0},
        {"n/2", 9, 0, 4},
        {"n*2", 9, 0, 9},
        {"@-3", 9, 0, 6},
        {"p=1?M2;M4", 9, 1, 2},
        {"p=1?M2;M4", 9, 0, 4},
        {"m20", 9, 0, 9},
        {"1;?m3", 9, 0, 3},
        {"n<5?M1;n<8?M2;M3", 6, 0, 2},
        {"f7", 9, 0, 9},
        {"99999999999999", 9, 0, 9},
        {"n*99999;n*99999", 9, 0, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            testing::Message() << (c.expression ? c.expression : "(null)") << " n=" << c.count);
        EXPECT_EQ(LimitExpr(c.expression, c.count, c.second), c.expected);
    }
}

TEST(MorphTableProperty, BuildsAndBoundsThePropertyString)
{
    char out[256];
    // The letters are read from left to right: "1a" becomes pos, "+" and "-" become sep=1 and
    // sep=0, "ae" becomes aux and "r" becomes ref=1, while "q" adds nothing. The word loses its
    // code, the end byte and the star.
    const std::size_t length
        = EntrMorphTableProperty(true, "1a+ae-rq", "\x02H.house\x05*", out, sizeof(out));
    EXPECT_STREQ(out, "pos=1a;sep=1;aux=ae;sep=0;ref=1;wrd=house");
    EXPECT_EQ(length, std::strlen(out));
    EntrMorphTableProperty(true, "n", nullptr, out, sizeof(out));
    EXPECT_STREQ(out, "pos=n");
    // With the first argument false nothing is built, and the text left by the call before must be
    // cleared.
    EXPECT_EQ(EntrMorphTableProperty(false, "n", "x", out, sizeof(out)), 0u);
    EXPECT_STREQ(out, "");
    const std::string longWord(300, 'w');
    // Only "pos=v" is left, 5 characters, because 300 letters cannot fit into 256 bytes and the
    // word is not cut to size.
    EXPECT_EQ(EntrMorphTableProperty(true, "v", longWord.c_str(), out, sizeof(out)), 5u)
        << "a piece that does not fit is dropped";
    // In 8 bytes "pos=v" and its terminator leave 2 free, too few for another piece, so the string
    // ends on a complete one.
    EXPECT_EQ(EntrMorphTableProperty(true, "va", "word", out, 8), 5u);
    EXPECT_STREQ(out, "pos=v");
}

} // namespace
