// The journaled installation: the passes' edge cases, failures rolled back to every original
// byte, names that would leave the install folder, and an installation killed after each journal
// record, then recovered (and the recovery itself killed at each of its steps).

#include "updater/UpdateInstall.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/updater/OrbundTestFiles.h"
#include "updater/UpdateFormat.h"
#include "updater/UpdatePackage.h"

#include "platform/base/Utf.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/FaultInjection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace orbund;
using namespace orbundtest;
namespace fs = std::filesystem;

namespace {

// SetUp dates the installed files kOld. A package entry dated kNew counts as newer; one dated kOld
// ties and is skipped.
constexpr std::uint32_t kOld = updateformat::PackTimeStamp(2020, 1, 1, 10, 0);
constexpr std::uint32_t kNew = updateformat::PackTimeStamp(2025, 6, 1, 10, 0);

// Each test gets a temporary folder with three installed files, a neighbour folder that must stay
// as it is, and a journal kept outside product, so snapshots of product show only installed files
// and leftovers.
class OrbundInstall : public ::testing::Test {
protected:
    void SetUp() override
    {
        product = dir.File("product");
        beside = dir.File("beside");
        journal = dir.File("state/kelvor/install.journal");
        fs::create_directories(product + "/data");
        WriteFile(beside + "/keep.txt", "outside");
        Seed("Pandrik.exe", "old program", kOld);
        Seed("data/words.lld", "old words", kOld);
        Seed("readme.txt", "old readme", kOld);
    }

    // The write time is set after the content because writing would move it to the present. A
    // failed ASSERT_TRUE leaves only this function, not the test that called it.
    void Seed(const std::string& name, const std::string& content, std::uint32_t stamp)
    {
        WriteFile(product + "/" + name, content);
        // Takes the stamp apart: years since 1900 from bit 20 up, then 4 bits of month, 5 of day,
        // 5 of hour and 6 of minute. For kOld the top part is 120, and 120 + 1900 gives 2020 back.
        const FsLocalMinute minute {int(stamp >> 20) + 1900, int((stamp >> 16) & 0xF),
            int((stamp >> 11) & 0x1F), int((stamp >> 6) & 0x1F), int(stamp & 0x3F)};
        ASSERT_TRUE(FsSetLastWriteLocal(Utf8ToWide(product + "/" + name).c_str(), minute));
    }

    int Install(const std::vector<UpdatePackageEntry>& entries, int type = kTypeUpdate,
        std::vector<std::pair<std::string, std::string>> renames = {}, std::string own = {})
    {
        WriteBytes(dir.File("p.bin"), Package(entries));
        InstallTask task;
        task.folder = product;
        task.package = dir.File("p.bin");
        task.type = type;
        task.renames = std::move(renames);
        task.ownProgram = std::move(own);
        // Cleared so that a test installing in a loop does not read a refusal or failed move from
        // an earlier round.
        report = {};
        return InstallPackage(task, journal, report);
    }

    testsupport::TempDir dir;
    std::string product;
    std::string beside;
    std::string journal;
    InstallReport report;
};

// Makes one matching operation fail: the first passFirst matches go through, the next gets the
// error, and later ones go through again.
FsFault Fault(FsOperation operation, const char16_t* pattern, DWORD error, int passFirst = 0)
{
    FsFault fault;
    fault.operation = operation;
    fault.pathPattern = pattern;
    fault.error = error;
    fault.times = 1;
    fault.passFirst = passFirst;
    return fault;
}

InstallTask Task(const std::string& folder, const std::string& package)
{
    InstallTask task;
    task.folder = folder;
    task.package = package;
    task.type = kTypeUpdateAll;
    return task;
}

// Three entries match installed files and extra.txt does not, so kTypeUpdate commits three files
// and kTypeUpdateAll four. The restore test needs Pandrik.exe to come first.
const std::vector<UpdatePackageEntry> kUpdate = {
    {"Pandrik.exe", Bytes("new program"), kNew},
    {"data/words.lld", Bytes("new words"), kNew},
    {"readme.txt", Bytes("new readme"), kNew},
    {"extra.txt", Bytes("new file"), kNew},
};

} // namespace

TEST_F(OrbundInstall, UpdateReplacesNewerFilesAndLeavesNothingBehind)
{
    ASSERT_EQ(Install(kUpdate), kInstallDone);
    const auto after = Snapshot(product);
    EXPECT_EQ(after.at("Pandrik.exe"), "new program");
    EXPECT_EQ(after.at("data/words.lld"), "new words");
    EXPECT_EQ(after.count("extra.txt"), 0u); // type 1 creates no missing file
    EXPECT_EQ(after.size(), 3u); // no "-tmp", no "-sav"
    EXPECT_FALSE(fs::exists(journal));
    // The file takes the stamp of its package entry. That is why the second installation below
    // finds three files up to date and has only extra.txt to write.
    EXPECT_EQ(FileStamp(product + "/readme.txt"), kNew);

    ASSERT_EQ(Install(kUpdate, kTypeUpdateAll), kInstallDone);
    EXPECT_EQ(ReadFile(product + "/extra.txt"), "new file"); // type 2 does
}

TEST_F(OrbundInstall, StampsAndVersionsDecideWhatIsReplaced)
{
    const std::vector<UpdatePackageEntry> entries = {
        {"Pandrik.exe", Bytes("same minute"), kOld}, // equal to the installed minute: skipped
        {"readme.txt", Bytes("unstamped"), 0}, // no stamp, no versions: the installed one stays
    };
    ASSERT_EQ(Install(entries), kInstallDone);
    EXPECT_EQ(ReadFile(product + "/Pandrik.exe"), "old program");
    EXPECT_EQ(ReadFile(product + "/readme.txt"), "old readme");
    EXPECT_EQ(Snapshot(product).size(), 3u);
}

TEST_F(OrbundInstall, RenamePairsAndModes)
{
    fs::permissions(product + "/Pandrik.exe", fs::perms(0755));
    // The rename pair below says W.UPD while the entry is w.upd, so the two are matched without
    // regard to case. The ELF text is split in two because its E would otherwise be read as a
    // further hex digit of \x7f.
    const std::vector<UpdatePackageEntry> entries = {
        {"Pandrik.exe", Bytes("updated program"), kNew},
        {"tool.bin",
            Bytes("\x7f"
                  "ELF new tool"),
            kNew},
        {"notes.txt", Bytes("text"), kNew},
        {"w.upd", Bytes("renamed words"), kNew},
    };
    ASSERT_EQ(Install(entries, kTypeUpdateAll, {{"W.UPD", "data/words.lld"}}), kInstallDone);
    EXPECT_EQ(ReadFile(product + "/data/words.lld"), "renamed words");
    EXPECT_FALSE(fs::exists(product + "/w.upd"));
    auto mode = [&](const char* name) {
        return unsigned(fs::status(product + "/" + name).permissions()) & 0777;
    };
    EXPECT_EQ(mode("Pandrik.exe"), 0755u); // an updated program stays executable
    EXPECT_EQ(mode("tool.bin") & 0100, 0100u); // a new ELF file becomes executable
    EXPECT_EQ(mode("notes.txt") & 0111, 0u);
}

TEST_F(OrbundInstall, TheOwnProgramIsNeverMovedItsNewCopyWaits)
{
    Seed("Orbund.exe", "running program", kOld);
    const std::vector<UpdatePackageEntry> entries = {
        {"Orbund.exe", Bytes("next program"), kNew},
        {"readme.txt", Bytes("new readme"), kNew},
    };
    // The inode tells whether the name still leads to the very same file; equal content could also
    // come from a copy put in its place.
    struct stat before { };
    ::stat((product + "/Orbund.exe").c_str(), &before);
    ASSERT_EQ(Install(entries, kTypeUpdateAll, {}, product + "/Orbund.exe"), kInstallDone);
    struct stat after { };
    ::stat((product + "/Orbund.exe").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(ReadFile(product + "/Orbund.exe"), "running program");
    EXPECT_EQ(ReadFile(product + "/Orbund-tmp.exe"), "next program");
    EXPECT_EQ(ReadFile(product + "/readme.txt"), "new readme");
}

TEST_F(OrbundInstall, NamesLeavingTheFolderFailBeforeAnythingIsWritten)
{
    fs::create_symlink(beside, product + "/link");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> renames;
    };
    // In the last case the entry name is harmless and the rename target leaves the folder, so the
    // name after renaming has to be checked too.
    const Case cases[] = {
        {"..\\keep.txt", {}},
        {"../beside/keep.txt", {}},
        {"/etc/x", {}},
        {"C:\\x", {}},
        {"data\\..\\..\\x", {}},
        {"a:b", {}},
        {"bad\x01name", {}},
        {"data//x", {}},
        {"missing/x.txt", {}}, // subfolders are never created
        {"link/keep.txt", {}}, // a link inside the folder that leads outside
        {"spec.bin", {{"spec.bin", "../x"}}},
    };
    const auto before = Snapshot(product);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // readme.txt is a valid, newer entry placed before the bad one. Finding it unchanged shows
        // that the bad name is noticed before the first file is replaced.
        const std::vector<UpdatePackageEntry> entries = {
            {"readme.txt", Bytes("new readme"), kNew},
            {c.name, Bytes("escaped"), kNew},
        };
        EXPECT_EQ(Install(entries, kTypeUpdateAll, c.renames), kInstallFailed);
        EXPECT_TRUE(report.refusedName);
        EXPECT_EQ(Snapshot(product), before);
        EXPECT_EQ(Snapshot(beside), (std::map<std::string, std::string> {{"keep.txt", "outside"}}));
        // Both ../x and data\..\..\x would land here, next to product.
        EXPECT_FALSE(fs::exists(dir.File("x")));
    }
}

TEST_F(OrbundInstall, ACommitFailureAtEachFileRollsBackEveryByte)
{
    const auto before = Snapshot(product);
    // One round for each of the four entries. With pass at 2, two files are already committed when
    // the third rename fails, and both have to return to their old content.
    for (int pass = 0; pass < 4; ++pass) {
        SCOPED_TRACE(pass);
        FsFaultClear();
        FsFaultAdd(Fault(FsOperation::Rename, u"*-tmp*", ERROR_ACCESS_DENIED, pass));
        EXPECT_EQ(Install(kUpdate, kTypeUpdateAll), kInstallFailed);
        FsFaultClear();
        EXPECT_NE(report.failedMove.find("MoveFile failed with error 5: "), std::string::npos);
        EXPECT_EQ(Snapshot(product), before);
        EXPECT_FALSE(fs::exists(journal));
    }
}

TEST_F(OrbundInstall, ARestoreThatFailsKeepsItsBackupAndTheJournal)
{
    // The second commit fails, so the first must be rolled back, and that restore fails too.
    FsFaultAdd(Fault(FsOperation::Rename, u"*-tmp*", ERROR_ACCESS_DENIED, 1));
    // (The backup's link to the same name passes first.)
    FsFaultAdd(Fault(FsOperation::Rename, u"*Pandrik-sav.exe", ERROR_ACCESS_DENIED, 1));
    // Pandrik.exe is committed, data/words.lld fails, and putting Pandrik.exe back fails. Its old
    // bytes are then kept as Pandrik-sav.exe, and the journal is what lets a later recovery
    // restore them, so neither may be deleted.
    EXPECT_EQ(Install(kUpdate), kInstallFailed);
    FsFaultClear();
    ASSERT_EQ(report.unrestored.size(), 1u);
    EXPECT_NE(report.unrestored[0].find("Pandrik-sav.exe"), std::string::npos);
    EXPECT_EQ(ReadFile(product + "/Pandrik-sav.exe"), "old program");
    EXPECT_TRUE(fs::exists(journal));
    // Another installation meanwhile first settles the journal; while that still fails, it
    // installs nothing and keeps journal and backup.
    const std::string keptJournal = ReadFile(journal);
    // No match is let through this time: the first rename of the backup is already the restore.
    FsFaultAdd(Fault(FsOperation::Rename, u"*Pandrik-sav.exe", ERROR_ACCESS_DENIED));
    EXPECT_EQ(Install(kUpdate), kInstallFailed);
    FsFaultClear();
    EXPECT_EQ(ReadFile(journal), keptJournal);
    EXPECT_EQ(ReadFile(product + "/Pandrik-sav.exe"), "old program");
    EXPECT_EQ(ReadFile(product + "/readme.txt"), "old readme");
    // The next start's recovery puts it back.
    std::vector<std::string> unrestored;
    EXPECT_TRUE(RecoverInstall(journal, unrestored));
    EXPECT_EQ(ReadFile(product + "/Pandrik.exe"), "old program");
    EXPECT_FALSE(fs::exists(product + "/Pandrik-sav.exe"));
    EXPECT_FALSE(fs::exists(journal));
}

TEST_F(OrbundInstall, KilledAfterEachJournalRecordRecoversToBeforeOrAfter)
{
    const auto before = Snapshot(product);
    WriteBytes(dir.File("p.bin"), Package(kUpdate));
    // Snapshots hold names and contents but no stamps, so Seed has to run again: files left with
    // the present time would count as newer than kNew and would not be replaced.
    auto reseed = [&] {
        fs::remove_all(product);
        fs::create_directories(product + "/data");
        for (const auto& [name, content] : before)
            WriteFile(product + "/" + name, content);
        Seed("Pandrik.exe", "old program", kOld);
        Seed("data/words.lld", "old words", kOld);
        Seed("readme.txt", "old readme", kOld);
    };
    InstallReport unused;
    ASSERT_EQ(InstallPackage(Task(product, dir.File("p.bin")), journal, unused), kInstallDone);
    const auto after = Snapshot(product);
    reseed();
    ASSERT_NE(before, after);
    bool reachedDone = false;
    // Each round ends the installation one record later, until a run gets through with every
    // record written; 40 only bounds the search.
    for (int k = 0; !reachedDone && k < 40; ++k) {
        SCOPED_TRACE(k);
        // The injected exit ends a whole process, so the installation runs in a child. Status 42
        // means it was killed on purpose, kInstallDone that it got to the end.
        testsupport::ChildProcess child([&] {
            // Ends the process as it writes record k + 1.
            FsFaultAddExit(Fault(FsOperation::Write, u"*install.journal", NO_ERROR, k), 42);
            InstallTask task = Task(product, dir.File("p.bin"));
            InstallReport unused;
            return InstallPackage(task, journal, unused);
        });
        const std::optional<int> status = child.Wait(30000);
        ASSERT_TRUE(status);
        if (*status == kInstallDone) {
            reachedDone = true; // every record was written: nothing was killed
            EXPECT_EQ(Snapshot(product), after);
            break;
        }
        ASSERT_EQ(*status, 42);
        // Read before recovery removes the journal. With the done record the new files must stand;
        // without it the old ones must be back.
        const bool sawDone = ReadFile(journal).find("done\n") != std::string::npos;
        // The recovery itself killed at each of its steps, then run to its end.
        for (int step = 0; step < 30; ++step) {
            // Lets step renames and step deletions pass, then exits with 43 at the next of either
            // kind. The files are not reset between rounds, so each recovery continues from what
            // the killed one left behind.
            testsupport::ChildProcess recovery([&] {
                for (FsOperation operation : {FsOperation::Rename, FsOperation::Delete}) {
                    FsFaultAddExit(Fault(operation, u"*", NO_ERROR, step), 43);
                }
                std::vector<std::string> unrestored;
                return RecoverInstall(journal, unrestored) ? 0 : 1;
            });
            const std::optional<int> recovered = recovery.Wait(30000);
            ASSERT_TRUE(recovered);
            if (*recovered == 0)
                break;
            ASSERT_EQ(*recovered, 43);
        }
        std::vector<std::string> unrestored;
        // If the loop already saw a recovery finish, this one has nothing left to settle and must
        // still return true.
        EXPECT_TRUE(RecoverInstall(journal, unrestored));
        EXPECT_EQ(Snapshot(product), sawDone ? after : before);
        EXPECT_FALSE(fs::exists(journal));
        reseed(); // start again from the old files
    }
    EXPECT_TRUE(reachedDone);
}

TEST_F(OrbundInstall, StoppingMidwayRollsBack)
{
    const auto before = Snapshot(product);
    for (int stopAt = 1; stopAt <= 6; ++stopAt) {
        SCOPED_TRACE(stopAt);
        WriteBytes(dir.File("p.bin"), Package(kUpdate));
        InstallTask task = Task(product, dir.File("p.bin"));
        int calls = 0;
        // The call numbered stopAt is the first to return false: with stopAt at 3, calls 1 and 2
        // return true and call 3 stops the installation. The last round needs an installation that
        // reports progress at least 6 times.
        task.progress = [&](std::uint64_t, std::uint64_t) { return ++calls < stopAt; };
        InstallReport stopped;
        EXPECT_EQ(InstallPackage(task, journal, stopped), kInstallFailed);
        EXPECT_TRUE(stopped.stopped);
        EXPECT_EQ(Snapshot(product), before);
        EXPECT_FALSE(fs::exists(journal));
    }
}
