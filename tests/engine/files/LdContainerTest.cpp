#include "engine/files/LdContainer.h"

#include "engine/files/DataFile.h"
#include "engine/files/DataFileFormat.h"
#include "engine/files/LdFormat.h"
#include "engine/text/EngineText.h"
#include "tests/engine/files/LdFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Items = std::vector<std::uint32_t>;
using namespace ldfixtures;

Items Find(LdContainer& c, const char* key, std::uint32_t searchFlags = 0, int* plain = nullptr)
{
    std::uint32_t items[kLdMaxItemsFound];
    const int count = LdFindEntry(key, c, searchFlags, items, plain);
    return Items(items, items + count);
}

int Nearest(LdContainer& c, const char* key)
{
    std::uint32_t item = 0;
    return LdFindNearest(key, c, item) ? static_cast<int>(item) : -1;
}

struct Read {
    bool ok = false;
    std::uint8_t kind = 0;
    Bytes bytes;
};

Read ReadItem(LdContainer& c, std::uint32_t n)
{
    Read result;
    std::size_t length = 0;
    std::unique_ptr<std::uint8_t[]> data(LdReadEntry(n, c, &result.kind, &length));
    if (!data)
        return result;
    result.ok = true;
    result.bytes.assign(data.get(), data.get() + length);
    return result;
}

Bytes TextBytes(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

constexpr std::uint32_t kOpenFlagSets[] = {
    kLdOpenDirectTable | kLdOpenCellsInMemory | kLdOpenOffsetsInMemory,
    kLdOpenDirectTable | kLdOpenOffsetsInMemory | 0x0008, // the dictionaries' flags
    kLdOpenDirectTable,
};

TEST(LdContainer, BuilderToReaderRoundTrips)
{
    testsupport::TempDir dir;
    int fileNumber = 0;
    for (const SampleShape& shape : kShapes) {
        const std::string name
            = WriteContainer(dir, "c" + std::to_string(fileNumber++) + ".ld", BuildSample(shape));
        for (std::uint32_t flags : kOpenFlagSets) {
            const std::uint32_t openFlags = flags | (shape.smallPages ? kLdOpenSmallPages : 0);
            SCOPED_TRACE(
                testing::Message() << shape.what << ", open flags 0x" << std::hex << openFlags);
            LdContainer c;
            ASSERT_EQ(LdOpen(c, name.c_str(), openFlags), 0);
            EXPECT_EQ(c.errorCode, kLdOpenOk);
            EXPECT_EQ((c.openFlags & kLdOpenPaged) != 0, shape.pageShift != 0);
            EXPECT_EQ(c.nibbleMask, shape.smallPages ? 15 : 240);
            EXPECT_EQ(c.itemsWithoutKind, kItemsWithoutKind);
            EXPECT_EQ(c.headwordCap, 256);
            ASSERT_NE(c.keyStringB, nullptr);
            EXPECT_STREQ(c.keyStringB, "second key");
            EXPECT_EQ(c.keyStringA != nullptr, shape.keyStringA[0] != 0);

            int plain = 0;
            EXPECT_EQ(Find(c, "abc", 0, &plain), (Items {2})); // lower case misses the capital
            EXPECT_EQ(plain, 1);
            EXPECT_EQ(Find(c, "abc", kAttributeCapitals), (Items {1, 2}));
            EXPECT_EQ(Find(c, "Abc"), (Items {1}));
            EXPECT_EQ(Find(c, "ABC"), (Items {1}));
            EXPECT_EQ(Find(c, "abd"), (Items {3}));
            EXPECT_EQ(Find(c, "b"), (Items {4})); // a key of one code
            EXPECT_EQ(Find(c, "bc"), Items {}); // ends inside a node without terminals
            EXPECT_EQ(Find(c, "bcd"), (Items {5}));
            EXPECT_EQ(Find(c, "abcd"), Items {});
            EXPECT_EQ(Find(c, "x"), Items {});
            EXPECT_EQ(Find(c, ""), Items {});
            EXPECT_EQ(Find(c, "\\'ecole"), (Items {10}));
            EXPECT_EQ(Find(c, "\\'Ecole"), Items {}); // a capital finds only capitalised entries
            EXPECT_EQ(Find(c, "\\'Ecole", kAttributeCapitals), (Items {10}));
            EXPECT_EQ(Find(c, "zetb"), (Items {9}));

            EXPECT_EQ(Nearest(c, "abc"), 1);
            EXPECT_EQ(Nearest(c, "abz"), 1); // below the deepest node reached
            EXPECT_EQ(Nearest(c, "bc"), 5);
            EXPECT_EQ(Nearest(c, "bca"), 5);
            EXPECT_EQ(Nearest(c, "b"), 4);
            EXPECT_EQ(Nearest(c, "sz"), 6);
            EXPECT_EQ(Nearest(c, "zz"), 8);
            EXPECT_EQ(Nearest(c, "c"), 6); // no "c" headword: the first of the next letter
            EXPECT_EQ(Nearest(c, ""), -1);

            const struct {
                std::uint32_t item;
                std::uint8_t kind;
                Bytes bytes;
            } reads[] = {
                {0, kEntryKind, BytesOf("?title")},
                {2, kEntryKind, BytesOf("a2")},
                {5, kEntryKind, BytesOf("bcd")},
                {6, 11, BytesOf("color=red")},
                {7, 13, TextBytes("<skin \\'e/>")},
                {8, 2, {1, 2, 3}},
                {9, 2, {1, 2, 3}},
                {10, 2, BytesOf("ecole")},
            };
            for (const auto& r : reads) {
                SCOPED_TRACE(testing::Message() << "item " << r.item);
                Read got = ReadItem(c, r.item);
                ASSERT_TRUE(got.ok);
                EXPECT_EQ(got.kind, r.kind);
                if (shape.pageShift != 0 && r.kind != kItemKindPackedText) {
                    // Paged lengths run to the next 4-aligned item: the padding comes along.
                    EXPECT_LT(got.bytes.size(), r.bytes.size() + 4);
                    got.bytes.resize(std::min(got.bytes.size(), r.bytes.size()));
                }
                EXPECT_EQ(got.bytes, r.bytes);
            }
            EXPECT_FALSE(ReadItem(c, 11).ok);
            EXPECT_FALSE(ReadItem(c, 0xFFFFFFFF).ok);

            std::size_t length = 0;
            std::uint8_t small[4];
            EXPECT_EQ(LdReadEntry(7, c, nullptr, small, &length), nullptr);
            EXPECT_EQ(length, TextBytes("<skin \\'e/>").size()); // the unpacked size is needed
            std::uint8_t buffer[64];
            EXPECT_EQ(LdReadNamedEntry(0, "settings", c, buffer, &length), buffer);
            EXPECT_EQ(Bytes(buffer, buffer + 9), BytesOf("color=red"));
            EXPECT_EQ(LdReadNamedEntry(0, "skin.xml", c, buffer, &length), buffer);
            EXPECT_STREQ(reinterpret_cast<const char*>(buffer), "<skin \\'e/>");
            EXPECT_EQ(LdReadNamedEntry(0, "missing", c, buffer, &length), nullptr);
            EXPECT_EQ(length, 0u);
            LdClose(c);
            EXPECT_EQ(c.file, INVALID_HANDLE_VALUE);
            LdClose(c); // safe twice
        }
    }
}

TEST(LdContainer, ItemOffsetsPagedAndUnpaged)
{
    testsupport::TempDir dir;
    const std::string unpaged = WriteContainer(dir, "u.ld", BuildSample(kShapes[0]));
    const std::string paged = WriteContainer(dir, "p.ld", BuildSample(kShapes[2]));
    LdContainer u;
    LdContainer p;
    ASSERT_EQ(LdOpen(u, unpaged.c_str(), kLdOpenDirectTable), 0);
    ASSERT_EQ(LdOpen(p, paged.c_str(), kLdOpenDirectTable | kLdOpenOffsetsInMemory), 0);
    std::uint32_t length = 0;
    const std::uint32_t aliasAt = LdGetItemOffset(u, 9, &length);
    std::uint32_t targetLength = 0;
    EXPECT_EQ(aliasAt, LdGetItemOffset(u, 8, &targetLength)); // an alias yields its item's data
    EXPECT_EQ(length, targetLength);
    EXPECT_EQ(length, 4u); // kind byte and three bytes
    EXPECT_EQ(p.pageSize, 4u);
    for (std::uint32_t n = 0; n < 11; ++n) {
        SCOPED_TRACE(n);
        const std::uint32_t offset = LdGetItemOffset(p, n, &length);
        EXPECT_NE(offset, 0u);
        EXPECT_EQ((offset - p.dataBase) % 4, 0u); // items start 4-aligned in their page
    }
    EXPECT_EQ(LdGetItemOffset(p, 11, &length), 0u);
    EXPECT_EQ(length, 0u);
}

// Offset tables left on disk, read through the container's cache, give each item's offset and
// length as the tables held in memory do: paged and unpaged, and a paged container whose slot
// table spans several cache blocks (a pair of slots may lie across two).
TEST(LdContainer, ItemOffsetsOnDiskAsInMemory)
{
    testsupport::TempDir dir;
    std::vector<LdBuildItem> many(300);
    for (std::size_t n = 1; n < many.size(); ++n) {
        const std::string key = "w" + std::to_string(1000 + n);
        many[n] = Item(key.c_str(), Bytes(1 + n % 7, static_cast<std::uint8_t>(n)));
    }
    LdBuildOptions options;
    options.defaultKind = kEntryKind;
    options.pageShift = 3;
    auto built = LdBuild(many, options);
    ASSERT_TRUE(built) << built.error();
    const std::string names[] = {WriteContainer(dir, "u.ld", BuildSample(kShapes[0])),
        WriteContainer(dir, "p.ld", BuildSample(kShapes[2])), WriteContainer(dir, "m.ld", *built)};
    for (const std::string& name : names) {
        LdContainer inMemory;
        LdContainer onDisk;
        ASSERT_EQ(LdOpen(inMemory, name.c_str(), kLdOpenDirectTable | kLdOpenOffsetsInMemory), 0);
        ASSERT_EQ(LdOpen(onDisk, name.c_str(), kLdOpenDirectTable), 0);
        ASSERT_NE(onDisk.cache, nullptr);
        const std::uint32_t count = LdItemCount(inMemory);
        EXPECT_GT(count, 10u);
        for (std::uint32_t n = 0; n < count + 3; ++n) {
            SCOPED_TRACE(name + ", item " + std::to_string(n));
            std::uint32_t memoryLength = 1;
            std::uint32_t diskLength = 1;
            const std::uint32_t offset = LdGetItemOffset(inMemory, n, &memoryLength);
            EXPECT_EQ(LdGetItemOffset(onDisk, n, &diskLength), offset);
            EXPECT_EQ(diskLength, memoryLength);
            EXPECT_EQ(offset != 0, n < count);
        }
    }
}

// The place read for items asked far apart gives what LdGetItemOffset gives, for every item
// and past the last: tables on disk and in memory, paged and unpaged, with aliases (the sample's
// item 9), a scrambled table offset or slot, and data cut off (the last items then have no
// place).
TEST(LdContainer, ScatteredItemPlacesAreThePlainOnes)
{
    testsupport::TempDir dir;
    Bytes cut = BuildSample(kShapes[0]);
    cut.resize(cut.size() - 3);
    // The sample with offset table entry 5 made `value`.
    const auto withEntry5 = [](std::uint32_t value) {
        Bytes bytes = BuildSample(kShapes[0]);
        const std::uint32_t table = LoadLe32(bytes.data() + kLdTablesOffsetField) + 4 * 5;
        for (int k = 0; k < 4; ++k)
            bytes.at(table + k) = static_cast<std::uint8_t>(value >> (8 * k));
        return bytes;
    };
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint32_t flags;
        bool cutOff = false;
    };
    // The paged sample with slot table entry 5 made `value`.
    const auto withSlot5 = [](std::uint16_t value) {
        Bytes bytes = BuildSample(kShapes[2]);
        const std::uint32_t slots = LoadLe32(bytes.data() + kLdTablesOffsetField)
            + 4 * LoadLe32(bytes.data() + kLdU32CountField) + 2 * 5;
        bytes.at(slots) = static_cast<std::uint8_t>(value);
        bytes.at(slots + 1) = static_cast<std::uint8_t>(value >> 8);
        return bytes;
    };
    const Case cases[] = {
        {"offsets going back", withEntry5(0x7FFFFFF0u), kLdOpenDirectTable},
        {"paged, slots going back", withSlot5(0xFFF0u), kLdOpenDirectTable},
        {"alias past the items", withEntry5(0x80000000u | 200u), kLdOpenDirectTable},
        {"unpaged", BuildSample(kShapes[0]), kLdOpenDirectTable},
        {"unpaged, in memory", BuildSample(kShapes[0]),
            kLdOpenDirectTable | kLdOpenOffsetsInMemory},
        {"unpaged, key string A", BuildSample(kShapes[1]), kLdOpenDirectTable},
        {"paged", BuildSample(kShapes[2]), kLdOpenDirectTable},
        {"small pages", BuildSample(kShapes[4]), kLdOpenDirectTable | kLdOpenSmallPages},
        {"data cut off", cut, kLdOpenDirectTable, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LdContainer c;
        ASSERT_EQ(LdOpen(c, WriteContainer(dir, "s.ld", test.bytes).c_str(), test.flags), 0);
        const std::uint32_t count = LdItemCount(c);
        ASSERT_GT(count, 10u);
        for (std::uint32_t n = 0; n < count + 3; ++n) {
            SCOPED_TRACE(n);
            std::uint32_t length = 1;
            const std::uint32_t offset = LdGetItemOffset(c, n, &length);
            const LdItemPlace place = LdGetScatteredItemPlace(c, n);
            EXPECT_EQ(place.offset, offset);
            EXPECT_EQ(place.length, length);
        }
        if (test.cutOff) {
            EXPECT_EQ(LdGetScatteredItemPlace(c, count - 1).offset, 0u);
        }
    }
}

// An alias that does not follow its target is as long as the target, not as long as the run of
// items from the target to the alias.
TEST(LdContainer, AliasIsAsLongAsItsTarget)
{
    std::vector<LdBuildItem> items(5);
    items[1] = Item("a", BytesOf("one"));
    items[2] = Item("b", BytesOf("two!"));
    items[3] = Item("c", {});
    items[3].aliasOf = 1;
    items[4] = Item("d", BytesOf("x"));
    LdBuildOptions options;
    options.defaultKind = kEntryKind;
    auto built = LdBuild(items, options);
    ASSERT_TRUE(built) << built.error();
    testsupport::TempDir dir;
    LdContainer c;
    ASSERT_EQ(LdOpen(c, WriteContainer(dir, "alias.ld", *built).c_str(), kLdOpenDirectTable), 0);
    for (std::uint32_t n : {1u, 3u}) {
        SCOPED_TRACE(n);
        std::uint32_t length = 0;
        LdGetItemOffset(c, n, &length);
        EXPECT_EQ(length, 3u);
        EXPECT_EQ(ReadItem(c, n).bytes, BytesOf("one"));
    }
    EXPECT_EQ(ReadItem(c, 4).bytes, BytesOf("x"));
}

// A key whose first letter no headword has: the first headword of the next letter the index
// has; past every letter: the last item (a word list shows it at its end, not at its start).
TEST(LdContainer, NearestOfAFirstLetterTheIndexLacks)
{
    std::vector<LdBuildItem> items(5);
    items[1] = Item("bell", BytesOf("1"));
    items[2] = Item("bird", BytesOf("2"));
    items[3] = Item("dog", BytesOf("3"));
    items[4] = Item("fish", BytesOf("4"));
    LdBuildOptions options;
    options.defaultKind = kEntryKind;
    auto built = LdBuild(items, options);
    ASSERT_TRUE(built) << built.error();
    testsupport::TempDir dir;
    LdContainer c;
    ASSERT_EQ(LdOpen(c, WriteContainer(dir, "letters.ld", *built).c_str(), kLdOpenDirectTable), 0);
    const struct {
        const char* key;
        int item;
    } cases[] = {
        {"apple", 1}, // before every headword
        {"bird", 2},
        {"bz", 1}, // below the deepest node reached, as before
        {"cat", 3},
        {"e", 4},
        {"goat", 4}, // past the last headword
        {"zzzz", 4},
    };
    for (const auto& c2 : cases)
        EXPECT_EQ(Nearest(c, c2.key), c2.item) << c2.key;
}

TEST(LdContainer, HeaderOnlyAndFailedOpens)
{
    testsupport::TempDir dir;
    const Bytes good = BuildSample(kShapes[1]);
    const std::string name = WriteContainer(dir, "good.ld", good);

    LdContainer header;
    ASSERT_EQ(LdOpenHeaderOnly(header, name.c_str()), 0);
    EXPECT_EQ(header.file, INVALID_HANDLE_VALUE); // closed, and not kept as a stale number
    EXPECT_EQ(header.defaultKind, kEntryKind);
    EXPECT_EQ(header.itemsWithoutKind, kItemsWithoutKind);
    EXPECT_EQ(header.entryCount, 11u);
    EXPECT_EQ(Find(header, "abc"), Items {});
    EXPECT_FALSE(ReadItem(header, 2).ok);
    LdClose(header);

    const Bytes smallPages = BuildSample(kShapes[0], true);
    Bytes wrongB = good;
    wrongB[kLdCheckBField] ^= 1;
    Bytes wrongA = good;
    wrongA[kLdCheckAField] ^= 1;
    Bytes directBits = good;
    directBits[kLdDirectBitsField] = 7;
    Bytes pageShift = good;
    pageShift[kLdPageShiftField] = 31;
    Bytes cellsAfterTables = BuildSample(kShapes[0]);
    StoreLe32(cellsAfterTables.data() + kLdCellsOffsetField, 0x7FFFFFF0);
    Bytes keyOutside = good;
    StoreLe16(keyOutside.data() + kLdKeyStringAField, 0x4000);
    Bytes keyTooShort = BuildSample(kShapes[0]);
    {
        LdBuildOptions options;
        options.keyStringB = "ab";
        auto built = LdBuild(SampleItems(true), options);
        ASSERT_TRUE(built);
        keyTooShort = *built;
        // Key string B ("ab") moved into the place of key string A, which needs 3 bytes.
        StoreLe16(keyTooShort.data() + kLdKeyStringAField,
            LoadLe16(keyTooShort.data() + kLdKeyStringBField));
    }
    Bytes truncated = good;
    truncated.resize(good.size() - 3);
    Bytes attributesPastTheEnd = good;
    StoreLe16(attributesPastTheEnd.data() + kLdAttributeCountField, 0xFFFF);

    const struct {
        const char* what;
        const Bytes& bytes;
        std::uint32_t openFlags;
        int error;
    } cases[] = {
        {"byte 199 wrong", wrongB, kLdOpenDirectTable, kLdErrorCheckB},
        {"byte 198 wrong", wrongA, kLdOpenDirectTable, kLdErrorCheckA},
        {"small pages refused", smallPages, kLdOpenDirectTable, kLdErrorCheckA},
        {"small pages accepted", smallPages, kLdOpenDirectTable | kLdOpenSmallPages, kLdOpenOk},
        {"direct bits above 6", directBits, kLdOpenDirectTable, kLdErrorCheckA},
        {"page shift above 30", pageShift, kLdOpenDirectTable, kLdErrorCheckA},
        {"cells behind the offset tables", cellsAfterTables, kLdOpenDirectTable, kLdErrorCheckA},
        {"key string outside the extra block", keyOutside, kLdOpenDirectTable, kLdErrorCheckA},
        {"key string A of 2 bytes", keyTooShort, kLdOpenDirectTable, kLdErrorCheckA},
        {"data cut off", truncated, kLdOpenDirectTable, kLdOpenOk},
        {"attribute table past the end", attributesPastTheEnd, kLdOpenDirectTable,
            kLdErrorCheckA},
    };
    int fileNumber = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = WriteContainer(dir, "bad" + std::to_string(fileNumber++), c.bytes);
        LdContainer container;
        const int result = LdOpen(container, file.c_str(), c.openFlags);
        EXPECT_EQ(result, c.error == kLdOpenOk ? 0 : -1);
        EXPECT_EQ(container.errorCode, c.error);
        if (c.error != kLdOpenOk) {
            EXPECT_EQ(container.file, INVALID_HANDLE_VALUE); // nothing left open or allocated
            EXPECT_TRUE(container.extraBlock.empty());
            EXPECT_TRUE(container.direct.empty());
            EXPECT_EQ(container.cache, nullptr);
        }
        LdClose(container);
    }

    // The last item's data runs past the cut: it reads as missing, the others still read.
    LdContainer cut;
    ASSERT_EQ(LdOpen(cut, WriteContainer(dir, "cut.ld", truncated).c_str(), kLdOpenDirectTable), 0);
    EXPECT_FALSE(ReadItem(cut, 10).ok);
    EXPECT_TRUE(ReadItem(cut, 2).ok);

    LdContainer missing;
    EngineSetErrorNumber(0);
    EXPECT_EQ(LdOpen(missing, dir.File("none.ld").c_str(), kLdOpenDirectTable), -1);
    EXPECT_EQ(EngineErrorNumber(), kErrorCannotOpen);
}

// Two words, "a" (item 1, data "x") and "b" (item 2, data "y"), assembled by hand from the
// layout: header, no extra block, no attributes, 64 direct values, 130 cells, 4 offsets, data.
Bytes HandAssembledContainer()
{
    Bytes file(1050, 0);
    auto put32 = [&file](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    };
    file[84] = 'L';
    file[85] = 'D';
    file[87] = 0x01; // flags 0x0100
    file[128] = 64; // terminal offset
    file[130] = 1; // default kind: items below the count at 144 carry no kind byte
    file[134] = 16; // headword cap
    put32(144, 3); // items without a kind byte
    put32(152, 4); // u32 offsets: items 0-2 and the end
    put32(160, 512); // cells
    put32(164, 1032); // offset tables
    put32(168, 1048); // data base
    file[198] = 3 % 197;
    file[199] = (1032 & 0xFF) + 16;
    put32(256 + 4 * 1, 1); // direct: first code "a" -> item 1
    put32(256 + 4 * 2, 2); // first code "b" -> item 2
    put32(512 + 4 * 1, 1 | (64u << 6)); // root "a", base 64
    put32(512 + 4 * 2, 2 | (65u << 6)); // root "b", base 65
    put32(512 + 4 * 128, 0x80000000); // terminal of "a": sequence 0, item group + 0
    put32(512 + 4 * 129, 0x80000000); // terminal of "b" (its sequence 0 ends the run of "a")
    put32(1032 + 4 * 1, 0);
    put32(1032 + 4 * 2, 1);
    put32(1032 + 4 * 3, 2);
    file[1048] = 'x';
    file[1049] = 'y';
    file[116] = DataFileCheck1(file.data());
    file[117] = DataFileCheck2(0, 0x0100);
    return file;
}

TEST(LdContainer, ReadsAHandAssembledContainer)
{
    testsupport::TempDir dir;
    const std::string name = WriteContainer(dir, "hand.ld", HandAssembledContainer());
    LdContainer c;
    ASSERT_EQ(LdOpen(c, name.c_str(), kLdOpenDirectTable | kLdOpenCellsInMemory), 0);
    EXPECT_EQ(c.cellCount, 130u);
    EXPECT_EQ(Find(c, "a"), (Items {1}));
    EXPECT_EQ(Find(c, "b"), (Items {2}));
    EXPECT_EQ(Find(c, "ab"), Items {});
    EXPECT_EQ(Nearest(c, "az"), 1);
    EXPECT_EQ(Nearest(c, "c"), 2); // past the last headword: the last item
    EXPECT_EQ(ReadItem(c, 1).bytes, BytesOf("x"));
    EXPECT_EQ(ReadItem(c, 2).bytes, BytesOf("y"));
    EXPECT_EQ(ReadItem(c, 2).kind, 1);
    EXPECT_FALSE(ReadItem(c, 0).ok); // item 0 is empty
    EXPECT_EQ(LdReadIndexCell(c, 129), 0x80000000u);
    EXPECT_EQ(LdReadIndexCell(c, 130), 0u); // past the cells
}

// A damaged index whose node "a" is its own child: walks end, whether the cells are in memory or
// read from the file.
TEST(LdContainer, ACycleInTheIndexEnds)
{
    Bytes file = HandAssembledContainer();
    StoreLe32(file.data() + 512 + 4 * (64 + 1), 1 | (64u << 6)); // child "a" of "a" at base 64
    StoreLe32(file.data() + 512 + 4 * 128, 0); // "a" has no terminal: the search goes below it
    testsupport::TempDir dir;
    const std::string name = WriteContainer(dir, "cycle.ld", file);
    for (std::uint32_t openFlags :
        {kLdOpenDirectTable | kLdOpenCellsInMemory, kLdOpenDirectTable}) {
        SCOPED_TRACE(testing::Message() << "open flags 0x" << std::hex << openFlags);
        LdContainer c;
        ASSERT_EQ(LdOpen(c, name.c_str(), openFlags), 0);
        EXPECT_EQ(Nearest(c, "a"), -1);
        EXPECT_EQ(Nearest(c, std::string(300, 'a').c_str()), -1);
        EXPECT_EQ(Find(c, std::string(300, 'a').c_str()), Items {});
        EXPECT_EQ(Find(c, "b"), (Items {2}));
    }
}

// The offset table right after the cells begins with a value that reads as the next terminal of
// "b" (the last cell): the cells end where the table begins, whether they are in memory or read
// through the file's blocks (which hold the table's bytes too).
TEST(LdContainer, TheWalkStopsAtTheEndOfTheCells)
{
    Bytes file = HandAssembledContainer();
    StoreLe32(file.data() + 1032, kCellTerminal | 1); // sequence 1 of the group of "b"
    testsupport::TempDir dir;
    const std::string name = WriteContainer(dir, "end.ld", file);
    for (std::uint32_t openFlags :
        {kLdOpenDirectTable | kLdOpenCellsInMemory, kLdOpenDirectTable}) {
        SCOPED_TRACE(testing::Message() << "open flags 0x" << std::hex << openFlags);
        LdContainer c;
        ASSERT_EQ(LdOpen(c, name.c_str(), openFlags), 0);
        EXPECT_EQ(Find(c, "a"), (Items {1}));
        EXPECT_EQ(Find(c, "b"), (Items {2}));
        EXPECT_EQ(LdReadIndexCell(c, 130), 0u);
    }
}

// When every terminal of the deepest node is passed over, the search below it still starts at
// the smallest child code, so the next headword in order is found, not a later one.
TEST(LdContainer, NearestSearchesEveryChildBelowPassedTerminals)
{
    std::vector<LdBuildItem> items(5);
    items[1] = Item("run", BytesOf("bit 1"), 0, 0x02);
    items[2] = Item("run", BytesOf("bit 4"), 0, 0x10);
    items[3] = Item("runa", BytesOf("runa"));
    items[4] = Item("runb", BytesOf("runb"));
    auto built = LdBuild(items, LdBuildOptions {});
    ASSERT_TRUE(built) << built.error();
    testsupport::TempDir dir;
    LdContainer c;
    ASSERT_EQ(LdOpen(c, WriteContainer(dir, "passed.ld", *built).c_str(), kLdOpenDirectTable), 0);
    EXPECT_EQ(Nearest(c, "run"), 3);
    EXPECT_EQ(Nearest(c, "runc"), 3);
    EXPECT_EQ(Find(c, "run", 0x12), (Items {1, 2}));
}

// Packed text that unpacks to far more than its stored length comes back whole, in the encoding
// mode in force when it is read, and a too-small buffer is told the unpacked size.
TEST(LdContainer, PackedTextItemsComeBackWhole)
{
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\\u4E00\\'e";
    std::vector<LdBuildItem> items(2);
    items[1] = Item("text", BytesOf(text), kItemKindPackedText);
    LdBuildOptions options;
    options.itemsWithoutKind = 1; // item 1 carries its kind byte
    auto built = LdBuild(items, options);
    ASSERT_TRUE(built) << built.error();
    testsupport::TempDir dir;
    LdContainer c;
    ASSERT_EQ(LdOpen(c, WriteContainer(dir, "text.ld", *built).c_str(), kLdOpenDirectTable), 0);
    std::uint32_t stored = 0;
    LdGetItemOffset(c, 1, &stored);

    std::string numeric;
    for (int i = 0; i < 200; ++i)
        numeric += "&#19968;&#233;";
    const struct {
        int mode;
        const std::string& expected;
    } cases[] = {{kEncodingEscapes, text}, {kEncodingNumericReference, numeric}};
    for (const auto& m : cases) {
        SCOPED_TRACE(m.mode);
        TextSetEncodingMode(m.mode);
        const Read got = ReadItem(c, 1);
        ASSERT_TRUE(got.ok);
        EXPECT_EQ(got.kind, kItemKindPackedText);
        EXPECT_EQ(got.bytes, TextBytes(m.expected));
        EXPECT_GT(got.bytes.size(), stored * 3 / 2); // more than a fixed 4/3 of the packed size

        std::vector<std::uint8_t> small(stored);
        std::size_t length = 0;
        EXPECT_EQ(LdReadEntry(1, c, nullptr, small, &length), nullptr);
        EXPECT_EQ(length, m.expected.size() + 1);
    }
}

TEST(LdContainer, AttributeBitsNeedTheirSearchBits)
{
    testsupport::TempDir dir;
    std::vector<LdBuildItem> items(5);
    items[1] = Item("run", BytesOf("plain"));
    items[2] = Item("run", BytesOf("bit 1"), 0, 0x02);
    items[3] = Item("run", BytesOf("exclusive"), 0, 0x40);
    items[4] = Item("run", BytesOf("bit 4"), 0, 0x10);
    auto built = LdBuild(items, LdBuildOptions {});
    ASSERT_TRUE(built);
    LdContainer c;
    ASSERT_EQ(LdOpen(c, WriteContainer(dir, "attr.ld", *built).c_str(), kLdOpenDirectTable), 0);
    EXPECT_EQ(Find(c, "run"), (Items {1}));
    EXPECT_EQ(Find(c, "run", 0x02), (Items {1, 2}));
    EXPECT_EQ(Find(c, "run", 0x40 | 0x10), (Items {1, 3, 4}));
    EXPECT_EQ(Nearest(c, "ru"), 1);
}

// A packed index of a few thousand generated words, homographs and capitals among them: every
// headword finds exactly its own items, whether the cells are read from memory or from the file.
// A lookup through the file's blocks (the upper levels of the index in places of their own) finds
// what the cells held in memory find, for headwords, their prefixes and longer words that are no
// headwords; a container closed and opened again on another file at the same address answers
// from the new file only.
TEST(LdContainer, LookupsThroughTheBlocksFindWhatTheCellsInMemoryFind)
{
    const auto build = [](char first, std::uint32_t seed) {
        std::vector<std::string> words;
        for (int i = 0; i < 1500; ++i) {
            std::string word(1, first);
            for (std::uint32_t length = 1 + (seed >> 8) % 8; length > 0; --length) {
                seed = seed * 1664525u + 1013904223u;
                word += static_cast<char>('a' + (seed >> 8) % 6); // few letters: long shared paths
            }
            words.push_back(word);
        }
        std::sort(words.begin(), words.end());
        std::vector<LdBuildItem> items(words.size() + 1);
        for (std::size_t n = 0; n < words.size(); ++n)
            items[n + 1] = Item(words[n], BytesOf(words[n]));
        LdBuildOptions options;
        options.defaultKind = kEntryKind;
        return std::make_pair(words, LdBuild(items, options));
    };
    auto [firstWords, firstBuilt] = build('a', 11);
    auto [secondWords, secondBuilt] = build('b', 12);
    ASSERT_TRUE(firstBuilt) << firstBuilt.error();
    ASSERT_TRUE(secondBuilt) << secondBuilt.error();
    testsupport::TempDir dir;
    const std::string names[] = {WriteContainer(dir, "first.ld", *firstBuilt),
        WriteContainer(dir, "second.ld", *secondBuilt)};
    std::vector<std::string> keys;
    for (const auto* words : {&firstWords, &secondWords}) {
        for (std::size_t i = 0; i < words->size(); i += 3) {
            const std::string& word = (*words)[i];
            keys.push_back(word);
            keys.push_back(word.substr(0, 1 + word.size() / 2));
            keys.push_back(word + "a");
            keys.push_back(word + "zq");
        }
    }
    LdContainer inMemory;
    LdContainer fromBlocks;
    for (int round = 0; round < 3; ++round) {
        const std::string& name = names[round % 2];
        SCOPED_TRACE(name);
        ASSERT_EQ(LdOpen(inMemory, name.c_str(), kOpenFlagSets[0]), 0);
        ASSERT_EQ(LdOpen(fromBlocks, name.c_str(), kOpenFlagSets[2]), 0);
        int found = 0;
        for (const std::string& key : keys) {
            const Items expected = Find(inMemory, key.c_str());
            ASSERT_EQ(Find(fromBlocks, key.c_str()), expected) << key;
            found += expected.empty() ? 0 : 1;
        }
        EXPECT_GT(found, 400);
    }
}

TEST(LdContainer, EveryHeadwordOfALargeIndexIsFound)
{
    std::uint32_t seed = 7;
    auto next = [&seed](std::uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    std::vector<std::string> words;
    for (int i = 0; i < 3000; ++i) {
        std::string word;
        for (std::uint32_t length = 1 + next(9); length > 0; --length)
            word += static_cast<char>('a' + next(26));
        words.push_back(word);
        if (next(10) == 0)
            words.push_back(word); // a homograph
    }
    std::sort(words.begin(), words.end());
    std::vector<LdBuildItem> items(words.size() + 1);
    std::map<std::string, Items> expected;
    for (std::size_t n = 0; n < words.size(); ++n) {
        std::string headword = words[n];
        if (next(8) == 0)
            headword[0] = static_cast<char>(headword[0] - 'a' + 'A');
        items[n + 1] = Item(headword, BytesOf(headword));
        expected[words[n]].push_back(static_cast<std::uint32_t>(n + 1));
    }
    LdBuildOptions options;
    options.defaultKind = kEntryKind; // items without a kind byte are read as entries
    auto built = LdBuild(items, options);
    ASSERT_TRUE(built) << built.error();
    testsupport::TempDir dir;
    const std::string name = WriteContainer(dir, "large.ld", *built);
    for (std::uint32_t openFlags : {kOpenFlagSets[0], kOpenFlagSets[2]}) {
        SCOPED_TRACE(testing::Message() << "open flags 0x" << std::hex << openFlags);
        LdContainer c;
        ASSERT_EQ(LdOpen(c, name.c_str(), openFlags), 0);
        for (const auto& [word, numbers] : expected) {
            SCOPED_TRACE(word);
            ASSERT_EQ(Find(c, word.c_str(), kAttributeCapitals), numbers);
            ASSERT_EQ(Nearest(c, word.c_str()), static_cast<int>(numbers.front()));
            ASSERT_EQ(ReadItem(c, numbers.back()).bytes, items[numbers.back()].data);
        }
    }
}

} // namespace

namespace {

// Items read in parts again and again (as a full-text reader reads its lists) give the file's
// bytes; a container closed and opened again on another file of the same name reads the new
// file's bytes, never the old ones.
TEST(LdContainer, ItemPartsReadAgainAreTheFilesBytesAcrossAReopen)
{
    const std::size_t kLengths[] = {1, 7, 300, 2048, 5000, 20000};
    const auto build = [&kLengths](std::uint8_t salt) {
        std::vector<LdBuildItem> items(1);
        for (std::size_t n = 0; n < std::size(kLengths); ++n) {
            Bytes data(kLengths[n]);
            for (std::size_t i = 0; i < data.size(); ++i)
                data[i] = static_cast<std::uint8_t>(i * 31 + n * 7 + salt);
            items.push_back(Item(std::string("w") + static_cast<char>('a' + n), data,
                2)); // items 4 on carry a kind byte
        }
        LdBuildOptions options;
        options.defaultKind = kEntryKind;
        options.itemsWithoutKind = 4;
        auto built = LdBuild(items, options);
        EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
        return std::make_pair(items, built ? *built : Bytes {});
    };
    testsupport::TempDir dir;
    LdContainer c;
    for (const std::uint8_t salt : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "salt " << int {salt});
        const auto [items, bytes] = build(salt);
        const std::string name = WriteContainer(dir, "parts.ld", bytes);
        ASSERT_EQ(LdOpen(c, name.c_str(), kLdOpenDirectTable), 0);
        const std::size_t reads = 128;
        for (std::size_t r = 0; r < reads; ++r) {
            const auto n = static_cast<std::uint32_t>(1 + r % std::size(kLengths));
            const Bytes& data = items[n].data;
            const std::size_t from = (r / std::size(kLengths)) % 3 == 0 ? 0 : data.size() / 3;
            const std::size_t count = r % 4 == 0 ? data.size() : 1 + data.size() / 2;
            Bytes out(count, 0xEE);
            std::size_t length = 0;
            const std::size_t read = LdReadItemPart(n, c, from, out.data(), count, length);
            ASSERT_EQ(length, data.size()) << n;
            const std::size_t expected = std::min(count, data.size() - from);
            ASSERT_EQ(read, expected) << n << " from " << from;
            ASSERT_TRUE(std::equal(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(read),
                data.begin() + static_cast<std::ptrdiff_t>(from)))
                << n << " from " << from;
        }
        LdClose(c);
    }
}

} // namespace
