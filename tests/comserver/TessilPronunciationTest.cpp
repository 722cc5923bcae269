// Pronunciations converted into the codes of the phonetic face: every letter pair of the face's
// table, by its escape and by its character, and what is kept, dropped or read as ordinary text.

#include "comserver/server/PronunciationText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The pair letters' order of the engine: a character from U+0100 up stands for the pair whose
// letters have these positions.
constexpr std::u16string_view kLetters
    = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Both letters must be in kLetters. The first position is multiplied by 64 although there are 62
// letters, so two places in each block stay unused. "ag" has positions 0 and 6 and gives 0x106;
// "Jq" has 35 and 16 and gives 0x100 + 2240 + 16 = 0x9D0.
char16_t PairCharacter(char16_t first, char16_t second)
{
    return char16_t(0x100 + 64 * kLetters.find(first) + kLetters.find(second));
}

// The conversion appends to its output, so it is given an empty string here to yield the codes of
// this text alone.
std::u16string Convert(std::u16string_view text)
{
    std::u16string out;
    PronunciationToFaceCodes(text, &out);
    return out;
}

// Writes units outside printable ASCII as decimal numbers, so a failure can be compared with the
// table: 0x88 is shown as <136>.
std::string Shown(const std::u16string& text)
{
    std::string shown;
    for (const char16_t c : text)
        shown += c >= 0x20 && c < 0x7F ? std::string(1, char(c)) : "<" + std::to_string(int(c)) + ">";
    return shown;
}

TEST(TessilPronunciation, EveryPairOfTheFaceHasItsCode)
{
    const struct {
        const char16_t* pair;
        int code;
    } pairs[] = {{u"ag", 128}, {u"ew", 129}, {u"iv", 130}, {u"og", 131}, {u"uv", 132},
        {u"av", 133}, {u"cv", 134}, {u"ev", 135}, {u"el", 136}, {u"ex", 137}, {u"ou", 138},
        {u"ov", 139}, {u"Be", 140}, {u"ch", 141}, {u"vh", 142}, {u"hi", 143}, {u"nh", 144},
        {u"oh", 145}, {u"Rc", 146}, {u"xc", 147}, {u"or", 148}, {u"ye", 149}, {u"iw", 152},
        {u"ek", 153}, {u"Tt", 154}, {u"Xo", 155}, {u"Li", 156}, {u"aj", 157}, {u"as", 158},
        {u"ae", 159}, {u"es", 161}, {u"is", 162}, {u"os", 163}, {u"oe", 165}, {u"uc", 167},
        {u"ud", 168}, {u"ue", 169}, {u"us", 170}, {u"Jq", 171}};
    for (const auto& p : pairs) {
        const std::u16string pair(p.pair);
        SCOPED_TRACE(Shown(pair));
        // The pair is looked up directly, then converted from its escape and from its single
        // character. The three ways must agree, and each conversion must give exactly one unit.
        EXPECT_EQ(PronunciationPairCode(pair[0], pair[1]), p.code);
        EXPECT_EQ(Convert(u"\\p" + pair), std::u16string(1, char16_t(p.code))) << "by its escape";
        EXPECT_EQ(Convert(std::u16string(1, PairCharacter(pair[0], pair[1]))),
            std::u16string(1, char16_t(p.code)))
            << "by its character";
    }
    // Codes 150, 151, 160, 164 and 166 keep places that no pair fills.
    for (const char16_t* none : {u"??", u"ga", u"ah", u"AG", u"zz", u"99"})
        EXPECT_EQ(PronunciationPairCode(none[0], none[1]), 0) << Shown(none);
}

TEST(TessilPronunciation, TextIsKeptDroppedOrReadAsOrdinaryCharacters)
{
    const char16_t jq = PairCharacter(u'J', u'q');
    // A well-formed escape whose pair has no code, such as \pzz, disappears. An escape without two
    // pair letters after it, such as \p?a or one cut by the end, is ordinary text and stays as
    // written.
    const struct {
        const char* what;
        std::u16string text;
        std::u16string codes;
    } cases[] = {
        {"characters below 256 stay", u"'haUs:\u00E4\u00FF", u"'haUs:\u00E4\u00FF"},
        {"pairs between letters", u"k\\pelz\\pJqE", u"k\u0088z\u00ABE"},
        {"both ends of the codes by character", std::u16string(1, PairCharacter(u'a', u'g')) + jq,
            u"\u0080\u00AB"},
        {"a pair the face lacks is dropped", u"a\\pzzb", u"ab"},
        {"a character without a pair is dropped", std::u16string(u"a") + PairCharacter(u'z', u'z') + u"b",
            u"ab"},
        {"a character outside the pairs is dropped", u"a\u0416\u20ACb", u"ab"},
        {"an escape at the very end", u"x\\pag", u"x\u0080"},
        {"an escape cut by the end of the text", u"x\\pa", u"x\\pa"},
        {"a backslash and p at the end", u"x\\p", u"x\\p"},
        {"a backslash alone", u"\\", u"\\"},
        {"an escape without two letters", u"\\p?a\\p a", u"\\p?a\\p a"},
        {"an escape of placeholders", u"\\p??", u"\\p??"},
        {"an empty text", u"", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides go through Shown because the codes from 128 up would be unreadable in a
        // failure message.
        EXPECT_EQ(Shown(Convert(c.text)), Shown(c.codes));
    }
    std::u16string appended = u"kept";
    PronunciationToFaceCodes(u"\\pag", &appended);
    EXPECT_EQ(appended, u"kept\u0080") << "appended after what the caller has";
    // A null output has to be tolerated; there is nothing to compare, so getting past the call is
    // the test.
    PronunciationToFaceCodes(u"x", nullptr);
}

} // namespace
