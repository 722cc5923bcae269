#pragma once
// PinnedFile: the object of an open file's handle, resolved once, so that positioned reads go
// straight to the file: no handle table lock, no hash lookup, no check of the object's kind on
// each read. For a reader that reads one file many times (an index read a block at a time).
//
// A read through the pin answers as ReadFileAt (platform/fs/FileApi.h) does, with the same
// results, errors and injected faults (platform/fs/FaultInjection.h). The pin keeps the file's
// object, not its handle: the handle still owns the file, and once it is closed every read
// through the pin fails with ERROR_INVALID_HANDLE. A file opened without write access keeps its
// descriptor until its last pin is gone, so a read that races a close on another thread never
// reaches another file that took the descriptor's number.

#include "platform/base/WinTypes.h"

#include <memory>

namespace fsinternal {
class FileObject;
}

class PinnedFile {
public:
    // An empty pin: every read fails with ERROR_INVALID_HANDLE.
    PinnedFile() = default;
    // Pins the file `file` stands for; an empty pin (last error ERROR_INVALID_HANDLE) when the
    // handle is not an open file.
    explicit PinnedFile(HANDLE file);

    bool Valid() const { return m_object != nullptr; }
    // Lets the object go (the handle is not closed).
    void Reset() { m_object.reset(); }

    // ReadFileAt through the pin: up to `bytesToRead` bytes at `offset`, fewer only at the end of
    // the file; `bytesRead` may be null.
    BOOL ReadAt(ULONGLONG offset, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead) const;

private:
    std::shared_ptr<fsinternal::FileObject> m_object;
};
