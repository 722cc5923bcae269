#pragma once
// Installing one package into one folder in passes (unpack into "-tmp" files, back up the targets
// as "-sav" links, commit by renaming each "-tmp" over its target, clean up), with a journal that
// is synced before every step it announces, so an installation ended by a kill or a power loss is
// rolled back, or finished when its commit pass was complete, by the next start's recovery. The
// in-process rollback after a failed pass is the same recovery.
//
// Journal lines: "begin <folder>|<package>", "tmp <target>", "own <target>" (the running
// program's own file: its "-tmp" stays for the self-replacement), "sav <target>", "new <target>",
// "commit <target>", "done". A last line without its line end was cut by the kill and is ignored.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace orbund {

enum RecordType { kTypeUpdate = 1, kTypeUpdateAll = 2, kTypeFree = 3, kTypeDemo = 4 };

struct InstallTask {
    std::string folder; // the install folder
    std::string package; // the archive
    int type = kTypeUpdate;
    std::vector<std::pair<std::string, std::string>> renames; // entry name -> target name
    std::string ownProgram; // the running program's file: never moved nor deleted
    // Told the bytes walked so far and the archive's size; false stops the installation (the
    // program is ending), which then rolls back.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
};

struct InstallReport {
    std::string failedMove; // "MoveFile failed with error %d: %s" when a move failed
    std::vector<std::string> unrestored; // "-sav" files a rollback could not put back (kept)
    bool stopped = false; // the progress callback asked to stop
    bool refusedName = false; // an entry name or rename target would leave the folder
};

inline constexpr int kInstallDone = 0;
inline constexpr int kInstallFailed = 7;

// Installs the package into the folder; 0 done, 7 failed and rolled back (see the report).
int InstallPackage(const InstallTask& task, const std::string& journalPath, InstallReport& report);

// Rolls back (or, after "done", finishes) what a journal names and deletes the journal. Returns
// true when nothing is left to do; false when a file could not be restored: the journal and that
// "-sav" are kept and named in `unrestored`, and the next start tries again.
bool RecoverInstall(const std::string& journalPath, std::vector<std::string>& unrestored);

// Packed a.b.c.d version of a file: ELF and Mach-O files from their version note; other files as a
// typed data file (version at byte 92, check bytes verified), else from the version note; 0 when
// none. A name with a wildcard takes the first matching file of its folder.
std::uint32_t FileVersion(const std::string& path);

// Packed local time of a file's last write to the minute, 0 when it cannot be read.
std::uint32_t FileStamp(const std::string& path);

} // namespace orbund
