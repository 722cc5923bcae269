#include "engine/files/OpeningReads.h"

#include "engine/files/DataFile.h"
#include "platform/fs/FaultInjection.h"
#include "platform/fs/FileApi.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFileSize = 3000;

// A file whose bytes tell their offsets apart, opened for reading.
class ReadFile {
public:
    ReadFile()
    {
        for (std::size_t i = 0; i < kFileSize; ++i)
            bytes.push_back(static_cast<std::uint8_t>((i * 7 + i / 256) & 0xFF));
        const std::string name = dir.File("tables.bin");
        std::ofstream(name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        handle = LdCreateFile(name.c_str(), GENERIC_READ, OPEN_EXISTING);
        pin = PinnedFile(handle);
    }
    ~ReadFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }

    testsupport::TempDir dir;
    std::vector<std::uint8_t> bytes;
    HANDLE handle = INVALID_HANDLE_VALUE;
    PinnedFile pin;
};

// Every read answers as a read of the file would, wherever it lies against the span read ahead
// (or kept from a read the caller made): inside it, across either of its ends, beyond the file,
// of nothing; and with a span that could not be read (past the file's end), or none at all.
TEST(OpeningReads, EveryReadGivesTheFilesBytesWhereverTheSpanLies)
{
    ReadFile file;
    ASSERT_TRUE(file.pin.Valid());
    struct Span {
        const char* what;
        std::uint64_t at, end;
    };
    const Span kSpans[] = {{"none", 0, 0}, {"the head", 0, 256}, {"the middle", 1000, 2000},
        {"to the end", 2500, kFileSize}, {"past the end", 2500, kFileSize + 1},
        {"empty", 500, 500}, {"backwards", 700, 600}};
    struct Read {
        std::uint64_t offset;
        std::size_t count;
    };
    const Read kReads[] = {{0, 4}, {0, 256}, {250, 10}, {1000, 1000}, {999, 2}, {1999, 2},
        {1500, 0}, {2500, 500}, {2996, 4}, {2997, 4}, {kFileSize, 0}, {kFileSize, 1},
        {kFileSize + 10, 4}, {600, 100}};
    for (const Span& span : kSpans) {
        for (const bool kept : {false, true}) {
            if (kept && (span.end < span.at || span.end > kFileSize))
                continue; // no read gives such bytes to keep
            OpeningReads reads(file.pin);
            if (kept)
                reads.Keep(span.at, std::span(file.bytes).subspan(span.at, span.end - span.at));
            else
                reads.ReadAhead(span.at, span.end);
            for (const Read& read : kReads) {
                SCOPED_TRACE(testing::Message() << span.what << (kept ? " (kept)" : "") << ": "
                                                << read.count << " bytes at " << read.offset);
                const bool inside = read.offset + read.count <= kFileSize;
                std::vector<std::uint8_t> out(read.count, 0xEE);
                ASSERT_EQ(
                    reads.Read(read.offset, out.data(), read.count), inside || read.count == 0);
                if (inside) {
                    EXPECT_EQ(out,
                        std::vector<std::uint8_t>(
                            file.bytes.begin() + static_cast<long>(read.offset),
                            file.bytes.begin() + static_cast<long>(read.offset + read.count)));
                }
            }
        }
    }
}

// The span comes in one read: reads inside it need the file no more, reads outside still do.
TEST(OpeningReads, ReadsInsideTheSpanNeedNoFileRead)
{
    ReadFile file;
    OpeningReads reads(file.pin);
    reads.ReadAhead(100, 1100);
    FsFault fault;
    fault.operation = FsOperation::Read;
    fault.pathPattern = u"*/tables.bin";
    fault.error = ERROR_READ_FAULT;
    FsFaultAdd(fault);
    std::uint8_t out[16] = {};
    EXPECT_TRUE(reads.Read(100, out, sizeof out));
    EXPECT_EQ(out[3], file.bytes[103]);
    EXPECT_TRUE(reads.Read(1100 - sizeof out, out, sizeof out));
    EXPECT_EQ(FsFaultFiredCount(), 0);
    EXPECT_FALSE(reads.Read(1100 - 8, out, sizeof out));
    EXPECT_FALSE(reads.Read(0, out, sizeof out));
    EXPECT_EQ(FsFaultFiredCount(), 2);

    // Bytes kept from the caller's own read serve the same way.
    reads.Keep(0, std::span(file.bytes).first(300));
    EXPECT_TRUE(reads.Read(256, out, sizeof out));
    EXPECT_EQ(out[0], file.bytes[256]);
    EXPECT_EQ(FsFaultFiredCount(), 2);
    EXPECT_FALSE(reads.Read(290, out, sizeof out));
    EXPECT_EQ(FsFaultFiredCount(), 3);
    FsFaultClear();
}

} // namespace
