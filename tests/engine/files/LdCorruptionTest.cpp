// Damaged containers never crash the reader: random bytes of built containers are changed (with
// the check bytes made right again, so the damage reaches the tables) or the file is cut, and
// every open, lookup and read runs on the result. The sanitizers catch any read outside a table.

#include "engine/files/LdContainer.h"

#include "engine/files/DataFileFormat.h"
#include "engine/files/LdFormat.h"
#include "tests/engine/files/LdFixtures.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace ldfixtures;

constexpr int kIterations = 3000;

// Makes check bytes 1, 2, A and B right for the header as it now stands.
void Reseal(Bytes& file)
{
    if (file.size() < kDataFileHeaderSize)
        return;
    std::uint8_t* header = file.data();
    const bool smallPages = (LoadLe16(header + kHeaderFlagsField) & kHeaderSmallPagesFlag) != 0;
    header[kLdCheckAField] = static_cast<std::uint8_t>(LoadLe32(header + kLdItemsWithoutKindField)
        % (smallPages ? kLdCheckASmallPagesModulus : kLdCheckAModulus));
    std::uint32_t key = 0;
    const std::size_t keyAt = kDataFileHeaderSize + LoadLe16(header + kLdKeyStringAField);
    if (LoadLe16(header + kLdKeyStringAField) != 0 && keyAt + 3 <= file.size())
        key = LdScrambleKey(LoadLe16(file.data() + keyAt + 1));
    header[kLdCheckBField] = smallPages
        ? static_cast<std::uint8_t>(
            ((LoadLe32(header + kLdDataBaseField) ^ key) & 0xFF) + header[kLdSecondCapField])
        : static_cast<std::uint8_t>(
            ((LoadLe32(header + kLdTablesOffsetField) ^ key) & 0xFF) + header[kLdHeadwordCapField]);
    SealDataFileHeader(header);
}

void Exercise(LdContainer& c, std::mt19937& random)
{
    static const char* const kKeys[] = {"abc", "Abc", "abz", "b", "bc", "bcd", "settings",
        "skin.xml", "zeta", "zz", "\\'ecole", "\\'E", "x", "s", "\\u4E00z"};
    std::uint32_t items[kLdMaxItemsFound];
    std::uint8_t buffer[64];
    std::size_t length = 0;
    for (const char* key : kKeys) {
        int plain = 0;
        const int count = LdFindEntry(key, c, random() & 0x5F, items, &plain);
        ASSERT_GE(count, 0);
        ASSERT_LE(count, static_cast<int>(kLdMaxItemsFound));
        std::uint32_t item = 0;
        LdFindNearest(key, c, item);
        LdReadNamedEntry(0, key, c, buffer, &length);
    }
    for (std::uint32_t n = 0; n < 14; ++n) {
        std::uint8_t kind = 0;
        LdReadEntry(n, c, &kind, &length);
        LdReadEntry(n, c, &kind, buffer, &length);
    }
    std::uint32_t itemLength = 0;
    LdGetItemOffset(c, static_cast<std::uint32_t>(random()), &itemLength);
    LdReadIndexCell(c, static_cast<std::uint32_t>(random()));
}

TEST(LdCorruption, DamagedContainersNeverCrash)
{
    testsupport::TempDir dir;
    std::vector<Bytes> originals;
    for (const SampleShape& shape : kShapes)
        originals.push_back(BuildSample(shape));
    const std::uint32_t flagSets[] = {
        kLdOpenDirectTable | kLdOpenCellsInMemory | kLdOpenOffsetsInMemory | kLdOpenSmallPages,
        kLdOpenDirectTable | kLdOpenOffsetsInMemory | 0x0008,
        kLdOpenDirectTable | kLdOpenSmallPages,
    };

    std::mt19937 random(20261212);
    const std::string name = dir.File("damaged.ld");
    int opened = 0;
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        const Bytes& original = originals[iteration % originals.size()];
        Bytes file = original;
        switch (random() % 4) {
        case 0: // a few bytes behind the header
            for (unsigned i = 0, n = 1 + random() % 4; i < n; ++i)
                file[kDataFileHeaderSize + random() % (file.size() - kDataFileHeaderSize)]
                    ^= static_cast<std::uint8_t>(1 + random() % 255);
            break;
        case 1: // container fields of the header, check bytes made right again
            for (unsigned i = 0, n = 1 + random() % 3; i < n; ++i)
                file[118 + random() % (204 - 118)] = static_cast<std::uint8_t>(random());
            Reseal(file);
            break;
        case 2: { // a whole u32 anywhere, often in the index or the offset tables
            const std::size_t at = (random() % (file.size() / 4)) * 4;
            StoreLe32(file.data() + at, static_cast<std::uint32_t>(random()));
            Reseal(file);
            break;
        }
        default: // cut
            file.resize(random() % file.size());
            break;
        }
        SCOPED_TRACE(testing::Message() << "iteration " << iteration);
        ASSERT_TRUE(WriteWholeFile(dir.WideFile("damaged.ld"), file));
        LdContainer c;
        if (LdOpen(c, name.c_str(), flagSets[random() % 3]) == 0) {
            ++opened;
            Exercise(c, random);
        }
        LdClose(c);
    }
    EXPECT_GT(opened, kIterations / 4); // the damage reached the tables often enough
}

} // namespace
