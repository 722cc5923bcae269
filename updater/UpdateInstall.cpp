/*
 * Walks a package, writes the entries worth installing to temporary files beside their targets,
 * and swaps them in once the old files are backed up. Control runs from InstallPackage through
 * Installer::Run, which checks names, settles an old journal, then unpacks, backs up and commits,
 * and ends in Recover on success and on failure alike. The passes share a list of targets, the
 * journal and a cached folder listing, which must be told of each file made, renamed or deleted. A
 * journal line has to be on disk before the step it names, because Recover works only from those
 * lines and the files it finds. Version and stamp helpers decide whether an entry is newer than
 * the installed file.
 */
#include "updater/UpdateInstall.h"

#include "updater/UpdatePackage.h"

#include "engine/files/DataFileFormat.h"

#include "platform/base/Utf.h"
#include "platform/base/WideFormat.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/ListingScope.h"
#include "platform/sysinfo/ErrorText.h"
#include "platform/sysinfo/VersionInfo.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string_view>

namespace orbund {

namespace {

std::u16string Wide(const std::string& path)
{
    return Utf8ToWide(path);
}

bool Exists(const std::string& path)
{
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Changes only the bytes A to Z, so the bytes of multi-byte UTF-8 characters pass through
// untouched and names differing in the case of a non-ASCII letter stay different.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string Slashed(std::string_view name)
{
    std::string out(name);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// Targets are built as folder, "/", name, so trailing separators go first: "/opt/app//" becomes
// "/opt/app". A lone "/" is kept, since removing it would leave an empty path.
std::string TrimmedFolder(std::string folder)
{
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

std::string ParentFolder(const std::string& path)
{
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut);
}

std::string MoveFailure(DWORD error)
{
    std::u16string text(512, u'\0');
    // IGNORE_INSERTS keeps placeholders such as %1 in the system's message from being looked up in
    // an argument list, as none is passed. When no text is found the length is 0 and the report
    // ends after the error number.
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, text.data(), DWORD(text.size()), nullptr);
    text.resize(length);
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.pop_back();
    return "MoveFile failed with error " + std::to_string(error) + ": " + WideToUtf8(text);
}

// Creates each level from the top down: "/a/b" gives "/a", then "/a/b" when no separator is left.
// The search starts at index 1 so that a leading slash is not taken for a level. Results are
// ignored because a level that exists already also fails; a folder that is really missing shows up
// when the journal cannot be opened in it.
void CreateFolderLevels(const std::string& folder)
{
    for (std::size_t cut = folder.find_first_of("/\\", 1);;
         cut = folder.find_first_of("/\\", cut + 1)) {
        CreateDirectoryW(Wide(folder.substr(0, cut)).c_str(), nullptr);
        if (cut == std::string::npos)
            break;
    }
}

// What the folders of an installation hold, each listed once when first asked about (names
// matched ignoring ASCII case, as the file calls match them) and kept up to date by the
// installation's own creations and deletions. Asking the file system about a name that does not
// exist makes it search the folder for that name in any case, so one question per file about
// names that mostly do not exist would make an installation of n files take n folder searches.
class FolderListing {
public:
    // The name as it stands in its folder (the given path with the folder's spelling of the
    // name), or nothing when no file of that name exists in any case.
    std::optional<std::string> Find(const std::string& path)
    {
        const auto [folder, name] = Split(path);
        const Names& names = Listed(folder);
        const auto found = names.find(Lower(name));
        if (found == names.end())
            return std::nullopt;
        // The folder part stays as the caller wrote it and only the name is replaced: asking for
        // "/app/Data.bin" where the folder holds "data.bin" gives "/app/data.bin". Later renames
        // then reuse the existing spelling.
        return path.substr(0, path.size() - name.size()) + found->second;
    }
    bool Exists(const std::string& path) { return Find(path).has_value(); }
    // Must follow each creation or rename into place, or later Find calls miss the file. A name
    // already listed keeps its first spelling, as emplace does not overwrite.
    void Added(const std::string& path)
    {
        const auto [folder, name] = Split(path);
        Listed(folder).emplace(Lower(name), std::string(name));
    }
    void Removed(const std::string& path)
    {
        const auto [folder, name] = Split(path);
        Listed(folder).erase(Lower(name));
    }
    // Deletes the file when it is there; false when it is there and could not be deleted.
    bool DeleteIfPresent(const std::string& path)
    {
        const std::optional<std::string> existing = Find(path);
        if (!existing)
            return true;
        // A failed delete counts as a failure only if the file is still there, so one that
        // vanished since the folder was listed is treated as deleted.
        if (!DeleteFileW(Wide(*existing).c_str()) && orbund::Exists(*existing))
            return false;
        Removed(path);
        return true;
    }

private:
    using Names = std::map<std::string, std::string>; // lower-case name -> name

    // The folder comes back lower-cased to serve as the cache key, while the name is a view into
    // `path` and is valid only as long as that string lives.
    static std::pair<std::string, std::string_view> Split(const std::string& path)
    {
        const std::size_t cut = path.find_last_of("/\\");
        if (cut == std::string::npos)
            return {".", std::string_view(path)};
        return {Lower(path.substr(0, cut)), std::string_view(path).substr(cut + 1)};
    }

    Names& Listed(const std::string& folder)
    {
        const auto found = m_folders.find(folder);
        if (found != m_folders.end())
            return found->second;
        // The empty entry is made before the search, so a folder that cannot be searched is
        // remembered as empty and not asked about again. References into a std::map stay valid as
        // other folders are added.
        Names& names = m_folders[folder];
        WIN32_FIND_DATAW entry {};
        const HANDLE find = FindFirstFileW(Wide(folder + "/*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE)
            return names;
        do {
            const std::string name = WideToUtf8(entry.cFileName);
            if (name == "." || name == "..")
                continue;
            // Several names alike but for case: the smallest is the one the file calls reach.
            const auto [at, added] = names.emplace(Lower(name), name);
            if (!added && name < at->second)
                at->second = name;
        } while (FindNextFileW(find, &entry));
        FindClose(find);
        return names;
    }

    std::map<std::string, Names> m_folders; // lower-case folder -> its names
};

// The journal: each line appended and synced before the step it announces.
class Journal {
public:
    explicit Journal(const std::string& path)
        : m_path(path)
    {
        CreateFolderLevels(ParentFolder(path));
        // CREATE_ALWAYS empties an existing journal, so any earlier one must have been recovered
        // before this runs. Share mode 0 keeps the file closed to other opens while the
        // installation writes it.
        m_file = CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
            FILE_ATTRIBUTE_NORMAL, nullptr);
    }
    ~Journal()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
    }
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    bool IsOpen() const { return m_file != INVALID_HANDLE_VALUE; }

    // True only when the whole line was written and flushed; a caller that gets false must not
    // take the step it was announcing. Without text no space is added, so "done" stands alone on
    // its line.
    bool Append(std::string_view kind, std::string_view text = {})
    {
        std::string line(kind);
        if (!text.empty())
            line += " " + std::string(text);
        line += "\n";
        DWORD written = 0;
        return WriteFile(m_file, line.data(), DWORD(line.size()), &written, nullptr)
            && written == line.size() && FlushFileBuffers(m_file);
    }

    // Recovery reads and deletes the journal by path, so Run closes it first. Resetting the handle
    // makes a second call, and the destructor after it, do nothing.
    void Close()
    {
        if (m_file != INVALID_HANDLE_VALUE)
            CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }

private:
    std::string m_path;
    HANDLE m_file = INVALID_HANDLE_VALUE;
};

// One entry chosen for installation. `path` is the final name, from which the "-tmp" and "-sav"
// names are derived; a `stamp` of 0 means the entry carries no time, so Commit decides by version
// instead.
struct Target {
    std::string path;
    std::uint32_t stamp = 0;
    bool existed = false;
    bool own = false;
    bool hasTmp = false;
    bool executable = false; // the data starts as a program does
};

// Compares the path text, ignoring ASCII case and slash direction; links are not resolved. An
// empty path matches nothing, so a task without an own program marks no target as own.
bool SameFile(const std::string& a, const std::string& b)
{
    return !a.empty() && !b.empty() && Lower(Slashed(a)) == Lower(Slashed(b));
}

// Declared ahead of Installer because Run calls it with the installer's own listing after a
// successful commit, which saves listing the folders again.
bool Recover(
    const std::string& journalPath, std::vector<std::string>& unrestored, FolderListing& listing);

// Carries one installation through its passes. It holds references to the task and the report, so
// both must outlive it, and `m_targets` keeps the entries in package order for the passes after
// unpacking.
class Installer {
public:
    Installer(const InstallTask& task, const std::string& journalPath, InstallReport& report)
        : m_task(task)
        , m_folder(TrimmedFolder(task.folder))
        , m_journalPath(journalPath)
        , m_report(report)
    {
    }

    int Run()
    {
        if (!CheckNames())
            return kInstallFailed;
        // A journal left by an interrupted installation is settled first; one that cannot be is
        // never overwritten.
        if (!RecoverInstall(m_journalPath, m_report.unrestored))
            return kInstallFailed;
        Journal journal(m_journalPath);
        if (!journal.IsOpen() || !journal.Append("begin", m_folder + "|" + m_task.package))
            return kInstallFailed;
        m_journal = &journal;
        // The order is what makes rollback possible: no target is replaced until all files are
        // unpacked and all backups exist. "done" comes last and is the turning point, as recovery
        // undoes the commits without it and only cleans up with it.
        if (!Unpack() || !Backup() || !Commit() || !journal.Append("done")) {
            CloseTmp();
            journal.Close();
            // A step that failed half way may have left what the listing does not know of.
            RecoverInstall(m_journalPath, m_report.unrestored);
            return kInstallFailed;
        }
        journal.Close();
        // Removes the backups and leftover temporary files. The result does not change the return
        // value, since the new files are in place; if the journal stays behind, it holds "done"
        // and the next recovery only repeats the cleanup.
        Recover(m_journalPath, m_report.unrestored, m_listing);
        return kInstallDone;
    }

private:
    // The first matching rename wins, ignoring ASCII case. Callers check or use the mapped name
    // and not the entry's own, so a rename target has to pass the same path checks.
    std::string MappedName(std::string_view name) const
    {
        const std::string lower = Lower(name);
        for (const auto& [from, to] : m_task.renames)
            if (Lower(from) == lower)
                return to;
        return std::string(name);
    }

    // Every entry's target must lie inside the folder, in a folder that exists there already.
    bool CheckNames()
    {
        if (!FsFolderIsBeneath(Wide(m_folder), u"")) {
            m_report.refusedName = true;
            return false;
        }
        bool refused = false;
        // A first walk that writes nothing: each entry is judged at its first chunk and then
        // skipped. One bad name therefore refuses the whole package before a journal or any
        // temporary file exists.
        const int walked = WalkPackage(m_task.package, [&](const WalkStep& step) {
            if (step.mode != kWalkFirstChunk)
                return int(kWalkGoOn);
            const std::string name = MappedName(step.name);
            if (!IsSafeRelativeName(name)) {
                refused = true;
                return int(kWalkAbort);
            }
            const std::string relative = Slashed(name);
            const std::size_t cut = relative.find_last_of('/');
            if (cut != std::string::npos
                && !FsFolderIsBeneath(Wide(m_folder), Wide(relative.substr(0, cut)))) {
                refused = true;
                return int(kWalkAbort);
            }
            return int(kWalkSkip);
        });
        if (refused)
            m_report.refusedName = true;
        return walked == 1 && !refused;
    }

    // True means the caller must give up its pass. Without a callback nothing stops the
    // installation. The backup and commit passes have no byte position to tell and pass 0, 0.
    bool Stop(std::uint64_t done, std::uint64_t total)
    {
        if (m_task.progress && !m_task.progress(done, total)) {
            m_report.stopped = true;
            return true;
        }
        return false;
    }

    void CloseTmp()
    {
        if (m_tmp != INVALID_HANDLE_VALUE)
            CloseHandle(m_tmp);
        m_tmp = INVALID_HANDLE_VALUE;
    }

    // An empty chunk succeeds without a write, so an entry of no bytes still yields an empty file.
    bool WriteTmp(std::span<const std::uint8_t> data)
    {
        DWORD written = 0;
        return data.empty()
            || (WriteFile(m_tmp, data.data(), DWORD(data.size()), &written, nullptr)
                && written == data.size());
    }

    // Decides whether an entry is installed and, if so, opens its "-tmp" and writes the first
    // chunk. Skipped entries never reach `m_targets`, so the later passes do not see them.
    int StartEntry(const WalkStep& step)
    {
        Target target;
        target.path = m_folder + "/" + Slashed(MappedName(step.name));
        target.stamp = step.stamp;
        if (const std::optional<std::string> existing = m_listing.Find(target.path)) {
            target.existed = true;
            target.path = *existing; // as the folder spells it
        }
        target.own = SameFile(target.path, m_task.ownProgram);
        // A stamped entry must be newer than the installed file. With stamp 0 the choice waits for
        // Commit, because the version can be read only from a complete file on disk.
        if (target.existed && step.stamp != 0
            && CompareStamps(step.stamp, FileStamp(target.path)) <= 0)
            return kWalkSkip;
        // Plain updates replace only what is installed; files that are not there yet are added for
        // kTypeUpdateAll alone.
        if (!target.existed && m_task.type != kTypeUpdateAll)
            return kWalkSkip;
        // Both lines precede the file itself, so a kill right after its creation still leaves its
        // name for the cleanup. "own" tells recovery to spare this "-tmp" once "done" is written.
        if (!m_journal->Append("tmp", target.path)
            || (target.own && !m_journal->Append("own", target.path)))
            return kWalkAbort;
        const std::string tmp = DerivedName(target.path, "-tmp");
        if (!m_listing.DeleteIfPresent(tmp))
            return kWalkAbort;
        m_tmp = CreateFileW(Wide(tmp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
            FILE_ATTRIBUTE_NORMAL, nullptr);
        if (m_tmp == INVALID_HANDLE_VALUE)
            return kWalkAbort;
        m_listing.Added(tmp);
        target.hasTmp = true;
        // The first bytes are looked at here because EndEntry no longer has the data: an ELF
        // header or a "#!" line marks a file that needs execute permission when it is new.
        target.executable = (step.data.size() >= 4 && step.data[0] == 0x7F && step.data[1] == 'E'
                                && step.data[2] == 'L' && step.data[3] == 'F')
            || (step.data.size() >= 2 && step.data[0] == '#' && step.data[1] == '!');
        m_targets.push_back(target);
        return WriteTmp(step.data) ? kWalkGoOn : kWalkAbort;
    }

    // Flushes the data before any rename can give it the target's name, then closes the file and
    // sets time and mode by path. The time comes after the last write, which would otherwise
    // replace it.
    bool EndEntry()
    {
        const Target& target = m_targets.back();
        const bool flushed = FlushFileBuffers(m_tmp) != FALSE;
        CloseTmp();
        if (!flushed)
            return false;
        const std::u16string tmp = Wide(DerivedName(target.path, "-tmp"));
        if (target.stamp != 0) {
            // Undoes the packing of FileStamp: 0x7C37B9E gives year 124 + 1900 = 2024, month 3,
            // day 15, hour 14 and minute 30.
            const std::uint32_t s = target.stamp;
            const FsLocalMinute minute {int(s >> 20) + 1900, int((s >> 16) & 0xF),
                int((s >> 11) & 0x1F), int((s >> 6) & 0x1F), int(s & 0x3F)};
            if (!FsSetLastWriteLocal(tmp.c_str(), minute))
                return false;
        }
        // A replaced file keeps its current permissions. A new one, or one whose mode reads as 0,
        // gets 0755 or 0644 less the umask.
        unsigned mode = target.existed ? FsFileMode(Wide(target.path).c_str()) : 0;
        if (mode == 0)
            mode = FsModeAfterUmask(target.executable ? 0755 : 0644);
        return FsSetFileMode(tmp.c_str(), mode) != FALSE;
    }

    bool Unpack()
    {
        bool failed = false;
        const int walked = WalkPackage(m_task.package, [&](const WalkStep& step) {
            switch (step.mode) {
            case kWalkFirstChunk:
                if (Stop(step.position, step.size))
                    return int(kWalkAbort);
                return StartEntry(step);
            case kWalkNextChunk:
                if (Stop(step.position, step.size))
                    return int(kWalkAbort);
                return WriteTmp(step.data) ? int(kWalkGoOn) : int(kWalkAbort);
            case kWalkEntryEnd:
                // No open "-tmp" means the entry was skipped, so there is nothing to finish.
                if (m_tmp == INVALID_HANDLE_VALUE)
                    return int(kWalkGoOn);
                if (!EndEntry()) {
                    failed = true;
                    return int(kWalkAbort);
                }
                return int(kWalkGoOn);
            default:
                return int(kWalkGoOn);
            }
        });
        return walked == 1 && !failed;
    }

    // Gives each target that will be replaced a second name. New files have nothing to save, and
    // the own program is not replaced here.
    bool Backup()
    {
        for (const Target& target : m_targets) {
            if (!target.existed || target.own)
                continue;
            if (Stop(0, 0))
                return false;
            const std::string sav = DerivedName(target.path, "-sav");
            if (!m_listing.DeleteIfPresent(sav) || !m_journal->Append("sav", target.path))
                return false;
            // A hard link costs no copying and still keeps the old content, because the commit's
            // rename changes what the target name points to and not the old file's data. Where
            // linking fails a full copy is made; TRUE makes the copy fail if the name is taken.
            if (!CreateHardLinkW(Wide(sav).c_str(), Wide(target.path).c_str(), nullptr)
                && !CopyFileW(Wide(target.path).c_str(), Wide(sav).c_str(), TRUE))
                return false;
            m_listing.Added(sav);
        }
        return true;
    }

    bool Commit()
    {
        std::set<std::string> folders;
        for (const Target& target : m_targets) {
            if (target.own)
                continue;
            if (Stop(0, 0))
                return false;
            const std::string tmp = DerivedName(target.path, "-tmp");
            // The "-sav" has the installed file's content, so this compares new with installed.
            // Equal versions keep the installed file, also when both are 0. The unused "-tmp" is
            // left for the cleanup.
            if (target.existed && target.stamp == 0
                && FileVersion(tmp) <= FileVersion(DerivedName(target.path, "-sav")))
                continue; // the installed file is as new: it stays
            // "new" goes before "commit" so that a rollback which sees the commit also knows there
            // was no old file and deletes the target instead of looking for a backup.
            if ((!target.existed && !m_journal->Append("new", target.path))
                || !m_journal->Append("commit", target.path))
                return false;
            if (!MoveFileExW(
                    Wide(tmp).c_str(), Wide(target.path).c_str(), MOVEFILE_REPLACE_EXISTING)) {
                m_report.failedMove = MoveFailure(GetLastError());
                return false;
            }
            m_listing.Removed(tmp);
            m_listing.Added(target.path);
            folders.insert(ParentFolder(target.path));
        }
        // The renames have to reach the disk before "done" does; otherwise a power loss could
        // leave a journal that claims completion over folders still holding old names. The set
        // flushes each folder once.
        for (const std::string& folder : folders)
            if (!FlushFolder(Wide(folder).c_str()))
                return false;
        return true;
    }

    const InstallTask& m_task;
    std::string m_folder;
    std::string m_journalPath;
    InstallReport& m_report;
    Journal* m_journal = nullptr;
    HANDLE m_tmp = INVALID_HANDLE_VALUE;
    std::vector<Target> m_targets;
    FolderListing m_listing;
};

// The journal sorted by kind. The vectors keep the order of the lines, which the rollback needs
// for the commits; the sets are only asked whether they contain a target.
struct JournalLines {
    bool exists = false;
    bool done = false;
    std::vector<std::string> tmp, sav, committed;
    std::set<std::string> own, created;
};

JournalLines ReadJournal(const std::string& path)
{
    JournalLines out;
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return out;
    out.exists = true;
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    std::size_t start = 0;
    // Only text up to a line end is taken, so a cut last line drops out. The split is at the first
    // space, which keeps spaces in paths: "tmp /opt/my app/x" gives "tmp" and "/opt/my app/x".
    // Other kinds, such as "begin", are passed over.
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string_view line(text.data() + start, end - start);
        const std::size_t space = line.find(' ');
        const std::string_view kind = line.substr(0, space);
        const std::string value
            = space == std::string_view::npos ? "" : std::string(line.substr(space + 1));
        if (kind == "done")
            out.done = true;
        else if (kind == "tmp")
            out.tmp.push_back(value);
        else if (kind == "own")
            out.own.insert(value);
        else if (kind == "sav")
            out.sav.push_back(value);
        else if (kind == "new")
            out.created.insert(value);
        else if (kind == "commit")
            out.committed.push_back(value);
    }
    return out;
}


std::uint32_t VersionFromNote(const std::string& path)
{
    const std::u16string wide = Wide(path);
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(wide.c_str(), &handle);
    if (size == 0)
        return 0;
    std::vector<std::uint8_t> block(size);
    void* value = nullptr;
    UINT length = 0;
    if (!GetFileVersionInfoW(wide.c_str(), handle, size, block.data())
        || !VerQueryValueW(block.data(), u"\\", &value, &length)
        || length < sizeof(VS_FIXEDFILEINFO))
        return 0;
    const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each of the four 16-bit parts gives its low byte, highest part first: MS 0x00010002 and LS
    // 0x00030004 make 0x01020304 for 1.2.3.4. Plain integer comparison then orders versions.
    return ((info->dwFileVersionMS >> 16) & 0xFF) << 24 | (info->dwFileVersionMS & 0xFF) << 16
        | ((info->dwFileVersionLS >> 16) & 0xFF) << 8 | (info->dwFileVersionLS & 0xFF);
}

// Can be run again after being cut short, since each step first checks what is on disk and the
// journal is deleted last.
bool Recover(
    const std::string& journalPath, std::vector<std::string>& unrestored, FolderListing& listing)
{
    const JournalLines journal = ReadJournal(journalPath);
    if (!journal.exists)
        return true;
    const std::size_t unrestoredBefore = unrestored.size();
    std::set<std::string> kept;
    if (!journal.done) {
        // Undoes the commits newest first. A "commit" line shows only that a rename was about to
        // happen; whether it did is read from the "-tmp", which the rename consumes.
        for (auto it = journal.committed.rbegin(); it != journal.committed.rend(); ++it) {
            const std::string& target = *it;
            if (listing.Exists(DerivedName(target, "-tmp")))
                continue; // its rename never happened: the target is the old file
            const std::string sav = DerivedName(target, "-sav");
            if (journal.created.contains(target)) {
                if (!listing.DeleteIfPresent(target))
                    unrestored.push_back(target);
            } else if (listing.Exists(sav)) {
                if (MoveFileExW(Wide(sav).c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
                    listing.Removed(sav);
                    listing.Added(target);
                } else {
                    unrestored.push_back(sav);
                    // A backup that could not be moved back may be the only copy of the old file,
                    // so the cleanup below must leave it alone.
                    kept.insert(sav);
                }
            }
        }
    }
    std::set<std::string> folders;
    for (const std::string& target : journal.tmp) {
        if (journal.done && journal.own.contains(target))
            continue; // the new program waits there for the self-replacement
        listing.DeleteIfPresent(DerivedName(target, "-tmp"));
        // Backups and commits are made only for targets that have a "tmp" line, so these folders
        // cover the other changes too.
        folders.insert(ParentFolder(target));
    }
    for (const std::string& target : journal.sav) {
        const std::string sav = DerivedName(target, "-sav");
        if (!kept.contains(sav))
            listing.DeleteIfPresent(sav);
    }
    // Flushed before the journal goes, so that a power loss cannot bring back stray files with no
    // journal left to name them.
    for (const std::string& folder : folders)
        FlushFolder(Wide(folder).c_str());
    if (unrestored.size() != unrestoredBefore)
        return false;
    return DeleteFileW(Wide(journalPath).c_str()) != FALSE;
}

} // namespace

int InstallPackage(const InstallTask& task, const std::string& journalPath, InstallReport& report)
{
    // The files are made, linked and renamed under names that mostly do not exist yet: each
    // folder is searched for other cases of them once, not once a file.
    const FsListingScope listings;
    Installer installer(task, journalPath, report);
    return installer.Run();
}

bool RecoverInstall(const std::string& journalPath, std::vector<std::string>& unrestored)
{
    const FsListingScope listings;
    // Starts with an empty listing, so every folder is read afresh from disk. Run relies on this
    // after a failed pass.
    FolderListing listing;
    return Recover(journalPath, unrestored, listing);
}

std::uint32_t FileVersion(const std::string& givenPath)
{
    std::string path = givenPath;
    if (path.find_first_of("*?") != std::string::npos) {
        WIN32_FIND_DATAW found {};
        const HANDLE find = FindFirstFileW(Wide(path).c_str(), &found);
        if (find == INVALID_HANDLE_VALUE)
            return 0;
        FindClose(find);
        // The search returns a bare name, so the folder of the pattern is put back in front.
        path = ParentFolder(path) + "/" + WideToUtf8(found.cFileName);
    }
    const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    std::uint8_t header[128] = {};
    DWORD got = 0;
    const BOOL read = ReadFile(file, header, sizeof header, &got, nullptr);
    CloseHandle(file);
    if (!read)
        return 0;
    const bool program = got >= 4
        && ((header[0] == 0xCA && header[1] == 0xFE && header[2] == 0xBA && header[3] == 0xBE)
            || (header[0] == 0x7F && header[1] == 'E' && header[2] == 'L' && header[3] == 'F'));
    // Only a file with a full 128-byte header can be a data file, and both check bytes must match
    // before byte 92 is believed. Anything else, shorter files included, falls through to the
    // version note.
    if (!program && got == sizeof header) {
        const std::uint16_t flags = LoadLe16(header + kHeaderFlagsField);
        const std::uint32_t stamp = LoadLe32(header + kHeaderStampField);
        if (header[kHeaderCheck1Field] == DataFileCheck1(header)
            && header[kHeaderCheck2Field] == DataFileCheck2(stamp, flags))
            return LoadLe32(header + 92);
    }
    return VersionFromNote(path);
}

std::uint32_t FileStamp(const std::string& path)
{
    FsLocalMinute minute;
    if (!FsLastWriteLocal(Wide(path).c_str(), minute))
        return 0;
    // Fields run from year down to minute, so a later time is a larger number. 2024-03-15 14:30
    // packs as 124 << 20, 3 << 16, 15 << 11, 14 << 6 and 30, which is 0x7C37B9E.
    return (std::uint32_t(minute.year - 1900) << 20) | (std::uint32_t(minute.month) << 16)
        | (std::uint32_t(minute.day) << 11) | (std::uint32_t(minute.hour) << 6)
        | std::uint32_t(minute.minute);
}

} // namespace orbund
