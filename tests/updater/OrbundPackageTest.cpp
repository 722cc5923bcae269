// Package archives: the descriptor, the walk over damaged and truncated archives, and the names
// that come from the network.

#include "updater/UpdatePackage.h"

#include "tests/support/TempDir.h"
#include "tests/updater/OrbundTestFiles.h"
#include "updater/UpdateFormat.h"

#include <gtest/gtest.h>

using namespace orbund;
using namespace orbundtest;

namespace {

// The 300 bytes of b.dat exceed the chunk sizes 5, 7 and 16 used below, and c.txt has no content
// at all.
const std::vector<UpdatePackageEntry> kEntries = {
    {"a.txt", Bytes("alpha alpha alpha"), updateformat::PackTimeStamp(2024, 3, 1, 12, 30)},
    {"b.dat", Bytes(std::string(300, 'b')), 0},
    {"c.txt", {}, 0},
};

UpdatePackageKnobs Knobs(std::size_t chunkSize)
{
    UpdatePackageKnobs knobs;
    knobs.chunkSize = chunkSize;
    return knobs;
}

template <typename Change> UpdatePackageKnobs Damage(Change change)
{
    UpdatePackageKnobs knobs;
    change(knobs);
    return knobs;
}

UpdatePackageKnobs Next(int entry, NextEntryDamage damage)
{
    UpdatePackageKnobs knobs;
    knobs.damagedNextEntry = entry;
    knobs.nextEntryDamage = damage;
    return knobs;
}

// result stays -1 until the walk returns; 1 is a complete archive and 0 a damaged one. ends counts
// the kWalkEnd steps, of which there must be exactly one either way.
struct Walked {
    int result = -1;
    std::map<std::string, std::string> files;
    int ends = 0;
};

Walked Walk(const std::string& path)
{
    Walked out;
    std::string current;
    out.result = WalkPackage(path, [&](const WalkStep& step) {
        if (step.mode == kWalkFirstChunk)
            current = std::string(step.name);
        // Indexing the map creates the file even when the step carries no data, so the empty c.txt
        // is recorded too.
        if (step.mode == kWalkFirstChunk || step.mode == kWalkNextChunk)
            out.files[current].append(step.data.begin(), step.data.end());
        if (step.mode == kWalkEntryEnd)
            out.files[current];
        if (step.mode == kWalkEnd)
            ++out.ends;
        return int(kWalkGoOn);
    });
    return out;
}

} // namespace

TEST(OrbundPackage, DescriptorAndWalkReadWhatTheWriterWrote)
{
    testsupport::TempDir dir;
    WriteBytes(dir.File("p.bin"), Package(kEntries, Knobs(7), 0x01020304, "ID=X\r\nTYPE=updall"));
    const auto descriptor = ReadPackageDescriptor(dir.File("p.bin"));
    ASSERT_TRUE(descriptor);
    EXPECT_EQ(descriptor->version, 0x01020304u);
    // The text was given without a final line break and is read back with one.
    EXPECT_EQ(descriptor->text, "ID=X\r\nTYPE=updall\r\n");
    const Walked walked = Walk(dir.File("p.bin"));
    EXPECT_EQ(walked.result, 1);
    EXPECT_EQ(walked.ends, 1);
    EXPECT_EQ(walked.files.at("a.txt"), "alpha alpha alpha");
    EXPECT_EQ(walked.files.at("b.dat"), std::string(300, 'b'));
    EXPECT_EQ(walked.files.at("c.txt"), "");
}

TEST(OrbundPackage, SkipFollowsTheStoredPosition)
{
    testsupport::TempDir dir;
    WriteBytes(dir.File("p.bin"), Package(kEntries, Knobs(16)));
    std::vector<std::string> seen;
    EXPECT_EQ(WalkPackage(dir.File("p.bin"),
                  [&](const WalkStep& step) {
                      if (step.mode == kWalkFirstChunk)
                          seen.emplace_back(step.name);
                      // Skipping at the first chunk jumps to the stored position of the next
                      // entry. Seeing all three names in order shows that each jump lands on the
                      // start of an entry.
                      return step.mode == kWalkFirstChunk ? int(kWalkSkip) : int(kWalkGoOn);
                  }),
        1);
    EXPECT_EQ(seen, (std::vector<std::string> {"a.txt", "b.dat", "c.txt"}));
}

TEST(OrbundPackage, DamagedArchivesEndCleanly)
{
    struct Case {
        const char* what;
        UpdatePackageKnobs knobs;
        bool descriptorReads;
    };
    // Only a wrong descriptor checksum stops the descriptor from being read. In the other cases it
    // reads well although the walk fails, so a good descriptor says nothing about the entries.
    const Case cases[] = {
        {"descriptor checksum", Damage([](auto& k) { k.wrongDescriptorChecksum = true; }), false},
        {"chunk checksum", Damage([](auto& k) { k.wrongChunkChecksumEntry = 1; }), true},
        {"next points back", Next(1, NextEntryDamage::Backwards), true},
        {"next at itself", Next(1, NextEntryDamage::OntoItself), true},
        {"next past the end", Next(0, NextEntryDamage::PastEnd), true},
    };
    testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(dir.File("p.bin"), Package(kEntries, c.knobs));
        EXPECT_EQ(ReadPackageDescriptor(dir.File("p.bin")).has_value(), c.descriptorReads);
        const Walked walked = Walk(dir.File("p.bin"));
        EXPECT_EQ(walked.result, 0);
        EXPECT_EQ(walked.ends, 1);
        // Skipping every entry must end too, whatever the positions say.
        int calls = 0;
        // A skip follows the stored position, so one pointing back or at itself could bring the
        // same entry round for ever. The walk has to notice and return 0; the comma expression
        // counts its steps.
        EXPECT_EQ(WalkPackage(
                      dir.File("p.bin"), [&](const WalkStep&) { return ++calls, int(kWalkSkip); }),
            0);
        EXPECT_LT(calls, 20);
    }
}

TEST(OrbundPackage, LengthFieldsOutsideTheFileAndTruncationAtEveryLength)
{
    testsupport::TempDir dir;
    std::vector<std::uint8_t> good = Package(kEntries, Knobs(5));
    // L of 0, and L reaching beyond the file.
    for (std::uint16_t length : {std::uint16_t(0), std::uint16_t(0xFFFF)}) {
        std::vector<std::uint8_t> bad = good;
        // Bytes 4 and 5 hold L, low byte first.
        bad[4] = std::uint8_t(length);
        bad[5] = std::uint8_t(length >> 8);
        WriteBytes(dir.File("p.bin"), bad);
        EXPECT_FALSE(ReadPackageDescriptor(dir.File("p.bin")));
        EXPECT_EQ(Walk(dir.File("p.bin")).result, 0);
    }
    // A chunk length longer than the rest of the file.
    {
        std::vector<std::uint8_t> bad = good;
        // The first entry begins at 6 + L; bytes 0x2C and 0x01, for example, give L = 300 and
        // offset 306. The name length, the name and 8 more bytes precede the first chunk length,
        // so for a.txt that lies 1 + 5 + 8 = 14 bytes further on.
        const std::size_t firstEntry = 6 + std::size_t(good[4] | good[5] << 8);
        const std::size_t firstChunk = firstEntry + 1 + good[firstEntry] + 8;
        bad[firstChunk] = 0xFF;
        bad[firstChunk + 1] = 0xFF;
        WriteBytes(dir.File("p.bin"), bad);
        EXPECT_EQ(Walk(dir.File("p.bin")).result, 0);
    }
    for (std::size_t cut = 0; cut < good.size(); ++cut) {
        SCOPED_TRACE(cut);
        WriteBytes(
            dir.File("p.bin"), std::vector<std::uint8_t>(good.begin(), good.begin() + long(cut)));
        // The result is ignored because a cut behind the descriptor can leave it readable; the
        // call only has to return.
        ReadPackageDescriptor(dir.File("p.bin"));
        const Walked walked = Walk(dir.File("p.bin"));
        EXPECT_EQ(walked.result, 0); // the closing 0 is the last byte
        EXPECT_EQ(walked.ends, 1);
    }
}

TEST(OrbundPackage, NamesFromTheNetwork)
{
    struct Case {
        const char* name;
        const char* download; // the local name, or null when refused
        bool entry; // accepted as an archive entry name
    };
    // A download keeps just the last part of the name, so ../x becomes x, while an archive entry
    // keeps its folders and is refused if it could leave the target. The name with \x01 is split
    // in two because \x01b would be one character.
    const Case cases[] = {
        {"pdk502.bin", "pdk502.bin", true},
        {"sub/pdk.bin", "pdk.bin", true},
        {"sub\\file.txt", "file.txt", true},
        {"..\\x", "x", false},
        {"../x", "x", false},
        {"/etc/x", "x", false},
        {"C:\\x", "x", false},
        {"a\\..\\..\\x", "x", false},
        {"a:b", nullptr, false},
        {"a\x01"
         "b",
            nullptr, false},
        {"a//b", "b", false},
        {"", nullptr, false},
        {"..", nullptr, false},
        {"dir/", nullptr, false},
        {"http://host/path/o.bin", "o.bin", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto local = DownloadLocalName(c.name);
        EXPECT_EQ(local.has_value(), c.download != nullptr);
        // A failed EXPECT_EQ does not end the test, so both sides are checked before they are
        // used.
        if (local && c.download) {
            EXPECT_EQ(*local, c.download);
        }
        EXPECT_EQ(IsSafeRelativeName(c.name), c.entry);
    }
}

TEST(OrbundPackage, DerivedNamesChangeOnlyTheFileName)
{
    // The suffix goes before the last dot of the file name, or at the end if there is none:
    // a.b.lld gives a.b-sav.lld. The dot in the folder App.5 must not count, with either kind of
    // slash.
    EXPECT_EQ(DerivedName("/opt/App.5/data/words", "-tmp"), "/opt/App.5/data/words-tmp");
    EXPECT_EQ(DerivedName("C:\\App.5\\data\\words", "-sav"), "C:\\App.5\\data\\words-sav");
    EXPECT_EQ(DerivedName("/opt/p/Orbund.exe", "-tmp"), "/opt/p/Orbund-tmp.exe");
    EXPECT_EQ(DerivedName("/opt/p/a.b.lld", "-sav"), "/opt/p/a.b-sav.lld");
}
