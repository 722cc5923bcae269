#pragma once
// One running copy per program image and user: a lock file in the per-user folder
// (IpcChannel::DefaultFolder()) named after the canonical path of the executable, held with flock
// for the life of the process (so it goes with the process however it ends), and beside it the
// first copy's process id and main window.

#include "platform/base/UniqueFd.h"
#include "platform/win/WinUserTypes.h"

#include <optional>
#include <string>

class SharedImageSection {
public:
    // `image`: the executable's path (native or Windows form); the canonical path is the key.
    explicit SharedImageSection(const std::u16string& image);
    ~SharedImageSection();
    SharedImageSection(const SharedImageSection&) = delete;
    SharedImageSection& operator=(const SharedImageSection&) = delete;

    // Takes the section for this process; false when another running copy holds it.
    bool TakeFirst();
    // True while some process holds the section (without taking it).
    bool HeldByAnother() const;
    // The first copy's main window, as it stored it (null when none).
    HWND FirstWindow() const;
    void SetWindow(HWND window);

private:
    std::string m_lockPath;
    std::string m_dataPath;
    UniqueFd m_fd;
};
