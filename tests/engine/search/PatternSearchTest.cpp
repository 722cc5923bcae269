/*
 * Checks wildcard and anagram search at three levels: the text helpers that normalise and sort,
 * the search of one dictionary, and the whole search over the slots and directions of a set. The
 * fixture writes small dictionaries and a user dictionary into a temporary folder and opens them
 * as one set. Its two helpers run a search, check the terminator and a guard value behind the
 * result, and turn the ids back into headwords, so cases compare words and not numbers. Further
 * tests build their own container for damaged counts and for capitals, or open the sample
 * dictionaries.
 */
#include "engine/search/PatternSearch.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/files/EntryRecord.h"
#include "engine/files/LdContainer.h"
#include "engine/search/DictContext.h"
#include "engine/search/WordSearch.h"
#include "engine/user/UserDictionary.h"
#include "tests/engine/dict/DictFixtures.h"
#include "tests/engine/user/UserDictFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

using Headwords = std::multiset<std::string>;

// Headwords with hyphens, a blank, a trailing "*", a doubled letter, an accent, a trailing format
// code and anagrams of each other; a homograph three times.
constexpr char kWords[] = R"(
entry apple
entry apply
entry ice cream
entry well-known
entry caf\'e
entry star*
entry tea{B1}
entry team
entry tame
entry meat
entry mate
entry bank
entry bank
entry bank
entry zoo
)";

// The only dictionary of the second direction. No word of the first direction matches "ott*" or
// "o*r", so hits for these patterns show that the second direction was really searched.
constexpr char kOther[] = R"(
entry other
entry otter
)";

// Gives the headwords w1000, w1001 and so on. Starting at 1000 keeps the numbers four digits wide
// for the counts used here, so the source is also in alphabetical order.
std::string ManyWords(int count)
{
    std::string source;
    for (int i = 0; i < count; ++i)
        source += "entry w" + std::to_string(1000 + i) + "\n";
    return source;
}

// Clears the whole field first, so the bytes behind the copied path are zero and end it. The path
// must be shorter than kDictFolderSize, because the copy takes its full length.
void SetFolder(char (&folder)[kDictFolderSize], const std::string& path)
{
    std::memset(folder, 0, sizeof folder);
    std::memcpy(folder, path.c_str(), path.size());
}

// Opens one set laid out as follows: direction 0 has kWords in slot 0, the user dictionary in slot
// 1 and the 200 generated words in slot 2; direction 1 has kOther in slot 0. The slot prefixes and
// counts expected by the tests depend on this order.
class PatternSearchTest : public testing::Test {
protected:
    void SetUp() override
    {
        dictfixtures::WriteDictionary(m_dir, "xx-yy-words", kWords);
        dictfixtures::WriteDictionary(m_dir, "yy-xx-other", kOther);
        dictfixtures::WriteDictionary(m_dir, "xx-yy-many", ManyWords(200));
        const std::string folder = m_dir.Path() + "/";
        // The folders must be set before the set is opened, since its specification gives bare
        // dictionary names without a path.
        SetFolder(DictEngineConfig().dataFolders, folder);
        SetFolder(DictEngineConfig().userFolder, folder);
        {
            // The user dictionary is filled and closed in a scope of its own, so the file is
            // complete before the set opens it by name.
            UserDictionary user;
            ASSERT_TRUE(UsrOpen(user, m_dir.File("xx-yy-mine.udx").c_str(), kUserTypeDictionary));
            userfixtures::Add(user, "mine", u"meins");
            userfixtures::Add(user, "item", u"Ding");
            userfixtures::Add(user, "time", u"Zeit");
            ASSERT_TRUE(UsrClose(user));
        }
        DictOpen("", nullptr);
        // In this specification "+" stands before the user dictionary and "*" before the others.
        // The part behind the double colon is the second direction.
        m_set = DictOpenSet("T:xx:yy:*xx-yy-words,+xx-yy-mine,*xx-yy-many::*yy-xx-other:", nullptr);
        ASSERT_EQ(m_set, 0);
        // The item is deleted in the set's own open user dictionary, after the count of 3 has
        // shown that all items were loaded. Searches must then find "mine" and "item" but not
        // "time".
        UserDictionary* user = Set().Slot(0, 1)->user.get();
        ASSERT_NE(user, nullptr);
        ASSERT_EQ(user->ItemCount(), 3u);
        ASSERT_TRUE(UsrMarkItemDeleted(*user, UsrFindItem(*user, "time")));
    }
    void TearDown() override
    {
        // Runs even when an ASSERT in SetUp has failed, so it closes only as long as something is
        // open. Otherwise the open state would reach the next test.
        while (DictIsOpen())
            DictClose();
    }

    // Both accessors dereference without a check and rely on SetUp having opened the set. Words()
    // fits slot 0 only, since a user dictionary is reached through the slot's user member instead.
    DictionarySet& Set() { return *DictGetSet(m_set); }
    LdContainer& Words() { return *Set().Slot(0, 0)->data; }

    // Searches the first dictionary alone and returns its headwords as a multiset: order does not
    // matter, but three homographs must come back as three hits.
    Headwords IndexSearch(const char* pattern, std::uint32_t flags, std::size_t capacity = 128)
    {
        // One element more than the search is told about. It keeps its fill value unless the
        // search writes past the capacity. The ids end with a 0 that needs room too, so a capacity
        // of 4 gives at most 3 ids.
        std::vector<std::uint32_t> out(capacity + 1, 0xDEADBEEF);
        const int count = PatternSearchIndex(Words(), pattern, flags, out.data(), capacity);
        EXPECT_EQ(out[static_cast<std::size_t>(count)], 0u);
        EXPECT_EQ(out[capacity], 0xDEADBEEF) << "nothing written past the capacity";
        Headwords found;
        for (int i = 0; i < count; ++i) {
            char headword[256];
            EntrHeadword(Words(), out[static_cast<std::size_t>(i)], headword, sizeof headword);
            found.insert(headword);
        }
        return found;
    }

    // The headwords of the ids of a whole search, each with "slot:" in front ("1/0:" for the
    // second direction).
    std::vector<std::string> Search(std::u16string_view pattern, std::uint32_t flags,
        std::uint32_t searchFlags = 0, std::uint32_t slotMask = 0)
    {
        // The extra last element is a guard, as in IndexSearch; the search itself has room for
        // kPatternResultMax values including the closing 0.
        std::uint32_t out[kPatternResultMax + 1];
        std::fill(std::begin(out), std::end(out), 0xDEADBEEF);
        // The context starts in direction 0. A slot mask of 0 leaves no slot out, while 0x1 keeps
        // slot 0 only.
        const int count = WildAnagSearch({m_set, 0, searchFlags, slotMask}, pattern, out, flags);
        EXPECT_EQ(out[count], 0u);
        EXPECT_EQ(out[kPatternResultMax], 0xDEADBEEF);
        std::vector<std::string> found;
        for (int i = 0; i < count; ++i) {
            // An id packs direction, slot and entry number. The slot decides how the number is
            // read: as an item of a user dictionary or as an entry of a data file.
            const EntryIdParts id = EntryIdDecode(out[i]);
            DictionarySlot& slot = *Set().Slot(id.direction, id.slot);
            char headword[256] = "";
            if (slot.user)
                UsrGetHeadword(*slot.user, id.number, headword, sizeof headword);
            else
                EntrHeadword(*slot.data, id.number, headword, sizeof headword);
            found.push_back((id.direction ? "1/" : "") + std::to_string(id.slot) + ":" + headword);
        }
        return found;
    }

    testsupport::TempDir m_dir;
    int m_set = -1;
};

// The candidate flag matters because the same text means different things on the two sides: a
// final "*" is a wildcard in a pattern but a mark to drop from a headword.
TEST(PatternText, NormalizeSortAndFirstLetter)
{
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::string text;
        bool candidate;
        std::string normalized;
    };
    // A trailing format code is the last four bytes beginning with \x02, so "\x02" "abc" becomes
    // empty while the three bytes "\x02" "ab" stay. The literals are split because C++ would read
    // "\x02B1" as one long hex escape. In "\\-a-b" the first hyphen belongs to the accent escape,
    // which folds to "a"; only the second is a separator, which leaves "ab".
    const Case cases[] = {
        {"folded", 0, "Caf\\'E", false, "cafe"},
        {"exact", kPatternExact, "Caf\\'E", false, "Caf\\'E"},
        {"separators removed", kPatternNoSeparators, "Well-known ice", false, "wellknownice"},
        {"an accent escape with the mark '-' stays whole", kPatternNoSeparators, "\\-a-b", false,
            "ab"},
        {"a trailing star of a candidate", 0, "star*", true, "star"},
        {"a trailing star of a pattern", 0, "star*", false, "star*"},
        {"a trailing format code", 0,
            "tea\x02"
            "B1\x05",
            true, "tea"},
        {"a format code of a short text", 0,
            "\x02"
            "ab",
            true,
            "\x02"
            "ab"},
        {"a text that is a format code", 0,
            "\x02"
            "abc",
            true, ""},
        {"long texts are cut", kPatternExact, std::string(400, 'a'), false, std::string(255, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PatternNormalize(c.flags, c.text, c.candidate), c.normalized);
    }
    EXPECT_EQ(SortLetters("team", 0), "aemt");
    EXPECT_EQ(SortLetters("apple", 0), "aelpp");
    // With letter sets a repeated letter counts once, so "apple" gets the same key as "plea".
    EXPECT_EQ(SortLetters("apple", kPatternLetterSets), "aelp");
    EXPECT_EQ(SortLetters("e\\'eab", 0), "abe\\'e") << "an escape is one character";
    // Leading hyphens, blanks and apostrophes are skipped and an accent escape yields its base
    // letter. If no letter is left, the key is 0.
    EXPECT_EQ(FirstLetterKey("- 'Apple"), 'a');
    EXPECT_EQ(FirstLetterKey("\\'Eclair"), 'e');
    EXPECT_EQ(FirstLetterKey("- "), 0);
}

TEST_F(PatternSearchTest, WildcardsOverADictionary)
{
    struct Case {
        const char* pattern;
        std::uint32_t flags;
        Headwords expected;
    };
    // Headwords are compared after normalising. "[mt]ea?" therefore misses "tea{B1}": without its
    // code it is "tea", which leaves nothing for the "?". "sta?" finds "star*" because the star is
    // dropped. "wellknown" finds nothing even without separators, since a pattern without
    // wildcards goes to the index, where the hyphen still counts.
    const Case cases[] = {
        {"te*", kPatternWildcard, {"tea{B1}", "team"}},
        {"*am", kPatternWildcard, {"ice cream", "team"}},
        {"?ate", kPatternWildcard, {"mate"}},
        {"[mt]ea?", kPatternWildcard, {"meat", "team"}},
        {"[!m]a*", kPatternWildcard, {"bank", "bank", "bank", "caf\\'e", "tame"}},
        {"sta?", kPatternWildcard, {"star*"}},
        {"CAF?", kPatternWildcard, {"caf\\'e"}},
        {"CAF?", kPatternWildcard | kPatternExact, {}},
        {"icec*", kPatternWildcard, {}},
        {"icec*", kPatternWildcard | kPatternNoSeparators, {"ice cream"}},
        {"wellknown", kPatternWildcard | kPatternNoSeparators, {}},
        {"well*", kPatternWildcard, {"well-known"}},
        {"bank", kPatternWildcard, {"bank", "bank", "bank"}},
        {"*", kPatternWildcard,
            {"apple", "apply", "ice cream", "well-known", "caf\\'e", "star*", "tea{B1}", "team",
                "tame", "meat", "mate", "bank", "bank", "bank", "zoo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        Headwords expected;
        // The table writes the format code with braces as in the dictionary source, but the stored
        // headword has the bytes \x02 and \x05 in their place.
        for (const std::string& word : c.expected) {
            std::string stored = word;
            std::replace(stored.begin(), stored.end(), '{', '\x02');
            std::replace(stored.begin(), stored.end(), '}', '\x05');
            expected.insert(stored);
        }
        EXPECT_EQ(IndexSearch(c.pattern, c.flags), expected);
    }
    // Stars around a "?" add nothing: both patterns ask for at least one character.
    EXPECT_EQ(IndexSearch("***?***", kPatternWildcard), IndexSearch("?*", kPatternWildcard));
    // The cache holds what the scans read, so a second search reads nothing again.
    EXPECT_NE(Words().headwordCache[1], nullptr);
    EXPECT_EQ(IndexSearch("te*", kPatternWildcard),
        (Headwords {"tea\x02"
                    "B1\x05",
            "team"}));
}

TEST_F(PatternSearchTest, AnagramsOverADictionary)
{
    // Both sides are folded and their letters sorted before comparing: "eatm" and "team" both give
    // "aemt". "tea" has a letter too few. "plea" gives "aelp" and "apple" gives "aelpp", which
    // agree only as letter sets.
    EXPECT_EQ(IndexSearch("eatm", kPatternAnagram), (Headwords {"team", "tame", "meat", "mate"}));
    EXPECT_EQ(IndexSearch("Ozo", kPatternAnagram), (Headwords {"zoo"}));
    EXPECT_EQ(IndexSearch("plea", kPatternAnagram), (Headwords {}));
    EXPECT_EQ(IndexSearch("plea", kPatternAnagram | kPatternLetterSets), (Headwords {"apple"}));
    EXPECT_EQ(IndexSearch("rats", kPatternAnagram), (Headwords {"star*"}));
}

TEST_F(PatternSearchTest, CapacitiesAreKept)
{
    // A plain pattern is looked up in the index, which finds more ids than there is room for.
    EXPECT_EQ(IndexSearch("bank", kPatternWildcard, 2).size(), 1u);
    EXPECT_EQ(IndexSearch("bank", kPatternWildcard, 1).size(), 0u);
    EXPECT_EQ(IndexSearch("*", kPatternWildcard, 4).size(), 3u);
    std::uint32_t none[1] = {7};
    // With no room at all not even the closing 0 may be written, so the 7 must survive.
    EXPECT_EQ(PatternSearchIndex(Words(), "*", kPatternWildcard, none, 0), 0);
    EXPECT_EQ(none[0], 7u);
    // A whole search stops at 128 ids with the terminator, over many slots.
    const std::vector<std::string> all = Search(u"*", kPatternWildcard);
    EXPECT_EQ(all.size(), kPatternResultMax - 1);
    EXPECT_EQ(all.front(), "0:apple");
    // Of the 127 ids, slot 0 gives its 15 entries and slot 1 its 2 remaining items. That leaves
    // 110 for slot 2, which has 200 to offer and is cut there.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                  [](const std::string& id) { return id.rfind("2:w", 0) == 0; }),
        127 - 15 - 2);
    // Patterns are cut at 254 bytes: the "x" behind 300 stars is lost, the "zoo" behind 251 kept.
    EXPECT_EQ(Search(std::u16string(300, u'*') + u"x", kPatternWildcard).size(), 127u);
    // 251 stars and the three letters make exactly 254 bytes, so nothing is lost. In the case
    // before, only stars remain after the cut, and they match everything.
    EXPECT_EQ(Search(std::u16string(251, u'*') + u"zoo", kPatternWildcard),
        (std::vector<std::string> {"0:zoo"}));
}

// A damaged entry count at header 140 (a found input): 0xFFFFFFFF once asked a wildcard search for
// 32 GiB of headword cache and aborted; 50 million cost 400 MB. The count opens capped at the
// items the offset tables hold, for the pattern search and the dictionary set alike.
TEST(PatternSearchDamage, EntryCountInTheHeaderIsCappedByTheItems)
{
    testsupport::TempDir dir;
    auto dictionary = ParseSampleDictionary(kWords);
    ASSERT_TRUE(dictionary) << dictionary.error();
    // The stated counts lie far above, exactly at and below the 16 real items. A count that is too
    // small is taken as it stands: with 3, the search sees the title and two entries.
    for (const std::uint32_t stated : {0xFFFFFFFFu, 50000000u, 16u, 3u}) {
        SCOPED_TRACE(stated);
        LdBuildOptions options;
        options.entryCount = stated;
        auto bytes = BuildEntryDictionary(dictionary->title, dictionary->entries, options);
        ASSERT_TRUE(bytes) << bytes.error();
        dictfixtures::WriteFile(dir.File("xx-yy-count.lld"), *bytes);
        LdContainer container;
        ASSERT_EQ(LdOpen(container, dir.File("xx-yy-count.lld").c_str(), kDictDataOpenFlags), 0);
        EXPECT_EQ(LdItemCount(container), 16u); // the title and 15 entries
        EXPECT_EQ(container.entryCount, std::min(stated, 16u));
        std::uint32_t out[64];
        const int found = PatternSearchIndex(container, "*", kPatternWildcard, out, std::size(out));
        // Item 0 is the title and is no hit, hence one less than the count: 15 for the large
        // values and for 16, 2 for the stated 3. The 64 places of the output never limit this.
        EXPECT_EQ(found, static_cast<int>(std::min(stated, 16u)) - 1);
        EXPECT_LE(container.headwordCache.size(), 16u);
    }
}

// A plain word and a pattern fold capitals alike, and as a typed lookup does: "bank" finds "Bank".
// Only exact characters tell them apart, with or without wildcards.
TEST(PatternSearchCase, PlainWordsAndPatternsFoldCapitalsAlike)
{
    testsupport::TempDir dir;
    dictfixtures::WriteDictionary(dir, "xx-yy-case", R"(
entry Bank
entry bank
entry Bay
entry caf\'e
)");
    LdContainer container;
    ASSERT_EQ(LdOpen(container, dir.File("xx-yy-case.lld").c_str(), kDictDataOpenFlags), 0);
    // Returns a multiset, so "Bank" and "bank" are told apart as stored and each is counted.
    const auto search = [&](const char* pattern, std::uint32_t flags) {
        std::uint32_t out[kPatternResultMax];
        const int count = PatternSearchIndex(container, pattern, flags, out, std::size(out));
        Headwords found;
        for (int i = 0; i < count; ++i) {
            char headword[256];
            EntrHeadword(container, out[i], headword, sizeof headword);
            found.insert(headword);
        }
        return found;
    };
    constexpr std::uint32_t kWild = kPatternWildcard;
    constexpr std::uint32_t kExact = kPatternWildcard | kPatternExact;
    const struct {
        const char* pattern;
        std::uint32_t flags;
        Headwords expected;
    } cases[] = {
        {"bank", kWild, {"Bank", "bank"}},
        {"Bank", kWild, {"Bank", "bank"}},
        {"BANK", kWild, {"Bank", "bank"}},
        {"bank*", kWild, {"Bank", "bank"}},
        {"BAN?", kWild, {"Bank", "bank"}},
        {"bay", kWild, {"Bay"}},
        {"CAF\\'E", kWild, {"caf\\'e"}},
        {"bank", kExact, {"bank"}},
        {"Bank", kExact, {"Bank"}},
        {"BANK", kExact, {}},
        {"Bank*", kExact, {"Bank"}},
        {"bay", kExact, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(c.flags & kPatternExact ? " exact" : ""));
        EXPECT_EQ(search(c.pattern, c.flags), c.expected);
        // The comparison with the typed lookup only makes sense for folded plain words: that
        // lookup ignores capitals, and a wildcard character is no part of a word to look up.
        if (c.flags & kPatternExact || std::strpbrk(c.pattern, "*?["))
            continue;
        // The typed lookup's index search finds the same entries.
        std::uint32_t items[kLdMaxItemsFound];
        const int typed = LdFindEntry(
            c.pattern, container, FindOptionsOfSearchFlags(kSearchTypedInput), items, nullptr);
        Headwords lookedUp;
        for (int i = 0; i < typed; ++i) {
            char headword[256];
            EntrHeadword(container, items[i], headword, sizeof headword);
            lookedUp.insert(headword);
        }
        EXPECT_EQ(lookedUp, c.expected);
    }
    LdClose(container);
}

TEST_F(PatternSearchTest, WholeSearchesCoverSlotsDirectionsAndUserItems)
{
    using Ids = std::vector<std::string>;
    // User items are matched one by one even without wildcards; a deleted item is skipped.
    EXPECT_EQ(Search(u"mine", kPatternWildcard), (Ids {"1:mine"}));
    // The order is part of the check: slot by slot, and within the user dictionary "item" before
    // "mine", although "mine" was added first.
    EXPECT_EQ(Search(u"*i*e*", kPatternWildcard), (Ids {"0:ice cream", "1:item", "1:mine"}));
    EXPECT_EQ(Search(u"emit", kPatternAnagram), (Ids {"1:item"})) << "\"time\" is deleted";
    EXPECT_EQ(Search(u"emit", kPatternAnagram, 0, 0x1), (Ids {})) << "slot 1 is not in the mask";
    // Nothing in the first direction: the second is searched when the context allows it.
    EXPECT_EQ(Search(u"ott*", kPatternWildcard), (Ids {}));
    // The 1 in the search flags permits the second direction, but only when the first has found
    // nothing. kPatternBothDirections does the same job from the pattern flags.
    EXPECT_EQ(Search(u"ott*", kPatternWildcard, 1), (Ids {"1/0:otter"}));
    EXPECT_EQ(Search(u"o*r", kPatternWildcard | kPatternBothDirections),
        (Ids {"1/0:other", "1/0:otter"}));
    EXPECT_EQ(Search(u"z*", kPatternWildcard, 1), (Ids {"0:zoo"})) << "found: no second direction";
}

TEST(PatternSearchSample, SearchesTheSampleDictionaries)
{
    dictfixtures::UseDataFolder(dictfixtures::SampleFolder());
    DictOpen("", nullptr);
    const int set = DictOpenSet("Sample:en:de:*en-de-sample::*de-en-sample:", nullptr);
    ASSERT_EQ(set, 0);
    std::uint32_t out[kPatternResultMax];
    const int cats = WildAnagSearch({set, 0, 1, 0}, u"tac", out, kPatternAnagram);
    ASSERT_GE(cats, 1);
    char headword[64];
    std::vector<std::string> words;
    for (int i = 0; i < cats; ++i) {
        // Reading every id from slot 0 of direction 0 is right because each direction has one
        // slot, and a hit in the first direction keeps the search out of the second.
        EntrHeadword(*DictGetSet(set)->Slot(0, 0)->data, EntryIdDecode(out[i]).number, headword,
            sizeof headword);
        words.push_back(headword);
    }
    EXPECT_NE(std::find(words.begin(), words.end(), "cat"), words.end());
    // "b?*" asks for a "b" and at least one more character. The check uses FirstLetterKey and not
    // the first byte, since a headword may begin with a capital, an accent escape or punctuation.
    const int bees = WildAnagSearch({set, 0, 0, 0}, u"b?*", out, kPatternWildcard);
    EXPECT_GE(bees, 10);
    for (int i = 0; i < bees; ++i) {
        EntrHeadword(*DictGetSet(set)->Slot(0, 0)->data, EntryIdDecode(out[i]).number, headword,
            sizeof headword);
        EXPECT_EQ(FirstLetterKey(headword), 'b') << headword;
    }
    DictClose();
}

} // namespace
