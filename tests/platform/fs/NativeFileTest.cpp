/*
 * Checks the whole-file read and write calls and the small text helpers against real files and
 * literal strings. Writing and then reading must give the same bytes back, and a failed read gives
 * an empty optional, which is kept apart from the empty string of an empty file. The field
 * splitter and the number parser are tested on their own, without a file.
 */
#include "platform/fs/NativeFile.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using testsupport::TempDir;

TEST(FsNativeFile, WritesAndReadsWholeFiles)
{
    TempDir folder;
    const std::string path = folder.File("record");
    // Longer than one read, with zero bytes and no line end at the close.
    std::string bytes(10000, 'x');
    bytes[5] = '\0';
    ASSERT_TRUE(WriteNativeFile(path, bytes));
    EXPECT_EQ(ReadNativeFile(path), bytes);
    // A shorter content replaces the longer one whole.
    ASSERT_TRUE(WriteNativeFile(path, "12 34\n"));
    EXPECT_EQ(ReadNativeFile(path), "12 34\n");
    ASSERT_TRUE(WriteNativeFile(path, ""));
    EXPECT_EQ(ReadNativeFile(path), "");

    EXPECT_EQ(ReadNativeFile(folder.File("missing")), std::nullopt);
    EXPECT_EQ(ReadNativeFile(folder.Path()), std::nullopt) << "a folder is no file";
    EXPECT_FALSE(WriteNativeFile(folder.File("missing/record"), "1"));
    ASSERT_TRUE(WriteNativeFile(path, "123456"));
    // The limit is inclusive: six bytes pass with 6 and fail with 5, and no cut content is given
    // back.
    EXPECT_EQ(ReadNativeFile(path, 5), std::nullopt) << "over the limit";
    EXPECT_EQ(ReadNativeFile(path, 6), "123456");
}

TEST(FsNativeFile, ReadsFilesThatReportNoSize)
{
    // Files under /proc report a size of 0, so a reader that trusts the reported size would return
    // nothing here.
    const std::optional<std::string> status = ReadNativeFile("/proc/self/status");
    ASSERT_TRUE(status);
    EXPECT_NE(status->find("Pid:"), std::string::npos);
}

TEST(FsNativeFile, SplitsFieldsAndReadsNumbers)
{
    struct Case {
        const char* text;
        std::vector<std::string_view> fields;
    };
    const Case cases[] = {
        {"", {}},
        {" \t\r\n", {}},
        {"1234 5678\n", {"1234", "5678"}},
        {"  S 1\t2\r\n3", {"S", "1", "2", "3"}},
        {"/a path/with blanks", {"/a", "path/with", "blanks"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextFields(c.text), c.fields);
    }
    EXPECT_EQ(FieldNumber<long long>("-12"), -12);
    EXPECT_EQ(FieldNumber<unsigned long long>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(FieldNumber<std::uint32_t>("4294967295"), UINT32_MAX);
    // The whole field must be a number in range: 4294967296 is one above the 32-bit maximum.
    for (const char* bad : {"", "12x", "x12", "4294967296", "-1", "+1", " 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(FieldNumber<std::uint32_t>(bad), std::nullopt);
    }
}

} // namespace
