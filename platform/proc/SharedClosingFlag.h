#pragma once
// The flag one instance of a program raises while it closes, so that a new instance waits until
// the closing one has saved its settings. It is a lock file in the per-user folder of our
// programs (IpcChannel::DefaultFolder()), held with flock by the closing instance: the kernel
// releases it when that process ends, however it ends, so a crash never blocks later starts.

#include "platform/base/UniqueFd.h"
#include "platform/base/WinTypes.h"

#include <string>

class SharedClosingFlag {
public:
    // The flag of the program name (the file "<name>.closing"); folder empty: the default folder.
    explicit SharedClosingFlag(const std::string& name, const std::string& folder = {});
    ~SharedClosingFlag(); // lowers the flag when this object raised it
    SharedClosingFlag(const SharedClosingFlag&) = delete;
    SharedClosingFlag& operator=(const SharedClosingFlag&) = delete;

    // Raises the flag (this process is closing); true when it is held. A second Raise is true.
    bool Raise();
    // Lowers it when this object raised it.
    void Lower();
    bool IsRaisedHere() const { return m_fd.Valid(); }
    // True while any instance (this one included) holds the flag.
    bool IsRaised() const;
    // Waits, polling on the platform clock, until no instance holds the flag, at most
    // timeoutMs; true when it is free, false when the wait ran out (one line on standard error).
    bool WaitUntilLowered(DWORD timeoutMs) const;
    // The lock file's path; empty when the folder is refused (not ours, not 0700).
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    UniqueFd m_fd;
};
