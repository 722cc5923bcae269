#pragma once
// The skin loader: files of the skin folder and entries of "LD" containers kept by name (the
// skin container, further skin or data containers, and apart from them the sound containers
// that "wbx" URLs read). Containers the loader opens itself (AddContainer) are closed by it;
// containers attached by the dictionary set's media layer (CKvMediaSet) are borrowed.
//
// Names reach the loader from skins and scripts: an entry or container name that is absolute or
// climbs out with ".." is refused, and every name and read size is bounded.

#include "framework/base/CKvLoader.h"
#include "framework/base/CKvMapStringToPtr.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

struct LdContainer;

// True when name stays inside the container or folder it is read from: not empty, not absolute
// (no leading separator, no drive), no ".." component, at most kMaxNameUnits units. A container
// name (withFolders false) holds no separator at all.
bool IsContainedName(const WCHAR* name, bool withFolders);

// True while the container's file still answers a read. A container whose file was lost (its
// handle closed, its disk gone) counts as not open: reads report it missing, so that the media
// layer reopens it.
bool IsContainerReadable(const LdContainer& container);

class CKvDirMBXLoader : public CKvLoader {
public:
    static constexpr std::size_t kDirectoryUnits = 260;
    static constexpr std::size_t kMaxNameUnits = 255;
    static constexpr INT kContainerBuckets = 16;
    // Open flags of the containers: direct table and offset tables in memory, cells read on
    // demand (few lookups per container).
    static constexpr std::uint32_t kOpenFlags = 0x5000;
    // Containers found missing that are remembered for the next reopen.
    static constexpr std::size_t kMaxLostNames = 16;

    // Keeps the skin folder (at most kDirectoryUnits - 1 units, ending with a separator) and
    // opens the skin container under its path; a container that cannot be opened leaves the
    // loader without it.
    CKvDirMBXLoader(const WCHAR* directory, const WCHAR* skinFileName);
    ~CKvDirMBXLoader() override;
    CKvDirMBXLoader(const CKvDirMBXLoader&) = delete;
    CKvDirMBXLoader& operator=(const CKvDirMBXLoader&) = delete;

    bool ReadFile(
        const WCHAR* name, ContentType* type, BYTE* buffer, INT* size, INT capacity) override;
    bool ReadFromAny(const WCHAR* container, const WCHAR* name, BYTE* typeCode, BYTE* buffer,
        INT* size, INT capacity) override;
    INT ReadFromContainer(const WCHAR* container, const WCHAR* name, BYTE* typeCode, BYTE* buffer,
        INT* size, INT capacity) override;
    INT ReadFromSoundContainer(const WCHAR* container, const WCHAR* name, BYTE* typeCode,
        BYTE* buffer, INT* size, INT capacity) override;
    // "settings.cnf" of the skin folder, else (missing, empty or beginning with a zero byte) the
    // entry "settings" of the first container that has it; decoded as engine text. At most
    // readSize - 1 bytes are read; an empty text when neither exists.
    void GetSettingsText(WCHAR* buffer, INT capacity, INT readSize) override;

    // Called after lost media were reopened; this loader has nothing to refresh.
    virtual bool MediaReopened(const WCHAR* text);
    // Opens the container at path and keeps it under name (under path when name is nullptr),
    // replacing a container kept under that name. False when it cannot be opened.
    virtual bool AddContainer(const WCHAR* path, const WCHAR* name);
    // Borrowed containers of the media layer, kept under name until detached; false for a name
    // that is not a container name.
    bool AttachContainer(const WCHAR* name, LdContainer* container);
    bool AttachSoundContainer(const WCHAR* name, LdContainer* container);
    // Forgets the container kept under name in either map (closing it when the loader opened it).
    void DetachContainer(const WCHAR* name);
    // Forgets every name under which this borrowed container is kept, in both maps (a name now
    // holding another container stays). The media layer calls it before it closes the container,
    // so the loader never keeps a closed one.
    void DetachAttached(const LdContainer* container);
    // Closes what the loader opened and forgets every container.
    void CloseAll();

    // Set by the URL connections after a read found a container missing.
    bool NeedsReopen() const { return m_needsReopen; }
    // Remembers a container name that a read found missing and sets the reopen flag; a name that
    // is not a container name is not remembered (nothing to reopen).
    void NoteLostContainer(const WCHAR* name);
    // Asks the media set to reopen the containers found missing. True when a readable container
    // is kept under one of their names that was not kept there before (then MediaReopened is
    // called). The remembered names are forgotten and the flag cleared either way: a container
    // still missing is noted again by its next read.
    bool ReopenLostContainers();

    const std::u16string& GetDirectory() const { return m_directory; }

private:
    INT ReadFromMap(CKvMapStringToPtr& map, const WCHAR* container, const WCHAR* name,
        BYTE* typeCode, BYTE* buffer, INT* size, INT capacity);
    // The first container of the container map that has the entry; 0 or -2 as ReadFromContainer.
    INT ReadFromEach(const WCHAR* name, BYTE* typeCode, BYTE* buffer, INT* size, INT capacity);
    bool Attach(CKvMapStringToPtr& map, const WCHAR* name, LdContainer* container);
    void Forget(CKvMapStringToPtr& map, const WCHAR* name);
    void ForgetValue(CKvMapStringToPtr& map, const void* value);

    std::u16string m_directory;
    std::u16string m_skinFileName;
    CKvMapStringToPtr m_containers;
    CKvMapStringToPtr m_soundContainers;
    std::vector<std::unique_ptr<LdContainer>> m_owned; // opened by AddContainer
    std::vector<std::u16string> m_lostNames;
    bool m_needsReopen = false;
};
