/*
 * Takes user dictionaries through adding, saving, loading, searching and importing, and pins the
 * saved file to exact bytes. Item numbers start at 1, hold while the dictionary stays loaded and
 * are given anew, in sorted order, when the file is read. A search covers two parts: the sorted
 * order made by a save or load, and the tail of items appended or renamed since. A file that does
 * not load as written makes the dictionary read-only, so nothing is saved over it. Line reading
 * and the id pair index are tested in memory at the end.
 */
#include "engine/user/UserDictionary.h"

#include "engine/files/DataFileFormat.h"
#include "engine/search/IdPairIndex.h"
#include "engine/text/EngineText.h"
#include "engine/user/UserImport.h"
#include "engine/user/UserItem.h"
#include "tests/engine/user/UserDictFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

using testsupport::TempDir;
using userfixtures::Add;
using userfixtures::Contents;
using userfixtures::Headword;
using userfixtures::Lines;

// The folder is new for each test, so user.udx does not exist at first and opening it gives an
// empty, writable dictionary. Other names serve the import sources, which are looked for beside
// the dictionary.
class UserDictTest : public testing::Test {
protected:
    std::string Path(const char* name = "user.udx") const { return m_dir.File(name); }

    TempDir m_dir;
};

TEST_F(UserDictTest, RoundTripsKeepItemNumbersWhileLoaded)
{
    UserDictionary dictionary;
    ASSERT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary)) << "a missing file";
    EXPECT_EQ(dictionary.ItemCount(), 0u);
    // Added out of alphabetical order on purpose: dog, cat and ant get the numbers 1, 2 and 3, so
    // a save that numbered items by their sorted place would be noticed.
    const std::uint32_t dog = Add(dictionary, "dog", u"Hund\r\n");
    const std::uint32_t cat = Add(dictionary, "cat", u"Katze\r\n?plural = Katzen\r\n");
    const std::uint32_t ant = Add(dictionary, "ant", u"Ameise\r\n");
    // An empty headword is accepted and takes a number like any other.
    const std::uint32_t empty = UsrAppendItem(dictionary, "", {});
    EXPECT_EQ(UsrFindItem(dictionary, "Cat"), cat) << "capitals are ignored in the tail too";
    ASSERT_TRUE(SaveUserDictionary(dictionary, true));
    EXPECT_EQ(dictionary.modifications, 0u);

    // The ids held by the interface still name the same items after the save.
    EXPECT_EQ(Headword(dictionary, dog), "dog");
    EXPECT_EQ(Headword(dictionary, ant), "ant");
    EXPECT_EQ(Headword(dictionary, empty), "");
    EXPECT_EQ(UsrFindItem(dictionary, "dog"), dog);
    EXPECT_EQ(UsrFindItem(dictionary, "cat"), cat);
    EXPECT_EQ(Lines(dictionary, cat), u"Katze\r\n?plural = Katzen\r\n");

    // Change one, delete one, rename the empty one; save again.
    ASSERT_TRUE(UsrStoreItem(dictionary, dog, nullptr, "", u"", u"Hund\r\nR\u00fcde\r\n"));
    // Storing no field letters and no lines deletes the item. A null headword means "keep the
    // headword"; it does not clear it.
    ASSERT_TRUE(UsrStoreItem(dictionary, ant, nullptr, "", u"", u""));
    ASSERT_TRUE(UsrStoreItem(dictionary, empty, "bee", "", u"", u"Biene\r\n"));
    EXPECT_EQ(UsrFindItem(dictionary, "ant"), 0u) << "deleted";
    EXPECT_EQ(UsrFindItem(dictionary, "bee"), empty) << "renamed into the tail";
    ASSERT_TRUE(SaveUserDictionary(dictionary, true));
    EXPECT_EQ(Headword(dictionary, ant), "ant") << "a deleted item keeps its number";
    EXPECT_EQ(Lines(dictionary, dog), u"Hund\r\nR\u00fcde\r\n");
    // Taken before the close, while the dictionary is still loaded; the deleted "ant" is left out
    // of it.
    const auto saved = Contents(dictionary);
    EXPECT_TRUE(UsrClose(dictionary));

    // A new load numbers the items in sorted order and holds only the live ones.
    UserDictionary reloaded;
    ASSERT_TRUE(UsrOpen(reloaded, Path().c_str(), kUserTypeDictionary));
    // "ant" was not written, which leaves three. "bee" moves from number 4 to 1 and "dog" from 1
    // to 3, so numbers kept from before the close no longer fit.
    ASSERT_EQ(reloaded.ItemCount(), 3u);
    EXPECT_EQ(Headword(reloaded, 1), "bee");
    EXPECT_EQ(Headword(reloaded, 2), "cat");
    EXPECT_EQ(Headword(reloaded, 3), "dog");
    EXPECT_EQ(Contents(reloaded), saved);
    EXPECT_EQ(UsrFindItem(reloaded, "dog"), 3u);
    // "cow" would stand between "cat" and "dog", so the search ends between two items and has to
    // report 0, which is no item's number.
    EXPECT_EQ(UsrFindItem(reloaded, "cow"), 0u);
}

TEST_F(UserDictTest, GoldenFilePinsTheLayout)
{
    UserDictionary dictionary;
    ASSERT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary));
    // "spa" packs as 4D 00 40: a zero byte inside the headword, before the record's own zero.
    const std::uint32_t spa = UsrAppendItem(dictionary, "spa", {});
    // The length 5 is given because the field's closing zero belongs to the text; built from the
    // pointer alone, the string would stop before it.
    ASSERT_TRUE(UsrStoreItem(dictionary, spa, nullptr, "e", std::u16string(u"bath\0", 5), u"sun"));
    // Added and deleted before any save, so the item must leave no trace in the file: neither a
    // record nor data.
    const std::uint32_t cat = Add(dictionary, "cat", u"Katze");
    ASSERT_TRUE(UsrMarkItemDeleted(dictionary, cat));
    ASSERT_TRUE(UsrMarkItemDeleted(dictionary, cat)) << "marking twice counts once";
    EXPECT_EQ(dictionary.deletedCount, 1u);
    ASSERT_TRUE(UsrClose(dictionary));

    // The name takes 22 bytes and is filled with zeros to 32. With the 48 bytes of fields and
    // zeros that follow, the header comes to 80, which is where the item data starts.
    std::string expected = "Kelvor user dictionary";
    expected.resize(32, '\0');
    // Numbers stand low byte first. The index record is 4 bytes of offset, 2 of length, 3 of
    // packed headword and a closing zero: the 10 bytes given as index length. As the packed
    // headword may hold a zero itself, the first zero in a record need not be its end.
    const unsigned char rest[] = {
        'U', 'D', 1, 0, // type, version
        1, 0, 0, 0, // one record: the deleted item is not written
        88, 0, 0, 0, // index offset: 80 + 8 bytes of data
        10, 0, 0, 0, // index length
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0, // 32 zero bytes
        0x01, 0x08, 0x15, 0x08, 0x00, 0x4D, 0x53, 0x80, // field e "bath", extra text "sun"
        0, 0, 0, 0, 8, 0, 0x4D, 0x00, 0x40, 0x00, // offset 0, length 8, "spa", its zero
    };
    // The length is passed because the bytes contain zeros, at which a plain C string would end.
    expected.append(reinterpret_cast<const char*>(rest), sizeof rest);
    EXPECT_EQ(userfixtures::ReadBytes(Path()), expected);

    UserDictionary reloaded;
    ASSERT_TRUE(UsrOpen(reloaded, Path().c_str(), kUserTypeDictionary));
    ASSERT_EQ(reloaded.ItemCount(), 1u);
    EXPECT_EQ(Headword(reloaded, 1), "spa");
    EXPECT_EQ(UsrFindItem(reloaded, "spa"), 1u);
    std::string letters;
    std::u16string fields;
    // The result is the number of field letters, here 1. The null pointer leaves the extra texts
    // out, so their size may be 0.
    EXPECT_EQ(UsrGetItemText(reloaded, 1, &letters, &fields, nullptr, 0), 1);
    EXPECT_EQ(letters, "e");
    EXPECT_EQ(fields, std::u16string(u"bath\0", 5));
    EXPECT_EQ(Lines(reloaded, 1), u"sun\r\n");
}

TEST_F(UserDictTest, FindCoversTheSortedPartAndTheTail)
{
    UserDictionary dictionary;
    ASSERT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeRelations));
    // The numbers follow the order of adding, pear 1 to lime 5, while the save sorts them as
    // apple, fig, kiwi, lime, pear.
    for (const char* word : {"pear", "apple", "fig", "kiwi", "lime"})
        Add(dictionary, word, u"x");
    ASSERT_TRUE(SaveUserDictionary(dictionary, true));
    EXPECT_EQ(dictionary.SortedCount(), 5u);
    const std::uint32_t plum = Add(dictionary, "plum", u"y");
    EXPECT_EQ(UsrFindItem(dictionary, "plum"), plum) << "appended after the save";
    // A deleted item and a live one of the same headword: the live one is found.
    const std::uint32_t fig = UsrFindItem(dictionary, "fig");
    ASSERT_TRUE(UsrMarkItemDeleted(dictionary, fig));
    // Two items now share a headword: the deleted one in the sorted part and this one in the tail.
    // A search that stopped at the deleted item would miss it.
    const std::uint32_t newFig = Add(dictionary, "fig", u"z");
    EXPECT_EQ(UsrFindItem(dictionary, "FIG"), newFig);
    // A renamed item leaves the sorted part.
    const std::uint32_t kiwi = UsrFindItem(dictionary, "kiwi");
    // Null data with length 0 changes the headword only. The number stays, but the item no longer
    // fits its old place in the sorted order and is found through the tail.
    ASSERT_TRUE(UsrReplaceItem(dictionary, kiwi, "banana", nullptr, 0));
    EXPECT_EQ(UsrFindItem(dictionary, "kiwi"), 0u);
    EXPECT_EQ(UsrFindItem(dictionary, "banana"), kiwi);
    EXPECT_EQ(Lines(dictionary, kiwi), u"x\r\n") << "a rename keeps the data in the file";
    // The key is the sort code of "b". With true as the last argument, a search without an exact
    // match gives the place where the key would go: "apple" is at 0, so 1.
    EXPECT_EQ(
        UsrBinarySearch(std::array<std::uint8_t, 1> {2}, dictionary, dictionary.order, true), 1)
        << "\"b\" stands after \"apple\"";
    // With false, the same key gives -1, as no headword in the sorted part is exactly "b".
    EXPECT_EQ(
        UsrBinarySearch(std::array<std::uint8_t, 1> {2}, dictionary, dictionary.order, false), -1);
    // The save moves the tail into the sorted part: "plum", the new "fig" and "banana" keep their
    // numbers and are now found by the sorted search.
    ASSERT_TRUE(SaveUserDictionary(dictionary, true));
    EXPECT_EQ(dictionary.tail.size(), 0u);
    EXPECT_EQ(UsrFindItem(dictionary, "banana"), kiwi);
    EXPECT_EQ(UsrFindItem(dictionary, "fig"), newFig);
    // Reading the file again drops what changed since and numbers the items anew.
    Add(dictionary, "extra", u"e");
    EXPECT_TRUE(UsrReadFile(dictionary));
    EXPECT_EQ(dictionary.modifications, 0u);
    // Eight items were loaded; the deleted "fig" was not written and "extra" was not saved, which
    // leaves apple, banana, fig, lime, pear and plum.
    EXPECT_EQ(dictionary.ItemCount(), 6u);
    EXPECT_EQ(UsrFindItem(dictionary, "extra"), 0u);
    EXPECT_EQ(Headword(dictionary, 1), "apple");
}

TEST_F(UserDictTest, ItemTextsRoundTripWithoutGrowing)
{
    UserDictionary dictionary;
    ASSERT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeRelations));
    // One item serves all the cases, so each store also has to clear what the case before it left.
    const std::uint32_t item = UsrAppendItem(dictionary, "$History", {});
    // The fields hold one zero-terminated text for each letter, in the order of the letters. The
    // members ending in Back are what must be read again, which differs where storing puts the
    // text into its regular form.
    struct Case {
        const char* what;
        const char* letters;
        std::u16string fields;
        std::u16string lines;
        const char* lettersBack;
        std::u16string fieldsBack;
        std::u16string linesBack;
    };
    // In the first case, only lines starting with "?" or "#" are split at "=": the spaces before
    // "answer" shrink to one, "?bare" gains an empty value, "plain = not split" stays as it is and
    // the empty line is dropped. In the second, the letters come back in another order, each with
    // its own text, and fields alone keep the item live. In the third, the 13 units are "skipped"
    // and "kept" with their zeros; the text of "x" has to be stepped over, or "v" would get the
    // wrong one.
    const Case cases[] = {
        {"lines with and without values", "", u"",
            u"word<dict\n?q =   answer\r\n#group = value\n?bare\nplain = not split\n\n", "", u"",
            u"word<dict\r\n?q = answer\r\n#group = value\r\n?bare = \r\nplain = not split\r\n"},
        {"fields only are kept", "fe", std::u16string(u"F\0E\0", 4), u"", "ef",
            std::u16string(u"E\0F\0", 4), u""},
        {"unknown letters skip their text", "xv", std::u16string(u"skipped\0kept\0", 13), u"a", "v",
            std::u16string(u"kept\0", 5), u"a\r\n"},
        {"angle brackets and backslashes", "p", std::u16string(u"<b>\\\0", 5), u"a<b>c", "p",
            std::u16string(u"<b>\\\0", 5), u"a<b>c\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(UsrStoreItem(dictionary, item, nullptr, c.letters, c.fields, c.lines));
        std::string letters;
        std::u16string fields;
        std::u16string lines;
        EXPECT_EQ(UsrGetItemText(dictionary, item, &letters, &fields, &lines, 4096),
            static_cast<int>(std::strlen(c.lettersBack)));
        EXPECT_EQ(letters, c.lettersBack);
        EXPECT_EQ(fields, c.fieldsBack);
        EXPECT_EQ(lines, c.linesBack);
        // What is read back and stored again stays the same.
        ASSERT_TRUE(UsrStoreItem(dictionary, item, nullptr, letters.c_str(), fields, lines));
        // Guards against growth: "?bare = " must not gain another " = " each time an item is
        // opened and stored.
        std::u16string again;
        UsrGetItemText(dictionary, item, nullptr, nullptr, &again, 4096);
        EXPECT_EQ(again, c.linesBack);
    }
    ASSERT_TRUE(UsrStoreItem(dictionary, item, nullptr, "", u"", u"one\r\ntwo\r\n"));
    char out[kUsrItemLinesSize];
    // Here lines end in a line feed alone, unlike the \r\n of UsrGetItemText.
    EXPECT_EQ(UsrItemLines(dictionary, item, out), 1);
    EXPECT_STREQ(out, "one\ntwo\n");
    std::u16string cut;
    // "one" with its line end takes 5 units and both lines take 10. A limit of 7 would cut into
    // "two", so that line is left out whole.
    UsrGetItemText(dictionary, item, nullptr, nullptr, &cut, 7);
    EXPECT_EQ(cut, u"one\r\n") << "whole lines only";
}

TEST_F(UserDictTest, SizesAndNumbersAreChecked)
{
    UserDictionary dictionary;
    ASSERT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary));
    const std::uint32_t item = Add(dictionary, "word", u"kept");
    // A text over 511 bytes and an item over 16,383 bytes of data are refused, and the item
    // keeps what it had.
    EXPECT_FALSE(UsrStoreItem(dictionary, item, nullptr, "", u"", std::u16string(512, u'a')));
    std::u16string many;
    // Each line of 500 letters is within the limit for one text; it is the 30,000 letters together
    // that are refused.
    for (int i = 0; i < 60; ++i)
        many += std::u16string(500, u'b') + u"\r\n";
    EXPECT_FALSE(UsrStoreItem(dictionary, item, nullptr, "", u"", many));
    std::u16string tooManyLines;
    // Here each line is a single letter, so the number of lines is what gets refused, not the
    // length of a text.
    for (int i = 0; i < 300; ++i)
        tooManyLines += u"c\n";
    EXPECT_FALSE(UsrStoreItem(dictionary, item, nullptr, "", u"", tooManyLines));
    // After three refused stores the first text is still there, so the checks must come before the
    // item is touched.
    EXPECT_EQ(Lines(dictionary, item), u"kept\r\n");
    // 511 is the longest text accepted, one less than the 512 refused above.
    EXPECT_TRUE(UsrStoreItem(dictionary, item, nullptr, "", u"", std::u16string(511, u'a')));
    // One byte over the limit is refused with 0, and exactly the limit is accepted. The refused
    // item takes no number, so the dictionary holds two items and 3 is the first number past the
    // end.
    const std::vector<std::uint8_t> big(kUserItemDataMax + 1, 1);
    EXPECT_EQ(UsrAppendItem(dictionary, "big", big), 0u);
    EXPECT_NE(UsrAppendItem(dictionary, "fits", std::span(big).first(kUserItemDataMax)), 0u);
    // Numbers outside 1 to the count.
    for (const std::uint32_t number : {0u, 3u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(number);
        // Filled beforehand to show that a bad number leaves the caller's buffer as it was.
        char text[16] = "unchanged";
        EXPECT_EQ(UsrGetHeadword(dictionary, number, text, sizeof text), 0u);
        EXPECT_STREQ(text, "unchanged");
        EXPECT_EQ(UsrGetItemText(dictionary, number, nullptr, nullptr, nullptr, 0), 0);
        EXPECT_FALSE(UsrStoreItem(dictionary, number, nullptr, "", u"", u"x"));
        EXPECT_FALSE(UsrReplaceItem(dictionary, number, "x", nullptr, 0));
        EXPECT_FALSE(UsrMarkItemDeleted(dictionary, number));
        EXPECT_EQ(UsrReadItem(dictionary, number, 0), nullptr);
    }
    // Room for two letters and the closing zero: the text is cut to "wo", and the result is the 2
    // letters written, not the 4 of the headword.
    char shortHeadword[3];
    EXPECT_EQ(UsrGetHeadword(dictionary, item, shortHeadword, sizeof shortHeadword), 2u);
    EXPECT_STREQ(shortHeadword, "wo");
}

// Damage to a saved file: each must load without reading outside what the file holds, and make
// the dictionary read-only (never saved over) unless it is the file as written.
TEST_F(UserDictTest, DamagedFilesAreReadSafelyAndNotSavedOver)
{
    {
        UserDictionary dictionary;
        ASSERT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary));
        Add(dictionary, "spa", u"one");
        Add(dictionary, "tea", u"two\r\n?q = a");
        ASSERT_TRUE(UsrClose(dictionary));
    }
    const std::string good = userfixtures::ReadBytes(Path());
    // The index offset stands at byte 40, after the 32-byte name, type and version (4 bytes) and
    // the record count (4 bytes). From indexAt, the first record has its data offset at 0, its
    // length at 4, the packed "spa" at 6 and its closing zero at 9.
    const std::size_t indexAt = LoadLe32(reinterpret_cast<const std::uint8_t*>(good.data()) + 40);
    // The low `width` bytes of `value` are written over the file at `at`.
    struct Damage {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        int width;
    };
    // Each entry breaks one rule and leaves the rest of the file as it was. An index length of 8
    // ends two bytes into the first headword. The item length 0x3000 is 12,288, below the limit of
    // 16,383 for an item, so only a comparison with the data present can catch it. In 0x8003 the
    // top bit marks the item as deleted, which a saved file does not contain.
    const Damage damages[] = {
        {"wrong type code", kUserTypeField, 0x4C44, 2},
        {"another version", kUserVersionField, 2, 2},
        {"header count larger than the index", kUserCountField, 3, 4},
        {"header count of four billion", kUserCountField, 0xFFFFFFFF, 4},
        {"header count smaller than the index", kUserCountField, 1, 4},
        {"index offset past the end", kUserIndexOffsetField, 0x10000, 4},
        {"index offset inside the header", kUserIndexOffsetField, 10, 4},
        {"index length past the end", kUserIndexLengthField, 0x7FFFFFFF, 4},
        {"index length cutting a headword", kUserIndexLengthField, 8, 4},
        {"data offset past the data", indexAt, 0x1000, 4},
        {"item length past the data", indexAt + 4, 0x3000, 2},
        {"deleted bit stored", indexAt + 4, 0x8003, 2},
        {"headword without its zero byte", indexAt + 9, 0x41, 1},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        std::string bytes = good;
        // Low byte first, as the file stores numbers: 0x4C44 is written as 44 and then 4C.
        for (int i = 0; i < damage.width; ++i)
            bytes[damage.at + i] = static_cast<char>((damage.value >> (8 * i)) & 0xFF);
        userfixtures::WriteBytes(Path(), bytes);
        UserDictionary dictionary;
        EXPECT_FALSE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary));
        EXPECT_TRUE(dictionary.readOnly);
        // The open fails, yet items may have been loaded; there are at most the two that were
        // saved, whatever the header's count claims.
        EXPECT_LE(dictionary.ItemCount(), 2u);
        userfixtures::Contents(dictionary); // reads whatever loaded, within the file
        // The changes a lookup makes ("$History") are refused, and nothing is written.
        EXPECT_EQ(UsrAppendItem(dictionary, "$History", {}), 0u);
        // Item 1 exists only when something was loaded; without it the refusals would prove
        // nothing about the read-only state.
        if (dictionary.ItemCount() > 0) {
            EXPECT_FALSE(UsrStoreItem(dictionary, 1, nullptr, "", u"", u"new"));
            EXPECT_FALSE(UsrMarkItemDeleted(dictionary, 1));
        }
        dictionary.modifications = 1; // even when something counted a change
        EXPECT_FALSE(SaveUserDictionary(dictionary, true));
        EXPECT_FALSE(UsrClose(dictionary));
        EXPECT_EQ(userfixtures::ReadBytes(Path()), bytes);
    }
    // Every shorter length has to fail, 0 included: an empty file counts as damaged, unlike a
    // missing one. The full length is left out because that file loads.
    for (std::size_t size = 0; size < good.size(); ++size) {
        userfixtures::WriteBytes(Path(), good.substr(0, size));
        UserDictionary dictionary;
        EXPECT_FALSE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary)) << "cut to " << size;
        userfixtures::Contents(dictionary);
    }
}

TEST_F(UserDictTest, ImportReadsItemsAndPutsTheTablesBack)
{
    // "#" or "+" starts an item, and what stands before the first one is skipped. The rest tries
    // the edges: "?gender" without a value, an empty line, a "#" with no headword, a headword of
    // 300 letters, a line of 600 and a last line without a line feed.
    std::string source = "lines before the first item\r\n"
                         "?are skipped = too\n"
                         "#apple\r\n"
                         "Apfel\r\n"
                         "?plural = \xC4pfel\n"
                         "?gender\n"
                         "\n"
                         "a <b> c\n"
                         "+pear\n"
                         "Birne \xFF stays in the line\n"
                         "#\n"
                         "#"
        + std::string(300, 'h') + "\n" + std::string(600, 'x')
        + "\n"
          "last line without its end";
    userfixtures::WriteBytes(Path("user.udr"), source);
    UserDictionary dictionary;
    ASSERT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary));
    EXPECT_EQ(ImportUserDictionary(dictionary, kUserTypeDictionary), 0) << "no import table yet";
    EXPECT_EQ(dictionary.ItemCount(), 0u);

    // Two code-page letters: 0xC4 is "A" with a diaeresis, 0xFF "y" with a diaeresis.
    constexpr char kImportTables[] = "\xC4\xFF|Ay|::";
    UsrSetImportCharacters(kImportTables, nullptr);
    std::array<std::uint8_t, kCharTableSize> before {};
    // The import works with a character table of its own, so the one in use is copied first and
    // compared afterwards; if it were not put back, later text handling would read characters
    // wrongly.
    std::memcpy(before.data(), TextCharTable(), before.size());
    EXPECT_EQ(ImportUserDictionary(dictionary, kUserTypeDictionary), 3)
        << "\"#\" alone has no headword";
    EXPECT_EQ(std::memcmp(before.data(), TextCharTable(), before.size()), 0);
    ASSERT_EQ(dictionary.ItemCount(), 3u);
    // The import leaves its items sorted, with no save needed before they can be searched that
    // way.
    EXPECT_EQ(dictionary.SortedCount(), 3u);
    EXPECT_EQ(Headword(dictionary, 1), "apple");
    EXPECT_EQ(Lines(dictionary, 1), u"Apfel\r\n?plural = \u00C4pfel\r\n?gender = \r\na <b> c\r\n");
    EXPECT_EQ(Headword(dictionary, 2), "pear");
    EXPECT_EQ(Lines(dictionary, 2), u"Birne \u00FF stays in the line\r\n");
    // The packed form is compared because Headword() reads into 256 bytes and would itself cut a
    // longer headword to 255, hiding one that was not bounded.
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> codes;
    UsrPackHeadword(std::string(255, 'h').c_str(), packed, codes);
    EXPECT_EQ(dictionary.Item(3)->packed, packed) << "the headword is bounded";
    EXPECT_EQ(
        Lines(dictionary, 3), std::u16string(511, u'x') + u"\r\nlast line without its end\r\n");
    // The numbers follow the source, while the order is apple, the run of "h", then pear.
    EXPECT_EQ(dictionary.order, (std::vector<std::uint32_t> {1, 3, 2}));
    EXPECT_TRUE(SaveUserDictionary(dictionary, true));

    UserDictionary relations;
    // The type chooses the source: user.udr for a dictionary, user.txt for relations, each beside
    // the dictionary's own file. Without the source the import adds nothing and returns 0.
    ASSERT_TRUE(UsrOpen(relations, Path("user.uth").c_str(), kUserTypeRelations));
    EXPECT_EQ(ImportUserDictionary(relations, kUserTypeRelations), 0) << "no user.txt";
    userfixtures::WriteBytes(Path("user.txt"), "#$Default\nword<dict\n");
    EXPECT_EQ(ImportUserDictionary(relations, kUserTypeRelations), 1);
    EXPECT_EQ(Lines(relations, 1), u"word<dict\r\n");
}

TEST(UsrReadLine, LinesEndAtLineFeedsOnly)
{
    // The literal is split after \xFF because "c" is a hexadecimal digit and would be read as part
    // of the escape.
    const std::string text = "a\r\nb\xFF"
                             "c\n\n"
        + std::string(520, 'd');
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    std::vector<std::string> lines;
    std::string line;
    // The cursor moves past each line read, and the call returns false once the bytes are used up.
    for (std::size_t cursor = 0; UsrReadLine(bytes, cursor, line);)
        lines.push_back(line);
    // The byte 0xFF is ordinary text and the empty line is kept. Of the 520 letters, 511 are
    // returned and the other 9 are dropped; they do not come back as a line of their own.
    EXPECT_EQ(lines,
        (std::vector<std::string> {"a",
            "b\xFF"
            "c",
            "", std::string(511, 'd')}));
}

TEST(IdPairIndex, FindsEveryValueOfAnId)
{
    IdPairIndex index;
    // A list of ids ends at its 0, so this one adds three pairs, each with the value 100.
    const std::uint32_t first[] = {7, 3, 9, 0};
    const std::uint32_t second[] = {3, 0};
    IdPairIndexAdd(index, first, 100);
    IdPairIndexAdd(index, second, 50);
    IdPairIndexAdd(index, nullptr, 1);
    // The pairs are sorted after the last one is added and before the first search. Id 3 then
    // gives 50 before 100, although 100 was added first.
    IdPairIndexSort(index);
    std::uint32_t values[4] = {};
    EXPECT_EQ(IdPairIndexFind(index, 3, values), 2u);
    EXPECT_EQ(values[0], 50u);
    EXPECT_EQ(values[1], 100u);
    EXPECT_EQ(IdPairIndexFind(index, 9, values), 1u);
    EXPECT_EQ(IdPairIndexFind(index, 4, values), 0u);
    std::uint32_t one[1] = {};
    EXPECT_EQ(IdPairIndexFind(index, 3, one), 2u) << "counted, written as far as it fits";
    EXPECT_EQ(one[0], 50u);
}

} // namespace
