/*
 * Checks folder creation, copying, file listings and free space against a real temporary folder. A
 * listener records which folders are reported, and a scripted stream can fail or request
 * cancellation at a chosen read, so a copy can be stopped after data has already been written.
 * What matters throughout is the state left on disk: an old target survives a failed copy, and no
 * helper file remains.
 */
#include "framework/system/FileOps.h"

#include "framework/base/CKvInputStream.h"
#include "framework/system/CKvFolderListener.h"
#include "platform/base/Utf.h"
#include "platform/fs/Drives.h"
#include "platform/fs/FaultInjection.h"
#include "tests/framework/system/SystemFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace systemfixture;

// Records the folders it is told about.
class RecordingListener : public CKvFolderListener {
public:
    // In the checks below, code 2 marks a folder that was already there and code 1 one that was
    // just made.
    void OnFolder(const WCHAR* folder, INT code) override
    {
        told.emplace_back(WideToUtf8(folder), code);
    }
    std::vector<std::pair<std::string, INT>> told;
};

// A stream of a given length that records the sizes it is asked for, and can fail or cancel.
class ScriptedStream : public CKvInputStream {
public:
    explicit ScriptedStream(INT length)
        : m_length(length)
    {
    }
    INT Available() override { return m_length; }
    // Reads are counted from 1, as the request is stored before the tests: failAt = 3 fails the
    // third read. A cancelling read sets the flag but still delivers its bytes, so the copy has to
    // notice the flag by itself. At the end of the data the count is 0.
    INT Read(BYTE* buffer, INT length, INT offset) override
    {
        requests.push_back(length);
        if (static_cast<int>(requests.size()) == failAt)
            return -1;
        if (static_cast<int>(requests.size()) == cancelAt)
            SetCopyCancelled(true);
        const INT count = std::min(length, m_length - m_position);
        // Each read gets its own letter, starting with 'b' and wrapping after 26 reads.
        std::fill_n(buffer + offset, count, static_cast<BYTE>('a' + requests.size() % 26));
        m_position += count;
        return count;
    }
    std::vector<INT> requests;
    int failAt = -1;
    int cancelAt = -1;

private:
    INT m_length;
    INT m_position = 0;
};

TEST_F(SystemServices, FolderChainsAreMadeAndFound)
{
    RecordingListener listener;
    CKvFolderListener::Add(&listener);
    // The last part of the path is taken as a file name, so folders are made for "a" and "b" but
    // not for "file.txt".
    ASSERT_TRUE(CreateFolderPathW((m_dir.WidePath() + u"\\a\\b\\file.txt").c_str()));
    const std::string root = m_dir.Path();
    ASSERT_GE(listener.told.size(), 3u);
    // Just the last three reports are compared, because folders above the temporary one may be
    // reported before them.
    const std::vector<std::pair<std::string, INT>> tail(
        listener.told.end() - 3, listener.told.end());
    const std::vector<std::pair<std::string, INT>> expected
        = {{root, 2}, {root + "\\a", 1}, {root + "\\a\\b", 1}};
    EXPECT_EQ(tail, expected);
    listener.told.clear();
    ASSERT_TRUE(CreateFolderPathW((m_dir.WidePath() + u"/a/b/other.txt").c_str()));
    // When the whole chain exists there is a single report, for the deepest folder, and it keeps
    // the slashes the caller wrote.
    EXPECT_EQ(listener.told, (std::vector<std::pair<std::string, INT>> {{root + "/a/b", 2}}));
    // The listener was registered by address, so it has to be removed before it goes out of scope.
    CKvFolderListener::Remove(&listener);

    INT position = -1;
    // 1 means that the whole path exists and 2 that just a part of it does. In the second case the
    // position lies behind the separator after the existing part: the root's length plus the three
    // units of "/a/".
    EXPECT_EQ(FindExistingFolderW((m_dir.WidePath() + u"/a").c_str(), &position), 1);
    const std::u16string missing = m_dir.WidePath() + u"/a/x/y";
    EXPECT_EQ(FindExistingFolderW(missing.c_str(), &position), 2);
    EXPECT_EQ(position, static_cast<INT>(m_dir.WidePath().size() + 3));

    // Testing a folder for writing must not touch a file that is already there under this name.
    WriteFile(m_dir.File("a/test.ttt"), "the user's own file");
    EXPECT_TRUE(TestFolderW((m_dir.WidePath() + u"/a/new/deeper").c_str(), true));
    EXPECT_EQ(ReadFile(m_dir.File("a/test.ttt")), "the user's own file");
    // The two entries are the user's file and the new folder "new", so the test left nothing of
    // its own behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.File("a")), {}), 2);
    EXPECT_TRUE(TestFolderW(m_dir.WideFile("a").c_str(), false));
    EXPECT_FALSE(TestFolderW(m_dir.WideFile("none").c_str(), false));
}

TEST_F(SystemServices, CopiesUseTheirChunksAndNeverLoseTheOldTarget)
{
    struct Case {
        INT length;
        INT chunk;
    };
    // The chunk grows with the length of the stream. The first round also has to make the folder
    // "new", and the second replaces the file from the first.
    for (const Case& test : {Case {1'000'000, 65'000}, Case {10'000'000, 100'000}}) {
        SCOPED_TRACE(test.length);
        ScriptedStream stream(test.length);
        const std::u16string target = m_dir.WideFile("new/copy.bin");
        ASSERT_TRUE(CopyStreamToFile(target.c_str(), &stream, false));
        EXPECT_EQ(stream.requests.front(), test.chunk);
        EXPECT_EQ(std::filesystem::file_size(m_dir.File("new/copy.bin")),
            static_cast<std::uintmax_t>(test.length));
    }

    const std::string old = m_dir.File("target.bin");
    const std::u16string target = m_dir.WideFile("target.bin");
    WriteFile(old, "old contents");
    struct Failure {
        const char* what;
        int failAt;
        int cancelAt;
        bool failIfExists;
        bool diskFull;
    };
    // At 65,000 bytes a read, the 1,000,000 bytes need sixteen reads, so stopping at the second or
    // third falls in the middle of the copy.
    const Failure failures[] = {
        {"cancelled", -1, 2, false, false},
        {"read error", 3, -1, false, false},
        {"exists", -1, -1, true, false},
        {"disk full", -1, -1, false, true},
    };
    for (const Failure& test : failures) {
        SCOPED_TRACE(test.what);
        ScriptedStream stream(1'000'000);
        stream.failAt = test.failAt;
        stream.cancelAt = test.cancelAt;
        if (test.diskFull)
            FsFaultAdd({FsOperation::Write, u"*", ERROR_DISK_FULL, kFaultAlways, 0});
        EXPECT_FALSE(CopyStreamToFile(target.c_str(), &stream, test.failIfExists));
        // The fault matches every path and would last, so it is removed before the next round.
        FsFaultClear();
        EXPECT_EQ(ReadFile(old), "old contents");
        // The two entries are the folder "new" and the target itself.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.Path()), {}), 2)
            << "no temporary file left";
    }
    WriteFile(m_dir.File("source.txt"), "fresh");
    EXPECT_FALSE(
        CopyFileCreatingFolders(m_dir.WideFile("source.txt").c_str(), target.c_str(), true));
    // The cancel flag set in the first failure case is never cleared by this test, yet this copy
    // has to succeed.
    EXPECT_TRUE(
        CopyFileCreatingFolders(m_dir.WideFile("source.txt").c_str(), target.c_str(), false));
    EXPECT_EQ(ReadFile(old), "fresh");
    EXPECT_FALSE(CopyFileCreatingFolders(m_dir.WideFile("none").c_str(), target.c_str(), false));
}

TEST_F(SystemServices, ListingsDescendEverySubfolderAndFollowNoLink)
{
    std::filesystem::create_directories(m_dir.File("t/sub/deeper"));
    WriteFile(m_dir.File("t/a.txt"), "");
    WriteFile(m_dir.File("t/b.dat"), "");
    WriteFile(m_dir.File("t/sub/c.txt"), "");
    WriteFile(m_dir.File("t/sub/deeper/d.TXT"), "");
    // The link points back to the top of the tree. Following it would list the same files again
    // and again.
    std::filesystem::create_directory_symlink(m_dir.File("t"), m_dir.File("t/sub/loop"));
    CKvPointerArray list(true);
    const std::u16string root = m_dir.WideFile("t");
    // The mask ignores case, as "d.TXT" is the third match. Names are given relative to the root,
    // with backslashes.
    EXPECT_EQ(FindFilesByMask((root + u"\\*.txt").c_str(), root.c_str(), &list, false, true), 3);
    std::vector<std::u16string> found;
    for (INT index = 0; index < list.GetCount(); ++index)
        found.emplace_back(static_cast<const WCHAR*>(list.GetAt(index, true)));
    const std::vector<std::u16string> expected = {u"a.txt", u"sub\\c.txt", u"sub\\deeper\\d.TXT"};
    EXPECT_EQ(found, expected);

    CKvPointerArray files(true);
    // The list is split at the semicolons and a missing name is skipped. "sub\*.txt" adds c.txt
    // but not d.TXT, which lies one folder deeper, so the count is 2.
    EXPECT_EQ(
        CollectFilesFromList(u"a.txt;missing.txt;sub\\*.txt", root.c_str(), &files, u';', false),
        2);
    // The folder does not exist, so the answer has to come from the part of the path that does.
    EXPECT_GT(GetDriveFreeSpace(m_dir.WideFile("t/not/yet").c_str()), 0u);
    EXPECT_GT(GetDriveFreeSpace(u"Z:"), 0u);
    // Maps the share to the test folder, so a path below the share has free space while another
    // share on the same server gives 0.
    ASSERT_TRUE(DriveTableAdd({0, m_dir.Path(), DriveKind::Remote, u"", u"\\\\srv\\share"}));
    EXPECT_GT(GetDriveFreeSpace(u"\\\\srv\\share\\t"), 0u) << "a UNC path as a whole";
    EXPECT_EQ(GetDriveFreeSpace(u"\\\\srv\\other"), 0u);
    EXPECT_EQ(GetDriveFreeSpace(u"Q:"), 0u) << "a drive not in the table";
}

} // namespace
