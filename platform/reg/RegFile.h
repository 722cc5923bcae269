#pragma once
// One registry root kept as a text file (RegText.h) that several processes read and change at
// once.
//
// A change is a read-modify-write under an exclusive flock on "<file>.lock" beside it: the file is
// read afresh, changed in memory, written whole to "<file>.tmp", flushed, renamed over the file
// and the folder flushed. A crash at any point leaves the old file or the new one, whole; a
// writer that dies releases its lock with its descriptors.
//
// Reads need no lock, because the file is only ever replaced by rename. The parsed tree is kept
// and used again while the file's identity (device, inode, size, modification and change times)
// stays the same. The cache holds the file open, so its inode number cannot be handed to a newer
// file while we compare against it.
//
// A file that cannot be parsed is never overwritten: the call that finds it fails with
// ERROR_REGISTRY_CORRUPT, the file is kept under another name ("<file>.damaged", then
// "<file>.damaged-2", ...) for a person to repair, the reason (file and line) goes to standard
// error, and the root starts again empty. Where the root cannot be written, the file stays in
// place and every call on the root fails the same way.

#include "platform/base/UniqueFd.h"
#include "platform/base/WinTypes.h"
#include "platform/reg/RegKey.h"

#include <functional>
#include <memory>
#include <string>

#include <sys/types.h>

class RegFile {
public:
    // `path` is the file; `rootName` the root's full name ("HKEY_CURRENT_USER"). A private
    // root's folder and files are made for the user alone (0700, 0600), others readable by all.
    RegFile(std::string path, std::string rootName, bool isPrivate, bool forcedReadOnly);
    ~RegFile();
    RegFile(const RegFile&) = delete;
    RegFile& operator=(const RegFile&) = delete;

    // The current tree, re-read when another process changed the file. The pointer stays valid
    // until the next call on this object.
    LONG Read(const RegKey*& tree);

    // False when changes must fail with ERROR_ACCESS_DENIED: the folder or the file cannot be
    // written (or the folder created), or the root was made read-only.
    bool IsWritable() const;

    // Runs `change` on the current tree under the lock and writes the result when `change`
    // succeeded and said it changed something. Returns `change`'s error or the write's.
    using Change = std::function<LONG(RegKey& tree, bool& changed)>;
    LONG Apply(const Change& change);

    // The last modification of the file as a Windows FILETIME; zero while there is no file.
    FILETIME LastWriteTime() const;

    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified = 0; // nanoseconds since 1970
        long long changed = 0;
        bool operator==(const Identity&) const = default;
    };

private:
    LONG Refresh();
    LONG Load(int fd);
    LONG ApplyLocked(const Change& change);
    // Moves the damaged file just loaded to a free name beside it; says what became of it.
    std::string SetAside();
    LONG Write(const RegKey& tree);
    void Forget();

    std::string m_path;
    std::string m_folder;
    std::string m_rootName;
    bool m_isPrivate;
    bool m_forcedReadOnly;

    UniqueFd m_fd; // the file the cache was read from; none when there was none
    Identity m_identity;
    std::unique_ptr<RegKey> m_tree; // null when not loaded or when the file was unreadable
    LONG m_loadError = 0; // why m_tree is null although m_fd is set
    bool m_locked = false; // this process holds the lock (inside Apply)
};
