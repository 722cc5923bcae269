/*
 * Checks how entries of the open sample set become markup, field text and media bytes, and how
 * words near a given one are found. The fixture opens the set before each of its tests, and its
 * context carries the set index, direction, results and current entry from call to call. A typical
 * test looks a word up, takes the first id of the results and passes it to the function under
 * test. Output goes to fixed arrays, some of them deliberately too small, to show that text is cut
 * and media lengths are still reported. The plain text lines need no set and are tested outside
 * the fixture.
 */
#include "engine/doc/DocFormat.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/MediaAccess.h"
#include "engine/doc/UserGroups.h"
#include "engine/search/Neighbours.h"
#include "engine/search/WordSearch.h"
#include "tests/engine/doc/DocFixtures.h"
#include "tests/engine/user/UserDictFixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Reads up to the first zero, so the buffer must hold a terminated text; whatever lies behind the
// terminator is ignored.
std::u16string Markup(std::span<const char16_t> out)
{
    return std::u16string(out.data());
}

// The buffer starts zeroed, so an id for which nothing is written gives an empty string.
std::string Headword(const DictContext& context, std::uint32_t id)
{
    std::array<char, 256> text {};
    GetEntryHeadword(context.setIndex, id, text.data(), text.size(), true);
    return text.data();
}

// A fatal failure in SetUp skips the test body, so the tests use the context without checking it
// again. TearDown runs even after a failed assertion, so no set stays open for the next test.
class DocFormatTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        docfixtures::CreateSampleSettings(m_options);
        ASSERT_TRUE(DocOpenDictionaries(m_options, nullptr, nullptr));
    }
    void TearDown() override { DocCloseDictionaries(m_options); }

    std::vector<std::string> Headwords(const std::vector<std::uint32_t>& ids) const
    {
        std::vector<std::string> words;
        for (const std::uint32_t id : ids)
            words.push_back(Headword(m_options.context, id));
        return words;
    }

    DocOptions m_options;
};

TEST_F(DocFormatTest, LooksUpATypedWordAndFormatsItsEntry)
{
    DictContext& context = m_options.context;
    std::array<char16_t, 4096> out {};
    ASSERT_GT(EntrLookupAndFormat(context, u"house", out, false), 0u);
    EXPECT_NE(Markup(out).find(u"house"), std::u16string::npos);
    EXPECT_NE(Markup(out).find(u"Haus"), std::u16string::npos);
    EXPECT_EQ(context.direction, 0);

    // The other direction on request, and back again afterwards.
    ASSERT_GT(EntrLookupAndFormat(context, u"Haus", out, true), 0u);
    EXPECT_NE(Markup(out).find(u"house"), std::u16string::npos);
    EXPECT_EQ(context.direction, 0);
    EXPECT_EQ(EntrLookupAndFormat(context, u"xyzzy", out, false), 0u);
    // The buffer still held the markup of "Haus", so a lookup that finds nothing has to clear it
    // and not just return 0.
    EXPECT_EQ(out[0], 0);

    // A lookup of the document, then its first result by id.
    ASSERT_GT(DocLookupWord(m_options, u"run", 0, kInputTyped, nullptr), 0);
    ASSERT_GT(EntrFormatById(context, context.results.front(), out), 0u);
    EXPECT_NE(Markup(out).find(u"run"), std::u16string::npos);
    std::array<char16_t, 16> small {};
    // A length below 16 leaves room for the terminator within the 16 units.
    EXPECT_LT(EntrFormatById(context, context.results.front(), small), small.size());
    EXPECT_EQ(EntrFormatById(context, 0x7F000001u, out), 0u); // slot 127
    // Here the slot exists, but the number lies far beyond its entries.
    EXPECT_EQ(EntrFormatById(context, EntryIdMake(0, 0, 0x7FFFF0), out), 0u);
}

TEST_F(DocFormatTest, NamedFieldsOfAnEntry)
{
    DictContext& context = m_options.context;
    std::vector<std::uint32_t> ids;
    ASSERT_GT(SlotSearchOne(context, u"house", 0, 0, ids), 0);
    // The id is split because EntrGetFieldText takes a slot and the entry's number within it, not
    // the packed id.
    const EntryIdParts house = EntryIdDecode(ids[0]);
    const DictionarySlot& slot = *DictGetSet(context.setIndex)->Slot(0, house.slot);
    const struct {
        const char* name;
        const char16_t* text;
    } cases[] = {
        {"entr", u"house"},
        {"pron", u"haUs"},
        {"morf", u"noun"},
        {"form", u"houses"},
        {"trans", u"Haus, Geb\u00e4ude"},
        {"desc1", u"the audience of a theatre"}, // the first sub-item that has one
        {"desc2", u""},
        {"labl", u""},
        {"numb", u""},
        {"nothing", u""},
    };
    std::array<char16_t, 256> out {};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer is shared by all cases, so an empty field must also wipe the text of the case
        // before. A field the entry lacks and the unknown name "nothing" give the same result: no
        // text and length 0.
        const std::size_t length = EntrGetFieldText(slot, house.number, c.name, out);
        EXPECT_EQ(std::u16string(out.data()), c.text);
        EXPECT_EQ(length, std::u16string_view(c.text).size());
    }
    // Cut to the buffer, terminated; entries out of range give nothing.
    std::array<char16_t, 4> small {};
    // Four units hold three characters and the terminator, so "houses" becomes "hou" and the
    // length returned is that of the cut text.
    EXPECT_EQ(EntrGetFieldText(slot, house.number, "form", small), 3u);
    EXPECT_EQ(std::u16string(small.data()), u"hou");
    // Entry numbers start at 0, so entryCount itself is the first one out of range.
    EXPECT_EQ(EntrGetFieldText(slot, slot.entryCount, "entr", out), 0u);
    EXPECT_EQ(out[0], 0);
}

TEST_F(DocFormatTest, NeighboursOfAWord)
{
    DictContext& context = m_options.context;
    std::vector<std::uint32_t> ids;
    EXPECT_GT(NearListByPrefix(context, u"b\u00e4", ids), 0);
    for (const std::string& word : Headwords(ids))
        EXPECT_EQ(word.substr(0, 2), "ba") << word;
    ids.clear();
    // Only the first letter has to agree, so "cx" is enough to reach the words under "c".
    EXPECT_GT(FirstLetterNeighbours(context, 0, 0, "cx", ids, 128), 0);
    for (const std::string& word : Headwords(ids))
        EXPECT_EQ(word[0], 'c') << word;
    // The scan keeps to ten ids at most, although 128 is passed to it.
    EXPECT_LE(ids.size(), 10u);
    // Near the end of the dictionary the scans stop at its last entry.
    ids.clear();
    PrefixNeighbours(context, 0, 0, "zzz", ids);
    FirstLetterNeighbours(context, 0, 0, "zzzz", ids, 128);
    EXPECT_EQ(PrefixNeighbours(context, 0, 9, "ba", ids), 0);

    // The search kind of the same first letter widens a lookup that finds nothing.
    m_options.searchKinds = 0x10;
    // "hxq" has no entry of its own; the kind 0x10 set above answers with words that share its
    // "h".
    EXPECT_GT(DocLookupWord(m_options, u"hxq", 0, kInputTyped, nullptr), 0);
    for (const std::string& word : Headwords(context.results))
        EXPECT_EQ(word[0], 'h') << word;
}

TEST(DocFormat, PlainTextLines)
{
    std::array<char16_t, 256> out {};
    // "\r\n" counts as one line end, and the lone "\n" after it gives an empty line, which gets
    // the "n1" code without a "d1". The last line gets its "n1" although the input has no line end
    // there.
    const std::size_t length = EntrFormatTextLines("lic", u"one\r\n\ntwo", out);
    const std::u16string text(out.data(), length);
    // The control character needs a string of its own: written as "\x7fd1", the hex escape would
    // swallow the "d1" as further digits.
    const std::u16string code(1, u'\x7f');
    EXPECT_EQ(text, code + u"d1one" + code + u"n1" + code + u"n1" + code + u"d1two" + code + u"n1");
    EXPECT_EQ(EntrFormatTextLines("other", u"one", out), 0u);
    EXPECT_EQ(EntrFormatTextLines("lic", u"", out), 0u);
    std::array<char16_t, 8> small {};
    // A line of 500 characters meets a buffer of 8; the length stays below 8, so the terminator
    // still fits.
    EXPECT_LT(EntrFormatTextLines("lic", std::u16string(500, u'x'), small), small.size());
}

} // namespace

namespace {

TEST_F(DocFormatTest, MediaItemsAndTheCurrentEntrysWord)
{
    // The sample keeps its sound container beside the dictionaries, not in "audio": the data
    // folder is given as a further sound folder.
    const std::string sounds = docfixtures::SampleProgramFolder() + "/data/" + '\0';
    // SetUp has already opened the set without the extra folder; opening again replaces it, so the
    // lookup comes after this call.
    ASSERT_TRUE(DocOpenDictionaries(m_options, nullptr, sounds.c_str()));
    DictContext& context = m_options.context;
    ASSERT_GT(DocLookupWord(m_options, u"house", 0, kInputTyped, nullptr), 0);
    const std::uint32_t house = context.results.front();
    std::array<std::uint8_t, 4096> item {};
    std::size_t length = 1;
    EXPECT_NE(DictReadMediaItem(context, house, "1", 0, item, kMediaPictures, &length), 0);
    EXPECT_GT(length, 1u);
    // Measured with a buffer of 4096 bytes, as the reference for the cut reads. The call also
    // leaves the sound's bytes in item, and the check against item[0] further down relies on them.
    const std::size_t soundLength = [&] {
        std::size_t whole = 0;
        EXPECT_NE(DictReadMediaItem(context, house, "1", 0, item, kMediaSounds, &whole), 0);
        return whole;
    }();
    // A buffer too small still gets the type, and the whole length says it was cut; an empty
    // buffer asks for the type and the length alone.
    std::array<std::uint8_t, 1> tiny {};
    EXPECT_NE(DictReadMediaItem(context, house, "1", 0, tiny, kMediaSounds, &length), 0);
    EXPECT_EQ(length, soundLength);
    EXPECT_GT(length, tiny.size());
    // The type returned is the item's first byte, so it can be compared with the sound read
    // earlier even though this call copies nothing.
    EXPECT_EQ(DictReadMediaItem(context, house, "1", 0, {}, kMediaSounds, &length), item[0]);
    EXPECT_EQ(length, soundLength);
    // With neither a buffer nor a place for the length there is nothing to deliver, and the answer
    // is 0 although the item exists.
    EXPECT_EQ(DictReadMediaItem(context, house, "1", 0, {}, kMediaSounds, nullptr), 0);
    EXPECT_EQ(DictReadMediaItem(context, house, "999", 0, item, kMediaSounds, &length), 0);
    // A failed read resets the length, which still held that of the sound.
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(
        DictReadMediaItem(context, house, nullptr, 0x7FFFF0, item, kMediaOwnContainer, nullptr), 0);
    EXPECT_EQ(DictReadMediaItem(context, house, "1", 0, item, 9, nullptr), 0);
    EXPECT_EQ(DictReadMediaItem(context, 0x7F000001u, "1", 0, item, kMediaSounds, &length), 0);
    EXPECT_EQ(length, 0u);

    std::array<char16_t, 4> code {};
    DictGetSourceLang(context, code);
    EXPECT_EQ(std::u16string(code.data()), u"en");
    std::array<char16_t, 3> small {};
    // The returned pointer is the position of the terminator, where further text could be
    // appended: three units take "ab" and the zero, hence data() + 2.
    EXPECT_EQ(TextAsciiToWide(small, "abcdef"), small.data() + 2);
    EXPECT_EQ(std::u16string(small.data()), u"ab");

    // Without a word, the current entry's headword is recorded, with its dictionary on request.
    testsupport::TempDir folder;
    const UserDictionary& groups
        = userfixtures::AttachToSlot(folder, context.setIndex, 0, 5, kSlotUserRelations);
    // The empty word in the next call makes UsrAddWord fall back on this entry, so it must be set
    // first.
    context.currentEntry = house;
    EXPECT_TRUE(UsrAddWord("Mine", context, kModeContextDirection, u"", true));
    // The recorded line is the headword, then "<" and the name of the dictionary, closed by a line
    // end.
    EXPECT_EQ(userfixtures::Lines(groups, UsrFindItem(groups, "Mine")), u"house<en-de-sample\r\n");
    // Detached here because `folder` goes out of scope at the end of the test body, before
    // TearDown closes the set.
    userfixtures::DetachFromSlot(context.setIndex, 0, 5);
}

} // namespace
