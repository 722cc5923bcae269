// Saving a user dictionary never loses data: a save that fails at any step leaves the previous
// file byte for byte and the loaded dictionary usable, a process killed during a save leaves a
// complete old or new file, and a file that cannot be read is never saved over.

#include "engine/user/UserDictionary.h"

#include "engine/user/UserItem.h"
#include "platform/base/Utf.h"
#include "platform/fs/FaultInjection.h"
#include "tests/engine/user/UserDictFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

using testsupport::TempDir;
using userfixtures::Add;
using userfixtures::Contents;
using userfixtures::FilesIn;
using userfixtures::ReadBytes;

using ItemMap = std::map<std::string, std::u16string>;

// SetUp stores these texts without line ends; read back, each line has \r\n after it.
const ItemMap kOld = {{"apple", u"Apfel\r\n"}, {"fig", u"Feige\r\n"}};
// One item is changed, one left alone and one added, so a save has to join data held in memory
// with data it copies out of the old file.
const ItemMap kNew = {
    {"apple", u"Apfel\r\n?plural = \u00c4pfel\r\n"}, {"fig", u"Feige\r\n"}, {"pear", u"Birne\r\n"}};

// Each test starts from a saved file holding kOld in a folder of its own, since gtest builds a new
// fixture object for each test.
class UserDictSave : public testing::Test {
protected:
    void SetUp() override
    {
        UserDictionary dictionary;
        ASSERT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary));
        Add(dictionary, "fig", u"Feige");
        Add(dictionary, "apple", u"Apfel");
        ASSERT_TRUE(UsrClose(dictionary));
        // UsrClose writes the pending items, so the bytes are taken only after it.
        m_oldBytes = ReadBytes(Path());
    }

    std::string Path() const { return m_dir.File("user.udx"); }

    // Opens the saved file and makes the changes that turn its items into kNew; "fig" keeps its
    // data in the file, so reading it needs the open handle.
    void OpenAndChange(UserDictionary& dictionary)
    {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary));
        ASSERT_EQ(Contents(dictionary), kOld);
        const std::uint32_t apple = UsrFindItem(dictionary, "apple");
        ASSERT_TRUE(
            UsrStoreItem(dictionary, apple, nullptr, "", u"", u"Apfel\r\n?plural = \u00c4pfel"));
        Add(dictionary, "pear", u"Birne");
    }

    ItemMap Reloaded() const
    {
        // A second dictionary reads the file from disk, so the result does not depend on what the
        // dictionary under test holds in memory.
        UserDictionary dictionary;
        EXPECT_TRUE(UsrOpen(dictionary, Path().c_str(), kUserTypeDictionary)) << "not damaged";
        return Contents(dictionary);
    }

    TempDir m_dir;
    // The file as SetUp left it: what a failed save is compared with, and what is written back
    // between the cases of a loop.
    std::string m_oldBytes;
};

TEST_F(UserDictSave, AFailedSaveKeepsTheFileAndTheDictionary)
{
    struct Case {
        const char* what;
        // A case needs two faults when one write is cut short and the next one is refused.
        std::vector<FsFault> faults;
    };
    // user.ud~ is the file a save writes first, user.udx the one it then replaces. The last field
    // limits how many bytes a write passes, so NO_ERROR with 0 bytes is a write that reports
    // success and moves nothing; as that fault does not run out, a loop that simply tried again
    // would not end. The read fault hits the copying of "fig", whose data is still in the old
    // file.
    const Case cases[] = {
        {"the temporary file cannot be created",
            {{FsOperation::Open, u"*user.ud~", ERROR_ACCESS_DENIED, 1, std::nullopt}}},
        {"a short write, then the disk is full",
            {{FsOperation::Write, u"*user.ud~", ERROR_DISK_FULL, 1, DWORD {3}}}},
        {"a write cut short, the rest refused by the quota",
            {{FsOperation::Write, u"*user.ud~", NO_ERROR, 1, DWORD {5}},
                {FsOperation::Write, u"*user.ud~", ERROR_HANDLE_DISK_FULL, 1, std::nullopt}}},
        {"a write that makes no progress",
            {{FsOperation::Write, u"*user.ud~", NO_ERROR, kFaultAlways, DWORD {0}}}},
        {"an I/O error reading the old data",
            {{FsOperation::Read, u"*user.udx", ERROR_READ_FAULT, 1, std::nullopt}}},
        {"the flush fails",
            {{FsOperation::Flush, u"*user.ud~", ERROR_WRITE_FAULT, 1, std::nullopt}}},
        {"the close fails",
            {{FsOperation::Close, u"*user.ud~", ERROR_WRITE_FAULT, 1, std::nullopt}}},
        {"the rename fails", {{FsOperation::Rename, u"*", ERROR_ACCESS_DENIED, 1, std::nullopt}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FsFaultClear();
        UserDictionary dictionary;
        OpenAndChange(dictionary);
        const std::uint32_t modifications = dictionary.modifications;
        // Added only now, so that opening and changing the dictionary cannot use the faults up.
        for (const FsFault& fault : c.faults)
            FsFaultAdd(fault);
        EXPECT_FALSE(SaveUserDictionary(dictionary, true));
        // Shows that the save met the planned fault and did not fail for another reason.
        EXPECT_GE(FsFaultFiredCount(), 1);
        FsFaultClear();
        EXPECT_EQ(ReadBytes(Path()), m_oldBytes) << "the previous file, byte for byte";
        EXPECT_EQ(FilesIn(m_dir.Path()), std::vector<std::string> {"user.udx"}) << "no \"~\" left";
        // A failed save must not count the changes as saved, or a later close could drop them.
        EXPECT_EQ(dictionary.modifications, modifications);
        EXPECT_EQ(Contents(dictionary), kNew) << "the loaded dictionary is still whole";
        EXPECT_TRUE(SaveUserDictionary(dictionary, true)) << "the next try";
        EXPECT_EQ(Contents(dictionary), kNew);
        EXPECT_EQ(Reloaded(), kNew);
        // The second try left kNew in the file, while OpenAndChange expects kOld at the start of
        // the next case.
        userfixtures::WriteBytes(Path(), m_oldBytes);
    }
}

TEST_F(UserDictSave, AFolderThatIsNotFlushedCountsTheChangesAgain)
{
    UserDictionary dictionary;
    OpenAndChange(dictionary);
    // The pattern is the folder's own path without a star, so the flush of the temporary file
    // passes and the failure comes after the rename.
    FsFaultAdd({FsOperation::Flush, Utf8ToWide(m_dir.Path()), ERROR_WRITE_FAULT, 1, std::nullopt});
    EXPECT_FALSE(SaveUserDictionary(dictionary, true));
    EXPECT_NE(dictionary.modifications, 0u) << "the rename may not last: save again";
    EXPECT_EQ(Contents(dictionary), kNew) << "read through the old handle";
    EXPECT_TRUE(SaveUserDictionary(dictionary, true));
    EXPECT_EQ(Reloaded(), kNew);
}

TEST_F(UserDictSave, AFailedReopenKeepsTheOldHandleAndCountsTheSave)
{
    UserDictionary dictionary;
    OpenAndChange(dictionary);
    // Added once the file is open, so the open it hits is the one the save makes after the rename,
    // to read from the new file.
    FsFaultAdd({FsOperation::Open, u"*user.udx", ERROR_SHARING_VIOLATION, 1, std::nullopt});
    EXPECT_TRUE(SaveUserDictionary(dictionary, true));
    EXPECT_EQ(FsFaultFiredCount(), 1);
    // The new file is already in place, so the save counts as done even though the handle is still
    // the old one.
    EXPECT_EQ(dictionary.modifications, 0u);
    EXPECT_EQ(Contents(dictionary), kNew) << "old offsets with the old handle, new data in memory";
    // The next save has to gather "fig" through the old handle, and the earlier changes and "plum"
    // from memory.
    Add(dictionary, "plum", u"Pflaume");
    EXPECT_TRUE(SaveUserDictionary(dictionary, true));
    ItemMap expected = kNew;
    expected["plum"] = u"Pflaume\r\n";
    EXPECT_EQ(Reloaded(), expected);
}

TEST_F(UserDictSave, AProcessKilledDuringASaveLeavesTheOldOrTheNewFile)
{
    struct Case {
        const char* what;
        FsFault fault;
        // What the file must hold afterwards: kOld up to the rename, kNew from then on.
        const ItemMap* expected;
        bool afterTheHeader = false; // the header's write passes first
    };
    const Case cases[] = {
        {"at the first write", {FsOperation::Write, u"*user.ud~", NO_ERROR, 1, DWORD {0}}, &kOld},
        {"in the middle of the data", {FsOperation::Write, u"*user.ud~", NO_ERROR, 1, DWORD {4}},
            &kOld, true},
        {"at the flush", {FsOperation::Flush, u"*user.ud~", NO_ERROR, 1, std::nullopt}, &kOld},
        {"at the close", {FsOperation::Close, u"*user.ud~", NO_ERROR, 1, std::nullopt}, &kOld},
        {"at the rename", {FsOperation::Rename, u"*", NO_ERROR, 1, std::nullopt}, &kOld},
        {"after the rename, at the folder flush",
            {FsOperation::Flush, Utf8ToWide(m_dir.Path()), NO_ERROR, 1, std::nullopt}, &kNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        userfixtures::WriteBytes(Path(), m_oldBytes);
        // The statement runs in a child process; its faults and its dictionary end with it, and
        // the parent sees only the files. With afterTheHeader, the first fault lets one write of
        // 80 bytes through, the size of the header, so the exit meets the next write after 4 bytes
        // of data. A save that does not reach the fault ends at _Exit(0), and the wrong exit code
        // fails the case. _Exit runs no destructors, so the child tidies away nothing the parent
        // still needs.
        EXPECT_EXIT(
            {
                UserDictionary dictionary;
                OpenAndChange(dictionary);
                if (c.afterTheHeader)
                    FsFaultAdd({FsOperation::Write, u"*user.ud~", NO_ERROR, 1, DWORD {80}});
                FsFaultAddExit(c.fault, 3);
                SaveUserDictionary(dictionary, true);
                std::_Exit(0);
            },
            testing::ExitedWithCode(3), "");
        EXPECT_EQ(Reloaded(), *c.expected);
        // A "~" file left behind is never read, and the next save writes over it.
        userfixtures::WriteBytes(Path(), m_oldBytes);
        UserDictionary dictionary;
        OpenAndChange(dictionary);
        EXPECT_TRUE(SaveUserDictionary(dictionary, true));
        // The rename uses up the "~" file, including one the child left behind.
        EXPECT_EQ(FilesIn(m_dir.Path()), std::vector<std::string> {"user.udx"});
        EXPECT_EQ(Reloaded(), kNew);
    }
}

TEST_F(UserDictSave, ALeftoverTemporaryFileIsNotRead)
{
    // The first 90 bytes are the 80-byte header and the start of what follows, like a save that
    // was cut off.
    userfixtures::WriteBytes(m_dir.File("user.ud~"), m_oldBytes.substr(0, 90));
    EXPECT_EQ(Reloaded(), kOld);
    std::filesystem::remove(Path());
    EXPECT_EQ(Reloaded(), ItemMap {}) << "a missing file is empty, whatever \"~\" holds";
}

TEST_F(UserDictSave, AFileThatCannotBeOpenedIsNeverSavedOver)
{
    struct Case {
        const char* what;
        // Puts a directory where the file would be; openError is then not used.
        bool folder;
        DWORD openError;
    };
    const Case cases[] = {
        {"a folder of that name", true, NO_ERROR},
        {"no permission", false, ERROR_ACCESS_DENIED},
        {"an I/O error", false, ERROR_READ_FAULT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.folder ? m_dir.File("folder.udx") : Path();
        if (c.folder)
            std::filesystem::create_directory(path);
        else
            FsFaultAdd({FsOperation::Open, u"*user.udx", c.openError, 1, std::nullopt});
        UserDictionary dictionary;
        EXPECT_FALSE(UsrOpen(dictionary, path.c_str(), kUserTypeRelations));
        EXPECT_TRUE(dictionary.readOnly);
        EXPECT_EQ(UsrAppendItem(dictionary, "$History", {}), 0u) << "a lookup's change is refused";
        // Forces a pending change, so the close has something to save and only the read-only state
        // holds it back.
        dictionary.modifications = 1;
        EXPECT_FALSE(UsrClose(dictionary));
        if (c.folder)
            EXPECT_TRUE(std::filesystem::is_directory(path));
        else
            EXPECT_EQ(ReadBytes(Path()), m_oldBytes);
        FsFaultClear();
    }
    // A missing file is the one case that gives a writable, empty dictionary.
    FsFaultAdd({FsOperation::Open, u"*user.udx", ERROR_FILE_NOT_FOUND, 1, std::nullopt});
    // The file is there, but the error code says it is not: the code alone decides between a
    // writable empty dictionary and a read-only one.
    UserDictionary missing;
    EXPECT_TRUE(UsrOpen(missing, Path().c_str(), kUserTypeDictionary));
    EXPECT_FALSE(missing.readOnly);
}

TEST_F(UserDictSave, TheNewFileKeepsThePermissionsOfTheOld)
{
    using std::filesystem::perms;
    // Mode 0600. A save puts a newly created file in place of the old one, and without carrying
    // the mode over, the new file would get default permissions that may let other users read it.
    std::filesystem::permissions(
        Path(), perms::owner_read | perms::owner_write, std::filesystem::perm_options::replace);
    UserDictionary dictionary;
    OpenAndChange(dictionary);
    ASSERT_TRUE(SaveUserDictionary(dictionary, true));
    EXPECT_EQ(
        std::filesystem::status(Path()).permissions(), perms::owner_read | perms::owner_write);
}

} // namespace
