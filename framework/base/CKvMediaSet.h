#pragma once
// The media containers (picture and sound containers) of the open dictionary set, as the skin
// loader sees them. The layer that opens the set installs one object and attaches each media
// container it opened to the loader by name (CKvDirMBXLoader::AttachContainer for pictures,
// AttachSoundContainer for sounds), detaching it before it closes it. When a read names a
// container that is not open, the loader asks this object to reopen exactly those containers.

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

class CKvDirMBXLoader;

class CKvMediaSet {
public:
    virtual ~CKvMediaSet() = default;

    // The installed set, or nullptr (then nothing is ever reopened). Installing does not pass
    // ownership; the owner uninstalls before it destroys the object.
    static CKvMediaSet* Get();
    static void Set(CKvMediaSet* mediaSet);

    // Reopens those of the named containers that belong to the set and whose files can be opened
    // again (closing the lost handle first), and attaches each reopened one to the loader.
    virtual void ReopenContainers(const std::vector<std::u16string>& names, CKvDirMBXLoader& loader)
        = 0;
    // The document text handed to the loader's MediaReopened after containers were reopened.
    virtual std::u16string ReopenedText() const = 0;
};
