#include "engine/text/Collation.h"

#include "engine/text/AccentTable.h"
#include "engine/text/EngineText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

CollationSettings Settings(const char* language, std::uint32_t flags = 0)
{
    CollationSettings record {};
    std::strncpy(record.languageCode, language, 2);
    record.flags = flags;
    return record;
}

void CopySet(char (&set)[16], std::string_view text)
{
    std::fill(std::begin(set), std::end(set), '\0');
    std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 16), set);
}

std::string SortKey(std::string_view headword)
{
    char key[256];
    char* end = TextMakeSortKey(key, key + sizeof key, headword);
    return std::string(key, end);
}

// Compares two sort keys the way the word lists do: unit by unit with the exceptions applied,
// then again without them.
int CompareKeys(const std::string& a, const std::string& b)
{
    for (const unsigned options : {kWeighApplyExceptions, 1u}) {
        std::size_t left = 0;
        std::size_t right = 0;
        while (true) {
            const int leftWeight = TextNextCollationUnit(a, left, options);
            const int rightWeight = TextNextCollationUnit(b, right, options);
            if (leftWeight != rightWeight)
                return leftWeight < rightWeight ? -1 : 1;
            if (leftWeight == 0)
                break;
        }
    }
    return 0;
}

int CompareWords(std::string_view a, std::string_view b)
{
    return CompareKeys(SortKey(a), SortKey(b));
}

int WeightOf(std::string_view text, unsigned options = 0)
{
    std::size_t cursor = 0;
    return TextNextCollationUnit(text, cursor, options);
}

// Sorts words by the installed rules; the expected order is the words as listed.
void ExpectOrder(const std::vector<std::string>& ordered)
{
    std::vector<std::string> words(ordered.rbegin(), ordered.rend());
    std::stable_sort(words.begin(), words.end(),
        [](const std::string& a, const std::string& b) { return CompareWords(a, b) < 0; });
    EXPECT_EQ(words, ordered);
}

TEST(Collation, GoldenWeightsAndKeys)
{
    EXPECT_EQ(WeightOf("a"), 8448);
    EXPECT_EQ(WeightOf("A"), 8448);
    EXPECT_EQ(WeightOf("A", kWeighCapitals), 8449);
    EXPECT_EQ(WeightOf(" "), 128);
    EXPECT_EQ(WeightOf(""), 0);

    char words[32];
    EXPECT_EQ(std::string(words, TextNumberWords(words, words + sizeof words, 12)), "twelve");
    EXPECT_EQ(std::string(words, TextNumberWords(words, words + sizeof words, 20)), "twenty 0");
    EXPECT_EQ(std::string(words, TextNumberWords(words, words + sizeof words, 0)), "0");
    EXPECT_EQ(std::string(words, TextNumberWords(words, words + sizeof words, 99)), "ninety nine");
    EXPECT_EQ(std::string(words, TextNumberWords(words, words + sizeof words, 100)), "");

    const std::pair<const char*, const char*> signs[] = {{"$", "s+0"}, {"copyright", "c+2"},
        {"ellipsis", ""}, {"unknown", ""}, {"ae", "ae"}, {"oe", "oe"}, {"cent", "c+1"},
        {"degree", "c+0"}, {"mu", "mu+0"}, {"pi", "pi+0"}, {"pound", "l+0"},
        {"registered", "r+0"}, {"@", "a+0"}};
    for (const auto& [name, key] : signs)
        EXPECT_EQ(std::string(words, TextSignKey(words, words + sizeof words, name)), key) << name;
}

TEST(Collation, SortKeysFollowTheRecord)
{
    struct Case {
        const char* what;
        std::uint32_t flags;
        const char* skipSet;
        const char* stopSet;
        const char* tagSet;
        std::uint32_t skipLeading;
        const char* startSet;
        const char* headword;
        const char* key;
    };
    const Case cases[] = {
        {"plain copy", 0, "", "", "", 0, "", "house", "house"},
        {"UTF-8 converted first", 0x08, "", "", "", 0, "", "caf\xc3\xa9 \xc3\x86", "caf\\'e AE"},
        {"numbers spelled out", 0x2000, "", "", "", 0, "", "12 Monkeys", "twelve Monkeys"},
        {"one digit", 0x2000, "", "", "", 0, "", "7up", "sevenup"},
        {"three digits: two are read", 0x2000, "", "", "", 0, "", "123", "twelve3"},
        {"numbers kept without the flag", 0, "", "", "", 0, "", "12", "12"},
        {"dollar sign", 0x1000, "", "", "", 0, "", "$ bill", "s+0 bill"},
        {"at sign", 0x1000, "", "", "", 0, "", "@home", "a+0home"},
        {"sign tag", 0x1000, "", "", "", 0, "", "<s.copyright>law", "c+2law"},
        {"sign tag without dot", 0x1000, "", "", "", 0, "", "<spound>", "l+0"},
        {"unknown sign tag", 0x1000, "", "", "", 0, "", "<s.nothing>x", "x"},
        {"circumflex and digit cut the key", 0, "", "", "", 0, "", "bank^2", "bank"},
        {"circumflex and letter stay", 0, "", "", "", 0, "", "a^b", "a^b"},
        {"escaped circumflex stays", 0, "", "", "", 0, "", "\\^a1", "\\^a1"},
        {"<E cuts the key", 0, "", "", "", 0, "", "word<E>x", "word"},
        {"ligature escape spelled out", 0, "", "", "", 0, "", "\\@ather", "aether"},
        {"capital ligature", 0, "", "", "", 0, "", "\\@Ovre", "OEvre"},
        {"sharp s", 0, "", "", "", 0, "", "Stra\\@se", "Strasse"},
        {"Nordic keeps ligatures", 0x20, "", "", "", 0, "", "\\@ble", "\\@ble"},
        {"other escapes copied", 0, "", "", "", 0, "", "caf\\'e\\u0416", "caf\\'e\\u0416"},
        {"skip set", 0, " -'", "", "", 0, "", "rock 'n' roll", "rocknroll"},
        {"stop set", 0, "", "(", "", 0, "", "word (noun)", "word "},
        {"line feed stops", 0, "", "", "", 0, "", "one\ntwo", "one"},
        {"hyphens become blanks", 0x01, "", "", "", 0, "", "e-mail", "e mail"},
        {"tags reduced", 0x01, "", "", "", 0, "", "<b>bold", "#bold"},
        {"tag with dot", 0x01, "", "", "", 0, "", "x<i.y>z", "x#yz"},
        {"G tag writes nothing", 0x01, "", "", "", 0, "", "<G>word", "word"},
        {"tag in the tag set dropped", 0x01, "", "", "r", 0, "", "a<r.hidden>b", "a#b"},
        {"star prefix skipped", 0x100, "", "", "", 0, "", "(*note)  word", "word"},
        {"star prefix kept without flag", 0, "", "", "", 0, "", "(*x)w", "(*x)w"},
        {"leading bytes skipped", 0, "", "", "", 2, "", "--word", "word"},
        {"leading count past the end", 0, "", "", "", 9, "", "ab", ""},
        {"start set", 0, "", "", "", 0, "w", "the word", "word"},
        {"start set not found", 0, "", "", "", 0, "q", "word", "word"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CollationSettings record = Settings("en", c.flags);
        CopySet(record.skipSet, c.skipSet);
        CopySet(record.stopSet, c.stopSet);
        CopySet(record.tagSet, c.tagSet);
        CopySet(record.startSet, c.startSet);
        record.skipLeading = c.skipLeading;
        TextSetLanguageRules(record);
        EXPECT_EQ(SortKey(c.headword), c.key);
    }
}

TEST(Collation, SortKeysStayInsideTheBuffer)
{
    TextSetLanguageRules(Settings("en", 0x2000));
    struct Case {
        std::size_t size;
        const char* headword;
        const char* key;
    };
    const Case cases[] = {
        {1, "abc", ""}, {3, "abc", "ab"}, {4, "abc", "abc"},
        {4, "a\\'eb", "a"}, // an escape is never cut
        {5, "a\\'eb", "a\\'e"}, {5, "12", ""}, // a number word is written whole or not at all
        {7, "12", "twelve"}, {2, "\\@a", ""}, // the ligature pair is written whole or not at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.headword) + " in " + std::to_string(c.size));
        std::vector<char> buffer(c.size + 1, '#');
        char* end = TextMakeSortKey(buffer.data(), buffer.data() + c.size, c.headword);
        EXPECT_LT(end, buffer.data() + c.size);
        EXPECT_EQ(std::string(buffer.data(), end), c.key);
        EXPECT_EQ(*end, '\0');
        EXPECT_EQ(buffer[c.size], '#');
    }
    char none = '#';
    EXPECT_EQ(TextMakeSortKey(&none, &none, "abc"), &none);
    EXPECT_EQ(none, '#');
}

TEST(Collation, LanguageOrders)
{
    struct Case {
        const char* language;
        std::uint32_t flags;
        std::vector<std::string> ordered;
    };
    const Case cases[] = {
        // Czech: "ch" is one letter after "h"; caron on c, r, s, z counts, acute on vowels not.
        {"cz", 0, {"hrad", "hz", "chata", "chyba", "i"}},
        {"cz", 0, {"c", "cz", "\\\"c", "d"}},
        {"sk", 0, {"hz", "ch", "i"}},
        // Nordic: ae-ligature, o-slash, a with ring, a with diaeresis, o with diaeresis after z.
        {"dk", 0, {"zebra", "\\@a", "\\_o", "\\\"a", "\\:a", "\\:o"}},
        {"se", 0, {"zz", "\\\"al", "\\:al", "\\:ol"}},
        // Hungarian: "cs" after "c", "gy" after "g"; o with double acute with o with diaeresis.
        {"hu", 0, {"cz", "csak", "d"}},
        {"hu", 0, {"gz", "gyors", "h"}},
        {"hu", 0, {"\\:ok", "\\_ol", "\\:om"}},
        {"hu", 0, {"alma", "\\'alom", "alu"}},
        // Albanian digraphs.
        {"al", 0, {"dz", "dhe", "e"}},
        // Croatian "lj" and "nj"; Romanian breve, circumflex and comma in that order.
        {"hr", 0, {"lz", "ljubav", "m"}},
        {"ro", 0, {"a", "\\+a", "\\^a", "b"}},
        {"ro", 0, {"s", "\\,s", "t"}},
        // Polish: no exceptions, so the ogonek counts on the first level.
        {"pl", 0, {"a", "az", "\\,a", "b"}},
        {"hu", 0, {"cz", "csak", "ccs", "d"}}, // a long digraph is the second letter after c
        {"hu", 0, {"nz", "nyolc", "nny", "o"}},
        // Albanian: digraphs after their letter, cedilla and diaeresis after the plain letter.
        {"al", 0, {"cz", "\\,c", "d"}},
        {"al", 0, {"ez", "\\:e", "f"}},
        {"al", 0, {"sz", "shi", "t"}},
        // Latvian: y sorts as i; macrons on vowels ignored on the first level; caron counts.
        {"lv", 0, {"ia", "yb", "ic"}},
        {"lv", 0, {"ab", "\\-ac", "ad"}},
        {"lv", 0, {"cz", "\\\"ca", "d"}},
        // Lithuanian: ogonek and dot on vowels ignored on the first level.
        {"lt", 0, {"ab", "\\,ac", "ad"}},
        {"lt", 0, {"eb", "\\.ec", "ed"}},
        // Vietnamese: breve, then circumflex; tone marks never count.
        {"vn", 0, {"a", "\\+a", "\\^a", "b"}},
        {"vn", 0, {"\\'ab", "ac", "\\`ad"}},
        // Serbian as Croatian: caron, then acute, then stroke after the plain letter.
        {"sr", 0, {"nz", "njiva", "o"}},
        {"sr", 0, {"c", "\\\"c", "\\'c", "d"}},
        {"hr", 0, {"dz", "\\_d", "e"}},
        // Norwegian and Finnish share the Nordic order after z.
        {"no", 0, {"zz", "\\@a", "\\_o", "\\\"a"}},
        {"fi", 0, {"z", "\\\"a", "\\:a", "\\:o"}},
        // Nordic rules come from the language code or from the record's flag alike.
        {"xx", 0x20, {"z", "\\\"a", "\\:o"}},
        // Default: vowel marks ignored on the first level, decide on the second.
        {"en", 0, {"cote", "c\\^ote", "cotes"}},
        {"en", 0, {"\\,ca", "cb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            c.language + std::string(": ") + c.ordered.front() + " ... " + c.ordered.back());
        TextSetLanguageRules(Settings(c.language, c.flags));
        ExpectOrder(c.ordered);
    }
}

TEST(Collation, RuleDetails)
{
    TextSetLanguageRules(Settings("lt"));
    EXPECT_EQ(WeightOf("y"), WeightOf("i"));
    EXPECT_EQ(CompareWords("yra", "ira"), 0);

    TextSetLanguageRules(Settings("tr"));
    EXPECT_EQ(WeightOf("I"), WeightOf("\\.i"));
    EXPECT_EQ(WeightOf("\\.I"), WeightOf("i"));

    TextSetLanguageRules(Settings("cz"));
    EXPECT_EQ(WeightOf("Ch", kWeighCapitals), WeightOf("ch") + 1);
    EXPECT_EQ(WeightOf("\\'a", kWeighApplyExceptions), WeightOf("a"));
    EXPECT_GT(WeightOf("\\\"c", kWeighApplyExceptions), WeightOf("c"));

    // A digraph string of 96 characters or more installs no digraphs; "*" stands for a quote.
    TextSetFoldRules(std::string(30, 'x') + ",ch>h," + std::string(60, 'y'), "*", "", "", false);
    EXPECT_EQ(WeightOf("ch"), WeightOf("c"));
    EXPECT_EQ(WeightOf("\\\"c"), WeightOf("c") + 2);
    EXPECT_EQ(WeightOf("\\'c"), WeightOf("c"));
    TextSetFoldRules("ch>h", "", "", "", false);
    EXPECT_EQ(WeightOf("ch"), WeightOf("h") + 32);
    TextSetFoldRules("ch>h3", "", "", "", false);
    EXPECT_EQ(WeightOf("ch"), WeightOf("h") + 96);
}

TEST(Collation, AlphabetOrderIsReadWithinItsSixteenBytes)
{
    CollationSettings record = Settings("en");
    CopySet(record.alphabetOrder, "z");
    TextSetLanguageRules(record);
    EXPECT_EQ(WeightOf("z"), 128);
    EXPECT_LT(CompareWords("zebra", "apple"), 0);

    // Sixteen letters fill the field with no zero after them; the start set behind it is not
    // part of the alphabet.
    CopySet(record.alphabetOrder, "ponmlkjihgfedcba");
    CopySet(record.startSet, "q");
    TextSetLanguageRules(record);
    EXPECT_EQ(WeightOf("p"), 128);
    EXPECT_EQ(WeightOf("a"), 16 * 128);
    EXPECT_EQ(WeightOf("q"), ('q' - 31) * 128);

    // Letters after a capital "A" are raised by 90 places.
    CopySet(record.alphabetOrder, "xAy");
    CopySet(record.startSet, "");
    TextSetLanguageRules(record);
    EXPECT_EQ(WeightOf("x"), 1 * 128);
    EXPECT_EQ(WeightOf("y"), (3 + 90) * 128);
}

TEST(Collation, ScriptsAndEscapes)
{
    TextSetLanguageRules(Settings("en"));
    const int z = WeightOf("z");
    const int alpha = WeightOf("\\ga");
    const int beta = WeightOf("\\gb");
    const int cyrillicA = WeightOf("\\ca");
    EXPECT_LT(z, alpha);
    EXPECT_LT(alpha, beta);
    EXPECT_LT(beta, cyrillicA);
    // Further letters stand at their places in the alphabets: ya after yu, yo between ie and
    // zhe, alpha with tonos with alpha.
    EXPECT_LT(WeightOf("\\c4"), WeightOf("\\da"));
    EXPECT_LT(WeightOf("\\cf"), WeightOf("\\db"));
    EXPECT_LT(WeightOf("\\db"), WeightOf("\\cg"));
    EXPECT_EQ(WeightOf("\\dq"), alpha);
    // Every letter of the three scripts has an order value.
    for (int accent = kAccentGreek; accent <= kAccentFurther; ++accent) {
        for (int letter = 1; letter < kFirstCapital; ++letter) {
            if (TextRepertoireChar(letter, accent) == 0)
                continue;
            const char escape[] = {'\\', TextAccentMark(accent), TextLetterChar(letter), '\0'};
            SCOPED_TRACE(escape);
            EXPECT_GT(WeightOf(escape), z);
            EXPECT_LT(WeightOf(escape), 23298);
            EXPECT_NE(WeightOf(escape), 14336);
        }
    }
    EXPECT_EQ(WeightOf("\\gA"), alpha);
    EXPECT_EQ(WeightOf("\\gA", kWeighCapitals), alpha + 1);

    EXPECT_EQ(WeightOf("\\uAC00"), 0xAC00 + 4096); // Hangul
    EXPECT_EQ(WeightOf("\\u0627"), 0x0627 + 4096); // Arabic
    EXPECT_EQ(WeightOf("\\u0531"), 0x0531 + 4096); // Armenian
    EXPECT_EQ(WeightOf("\\u4E00"), 14336);
    EXPECT_EQ(WeightOf("\\pab"), 14336);
    EXPECT_EQ(WeightOf("\\s1"), 14336);
    EXPECT_EQ(WeightOf("\\\\"), WeightOf("a") - ('a' - '\\') * 128);

    // A backslash without a complete escape is an ordinary character.
    const std::string cut = "\\u00";
    std::size_t cursor = 0;
    EXPECT_EQ(TextNextCollationUnit(std::string_view(cut), cursor, 0), ('\\' - 31) * 128);
    EXPECT_EQ(cursor, 1u);
}

TEST(Collation, CodePageLetters)
{
    // A code page with e-acute (0xE9), its capital (0xC9), the ae-ligature (0xE6) and a with ring
    // (0xE5).
    TextInitCharTables("\xe9\xc9\xe6\xe5|eEaa|''@*");
    TextSetLanguageRules(Settings("en"));
    EXPECT_EQ(WeightOf("\xe9"), WeightOf("\\'e"));
    EXPECT_EQ(WeightOf("\xc9"), WeightOf("\\'e"));
    EXPECT_EQ(WeightOf("\xc9", kWeighCapitals), WeightOf("\\'e") + 1);
    EXPECT_EQ(FoldEngineChar('\xc9'), '\xe9');
    EXPECT_EQ(SortKey("\xe6ther"), "aether");

    CollationSettings record = Settings("en");
    CopySet(record.alphabetOrder, "\xe9");
    TextSetLanguageRules(record);
    EXPECT_EQ(WeightOf("\xe9"), 128);
    EXPECT_EQ(WeightOf("\xc9"), 128);

    TextSetLanguageRules(Settings("dk"));
    EXPECT_EQ(SortKey("\xe6"
                      "ble"),
        "\xe6"
        "ble");
    ExpectOrder({"zz", "\xe6", "\\_o", "\xe5"});
}

TEST(Collation, CodeWeights)
{
    TextSetLanguageRules(Settings("en"));
    struct Case {
        const char* what;
        std::vector<std::uint8_t> codes;
        std::vector<int> weights;
        unsigned options;
    };
    const Case cases[] = {
        {"letters", {1, 2, 3, 0}, {66 * 128, 67 * 128, 68 * 128}, 0},
        {"capital", {61, 32}, {66 * 128}, 0},
        {"capital with case", {61, 32}, {66 * 128 + 1}, kWeighCapitals},
        {"accented letter", {41, 5}, {70 * 128 + 4}, 0},
        {"symbol digit", {62, 11}, {19 * 128}, 0},
        {"separators", {32, 34}, {128, 3 * 128}, 0},
        {"unicode escape", {63, 1, 2, 3, 4, 1}, {32640, 66 * 128}, 0},
        {"class change", {41, 63, 1, 2}, {66 * 128 + 4, 67 * 128 + 4}, 0},
        {"empty byte ends", {1, 38, 2}, {66 * 128}, 0},
        {"cut after a class code", {1, 41}, {66 * 128}, 0},
        {"end code after a class code", {1, 41, 0, 5}, {66 * 128}, 0},
        {"cut unicode escape", {63, 1}, {32640}, 0},
        {"Greek alpha and beta", {52, 1, 52, 2}, {97 * 128, 98 * 128}, 0},
        {"Greek capital alpha", {52, 32}, {97 * 128}, 0},
        {"Greek capital alpha with case", {52, 32}, {97 * 128 + 1}, kWeighCapitals},
        {"Cyrillic a", {53, 1}, {(30 + 97) * 128}, 0},
        {"Hebrew letter has no order", {55, 1}, {32640}, 0},
        {"symbol class kept", {62, 63, 11, 12}, {19 * 128, 20 * 128}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CodeCursor cursor {c.codes};
        std::vector<int> weights;
        for (int weight; (weight = TextCodeWeight(cursor, c.options)) != 0;)
            weights.push_back(weight);
        EXPECT_EQ(weights, c.weights);
    }

    const std::vector<std::uint8_t> small = {1, 2, 0};
    const std::vector<std::uint8_t> capital = {61, 32, 2, 0};
    const std::vector<std::uint8_t> longer = {1, 2, 3, 0};
    EXPECT_EQ(TextCompareCodes(small, capital, false), 0);
    EXPECT_LT(TextCompareCodes(small, capital, true), 0);
    EXPECT_GT(TextCompareCodes(capital, small, true), 0);
    EXPECT_LT(TextCompareCodes(small, longer, false), 0);

    // Separators weigh one step above (code - 32) x 128 so that a blank is not the end: the
    // order of every pair of units is the one the plain rule gives, and a blank is compared.
    auto plainRule = [](const std::vector<std::uint8_t>& unit) {
        CodeCursor cursor {unit};
        const int weight = TextCodeWeight(cursor, 0);
        const bool separator = unit.size() == 1 && unit[0] >= 32 && unit[0] <= 37;
        return separator ? (unit[0] - 32) * 128 : weight;
    };
    const std::vector<std::vector<std::uint8_t>> units = {{32}, {33}, {34}, {35}, {36}, {37}, {1},
        {26}, {41, 5}, {62, 1}, {62, 11}, {52, 1}, {63, 1, 2, 3, 4}};
    for (const auto& a : units)
        for (const auto& b : units) {
            std::vector<std::uint8_t> left = a;
            std::vector<std::uint8_t> right = b;
            left.push_back(0);
            right.push_back(0);
            const int plain = plainRule(a) - plainRule(b);
            const int ours = TextCompareCodes(left, right, false);
            EXPECT_EQ(plain < 0, ours < 0) << int(a[0]) << " " << int(b[0]);
            EXPECT_EQ(plain > 0, ours > 0) << int(a[0]) << " " << int(b[0]);
        }
    const std::vector<std::uint8_t> aBlankB = {1, 32, 2, 0};
    const std::vector<std::uint8_t> aBlankC = {1, 32, 3, 0};
    EXPECT_LT(TextCompareCodes(aBlankB, aBlankC, false), 0);
}

TEST(Collation, SortLettersKeepsEscapesWhole)
{
    TextSetLanguageRules(Settings("en"));
    struct Case {
        const char* text;
        const char* sorted;
    };
    const Case cases[] = {
        {"cba", "abc"},
        {"b\\'ea", "ab\\'e"},
        {"\\'ee", "e\\'e"},
        {"aA", "aA"}, // equal weights keep their order
        {"Aa", "Aa"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        TextSortLetters(text.data());
        EXPECT_EQ(text, c.sorted);
    }
}

TEST(Collation, FoldsOneCharacter)
{
    // A code page with e-acute and its capital, the ae-ligature and its capital, a capital o-slash
    // whose small letter the code page lacks, and a sign.
    TextInitCharTables("\xe9\xc9\xe6\xc6\xd8\xa7|eEaAOs|''@@_s");
    struct Case {
        char byte;
        char folded;
    };
    constexpr Case kCases[] = {
        {'A', 'a'}, {'Z', 'z'}, {'z', 'z'}, {'0', '0'}, {'9', '9'}, {' ', ' '}, {'\\', '\\'},
        {'!', '!'}, {'\xc9', '\xe9'}, {'\xe9', '\xe9'}, {'\xc6', '\xe6'}, {'\xe6', '\xe6'},
        {'\xd8', '\xd8'}, // no small letter in the code page: the byte stays
        {'\xa7', '\xa7'}, // a special sign is no letter
        {'\x80', '\x80'}, // a byte the code page does not describe
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.byte)));
        EXPECT_EQ(FoldEngineChar(c.byte), c.folded);
    }
}

} // namespace
