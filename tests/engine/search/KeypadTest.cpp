#include "engine/search/Keypad.h"
#include "engine/morph/MorphContext.h"
#include "engine/text/TextEscape.h"
#include "tests/engine/morph/MorphFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>

namespace {

// The sample's English rules and endings with a few stems of our own.
std::vector<std::uint8_t> ToyLexicon(const std::string& stems)
{
    std::string source = morphfixtures::SampleSource("kvmf_en.morph");
    source = source.substr(0, source.find("\nstem ") + 1) + stems;
    return morphfixtures::Build(source);
}

void Collect(const char* text, std::uint32_t, void* value)
{
    static_cast<std::multiset<std::string>*>(value)->insert(text);
}

// The engine characters of a text, each as its bytes.
std::vector<std::string> EngineCharacters(const std::string& text)
{
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        const TextChar ch = TextReadChar(text.c_str() + at, text.size() - at);
        if (ch.length == 0)
            break;
        characters.push_back(text.substr(at, ch.length));
        at += ch.length;
    }
    return characters;
}

// A report keeps the key word's characters, each one or, for a plain letter, one of its
// replacements.
bool KeepsTheCharacters(const std::string& keyWord, const std::string& report)
{
    const std::vector<std::string> keys = EngineCharacters(keyWord);
    const std::vector<std::string> letters = EngineCharacters(report);
    if (keys.size() != letters.size())
        return false;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const bool plainLetter = keys[i].size() == 1 && keys[i][0] >= 'a' && keys[i][0] <= 'z';
        if (keys[i] != letters[i] && !plainLetter)
            return false;
    }
    return true;
}

// How many texts a key word stands for, read character by character as the engine reads text:
// a key letter stands for its whole group, a letter with accented forms in the language for
// those too; -1 for a key word of more than 40 characters.
long ExpansionsOf(const std::string& keyWord, const std::string& languageLetters, unsigned flags)
{
    const std::vector<std::string> characters = EngineCharacters(keyWord);
    if (characters.size() > kKeypadWordMax)
        return -1;
    long product = 1;
    for (const std::string& character : characters) {
        long choices = 1;
        if (character.size() == 1 && (flags & kKeypadGroups)) {
            for (const char* group : {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"})
                if (character[0] == group[0])
                    choices += long(std::strlen(group)) - 1;
        }
        if (character.size() == 1 && (flags & kKeypadAccents)) {
            for (const std::string& letter : EngineCharacters(languageLetters))
                if (letter.size() == 3 && letter[0] == '\\' && letter[2] == character[0])
                    ++choices;
        }
        product = std::min(product * choices, long(kKeypadExpansionsMax));
    }
    return product;
}

TEST(KeypadSearch, KeyLettersExpandToTheWordsTheMorphologyAccepts)
{
    morphfixtures::LoadedMorphology lexicon(
        ToyLexicon("stem \"beg\" plain noun-s\nstem \"cdi\" plain noun-irr-sg\n"
                   "stem \"cat\" plain noun-s\n"));
    MorphContext context;
    context.morphology = &lexicon.file;
    context.searchMode = kMorphSearchSimilar;
    std::multiset<std::string> found;
    context.output = &Collect;
    context.outputValue = &found;
    // 3 × 3 × 3 combinations, each generated once.
    EXPECT_EQ(KeypadSearch(context, "adg", kKeypadGroups), 27);
    EXPECT_EQ(found, (std::multiset<std::string> {"beg", "cdi"}));
    EXPECT_EQ(context.searchMode, kMorphSearchSimilar);

    // Without groups the key word stands for itself alone.
    found.clear();
    EXPECT_EQ(KeypadSearch(context, "beg", 0), 1);
    EXPECT_EQ(found, (std::multiset<std::string> {"beg"}));
}

TEST(KeypadSearch, LongKeyWordsStopAtTheBudget)
{
    morphfixtures::LoadedMorphology lexicon(ToyLexicon("stem \"beg\" plain noun-s\n"));
    MorphContext context;
    context.morphology = &lexicon.file;
    EXPECT_EQ(
        KeypadSearch(context, std::string(40, 'p').c_str(), kKeypadGroups), kKeypadExpansionsMax);
    EXPECT_EQ(KeypadSearch(context, std::string(41, 'a').c_str(), kKeypadGroups), 0);
    EXPECT_EQ(KeypadSearch(context, "", kKeypadGroups), 0);
    MorphContext none;
    EXPECT_EQ(KeypadSearch(none, "adg", kKeypadGroups), 0);
}

// No byte of an escape (a backslash, a letter pair, a Unicode value, an accented letter) is
// taken for a key letter, and only the accented letters of the language's list stand under
// their base letters.
TEST(KeypadSearch, EscapesAreWholeCharacters)
{
    std::string source = morphfixtures::SampleSource("kvmf_en.morph");
    source = source.substr(0, source.find("\nstem ") + 1) + "stem \"beg\" plain noun-s\n";
    source.replace(source.find("options 0\n"), 10, "options 0\nletters \"\u00e9\u4e2d\"\n");
    morphfixtures::LoadedMorphology lexicon(morphfixtures::Build(source));
    ASSERT_NE(lexicon.file.letters.find("\\u4E2D"), std::string::npos);
    MorphContext context;
    context.morphology = &lexicon.file;
    const struct {
        const char* what;
        const char* keyWord;
        unsigned flags;
        int expansions;
    } cases[] = {
        {"a Unicode value's hex letters", "\\u00a4d", kKeypadGroups, 3},
        {"a letter pair", "\\pad", kKeypadGroups, 1},
        {"an escaped backslash before a key letter", "\\\\a", kKeypadGroups, 3},
        {"an accented letter", "\\'ea", kKeypadGroups | kKeypadAccents, 3},
        {"a letter with an accented form", "e", kKeypadAccents, 2},
        {"a digit of a Unicode value in the list", "4", kKeypadAccents, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeypadSearch(context, c.keyWord, c.flags), c.expansions);
    }
    // Forty Unicode values are forty characters, not 240.
    std::string fortyValues;
    for (int i = 0; i < 40; ++i)
        fortyValues += "\\u4E2D";
    EXPECT_EQ(KeypadSearch(context, fortyValues.c_str(), 0), 1);
    EXPECT_EQ(KeypadSearch(context, (fortyValues + "a").c_str(), 0), 0);
}

// Random key words of 0-80 bytes over the sample morphologies: key letters, other letters,
// digits, escapes of every length whole and cut, high bytes, spaces and a sample word's keys.
// Every call stays within the budget, refuses what it must, leaves the search mode as it was
// and reports only distinct words that the morphology accepts on their own and that keep the
// key word's characters other than its letters.
TEST(KeypadSearch, RandomKeyWordsAreHandled)
{
    const unsigned flagChoices[]
        = {0, kKeypadAccents, kKeypadGroups, kKeypadAccents | kKeypadGroups};
    const struct {
        const char* sample;
        const char* keys; // a sample word's keys, in the pieces
        const char* word;
    } samples[] = {
        {"kvmf_en.morph", "gmtpd", "house"},
        {"kvmf_de.morph", "pagdm", "sagen"},
    };
    for (const auto& sample : samples) {
        SCOPED_TRACE(sample.sample);
        morphfixtures::LoadedMorphology lexicon(
            morphfixtures::Build(morphfixtures::SampleSource(sample.sample)));
        MorphContext context;
        context.morphology = &lexicon.file;
        context.searchMode = kMorphSearchSimilar;
        std::multiset<std::string> found;
        context.output = &Collect;
        context.outputValue = &found;
        const std::string pieces[] = {"a", "d", "g", "j", "m", "p", "t", "w", "e", "s", "z", "A",
            "0", "1", "7", "9", "\\'e", morphfixtures::Engine("\u00e4"), "\\cg", "\\\\",
            "\\u00e4", "\\pad", "\\", "\\'", "\\u", "\x80", "\xC3", "\xFF", " ", ".",
            sample.keys};
        std::mt19937 random(4001);
        std::uniform_int_distribution<std::size_t> piece(0, std::size(pieces) - 1);
        std::uniform_int_distribution<std::size_t> length(0, 80);
        std::uniform_int_distribution<std::size_t> shortLength(0, 8); // more whole words
        std::uniform_int_distribution<int> byteChance(0, 9);
        std::uniform_int_distribution<int> anyByte(1, 255);
        found.clear();
        KeypadSearch(context, sample.keys, kKeypadGroups);
        EXPECT_EQ(found.count(sample.word), 1u) << "the sample word is found";
        int reports = 0;
        for (int round = 0; round < 1500; ++round) {
            std::string word;
            const std::size_t target = round % 2 ? shortLength(random) : length(random);
            while (word.size() < target) {
                if (byteChance(random) == 0)
                    word += char(anyByte(random));
                else
                    word += pieces[piece(random)];
            }
            const unsigned flags = flagChoices[std::size_t(round / 2) % std::size(flagChoices)];
            SCOPED_TRACE(testing::Message() << "flags " << flags << " word " << word);
            found.clear();
            const int generated = KeypadSearch(context, word.c_str(), flags);
            const long expected = word.empty() ? 0 : ExpansionsOf(word, lexicon.file.letters, flags);
            EXPECT_EQ(generated, expected < 0 ? 0 : int(expected));
            EXPECT_EQ(context.searchMode, kMorphSearchSimilar);
            EXPECT_LE(found.size(), std::size_t(generated));
            EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), found.size());
            const std::multiset<std::string> reported = found;
            for (const std::string& text : reported) {
                found.clear();
                EXPECT_EQ(KeypadSearch(context, text.c_str(), 0), 1);
                EXPECT_EQ(found, (std::multiset<std::string> {text})) << "accepted on its own";
                EXPECT_TRUE(KeepsTheCharacters(word, text)) << text;
            }
            reports += int(reported.size());
        }
        EXPECT_GT(reports, 0);
    }
}

} // namespace
