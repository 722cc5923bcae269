/*
 * Fills the drive table through DriveTableSet or DriveTableAdd, then checks that the Windows
 * drive, volume and network calls answer from it. DriveTableSet replaces the whole table, while
 * DriveTableAdd changes one entry and keeps the others. The table is state shared by the calls,
 * and the first two tests count on starting with just the default entry. PlatformResetForTests
 * brings that entry back.
 */
#include "platform/fs/Drives.h"

#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TempDir;

TEST(FsDrives, DefaultTableHoldsZForTheNativeRoot)
{
    const std::vector<DriveEntry> entries = DriveTableEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].letter, u'Z');
    EXPECT_EQ(entries[0].root, "/");
    // Bit 0 is A, so Z is bit 25.
    EXPECT_EQ(GetLogicalDrives(), DWORD {1} << 25);
}

TEST(FsDrives, RejectsInvalidEntriesAndKeepsTheTable)
{
    struct Case {
        const char* what;
        DriveEntry entry;
    };
    const Case cases[] = {
        {"letter outside A-Z", {u'1', "/x", DriveKind::Fixed, u"", u""}},
        {"relative root", {u'C', "x", DriveKind::Fixed, u"", u""}},
        {"neither letter nor share", {0, "/x", DriveKind::Remote, u"", u""}},
        {"share without share part", {u'N', "/x", DriveKind::Remote, u"", u"\\\\server"}},
        {"share with a path after it", {u'N', "/x", DriveKind::Remote, u"", u"\\\\s\\a\\b"}},
    };
    // Both ways in must refuse the entry, and the default entry must survive each refusal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(DriveTableAdd(c.entry));
        EXPECT_FALSE(DriveTableSet({c.entry}));
        EXPECT_EQ(DriveTableEntries().size(), 1u);
    }
    // Each entry is valid alone; the set is refused because letters are compared without regard to
    // case.
    EXPECT_FALSE(DriveTableSet(
        {{u'C', "/a", DriveKind::Fixed, u"", u""}, {u'c', "/b", DriveKind::Fixed, u"", u""}}))
        << "one letter twice";
}

TEST(FsDrives, AnswersDriveCallsFromTheTable)
{
    TempDir fixed;
    TempDir share;
    ASSERT_TRUE(DriveTableSet({
        {u'c', fixed.Path(), DriveKind::Fixed, u"SYSTEM", u""},
        {u'E', "/no/such/folder", DriveKind::Optical, u"DISC", u""},
        {u'N', share.Path(), DriveKind::Remote, u"", u"\\\\srv\\data"},
    }));
    // C, E and N are bits 2, 4 and 13. E counts although its root folder does not exist, and the
    // lower case c is accepted as C.
    EXPECT_EQ(GetLogicalDrives(), (DWORD {1} << 2) | (DWORD {1} << 4) | (DWORD {1} << 13));

    WCHAR roots[32];
    const DWORD length = GetLogicalDriveStringsW(32, roots);
    // Three roots of three characters, each with its null, make 12; the closing null is not
    // counted in the result. The explicit length keeps the comparison from stopping at the first
    // null.
    EXPECT_EQ(std::u16string(roots, length), std::u16string(u"C:\\\0E:\\\0N:\\\0", 12));
    // When the buffer is too small the result does include the closing null: 12 + 1 = 13.
    EXPECT_EQ(GetLogicalDriveStringsW(5, roots), 13u) << "too small: the size needed";

    struct TypeCase {
        const char16_t* root;
        UINT type;
    };
    // The type comes from the table entry, so E is a CD-ROM drive even without its folder. A root
    // may lack its backslash, and a share name is matched without regard to case.
    const TypeCase types[] = {
        {u"C:\\", DRIVE_FIXED},
        {u"c:", DRIVE_FIXED},
        {u"E:\\", DRIVE_CDROM},
        {u"N:\\", DRIVE_REMOTE},
        {u"\\\\SRV\\data\\", DRIVE_REMOTE},
        {u"Q:\\", DRIVE_NO_ROOT_DIR},
    };
    for (const TypeCase& c : types) {
        SCOPED_TRACE(std::string(c.root, c.root + std::char_traits<char16_t>::length(c.root)));
        EXPECT_EQ(GetDriveTypeW(c.root), c.type);
    }

    WCHAR label[16];
    WCHAR fileSystem[16];
    DWORD serial = 0;
    ASSERT_TRUE(
        GetVolumeInformationW(u"C:\\", label, 16, &serial, nullptr, nullptr, fileSystem, 16));
    EXPECT_EQ(std::u16string(label), u"SYSTEM");
    // E is in the table but its folder is missing, which gives a different error from Q, which has
    // no entry at all.
    EXPECT_FALSE(GetVolumeInformationW(u"E:\\", label, 16, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY) << "media missing";
    EXPECT_FALSE(GetVolumeInformationW(u"Q:\\", label, 16, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // "SYSTEM" needs seven characters with its null, so three are too few.
    EXPECT_FALSE(GetVolumeInformationW(u"C:\\", label, 3, nullptr, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(GetLastError(), ERROR_MORE_DATA);

    WCHAR remote[32];
    DWORD remoteLength = 32;
    EXPECT_EQ(WNetGetConnectionW(u"N:", remote, &remoteLength), NO_ERROR);
    EXPECT_EQ(std::u16string(remote), u"\\\\srv\\data");
    // The share name has 10 characters, so the call must fail and report 11, the null included.
    remoteLength = 4;
    EXPECT_EQ(WNetGetConnectionW(u"N:", remote, &remoteLength), ERROR_MORE_DATA);
    EXPECT_EQ(remoteLength, 11u);
    // C is in the table but has no share, which is told apart from the unmapped Q below.
    EXPECT_EQ(WNetGetConnectionW(u"C:", remote, &remoteLength), ERROR_NOT_CONNECTED);
    EXPECT_EQ(WNetGetConnectionW(u"Q:", remote, &remoteLength), ERROR_BAD_DEVICE);
}

TEST(FsDrives, AddReplacesALetterAndResetRestoresTheDefault)
{
    ASSERT_TRUE(DriveTableAdd({u'Z', "/srv", DriveKind::Fixed, u"", u""}));
    ASSERT_TRUE(DriveTableAdd({u'N', "/a", DriveKind::Remote, u"", u"\\\\s\\x"}));
    // The same share as on N, in other case. Adding it under M must remove N rather than leave two
    // letters for one share.
    ASSERT_TRUE(DriveTableAdd({u'M', "/b", DriveKind::Remote, u"", u"\\\\S\\X"}));
    EXPECT_EQ(DriveTableFindLetter(u'z')->root, "/srv");
    EXPECT_FALSE(DriveTableFindLetter(u'N')) << "a share mapped again moves to its new letter";
    EXPECT_EQ(DriveTableFindShare(u"\\\\s\\x")->letter, u'M');
    // Drops M and undoes the change to Z, whose root was "/srv" until here.
    PlatformResetForTests();
    ASSERT_EQ(DriveTableEntries().size(), 1u);
    EXPECT_EQ(DriveTableFindLetter(u'Z')->root, "/");
}

} // namespace
