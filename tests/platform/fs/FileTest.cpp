/*
 * Exercises file handles from opening to closing: what each disposition does, which error a failed
 * open gives, and how reads, writes, seeks, sizes and times behave. Tests prepare files natively,
 * open them through CreateFileW, mostly by way of a small helper, and keep the handle in a guard
 * that closes it at the end of its scope. Content is compared natively, in several tests after an
 * inner block has closed the handle. Two tests do their work in a child process, because they
 * change the user or a limit of the whole process.
 */
#include "platform/fs/FileApi.h"

#include "platform/fs/Drives.h"
#include "tests/platform/fs/FsTestFiles.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace {

using testsupport::TempDir;

// An open handle that the test closes on every path.
struct OpenFile {
    // Owned by this object. It may be INVALID_HANDLE_VALUE after a failed open, and then there is
    // nothing to close.
    HANDLE handle;
    explicit OpenFile(HANDLE h)
        : handle(h)
    {
    }
    ~OpenFile()
    {
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
    }
    // A copy would close the same handle a second time.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
};

// Opens with the settings most tests share: reading is shared, attributes are normal and there is
// no template file. The result may be INVALID_HANDLE_VALUE, so callers wrap it in OpenFile and
// check IsOpen.
HANDLE Open(const std::u16string& path, DWORD access, DWORD disposition)
{
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
        FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(FsFile, DispositionsCreateOpenAndTruncate)
{
    TempDir dir;
    const std::u16string path = dir.WideFile("a.bin");
    struct Case {
        const char* what;
        bool existsBefore;
        DWORD disposition;
        bool opens;
        // Checked after successful opens too. CREATE_ALWAYS and OPEN_ALWAYS succeed on an existing
        // file and still report ERROR_ALREADY_EXISTS, which lets a caller learn whether the file
        // was there.
        DWORD lastError;
        std::string contentAfter; // "-" when the file must not exist
    };
    const Case cases[] = {
        {"create new on a missing file", false, CREATE_NEW, true, NO_ERROR, ""},
        {"create new on an existing file", true, CREATE_NEW, false, ERROR_FILE_EXISTS, "old"},
        {"create always on a missing file", false, CREATE_ALWAYS, true, NO_ERROR, ""},
        {"create always truncates", true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, ""},
        {"open existing on a missing file", false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, "-"},
        {"open existing keeps the data", true, OPEN_EXISTING, true, NO_ERROR, "old"},
        {"open always creates", false, OPEN_ALWAYS, true, NO_ERROR, ""},
        {"open always keeps the data", true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, "old"},
        {"truncate existing", true, TRUNCATE_EXISTING, true, NO_ERROR, ""},
        {"truncate missing", false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case decides for itself whether the file exists, so the one left by the case before
        // has to go first.
        std::filesystem::remove(dir.File("a.bin"));
        if (c.existsBefore)
            fstest::WriteNativeFile(dir.File("a.bin"), "old");
        {
            // The block closes the handle before the content is read natively below.
            OpenFile file(Open(path, GENERIC_READ | GENERIC_WRITE, c.disposition));
            EXPECT_EQ(file.IsOpen(), c.opens);
            // Must stay inside the block, because closing the handle could change the last error.
            EXPECT_EQ(GetLastError(), c.lastError);
        }
        if (c.contentAfter == "-")
            EXPECT_FALSE(std::filesystem::exists(dir.File("a.bin")));
        else
            EXPECT_EQ(fstest::ReadNativeFile(dir.File("a.bin")), c.contentAfter);
    }
}

TEST(FsFile, CreatedFilesTakeTheTemplatesPermissions)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("old.dic"), "old");
    // Already exists with the permissions it got when it was made, so CREATE_ALWAYS has to change
    // a file that is there, not just choose the mode of a new one.
    fstest::WriteNativeFile(dir.File("left.dic~"), "partial");
    // Replaces the whole mode, leaving read and write for the owner and nothing for others.
    std::filesystem::permissions(dir.File("old.dic"),
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        std::filesystem::perm_options::replace);
    // Stays open through the loop, since its handle is handed to CreateFileW as the template.
    OpenFile model(Open(dir.WideFile("old.dic"), GENERIC_READ, OPEN_EXISTING));
    for (const char* name : {"new.dic~", "left.dic~"}) {
        SCOPED_TRACE(name);
        // Calls CreateFileW directly because the Open helper passes no template.
        OpenFile created(CreateFileW(dir.WideFile(name).c_str(), GENERIC_WRITE, 0, nullptr,
            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, model.handle));
        ASSERT_TRUE(created.IsOpen());
        // Compares the full set of permissions, so an extra bit for the group or for others fails
        // the test.
        EXPECT_EQ(std::filesystem::status(dir.File(name)).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

TEST(FsFile, OpenFailuresSayWhy)
{
    TempDir dir;
    std::filesystem::create_directory(dir.File("folder"));
    fstest::WriteNativeFile(dir.File("plain.txt"), "x");
    // The link's target is not created, so the link itself exists while the file it names does
    // not.
    std::filesystem::create_symlink(dir.File("gone.txt"), dir.File("dangling.txt"));
    std::filesystem::create_directory_symlink(dir.File("folder"), dir.File("folder-link"));
    constexpr DWORD kRead = GENERIC_READ;
    constexpr DWORD kWrite = GENERIC_WRITE;
    constexpr DWORD kBoth = GENERIC_READ | GENERIC_WRITE;
    // Access 0 asks for neither reading nor writing, yet the open must report the same errors as
    // the other kinds.
    constexpr DWORD kAttributes = 0;
    struct Case {
        const char* what;
        std::u16string path;
        DWORD access;
        DWORD disposition;
        DWORD error;
    };
    // Three rules run through the table. A missing folder, or a file where a folder should be,
    // gives ERROR_PATH_NOT_FOUND. A missing last name gives ERROR_FILE_NOT_FOUND. A folder opened
    // as a file gives ERROR_ACCESS_DENIED, whatever the access, the case of the name or a link in
    // between.
    const Case cases[] = {
        {"missing folder on the way", dir.WideFile("none/a.txt"), kRead, OPEN_EXISTING,
            ERROR_PATH_NOT_FOUND},
        {"missing folder, to write", dir.WideFile("none/a.txt"), kWrite, OPEN_EXISTING,
            ERROR_PATH_NOT_FOUND},
        {"missing folder, to truncate", dir.WideFile("none/a.txt"), kBoth, TRUNCATE_EXISTING,
            ERROR_PATH_NOT_FOUND},
        {"missing folder, attributes only", dir.WideFile("none/a.txt"), kAttributes, OPEN_EXISTING,
            ERROR_PATH_NOT_FOUND},
        {"missing folder, to create in", dir.WideFile("none/a.txt"), kWrite, CREATE_ALWAYS,
            ERROR_PATH_NOT_FOUND},
        {"a file on the way", dir.WideFile("plain.txt/a.txt"), kRead, OPEN_EXISTING,
            ERROR_PATH_NOT_FOUND},
        {"a file on the way, to write", dir.WideFile("plain.txt/a.txt"), kBoth, OPEN_EXISTING,
            ERROR_PATH_NOT_FOUND},
        {"missing file in a folder", dir.WideFile("folder/a.txt"), kRead, OPEN_EXISTING,
            ERROR_FILE_NOT_FOUND},
        {"missing file, to write", dir.WideFile("folder/a.txt"), kWrite, OPEN_EXISTING,
            ERROR_FILE_NOT_FOUND},
        {"missing file, to truncate", dir.WideFile("FOLDER/a.txt"), kWrite, TRUNCATE_EXISTING,
            ERROR_FILE_NOT_FOUND},
        {"missing file, attributes only", dir.WideFile("folder/a.txt"), kAttributes, OPEN_EXISTING,
            ERROR_FILE_NOT_FOUND},
        {"a link that leads nowhere", dir.WideFile("dangling.txt"), kRead, OPEN_EXISTING,
            ERROR_FILE_NOT_FOUND},
        {"a link that leads nowhere, to write", dir.WideFile("dangling.txt"), kWrite, OPEN_EXISTING,
            ERROR_FILE_NOT_FOUND},
        {"a folder is not a file", dir.WideFile("folder"), kRead, OPEN_EXISTING,
            ERROR_ACCESS_DENIED},
        {"a folder, to write", dir.WideFile("folder"), kWrite, OPEN_EXISTING, ERROR_ACCESS_DENIED},
        {"a folder, to truncate", dir.WideFile("folder"), kBoth, TRUNCATE_EXISTING,
            ERROR_ACCESS_DENIED},
        {"a folder, attributes only", dir.WideFile("folder"), kAttributes, OPEN_EXISTING,
            ERROR_ACCESS_DENIED},
        {"a folder in another case", dir.WideFile("FOLDER"), kRead, OPEN_EXISTING,
            ERROR_ACCESS_DENIED},
        {"a folder, to open or create", dir.WideFile("folder"), kBoth, OPEN_ALWAYS,
            ERROR_ACCESS_DENIED},
        {"a link to a folder", dir.WideFile("folder-link"), kRead, OPEN_EXISTING,
            ERROR_ACCESS_DENIED},
        {"unmapped drive", u"Q:\\a.txt", kRead, OPEN_EXISTING, ERROR_PATH_NOT_FOUND},
        {"unknown disposition", dir.WideFile("plain.txt"), kRead, 99, ERROR_INVALID_PARAMETER},
        {"truncate without writing", dir.WideFile("plain.txt"), kRead, TRUNCATE_EXISTING,
            ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFile file(Open(c.path, c.access, c.disposition));
        EXPECT_FALSE(file.IsOpen());
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("none"))) << "no folder made on the way";
    // The truncating open without write access must be refused before it touches the data, or the
    // "x" would be lost.
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("plain.txt")), "x");
}

// Every access opens the file the path names, as given or in another case, through a link too;
// the last error says the open went well.
TEST(FsFile, OpenExistingFindsTheNamedFile)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("Data/Words.txt"), "words");
    std::filesystem::create_symlink(dir.File("Data/Words.txt"), dir.File("link.txt"));
    const struct {
        const char* what;
        std::u16string path;
    } names[] = {
        {"as given", dir.WideFile("Data/Words.txt")},
        {"in another case", dir.WideFile("DATA\\words.TXT")},
        {"through '.'", dir.WideFile("Data/./Words.txt")},
        {"through a link", dir.WideFile("link.txt")},
    };
    // Both accesses include reading, so the content can prove that the right file was opened. The
    // accesses without it follow in a separate loop that checks just the open.
    for (const DWORD access : {DWORD {GENERIC_READ}, DWORD {GENERIC_READ | GENERIC_WRITE}}) {
        for (const auto& name : names) {
            SCOPED_TRACE(std::string(name.what) + (access & GENERIC_WRITE ? ", to write" : ""));
            // Starts from a different error, so the NO_ERROR seen below must have been set by the
            // open itself.
            SetLastError(ERROR_GEN_FAILURE);
            OpenFile file(Open(name.path, access, OPEN_EXISTING));
            ASSERT_TRUE(file.IsOpen());
            EXPECT_EQ(GetLastError(), NO_ERROR);
            char buffer[8] = {};
            DWORD done = 0;
            // The buffer holds 8 bytes and the file 5, so a successful read is a short one and
            // done must be 5.
            ASSERT_TRUE(ReadFile(file.handle, buffer, sizeof buffer, &done, nullptr));
            EXPECT_EQ(std::string(buffer, done), "words");
        }
    }
    for (const DWORD access : {DWORD {GENERIC_WRITE}, DWORD {0}}) {
        OpenFile file(Open(dir.WideFile("data/WORDS.txt"), access, OPEN_EXISTING));
        EXPECT_TRUE(file.IsOpen()) << access;
        EXPECT_EQ(GetLastError(), NO_ERROR);
    }
    {
        // Closed at the end of the block, so that the native read below sees the emptied file.
        OpenFile file(Open(dir.WideFile("data/words.txt"), GENERIC_WRITE, TRUNCATE_EXISTING));
        EXPECT_TRUE(file.IsOpen());
    }
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("Data/Words.txt")), "");
    EXPECT_FALSE(std::filesystem::exists(dir.File("data"))) << "no file made in another case";
}

// A file its user may neither read nor write: opening it to read or to write is denied, for its
// attributes only is not. Root may open anything, so as root the opens run as another user.
TEST(FsFile, OpenChecksThePermissions)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("locked.bin"), "secret");
    std::filesystem::permissions(dir.File("locked.bin"), std::filesystem::perms::none);
    // Lets other users pass through the folder. Without this the second user would be stopped at
    // the folder, and the open for attributes, which must succeed, would fail.
    std::filesystem::permissions(dir.Path(),
        std::filesystem::perms::owner_all | std::filesystem::perms::group_exec
            | std::filesystem::perms::others_exec);
    const std::u16string path = dir.WideFile("locked.bin");
    // The number of opens that went otherwise than expected.
    const auto mismatches = [&path] {
        struct Case {
            DWORD access;
            DWORD disposition;
            bool opens;
        };
        // The file exists, so OPEN_ALWAYS has nothing to create and must be denied like the
        // others.
        const Case cases[] = {
            {GENERIC_READ, OPEN_EXISTING, false},
            {GENERIC_WRITE, OPEN_EXISTING, false},
            {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS, false},
            {GENERIC_WRITE, TRUNCATE_EXISTING, false},
            {0, OPEN_EXISTING, true},
        };
        int failed = 0;
        for (const Case& c : cases) {
            // The handle is released at the end of each round, so one case does not hold the file
            // open for the next.
            OpenFile file(Open(path, c.access, c.disposition));
            if (file.IsOpen() != c.opens || (!c.opens && GetLastError() != ERROR_ACCESS_DENIED))
                ++failed;
        }
        return failed;
    };
    // An ordinary user can run the cases in this process; a mismatch then shows up as a count
    // above 0.
    if (::geteuid() != 0) {
        EXPECT_EQ(mismatches(), 0);
    } else {
        // The child gives up the group before the user, since it could no longer change the group
        // once it had stopped being root. Its exit status carries the number of mismatches, or 2
        // if the switch fails, so 0 means success. _Exit skips destructors, which keeps the child
        // from cleaning up the folder the parent still uses.
        EXPECT_EXIT(
            {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                    std::_Exit(2);
                std::_Exit(mismatches());
            },
            testing::ExitedWithCode(0), "");
    }
    // The owner needs read permission again before the content can be checked. Finding "secret"
    // shows that the denied truncation changed nothing.
    std::filesystem::permissions(dir.File("locked.bin"), std::filesystem::perms::owner_read);
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("locked.bin")), "secret");
}

TEST(FsFile, ReadsWritesSeeksAndSizes)
{
    TempDir dir;
    ASSERT_TRUE(DriveTableAdd({u'D', dir.Path(), DriveKind::Fixed, u"", u""}));
    OpenFile file(Open(u"D:\\Data.bin", GENERIC_READ | GENERIC_WRITE, CREATE_NEW));
    ASSERT_TRUE(file.IsOpen());
    DWORD done = 0;
    // Leaves the position at 10, the end of the file; the size queries that follow do not depend
    // on it.
    ASSERT_TRUE(WriteFile(file.handle, "0123456789", 10, &done, nullptr));
    EXPECT_EQ(done, 10u);

    // Starts at 7 so that a high half left unwritten would be noticed.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file.handle, &high), 10u);
    EXPECT_EQ(high, 0u);
    LARGE_INTEGER size {};
    ASSERT_TRUE(GetFileSizeEx(file.handle, &size));
    EXPECT_EQ(size.QuadPart, 10);

    struct SeekCase {
        const char* what;
        LONG distance;
        DWORD method;
        DWORD position;
        std::string readsNext; // three bytes at most
    };
    // The rows share one handle and so depend on their order. The first moves to 2 and reads three
    // bytes, which leaves the position at 5; the second moves 1 further, to 6, and reads "678".
    const SeekCase seeks[] = {
        {"from the start", 2, FILE_BEGIN, 2, "234"},
        {"from the current position", 1, FILE_CURRENT, 6, "678"},
        {"back from the end", -2, FILE_END, 8, "89"},
        {"at the end reads nothing", 0, FILE_END, 10, ""},
        {"past the end reads nothing", 5, FILE_END, 15, ""},
    };
    for (const SeekCase& c : seeks) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SetFilePointer(file.handle, c.distance, nullptr, c.method), c.position);
        char buffer[3] = {};
        // At or past the end the read still succeeds; it is the count of 0 that tells the end of
        // the file.
        ASSERT_TRUE(ReadFile(file.handle, buffer, 3, &done, nullptr));
        EXPECT_EQ(std::string(buffer, done), c.readsNext);
    }

    // INVALID_SET_FILE_POINTER can also be the low half of a valid position, so the last error has
    // to tell the two apart and is cleared first.
    SetLastError(0);
    EXPECT_EQ(SetFilePointer(file.handle, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
    // The high half of the distance going in, and of the new position coming out. With a low half
    // of 0 the target is 1 × 2^32 = 4294967296 bytes.
    LONG highPart = 1;
    EXPECT_EQ(SetFilePointer(file.handle, 0, &highPart, FILE_BEGIN), 0u) << "64-bit move to 4 GiB";
    EXPECT_EQ(highPart, 1);
    // The position is still 4 GiB, although the file has just 10 bytes. Without a place for the
    // high half the call fails instead of returning a misleading 0.
    EXPECT_EQ(SetFilePointer(file.handle, 0, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER)
        << "a position beyond 32 bits needs the high half";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    LARGE_INTEGER distance {};
    distance.QuadPart = 4;
    LARGE_INTEGER position {};
    ASSERT_TRUE(SetFilePointerEx(file.handle, distance, &position, FILE_BEGIN));
    EXPECT_EQ(position.QuadPart, 4);
    // Cuts the file at the current position, so the move to 4 just above decides that "0123"
    // remains.
    ASSERT_TRUE(SetEndOfFile(file.handle));
    EXPECT_EQ(GetFileSize(file.handle, nullptr), 4u);
    ASSERT_TRUE(FlushFileBuffers(file.handle));
    EXPECT_EQ(fstest::ReadNativeFile(dir.File("Data.bin")), "0123");
}

// The limit is 1024 bytes and the write asks for 4096. Some bytes may still be written, so done
// may be anything up to 1024, but the call must fail with ERROR_DISK_FULL. Passing such a limit
// normally raises a signal that ends the process; the expected exit code 0 therefore also shows
// that the signal did no harm.
TEST(FsFile, AWriteBeyondTheFileSizeLimitFailsAsAFullDisk)
{
    TempDir dir;
    const std::u16string path = dir.WideFile("limited.bin");
    // In a child: the limit, then a write past it, which must fail and leave the process running.
    EXPECT_EXIT(
        {
            rlimit limit {};
            limit.rlim_cur = limit.rlim_max = 1024;
            setrlimit(RLIMIT_FSIZE, &limit);
            OpenFile file(Open(path, GENERIC_WRITE, CREATE_NEW));
            const std::string bytes(4096, 'x');
            DWORD done = 0;
            const bool failed = !WriteFile(file.handle, bytes.data(), 4096, &done, nullptr);
            std::_Exit(failed && GetLastError() == ERROR_DISK_FULL && done <= 1024 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST(FsFile, ReadFileAtLeavesThePositionAlone)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("p.bin"), "abcdefgh");
    OpenFile file(Open(dir.WideFile("P.BIN"), GENERIC_READ, OPEN_EXISTING));
    ASSERT_TRUE(file.IsOpen()) << "opened in another case";
    // Moves away from 0 first, so that a position reset to the start would be noticed at the end.
    ASSERT_EQ(SetFilePointer(file.handle, 1, nullptr, FILE_BEGIN), 1u);
    struct Case {
        ULONGLONG offset;
        DWORD size;
        std::string bytes;
    };
    // The file has 8 bytes: from offset 5 a request for 10 gives the 3 that are left, and at 8 or
    // beyond the read succeeds with none.
    const Case cases[] = {{0, 3, "abc"}, {5, 10, "fgh"}, {8, 2, ""}, {100, 2, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        char buffer[16] = {};
        // Starts at 99, so a read of nothing has to store the 0 itself.
        DWORD done = 99;
        ASSERT_TRUE(ReadFileAt(file.handle, c.offset, buffer, c.size, &done));
        EXPECT_EQ(std::string(buffer, done), c.bytes);
    }
    char next = 0;
    DWORD done = 0;
    ASSERT_TRUE(ReadFile(file.handle, &next, 1, &done, nullptr));
    // Index 1 holds 'b', so none of the reads at an offset moved the position.
    EXPECT_EQ(next, 'b');
}

// The same user has just written the file natively, so a refused write comes from the access the
// handle was opened with, not from the file's permissions.
TEST(FsFile, AccessIsCheckedPerHandle)
{
    TempDir dir;
    fstest::WriteNativeFile(dir.File("r.bin"), "data");
    OpenFile reader(Open(dir.WideFile("r.bin"), GENERIC_READ, OPEN_EXISTING));
    ASSERT_TRUE(reader.IsOpen());
    DWORD done = 0;
    EXPECT_FALSE(WriteFile(reader.handle, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    // Changing the length counts as writing, so a handle for reading is refused here too.
    EXPECT_FALSE(SetEndOfFile(reader.handle));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    OpenFile writer(Open(dir.WideFile("w.bin"), GENERIC_WRITE, CREATE_ALWAYS));
    ASSERT_TRUE(writer.IsOpen());
    char buffer[4];
    EXPECT_FALSE(ReadFile(writer.handle, buffer, 4, &done, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(FsFile, FileTimesRoundTrip)
{
    TempDir dir;
    OpenFile file(Open(dir.WideFile("t.bin"), GENERIC_READ | GENERIC_WRITE, CREATE_NEW));
    ASSERT_TRUE(file.IsOpen());
    // 2009-02-13 23:31:30 UTC as FILETIME.
    const ULONGLONG ticks = 116444736000000000ull + 1234567890ull * 10000000ull;
    const FILETIME written {
        static_cast<DWORD>(ticks & 0xFFFFFFFF), static_cast<DWORD>(ticks >> 32)};
    // Null leaves the creation and access times alone; only the last write time is set and read
    // back.
    ASSERT_TRUE(SetFileTime(file.handle, nullptr, nullptr, &written));
    FILETIME read {};
    ASSERT_TRUE(GetFileTime(file.handle, nullptr, nullptr, &read));
    // Both halves must match exactly. The chosen time is a whole second, so no fraction can get
    // lost in storing it.
    EXPECT_EQ(read.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(read.dwHighDateTime, written.dwHighDateTime);
}

} // namespace
