#include "tests/engine/morph/MorphFixtures.h"

#include "engine/files/DataFileFormat.h"
#include "engine/morph/MorphTrie.h"

#include <chrono>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace morphfixtures;

// Two stems, two ending classes and a category map with key k and values "abc".
constexpr char kToySource[] = R"(
tag noun 0x1
citation 1 0x001
map k 97 98 99
class plain 0x0
class other 0x8
rule sg
string "" noun
endings n 1
ending "" : sg
stem "ab" plain n
stem "ba" other 0
)";

TEST(MorphologyFile, LoadsTheToyFileAndMapsCategories)
{
    LoadedMorphology m(Build(kToySource));
    EXPECT_EQ(m.file.m0.size(), 2u);
    EXPECT_EQ(m.file.letters, "A");
    EXPECT_EQ(MapCategoryValue(m.file, 'k', 1, 0), 'b');
    EXPECT_EQ(MapCategoryValue(m.file, 'k', 'c', 1), 2);
    EXPECT_EQ(MapCategoryValue(m.file, 'k', 'z', 1), 0);
    EXPECT_EQ(MapCategoryValue(m.file, 'q', 7, 0), 7);
    EXPECT_EQ(m.file.pageMap.size(), 1u); // fewer than 2048 cells: one page
    EXPECT_EQ(m.file.pages.size(), m.file.cellCount * 4u); // its cells' bytes, not ten pages
    const std::uint8_t ab[] = {1, 2, 0};
    EXPECT_TRUE(HasLemmaClass(m.file, ab, 2, 1));
    EXPECT_FALSE(HasLemmaClass(m.file, ab, 2, 0));
    EXPECT_EQ(ReadMorphCell(m.file, m.file.cellCount), 0u);
    EXPECT_EQ(ReadMorphCell(m.file, 0xFFFFFFFFu), 0u);
}

// A file larger than the loading's first read (its tables read from the file, not from the bytes
// read with the header) analyses the words it shares with the sample as the sample does, and
// the words that lie at its tables' end.
TEST(MorphologyFile, ALargeFileLoadsAsTheSmallOneDoes)
{
    const std::string sample = SampleSource("kvmf_de.morph");
    std::string large = sample;
    std::vector<std::string> added;
    for (int i = 0; i < 600; ++i) {
        const std::string stem = std::string("q") + static_cast<char>('a' + i / 26 % 26)
            + static_cast<char>('a' + i % 26) + "x";
        added.push_back(stem);
        large += "stem \"" + stem + "\" noun noun-er-sg\n";
    }
    const std::vector<std::uint8_t> largeBytes = Build(large);
    ASSERT_GT(largeBytes.size(), 4096u);
    LoadedMorphology small(Build(sample));
    LoadedMorphology big(largeBytes);
    EXPECT_EQ(big.file.letters, small.file.letters);
    for (const char* word : {"Häuser", "Haus", "Männer", "Kinder", "ging", "gegangen"}) {
        SCOPED_TRACE(word);
        EXPECT_EQ(Citations(big.file, word), Citations(small.file, word));
    }
    EXPECT_NE(Citations(big.file, "Qaax"), "");
    EXPECT_NE(Citations(big.file, "Qxbx"), "");
}

TEST(MorphologyFile, GermanLetterListComesFromTheFile)
{
    LoadedMorphology m(Build(SampleSource("kvmf_de.morph")));
    EXPECT_EQ(Utf8(m.file.letters.c_str()), "Aäöüß");
}

// A string list read in turn gives what reading each string by its number gives: up to the
// empty string or a string without its closing zero, nothing for a list outside block A.
TEST(MorphologyFile, StringListsReadInTurnAsByNumber)
{
    const auto strings = [](const MorphologyFile& file, std::size_t list) {
        std::vector<std::string> inTurn;
        MorphListReader reader(file, list);
        std::size_t length = 0;
        while (const std::uint8_t* text = reader.Next(length))
            inTurn.emplace_back(reinterpret_cast<const char*>(text), length);
        EXPECT_EQ(reader.Next(length), nullptr); // and stays at the end
        for (std::size_t i = 0; i <= inTurn.size() + 1; ++i) {
            std::size_t byNumberLength = 0;
            const std::uint8_t* byNumber = MorphListString(file, list, i, byNumberLength);
            if (i < inTurn.size()) {
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(byNumber), byNumberLength),
                    inTurn[i]);
            } else {
                EXPECT_EQ(byNumber, nullptr);
            }
        }
        return inTurn;
    };
    struct Case {
        std::string blockA;
        std::uint32_t offset;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {std::string("ab\0c\0\0", 6), 0, {"ab", "c"}},
        {std::string("zz\0ab\0\0", 7), 3, {"ab"}},
        {std::string("ab\0c", 4), 0, {"ab"}}, // the last string is cut
        {std::string("ab\0c\0", 5), 0, {"ab", "c"}}, // no empty string: block A ends the list
        {std::string("a\0\0bc\0", 6), 2, {}}, // an empty string first
        {std::string("\0ab\0", 4), 0, {}},
        {std::string("ab\0", 3), 3, {}}, // at the end of block A
        {std::string("ab\0", 3), 40, {}},
        {std::string(), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " in a block of " + std::to_string(c.blockA.size()));
        MorphologyFile file;
        file.blockA.assign(c.blockA.begin(), c.blockA.end());
        file.stringLists[kListPrefixG] = c.offset;
        EXPECT_EQ(strings(file, kListPrefixG), c.expected);
    }
    for (const char* name : {"kvmf_de.morph", "kvmf_en.morph"}) {
        SCOPED_TRACE(name);
        LoadedMorphology m(Build(SampleSource(name)));
        std::size_t count = 0;
        for (std::size_t list = 0; list < m.file.stringLists.size(); ++list)
            count += strings(m.file, list).size();
        EXPECT_GT(count, 0u);
    }
}

TEST(MorphologyFile, PageCacheEvictsTheOldestPageAndSurvivesTheStampWrap)
{
    MorphBuildOptions options;
    options.padCellsTo = 11 * kCellsPerPage + 1; // eleven pages and one cell: more than the slots
    LoadedMorphology m(Build(kToySource, options));
    ASSERT_EQ(m.file.pageMap.size(), 12u);
    for (std::uint32_t page = 0; page < 10; ++page)
        ReadMorphCell(m.file, page * kCellsPerPage);
    EXPECT_EQ(m.file.pageReads, 10u);
    ReadMorphCell(m.file, 0); // page 0 is now the newest
    ReadMorphCell(m.file, 10 * kCellsPerPage);
    EXPECT_EQ(m.file.pageReads, 11u);
    EXPECT_EQ(m.file.pageMap[1], kPageNotLoaded); // page 1 had the smallest stamp
    EXPECT_NE(m.file.pageMap[0], kPageNotLoaded);
    // 65,536 more reads of loaded pages wrap the counter: every used slot keeps a stamp and no
    // page is read again.
    for (std::uint32_t i = 0; i < 65536; ++i)
        ReadMorphCell(m.file, (i % 2) * 2 * kCellsPerPage);
    EXPECT_EQ(m.file.pageReads, 11u);
    for (std::uint16_t stamp : m.file.stamps)
        EXPECT_NE(stamp, 0);
    const std::vector<std::uint8_t> bytes = Build(kToySource);
    const std::uint32_t cellOffset = LoadLe32(bytes.data() + kMorphCellOffsetField);
    for (std::uint32_t i = 0; i < 64; ++i) // the cells read through the cache are the file's
        EXPECT_EQ(ReadMorphCell(m.file, i), LoadLe32(bytes.data() + cellOffset + 4 * i));
}

// A file of one short page keeps only its cells' bytes. A small file is read whole as it is
// loaded, a large one (the padded ones) has its tables read in one go: both give the tables the
// file holds.
TEST(MorphologyFile, PageCacheHoldsAsManySlotsAsTheFileHasPagesUpToTen)
{
    struct Case {
        std::uint32_t cells;
        std::size_t storage; // bytes of page storage
    };
    const Case kCases[] = {{kCellsPerPage / 2, kCellsPerPage / 2 * 4},
        {kCellsPerPage - 1, (kCellsPerPage - 1) * 4}, {kCellsPerPage, 2 * kCellPageBytes},
        {2 * kCellsPerPage - 1, 2 * kCellPageBytes}, {2 * kCellsPerPage, 3 * kCellPageBytes},
        {10 * kCellsPerPage - 1, 10 * kCellPageBytes}, {10 * kCellsPerPage, 10 * kCellPageBytes}};
    const LoadedMorphology plain(Build(kToySource));
    ASSERT_LT(Build(kToySource).size(), 16u * 1024);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.cells);
        MorphBuildOptions options;
        options.padCellsTo = c.cells;
        LoadedMorphology m(Build(kToySource, options));
        ASSERT_EQ(m.file.cellCount, c.cells);
        ASSERT_EQ(m.file.pages.size(), c.storage);
        EXPECT_EQ(m.file.blockA, plain.file.blockA);
        EXPECT_EQ(m.file.blockB, plain.file.blockB);
        EXPECT_EQ(m.file.e, plain.file.e);
        EXPECT_EQ(m.file.f, plain.file.f);
        EXPECT_EQ(m.file.l0, plain.file.l0);
        EXPECT_EQ(m.file.l1, plain.file.l1);
        EXPECT_EQ(m.file.g0, plain.file.g0);
        EXPECT_EQ(m.file.g1, plain.file.g1);
        EXPECT_EQ(m.file.m0, plain.file.m0);
        EXPECT_EQ(m.file.m1, plain.file.m1);
        const std::vector<std::uint8_t> bytes = Build(kToySource, options);
        const std::uint32_t cellOffset = LoadLe32(bytes.data() + kMorphCellOffsetField);
        // Every page read twice over, last cell of each page included: each is read once and
        // its cells are the file's.
        for (int pass = 0; pass < 2; ++pass)
            for (std::uint32_t i = 0; i < m.file.cellCount; i += kCellsPerPage / 4) {
                const auto last = static_cast<std::uint32_t>(std::min<std::size_t>(
                    m.file.cellCount - 1, i + kCellsPerPage / 4 - 1));
                EXPECT_EQ(ReadMorphCell(m.file, i), LoadLe32(bytes.data() + cellOffset + 4 * i));
                EXPECT_EQ(ReadMorphCell(m.file, last),
                    LoadLe32(bytes.data() + cellOffset + 4 * last));
            }
        EXPECT_EQ(m.file.pageReads, (c.cells + kCellsPerPage - 1) / kCellsPerPage);
    }
}

struct Damage {
    const char* what;
    std::size_t at;
    std::uint32_t value;
    int width;
};

std::vector<std::uint8_t> Damaged(std::vector<std::uint8_t> bytes, const Damage& d)
{
    if (d.width == 1)
        bytes[d.at] = static_cast<std::uint8_t>(d.value);
    else if (d.width == 2)
        StoreLe16(bytes.data() + d.at, static_cast<std::uint16_t>(d.value));
    else
        StoreLe32(bytes.data() + d.at, d.value);
    return bytes;
}

TEST(MorphologyFile, RejectsDamagedAndTruncatedFiles)
{
    const std::vector<std::uint8_t> good = Build(SampleSource("kvmf_de.morph"));
    const Damage kDamages[] = {
        {"wrong check byte", kHeaderCheck1Field, good[kHeaderCheck1Field] ^ 0x55u, 1},
        {"cell area past the end", kMorphCellOffsetField, 0xFFFFFF00u, 4},
        {"cell count past the end", kMorphCellCountField, 0x00100000u, 4},
        {"no cells", kMorphCellCountField, 0, 4},
        {"table M past the end", kMorphTableMOffsetField, static_cast<std::uint32_t>(good.size()),
            4},
        {"M0 count past the end", kMorphM0CountField, 0xFFFF, 2},
        {"text areas past the end", kExtensionAt + kXT2Bytes, 0xFFFF, 2},
        {"W4 past the end", kExtensionAt + kXW4Words, 0xFFFF, 2},
        {"F past the end", kExtensionAt + kXFCount, 0xFFFF, 2},
        {"string list outside block A", kExtensionAt + kXStringLists[kListPrefixG], 0xFFF0, 2},
        {"list set 0 with 18 lists", kExtensionAt + kXListSets + 2, 18, 2},
        {"list set 1 past W0", kExtensionAt + kXListSets + 4, 0xFFF0, 2},
    };
    testsupport::TempDir dir;
    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.what);
        std::vector<std::uint8_t> bytes = Damaged(good, d);
        if (d.at != kHeaderCheck1Field)
            SealDataFileHeader(bytes.data()); // the damage alone, under valid check bytes
        const std::string path = WriteFile(dir, "damaged.pdk", bytes);
        MorphologyFile file;
        EXPECT_EQ(LoadMorphologyFile(path.c_str(), file), -1);
        EXPECT_EQ(file.file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(file.blockA.empty() && file.pages.empty());
    }
    const std::size_t cellOffset = LoadLe32(good.data() + kMorphCellOffsetField);
    for (std::size_t size = 0; size < good.size(); size += (size < cellOffset ? 7 : 97)) {
        SCOPED_TRACE(size);
        const std::string path = WriteFile(dir, "cut.pdk",
            std::vector<std::uint8_t>(
                good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        MorphologyFile file;
        EXPECT_EQ(LoadMorphologyFile(path.c_str(), file), -1);
    }
}

TEST(MorphologyFile, CategoryMapOfTwentyValuesIsRejected)
{
    std::string source = kToySource;
    source += "map q";
    for (int i = 1; i <= 20; ++i)
        source += " " + std::to_string(i);
    auto built = BuildMorphologyFile(source + "\n");
    ASSERT_FALSE(built);
    EXPECT_NE(built.error().find("15 values"), std::string::npos);
    // A full map whose NUL is damaged runs into the next bytes: the loader rejects it.
    std::string full = kToySource;
    full += "map q";
    for (int i = 1; i <= 16; ++i)
        full += " " + std::to_string(i);
    std::vector<std::uint8_t> bytes = Build(full + "\n");
    const std::size_t at
        = kTablesAt + LoadLe16(bytes.data() + kExtensionAt + kXStringLists[kListCategoryMaps]);
    ASSERT_EQ(bytes[at], 2); // two maps
    ASSERT_EQ(bytes[at + 6], 'q');
    ASSERT_EQ(bytes[at + 7 + 16], 0);
    bytes[at + 7 + 16] = 17;
    SealDataFileHeader(bytes.data());
    testsupport::TempDir dir;
    const std::string path = WriteFile(dir, "map.pdk", bytes);
    MorphologyFile file;
    EXPECT_EQ(LoadMorphologyFile(path.c_str(), file), -1);
}

// Random damage: whatever loads is analysed, its citation forms made and its paradigms generated,
// without a crash, a hang or a read outside the file's tables.
TEST(MorphologyFile, RandomDamageNeverCrashes)
{
    const std::vector<std::uint8_t> good = Build(SampleSource("kvmf_de.morph"));
    const char* const kWords[]
        = {"Häuser", "Haustüren", "gemacht", "ging", "gegangen", "größer", "nimmt", "xyz"};
    std::mt19937 random(20261212);
    testsupport::TempDir dir;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 2000 && std::chrono::steady_clock::now() < deadline; ++round) {
        std::vector<std::uint8_t> bytes = good;
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; ++i)
            bytes[kDataFileHeaderSize + random() % (bytes.size() - kDataFileHeaderSize)]
                ^= static_cast<std::uint8_t>(1u << (random() % 8));
        if (random() % 4 == 0)
            bytes.resize(kDataFileHeaderSize + random() % (bytes.size() - kDataFileHeaderSize));
        SealDataFileHeader(bytes.data());
        const std::string path = WriteFile(dir, "random.pdk", bytes);
        MorphologyFile file;
        if (LoadMorphologyFile(path.c_str(), file) != 0)
            continue;
        for (const char* word : kWords) {
            MorphWork work;
            const int count = LookupWithMorphology(Engine(word).c_str(), file, work);
            ASSERT_LE(count, 8);
            for (int c = 0; c < count; ++c) {
                char text[512];
                MakeCitationForm(file, work, c, 0, text, sizeof text);
                char list[kFormListBytes];
                const std::uint32_t wanted[2] = {0, 0};
                GenerateCandidateForms(file, work, c, wanted, list, sizeof list);
            }
        }
    }
}

} // namespace
