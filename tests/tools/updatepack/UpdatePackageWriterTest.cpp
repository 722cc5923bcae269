/*
 * Builds update packages and update descriptions with the writer and takes them apart again to
 * prove the format byte by byte. Read is a separate parser that walks a package from version to
 * end byte and reports where and why it stopped, so a sound package must reach Stop::End and a
 * damaged one must stop at the damage. Sample supplies the common input, while UpdatePackageKnobs
 * vary the chunk size or ask for a fault. Later tests cover the scrambled description text and run
 * the command line program, whose output goes through the same readers.
 */
#include "tools/updatepack/UpdatePackageWriter.h"

#include "tests/support/TempDir.h"
#include "updater/UpdateFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace updateformat;

// A minimal reader of the archive, as strict as the update center's walk: what it found and
// where it stopped.
struct ReadEntry {
    std::string name;
    std::uint32_t stamp = 0;
    std::vector<std::uint8_t> data;
    // Counts chunks with data; the zero size that closes an entry is not counted, so an empty file
    // has 0.
    std::size_t chunks = 0;
};

// The reasons Read gives for stopping. Truncated also covers a descriptor length of 0, which is
// invalid because the length includes the checksum byte.
enum class Stop { End, Truncated, DescriptorChecksum, ChunkChecksum, NextEntryBad };

// What was read up to the stop. An entry with a bad chunk checksum or a bad next offset is still
// added before Read returns, so the number of entries tells how far the walk came.
struct ReadPackage {
    std::uint32_t version = 0;
    std::string descriptor;
    std::vector<ReadEntry> entries;
    Stop stop = Stop::End;
};

// Walks the bytes once from front to back with a single position. The small readers below do not
// check the bounds themselves, so has() must come before them with the full size they will take.
ReadPackage Read(const std::vector<std::uint8_t>& bytes)
{
    ReadPackage out;
    std::size_t at = 0;
    auto has = [&](std::size_t size) { return at + size <= bytes.size(); };
    // Both number readers take the low byte first and move the position on: the bytes 11 00 02 05
    // give 0x05020011.
    auto u16 = [&] {
        const std::uint16_t value = std::uint16_t(bytes[at] | (bytes[at + 1] << 8));
        at += 2;
        return value;
    };
    auto u32 = [&] {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t(bytes[at + std::size_t(i)]) << (8 * i);
        at += 4;
        return value;
    };
    // Four bytes of version and two of descriptor length.
    if (!has(6)) {
        out.stop = Stop::Truncated;
        return out;
    }
    out.version = u32();
    const std::size_t length = u16();
    // The length counts the descriptor and its checksum byte, so an empty descriptor has length 1
    // and 0 cannot occur in a sound package.
    if (length == 0 || !has(length)) {
        out.stop = Stop::Truncated;
        return out;
    }
    std::uint8_t sum = 0;
    // Runs over length - 1 bytes, leaving out the checksum. The sum is taken over the scrambled
    // bytes as stored, modulo 256, before the key is applied, so the checksum can be tested
    // without unscrambling.
    for (std::size_t i = 0; i + 1 < length; ++i) {
        sum = std::uint8_t(sum + bytes[at + i]);
        out.descriptor.push_back(char(bytes[at + i] ^ PackageKeyByte(i)));
    }
    at += length - 1;
    if (bytes[at++] != sum) {
        out.stop = Stop::DescriptorChecksum;
        return out;
    }
    for (;;) {
        if (!has(1)) {
            out.stop = Stop::Truncated;
            return out;
        }
        // One byte of name length; 0 is the end byte of the package, and returning there leaves
        // stop at its initial End.
        const std::size_t nameLength = bytes[at++];
        if (nameLength == 0)
            return out;
        // The position of the name length byte, where the entry begins.
        const std::size_t entryStart = at - 1;
        // The name and the two four-byte numbers behind it are checked together, which covers both
        // u32() calls below.
        if (!has(nameLength + 8)) {
            out.stop = Stop::Truncated;
            return out;
        }
        ReadEntry entry;
        entry.name.assign(
            bytes.begin() + std::ptrdiff_t(at), bytes.begin() + std::ptrdiff_t(at + nameLength));
        at += nameLength;
        entry.stamp = u32();
        // The position, counted from the start of the package, at which the next entry should
        // begin. It can be judged only after the chunks have been walked.
        const std::uint32_t next = u32();
        for (;;) {
            if (!has(2)) {
                out.stop = Stop::Truncated;
                return out;
            }
            const std::size_t size = u16();
            // A chunk of size 0 closes the entry's data. An empty file consists of this mark
            // alone.
            if (size == 0)
                break;
            // The extra byte is the chunk's checksum.
            if (!has(size + 1)) {
                out.stop = Stop::Truncated;
                return out;
            }
            // Sum and key position both start afresh with each chunk, so the same file is
            // scrambled differently under another chunk size.
            sum = 0;
            for (std::size_t i = 0; i < size; ++i) {
                sum = std::uint8_t(sum + bytes[at + i]);
                entry.data.push_back(std::uint8_t(bytes[at + i] ^ PackageKeyByte(i)));
            }
            at += size;
            ++entry.chunks;
            if (bytes[at++] != sum) {
                // The entry is kept although its last chunk is damaged, which is why damage in
                // entry 1 gives two entries read.
                out.entries.push_back(entry);
                out.stop = Stop::ChunkChecksum;
                return out;
            }
        }
        out.entries.push_back(entry);
        // The stored offset must be exactly where the walk now stands, just behind the closing
        // zero size. An offset that points backwards, onto the entry itself or past the end fails
        // here.
        if (next != at || next <= entryStart) {
            out.stop = Stop::NextEntryBad;
            return out;
        }
    }
}

std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return {text.begin(), text.end()};
}

// Three entries chosen for their differences: a large one that needs several chunks, a small one
// whose time stamp is 0, and one without data. Other tests rely on there being three, with the
// large one first.
UpdatePackageSource Sample()
{
    UpdatePackageSource source;
    source.version = PackVersion(5, 2, 0, 17);
    source.descriptor = "ID=PDK5\r\nVERS=Pandrik.exe/5.2.0.17\r\nFILE=pdk.bin\r\nTYPE=update\r\n";
    // With 10000 bytes the entry takes 3 chunks of 4096, 3334 chunks of 3 or 10000 chunks of 1.
    std::vector<std::uint8_t> large(10000);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = std::uint8_t(i * 7);
    source.entries = {
        {"syst\\Tessil.dll", large, PackTimeStamp(2026, 12, 13, 4, 5)},
        {"lang\\pdk-de.lng", Bytes("strings"), 0},
        {"empty.txt", {}, PackTimeStamp(1999, 1, 2, 3, 4)},
    };
    return source;
}

TEST(UpdatePackageWriter, ASoundPackageReadsBackEntryForEntry)
{
    const UpdatePackageSource source = Sample();
    // From one byte per chunk up to the largest size allowed; the content read back must not
    // depend on it.
    for (const std::size_t chunkSize :
        {std::size_t(1), std::size_t(3), std::size_t(4096), kMaxChunk}) {
        UpdatePackageKnobs knobs;
        knobs.chunkSize = chunkSize;
        const auto package = BuildUpdatePackage(source, knobs);
        ASSERT_TRUE(package);
        const ReadPackage read = Read(*package);
        SCOPED_TRACE(chunkSize);
        EXPECT_EQ(read.stop, Stop::End);
        // One byte for each part of the version: 5, 2, 0 and 17, which is 0x11.
        EXPECT_EQ(read.version, 0x05020011u);
        EXPECT_EQ(read.descriptor, source.descriptor);
        ASSERT_EQ(read.entries.size(), source.entries.size());
        for (std::size_t i = 0; i < source.entries.size(); ++i) {
            EXPECT_EQ(read.entries[i].name, source.entries[i].name);
            EXPECT_EQ(read.entries[i].stamp, source.entries[i].timeStamp);
            EXPECT_EQ(read.entries[i].data, source.entries[i].data);
            // Division rounded up: 7 bytes in chunks of 3 give (7 + 2) / 3 = 3. An empty entry
            // gives (0 + 2) / 3 = 0.
            EXPECT_EQ(read.entries[i].chunks,
                (source.entries[i].data.size() + chunkSize - 1) / chunkSize);
        }
        EXPECT_EQ(package->back(), 0) << "the end byte";
    }
    // The fixed parts, byte for byte: version, L, the scrambled descriptor with its key.
    const auto package = BuildUpdatePackage(source);
    // The version is stored low byte first, so its last part, 17, comes first and the 5 stands at
    // index 3.
    EXPECT_EQ((*package)[0], 0x11);
    EXPECT_EQ((*package)[3], 0x05);
    // The length at index 4 and 5 is one more than the text, for the checksum byte.
    EXPECT_EQ((*package)[4] | ((*package)[5] << 8), int(source.descriptor.size() + 1));
    EXPECT_EQ((*package)[6], std::uint8_t('I' ^ 0x5C));
    EXPECT_EQ((*package)[9], std::uint8_t('P' ^ 0xA7));
    // The stamp packs year - 1900 from bit 20, then month, day, hour, minute.
    EXPECT_EQ(PackTimeStamp(2026, 12, 13, 4, 5),
        (126u << 20) | (12u << 16) | (13u << 11) | (4u << 6) | 5u);
}

TEST(UpdatePackageWriter, EveryKnobMakesTheDamageItNames)
{
    struct Case {
        const char* name;
        UpdatePackageKnobs knobs;
        Stop stop;
        std::size_t entriesRead;
    };
    // Starts from default knobs and applies one change, so that a case differs from a sound
    // package just in what it names.
    auto knobs = [](auto change) {
        UpdatePackageKnobs k;
        change(k);
        return k;
    };
    // The last number counts the entries read including the damaged one: damage in entry 1 gives
    // 2. A wrong descriptor checksum stops the walk before the first entry, hence 0.
    const Case cases[] = {
        {"descriptor checksum", knobs([](auto& k) { k.wrongDescriptorChecksum = true; }),
            Stop::DescriptorChecksum, 0},
        {"chunk checksum", knobs([](auto& k) { k.wrongChunkChecksumEntry = 1; }),
            Stop::ChunkChecksum, 2},
        {"next entry backwards", knobs([](auto& k) {
             k.damagedNextEntry = 0;
             k.nextEntryDamage = NextEntryDamage::Backwards;
         }),
            Stop::NextEntryBad, 1},
        {"next entry onto itself", knobs([](auto& k) {
             k.damagedNextEntry = 1;
             k.nextEntryDamage = NextEntryDamage::OntoItself;
         }),
            Stop::NextEntryBad, 2},
        {"next entry past the end", knobs([](auto& k) {
             // Entry 2 is the last of the three, so even the offset that should lead to the end
             // byte is checked.
             k.damagedNextEntry = 2;
             k.nextEntryDamage = NextEntryDamage::PastEnd;
         }),
            Stop::NextEntryBad, 3},
        {"knobs naming no entry", knobs([](auto& k) {
             // The sample has entries 0 to 2, so index 9 matches none of them and the package must
             // come out sound.
             k.wrongChunkChecksumEntry = 9;
             k.damagedNextEntry = 9;
             k.nextEntryDamage = NextEntryDamage::PastEnd;
         }),
            Stop::End, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto package = BuildUpdatePackage(Sample(), c.knobs);
        ASSERT_TRUE(package);
        const ReadPackage read = Read(*package);
        EXPECT_EQ(read.stop, c.stop);
        EXPECT_EQ(read.entries.size(), c.entriesRead);
    }

    // Truncation at every length short of the whole never reads as a complete archive.
    UpdatePackageSource small = Sample();
    // Shortens the large entry from 10000 bytes to 40, because the loop below builds and reads a
    // package for each possible length.
    small.entries[0].data.resize(40);
    const std::size_t whole = BuildUpdatePackage(small)->size();
    // Length 0 is a real cut and must give an empty package. The longest cut drops just the end
    // byte, and Read still reports Truncated there because it looks for one more byte after the
    // last entry.
    for (std::size_t length = 0; length < whole; ++length) {
        UpdatePackageKnobs cut;
        cut.truncateAt = length;
        const auto package = BuildUpdatePackage(small, cut);
        ASSERT_EQ(package->size(), length);
        EXPECT_NE(Read(*package).stop, Stop::End) << length;
    }
}

// The writer does not judge names: climbing, absolute and drive paths come back unchanged, which
// lets it produce input for testing a reader's refusals. It refuses what the format cannot hold
// and chunk sizes outside the limits.
TEST(UpdatePackageWriter, HostileNamesAreStoredAsGivenAndUnstorableSourcesRefused)
{
    UpdatePackageSource source;
    for (const char* name : {"..\\..\\evil.dll", "C:\\Windows\\x.dll", "\\root.txt", "/etc/x",
             "a:b.txt", "dir/../../up"})
        source.entries.push_back({name, Bytes("x"), 0});
    const ReadPackage read = Read(*BuildUpdatePackage(source));
    ASSERT_EQ(read.entries.size(), source.entries.size());
    for (std::size_t i = 0; i < source.entries.size(); ++i)
        EXPECT_EQ(read.entries[i].name, source.entries[i].name);

    UpdatePackageSource longName;
    // The name length is a single byte, so 255 is the longest name that can be stored.
    longName.entries.push_back({std::string(256, 'n'), {}, 0});
    EXPECT_FALSE(BuildUpdatePackage(longName));
    UpdatePackageSource longDescriptor;
    longDescriptor.descriptor.assign(kMaxDescriptor + 1, 'd');
    EXPECT_FALSE(BuildUpdatePackage(longDescriptor));
    // One character less brings the descriptor to exactly the limit, which is accepted.
    longDescriptor.descriptor.pop_back();
    EXPECT_TRUE(BuildUpdatePackage(longDescriptor));
    // The two sizes just outside the accepted range of 1 to kMaxChunk.
    for (const std::size_t chunkSize : {std::size_t(0), kMaxChunk + 1}) {
        UpdatePackageKnobs knobs;
        knobs.chunkSize = chunkSize;
        EXPECT_FALSE(BuildUpdatePackage(Sample(), knobs)) << chunkSize;
    }
}

// Scrambles and unscrambles tails of a text that holds each byte value from 1 to 255 three times,
// 765 bytes in all. That is longer than 255, so the count from which the key is made also runs
// past what a byte can hold.
TEST(UpdateDescriptionWriter, TheScrambleRoundTripsEveryByteButNul)
{
    std::string plain;
    for (int round = 0; round < 3; ++round) {
        for (int byte = 1; byte < 256; ++byte)
            plain.push_back(char(byte));
    }
    for (std::size_t length :
        {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(255), plain.size()}) {
        // Takes the last characters of the text; length 0 gives an empty part, which must scramble
        // to an empty body rather than be refused.
        const std::string part = plain.substr(plain.size() - length);
        const std::optional<std::string> scrambled = ScrambleDescriptionBody(part);
        ASSERT_TRUE(scrambled);
        EXPECT_EQ(scrambled->find('\0'), std::string::npos) << "a scrambled body carries no NUL";
        EXPECT_EQ(UnscrambleDescriptionBody(*scrambled), part) << length;
    }
    // The key follows the bytes still to go: the last byte (n = 1) gets k = 0 and stays.
    const std::string scrambled = *ScrambleDescriptionBody("AB");
    // For the first of two bytes n is 2, so its key is the constant minus twice the constant, cut
    // to a byte. For the last byte n is 1 and the difference is 0.
    EXPECT_EQ(std::uint8_t(scrambled[0]),
        std::uint8_t('A' ^ std::uint8_t(kDescriptionKey - kDescriptionKey * 2)));
    EXPECT_EQ(scrambled[1], 'B');
    // A plain byte equal to its key stays as it is.
    const char equal = char(DescriptionKeyByte(2));
    // XOR with an equal key would give 0, and a body may not contain NUL. Leaving the byte alone
    // stays reversible: a scrambled byte equal to its key can only be such a byte, since the plain
    // text has no NUL either.
    EXPECT_EQ((*ScrambleDescriptionBody(std::string {equal, 'x'}))[0], equal);
    // The explicit length 3 keeps the NUL in the string; built from the literal alone it would end
    // after the a.
    EXPECT_FALSE(ScrambleDescriptionBody(std::string("a\0b", 3)));
}

TEST(UpdateDescriptionWriter, TheDescriptionHasTwoLinesAndTheScrambledBody)
{
    // Line breaks and a blank line inside the body are allowed, since the body is whatever follows
    // the first two lines.
    const std::string body = "ID=PDK5\r\nTYPE=update\r\n\r\nID=DICT\r\n";
    const std::optional<std::string> text = BuildUpdateDescription("5.2.0.17", "Orbund.bin", body);
    ASSERT_TRUE(text);
    const std::string head = "5.2.0.17\r\nOrbund.bin\r\n";
    ASSERT_EQ(text->substr(0, head.size()), head);
    EXPECT_EQ(UnscrambleDescriptionBody(text->substr(head.size())), body);

    // A line feed in the version or a carriage return in the package name would shift the line
    // structure, so both are refused.
    EXPECT_FALSE(BuildUpdateDescription("5.2\n0.17", "Orbund.bin", body));
    EXPECT_FALSE(BuildUpdateDescription("5.2.0.17", "Orbund\r.bin", body));
    EXPECT_FALSE(
        BuildUpdateDescription("5.2.0.17", std::string(kMaxOwnPackageLine + 1, 'o'), body));
    EXPECT_TRUE(BuildUpdateDescription("5.2.0.17", std::string(kMaxOwnPackageLine, 'o'), body));
    EXPECT_FALSE(BuildUpdateDescription("5.2.0.17", "Orbund.bin", std::string("a\0", 2)));
}

// A file that cannot be opened gives an empty vector, which Read then reports as Truncated.
std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

// Runs the command through the shell and drops its error output, so refusals expected by the test
// do not clutter the log. The result is 0 on success. Paths are passed without quotes and so must
// not contain spaces.
int RunTool(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str());
}

TEST(UpdatePackProgram, BuildsAPackageAndADescriptionFromAFolder)
{
    testsupport::TempDir temp;
    const std::string folder = temp.File("files");
    std::filesystem::create_directories(folder);
    // The later name is written first, so the order a.txt, b.txt checked below does not come from
    // the order of creation. Each stream is a temporary that closes at the end of its statement,
    // so the content is on disk before the program runs.
    std::ofstream(folder + "/b.txt") << "second";
    std::ofstream(folder + "/a.txt") << "first";
    std::ofstream(temp.File("record.txt")) << "ID=PDK5\r\nTYPE=update\r\n";
    const std::string program = PDK_UPDATEPACK_PROGRAM;
    ASSERT_EQ(RunTool(program + " package 5.2.0.17 " + temp.File("record.txt") + " " + folder + " "
                  + temp.File("p.bin") + " 2026-12-13-04-05"),
        0);
    const ReadPackage read = Read(FileBytes(temp.File("p.bin")));
    EXPECT_EQ(read.stop, Stop::End);
    EXPECT_EQ(read.version, PackVersion(5, 2, 0, 17));
    EXPECT_EQ(read.descriptor, "ID=PDK5\r\nTYPE=update\r\n");
    ASSERT_EQ(read.entries.size(), 2u);
    EXPECT_EQ(read.entries[0].name, "a.txt");
    EXPECT_EQ(read.entries[0].data, Bytes("first"));
    EXPECT_EQ(read.entries[1].stamp, PackTimeStamp(2026, 12, 13, 4, 5));

    std::ofstream(temp.File("body.txt")) << "ID=PDK5\r\n";
    ASSERT_EQ(RunTool(program + " description 5.2.0.18 Orbund.bin " + temp.File("body.txt") + " "
                  + temp.File("config.txt")),
        0);
    const std::vector<std::uint8_t> description = FileBytes(temp.File("config.txt"));
    const std::string text(description.begin(), description.end());
    // The two header lines take 8 + 2 + 10 + 2 = 22 characters, counting both line ends; the
    // scrambled body starts right after them.
    EXPECT_EQ(text.substr(0, 22), "5.2.0.18\r\nOrbund.bin\r\n");
    EXPECT_EQ(UnscrambleDescriptionBody(text.substr(22)), "ID=PDK5\r\n");

    // Wrong input: a refused version, a missing folder, a bad stamp, no command.
    EXPECT_NE(RunTool(program + " package 5.2.0 " + temp.File("record.txt") + " " + folder + " "
                  + temp.File("q.bin")),
        0);
    // Each part of a version must fit into one byte, and 300 does not.
    EXPECT_NE(RunTool(program + " package 5.2.0.300 " + temp.File("record.txt") + " " + folder + " "
                  + temp.File("q.bin")),
        0);
    EXPECT_NE(RunTool(program + " package 5.2.0.1 " + temp.File("record.txt") + " "
                  + temp.File("none") + " " + temp.File("q.bin")),
        0);
    // The stamp names month 13.
    EXPECT_NE(RunTool(program + " package 5.2.0.1 " + temp.File("record.txt") + " " + folder + " "
                  + temp.File("q.bin") + " 2026-13-01-00-00"),
        0);
    EXPECT_NE(RunTool(program), 0);
}

} // namespace
