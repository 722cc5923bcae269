/*
 * Serves reads by name from open "LD" containers kept in two maps, one for pictures and data and
 * one for sound. A read checks the names, turns the entry name into engine text, finds the
 * container and copies the entry into the caller's buffer; its result tells a missing entry (-2)
 * from a missing container (-1). Containers opened here are also listed in m_owned, and that list
 * alone decides what gets closed. Missing containers are noted by name until ReopenLostContainers
 * hands the names to the installed media set, which attaches containers back into the same maps.
 */
#include "framework/base/CKvDirMBXLoader.h"

#include "engine/files/LdContainer.h"
#include "framework/base/CKvFile.h"
#include "framework/base/CKvMediaSet.h"
#include "framework/base/CKvURL.h"
#include "framework/base/ContentType.h"
#include "framework/base/TextEncoding.h"
#include "platform/fs/FileApi.h"
#include "platform/win/Cursors.h"
#include "platform/win/WinUser.h"

#include <algorithm>
#include <new>
#include <string_view>
#include <utility>

namespace {

// An escape of the engine's text takes at most this many bytes for one UTF-16 unit.
constexpr std::size_t kEngineBytesPerUnit = 8;
constexpr std::u16string_view kSettingsFile = u"settings.cnf";
constexpr const char* kSettingsEntry = "settings";

bool IsSeparator(WCHAR c)
{
    return c == u'/' || c == u'\\';
}

// The name as engine text; empty when it is too long to be a name.
std::string EngineName(const WCHAR* name)
{
    // The length is checked before the buffer is sized, so a name costs at most 255 * 8 + 1 = 2041
    // bytes here.
    const std::size_t length = WideLength(name);
    if (length == 0 || length > CKvDirMBXLoader::kMaxNameUnits)
        return {};
    std::string engine(length * kEngineBytesPerUnit + 1, '\0');
    WideToNarrow(name, engine.data(), static_cast<INT>(engine.size()), kEncodingEngine);
    engine.resize(std::char_traits<char>::length(engine.c_str()));
    return engine;
}

// Reads the entry of that engine-text name. True when it holds at least one byte; the buffer's
// first byte is cleared again when nothing was read.
bool ReadEntry(
    LdContainer& container, const char* name, BYTE* typeCode, BYTE* buffer, INT* size, INT capacity)
{
    // When several items match, the first one found is read.
    std::uint32_t items[kLdMaxItemsFound];
    if (capacity <= 0 || LdFindEntry(name, container, 0, items, nullptr) <= 0)
        return false;
    std::uint8_t kind = 0;
    std::size_t length = 0;
    // An entry longer than the capacity counts as not read. *size is written on success alone, so
    // callers clear it beforehand and may take 0 as "nothing read".
    if (!LdReadEntry(items[0], container, &kind,
            std::span(buffer, static_cast<std::size_t>(capacity)), &length)
        || length == 0 || length > static_cast<std::size_t>(capacity)) {
        buffer[0] = 0;
        return false;
    }
    *typeCode = kind;
    *size = static_cast<INT>(length);
    return true;
}

// The read form's common start: outputs cleared, the buffer's first byte too.
void ClearRead(BYTE* typeCode, BYTE* buffer, INT* size, INT capacity)
{
    if (typeCode)
        *typeCode = 0;
    if (size)
        *size = 0;
    if (buffer && capacity > 0)
        buffer[0] = 0;
}

} // namespace

// Splits the name at either slash and compares whole components, so "a/../b" is refused at its
// second component while "a..b" passes.
bool IsContainedName(const WCHAR* name, bool withFolders)
{
    const std::u16string_view text = WideView(name);
    if (text.empty() || text.size() > CKvDirMBXLoader::kMaxNameUnits || IsSeparator(text.front()))
        return false;
    if (text.size() >= 2 && text[1] == u':')
        return false; // a drive
    std::size_t start = 0;
    // The bound is inclusive because a trailing separator leaves an empty last component: for "x/"
    // the second round starts at 2, the size, where substr is still valid, and the next start of 3
    // ends the loop.
    while (start <= text.size()) {
        std::size_t end = start;
        while (end < text.size() && !IsSeparator(text[end]))
            ++end;
        // Stopping before the end of the text means a separator was found, which a container name
        // may not have.
        if (end < text.size() && !withFolders)
            return false;
        if (text.substr(start, end - start) == u"..")
            return false;
        start = end + 1;
    }
    return true;
}

bool IsContainerReadable(const LdContainer& container)
{
    // Probes with a one-byte read at offset 0, because a handle can stay valid after its disk has
    // gone. A read that succeeds with no bytes, as on an empty file, also counts as unreadable.
    BYTE first = 0;
    DWORD bytesRead = 0;
    return container.file != INVALID_HANDLE_VALUE
        && ReadFileAt(container.file, 0, &first, 1, &bytesRead) && bytesRead == 1;
}

CKvDirMBXLoader::CKvDirMBXLoader(const WCHAR* directory, const WCHAR* skinFileName)
    : m_directory(WideView(directory).substr(0, kDirectoryUnits - 1))
    , m_skinFileName(WideView(skinFileName))
    , m_containers(kContainerBuckets)
    , m_soundContainers(kContainerBuckets)
{
    // The skin path serves as the map key too. During construction this call runs this class's
    // AddContainer, even if a derived class overrides it.
    if (!m_skinFileName.empty())
        AddContainer(m_skinFileName.c_str(), nullptr);
}

CKvDirMBXLoader::~CKvDirMBXLoader()
{
    CloseAll();
}

bool CKvDirMBXLoader::ReadFile(
    const WCHAR* name, ContentType* type, BYTE* buffer, INT* size, INT capacity)
{
    BYTE typeCode = 0;
    ClearRead(&typeCode, buffer, size, capacity);
    if (!name || !buffer || !size)
        return false;
    CKvURL url(name);
    // A name with a protocol goes to ReadURL, where a positive size means success; other names are
    // looked up as entries in the picture and data containers.
    if (url.GetProtocol()) {
        *size = ReadURL(&url, buffer, capacity, type);
        return *size > 0;
    }
    if (ReadFromEach(name, &typeCode, buffer, size, capacity) != 0)
        return false;
    // The type is optional, and for a plain name it stays untouched when the read fails.
    if (type)
        SetContentTypeFromCode(type, typeCode);
    return true;
}

bool CKvDirMBXLoader::ReadFromAny(
    const WCHAR*, const WCHAR* name, BYTE* typeCode, BYTE* buffer, INT* size, INT capacity)
{
    // The container argument is ignored: the sound containers are not searched, the others are
    // tried in turn.
    return ReadFromEach(name, typeCode, buffer, size, capacity) == 0;
}

INT CKvDirMBXLoader::ReadFromContainer(const WCHAR* container, const WCHAR* name, BYTE* typeCode,
    BYTE* buffer, INT* size, INT capacity)
{
    // No container name means a search through the whole map, which answers 0 or -2 but not -1, so
    // such a miss does not report a lost container.
    if (!container || !*container)
        return ReadFromEach(name, typeCode, buffer, size, capacity);
    return ReadFromMap(m_containers, container, name, typeCode, buffer, size, capacity);
}

INT CKvDirMBXLoader::ReadFromSoundContainer(const WCHAR* container, const WCHAR* name,
    BYTE* typeCode, BYTE* buffer, INT* size, INT capacity)
{
    return ReadFromMap(m_soundContainers, container, name, typeCode, buffer, size, capacity);
}

INT CKvDirMBXLoader::ReadFromMap(CKvMapStringToPtr& map, const WCHAR* container, const WCHAR* name,
    BYTE* typeCode, BYTE* buffer, INT* size, INT capacity)
{
    ClearRead(typeCode, buffer, size, capacity);
    void* found = nullptr;
    // The container is looked up before the other arguments are checked, so an unknown container
    // gives -1 even when the entry name is bad too.
    if (!map.Lookup(container, &found) || !found)
        return -1;
    if (!buffer || !size || !typeCode || !IsContainedName(name, true))
        return -2;
    const std::string engineName = EngineName(name);
    if (engineName.empty())
        return -2;
    auto& opened = *static_cast<LdContainer*>(found);
    if (ReadEntry(opened, engineName.c_str(), typeCode, buffer, size, capacity))
        return 0;
    // A failed read has two possible causes, so the file is probed: if it still answers, the entry
    // is missing (-2); if not, the container counts as lost (-1) and can be reopened.
    return IsContainerReadable(opened) ? -2 : -1;
}

INT CKvDirMBXLoader::ReadFromEach(
    const WCHAR* name, BYTE* typeCode, BYTE* buffer, INT* size, INT capacity)
{
    ClearRead(typeCode, buffer, size, capacity);
    if (!buffer || !size || !typeCode || !IsContainedName(name, true))
        return -2;
    const std::string engineName = EngineName(name);
    if (engineName.empty())
        return -2;
    // The map's own enumeration order, without moving its shared cursor.
    for (CKvMapStringToPtr::Node* head : m_containers.Buckets()) {
        // The first container that yields the entry wins, and that order follows the map's
        // buckets, not the order of adding. A container that fails is passed over.
        for (const CKvMapStringToPtr::Node* node = head; node; node = node->next) {
            auto* container = static_cast<LdContainer*>(node->value);
            if (container
                && ReadEntry(*container, engineName.c_str(), typeCode, buffer, size, capacity))
                return 0;
        }
    }
    return -2;
}

void CKvDirMBXLoader::GetSettingsText(WCHAR* buffer, INT capacity, INT readSize)
{
    if (!buffer || capacity <= 0)
        return;
    buffer[0] = 0;
    readSize = std::min(readSize, kMaxResourceBytes);
    if (readSize <= 1)
        return;
    std::vector<BYTE> text(static_cast<std::size_t>(readSize), 0);
    // With a readSize of 100, at most 99 bytes are read and the zero lands at index 99 at the
    // latest.
    const INT room = readSize - 1; // the terminator always fits
    INT bytesRead = 0;

    // Without a skin folder the file is not looked for, since the bare name would resolve against
    // the current directory. The folder must end with a separator because the file name is
    // appended directly.
    if (!m_directory.empty()) {
        std::u16string path = m_directory + std::u16string(kSettingsFile);
        WIN32_FIND_DATAW found {};
        HANDLE search = FindFirstFileW(path.c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            FindClose(search);
            path = m_directory + found.cFileName;
            CKvFile file(path.c_str());
            if (file.Open(kFileRead | kFileBinary)) {
                // A negative result from Read counts as nothing read, which leads to the container
                // search below.
                bytesRead = std::max(file.Read(text.data(), room), 0);
                file.Close();
            }
        }
    }

    if (bytesRead == 0 || text[0] == 0) {
        // A file that begins with a zero byte is treated as unread; without this reset the loop
        // condition below would skip the containers.
        bytesRead = 0;
        for (CKvMapStringToPtr::Node* head : m_containers.Buckets()) {
            // The first entry read ends the search: bytesRead is then above 0, so the remaining
            // buckets are left at once.
            for (const CKvMapStringToPtr::Node* node = head; node && bytesRead == 0;
                 node = node->next) {
                BYTE typeCode = 0;
                auto* container = static_cast<LdContainer*>(node->value);
                if (container)
                    ReadEntry(*container, kSettingsEntry, &typeCode, text.data(), &bytesRead, room);
            }
        }
    }
    // Cuts the text at the bytes last read; bytes of a longer settings file may still follow a
    // shorter container entry.
    text[static_cast<std::size_t>(bytesRead)] = 0;
    NarrowToWide(reinterpret_cast<const char*>(text.data()), buffer, capacity, kEncodingEngine);
}

bool CKvDirMBXLoader::MediaReopened(const WCHAR*)
{
    return false;
}

bool CKvDirMBXLoader::AddContainer(const WCHAR* path, const WCHAR* name)
{
    const std::u16string_view pathText = WideView(path);
    if (pathText.empty())
        return false;
    std::string enginePath(pathText.size() * kEngineBytesPerUnit + 1, '\0');
    WideToNarrow(path, enginePath.data(), static_cast<INT>(enginePath.size()), kEncodingEngine);
    std::unique_ptr<LdContainer> container(new (std::nothrow) LdContainer());
    // Opening comes before the old container is forgotten, so a path that fails to open leaves the
    // one kept under that name in place.
    if (!container || LdOpen(*container, enginePath.c_str(), kOpenFlags) == -1)
        return false;
    const WCHAR* key = name ? name : path;
    // SetAt would merely overwrite the pointer, leaving a replaced container of the loader open in
    // m_owned with no name leading to it. Forget closes it first.
    Forget(m_containers, key);
    if (m_containers.SetAt(key, container.get()) == CKvMapStringToPtr::kOutOfMemory) {
        LdClose(*container);
        return false;
    }
    // The map holds a plain pointer to the same object; moving the unique_ptr, or growing the
    // vector later, does not change that address.
    m_owned.push_back(std::move(container));
    return true;
}

bool CKvDirMBXLoader::AttachContainer(const WCHAR* name, LdContainer* container)
{
    return Attach(m_containers, name, container);
}

bool CKvDirMBXLoader::AttachSoundContainer(const WCHAR* name, LdContainer* container)
{
    return Attach(m_soundContainers, name, container);
}

// The container is not put into m_owned, which is what makes it borrowed: Forget and CloseAll drop
// its name without closing it. Whoever attached it must detach it before closing it.
bool CKvDirMBXLoader::Attach(CKvMapStringToPtr& map, const WCHAR* name, LdContainer* container)
{
    if (!container || !IsContainedName(name, false))
        return false;
    Forget(map, name);
    return map.SetAt(name, container) != CKvMapStringToPtr::kOutOfMemory;
}

void CKvDirMBXLoader::DetachContainer(const WCHAR* name)
{
    Forget(m_containers, name);
    Forget(m_soundContainers, name);
}

void CKvDirMBXLoader::DetachAttached(const LdContainer* container)
{
    if (!container)
        return;
    ForgetValue(m_containers, container);
    ForgetValue(m_soundContainers, container);
}

void CKvDirMBXLoader::ForgetValue(CKvMapStringToPtr& map, const void* value)
{
    // Names are collected first and removed afterwards, because RemoveKey during the walk would
    // take away the node whose next pointer the loop still needs. The container is compared by
    // address and not read.
    std::vector<std::u16string> names;
    for (const CKvMapStringToPtr::Node* head : map.Buckets()) {
        for (const CKvMapStringToPtr::Node* node = head; node; node = node->next) {
            if (node->value == value)
                names.push_back(node->key);
        }
    }
    for (const std::u16string& name : names)
        map.RemoveKey(name.c_str());
}

void CKvDirMBXLoader::Forget(CKvMapStringToPtr& map, const WCHAR* name)
{
    void* found = nullptr;
    if (!map.Lookup(name, &found))
        return;
    map.RemoveKey(name);
    // Looks for the pointer among the containers opened here. A borrowed one is not found, so
    // losing its name is all that happens to it.
    const auto owned = std::find_if(
        m_owned.begin(), m_owned.end(), [found](const std::unique_ptr<LdContainer>& container) {
            return container.get() == found;
        });
    if (owned != m_owned.end()) {
        // Closing must come before the erase, which destroys the object.
        LdClose(**owned);
        m_owned.erase(owned);
    }
}

void CKvDirMBXLoader::CloseAll()
{
    // Both maps are emptied before anything is closed, so no name leads to a closed container. A
    // second call, such as the destructor's after an explicit one, finds nothing left to close.
    m_containers.RemoveAll();
    m_soundContainers.RemoveAll();
    for (const std::unique_ptr<LdContainer>& container : m_owned)
        LdClose(*container);
    m_owned.clear();
}

void CKvDirMBXLoader::NoteLostContainer(const WCHAR* name)
{
    if (!IsContainedName(name, false))
        return;
    // The flag is set even if the name is already listed or the list holds its 16 names; a name
    // left out can be noted by a later read that misses it.
    m_needsReopen = true;
    const std::u16string text(name);
    if (m_lostNames.size() < kMaxLostNames
        && std::find(m_lostNames.begin(), m_lostNames.end(), text) == m_lostNames.end())
        m_lostNames.push_back(text);
}

bool CKvDirMBXLoader::ReopenLostContainers()
{
    std::vector<std::u16string> names;
    // Taking the list and clearing the flag up front means that a name noted while the media set
    // is working is kept for the next round.
    names.swap(m_lostNames);
    m_needsReopen = false;
    CKvMediaSet* mediaSet = CKvMediaSet::Get();
    if (!mediaSet || names.empty())
        return false;
    // A name counts as reopened when either map holds a container under it that it did not
    // hold readable before: a picture container open all along does not make its lost sound
    // namesake count, and a lost container counts as none (its successor may take its address).
    const auto kept = [this](const std::u16string& name) {
        const auto readable = [&name](const CKvMapStringToPtr& map) -> void* {
            void* found = nullptr;
            map.Lookup(name.c_str(), &found);
            return found && IsContainerReadable(*static_cast<LdContainer*>(found)) ? found
                                                                                   : nullptr;
        };
        return std::make_pair(readable(m_containers), readable(m_soundContainers));
    };
    // Snapshot by position: before[index] belongs to names[index] in the comparison below.
    std::vector<std::pair<void*, void*>> before;
    for (const std::u16string& name : names)
        before.push_back(kept(name));
    // Reopening may mean a removable disk spinning up: the wait cursor shows for as long.
    const HCURSOR previousCursor = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // The media set calls back into this loader to detach and attach containers, so both maps may
    // change between the two snapshots.
    mediaSet->ReopenContainers(names, *this);
    SetCursor(previousCursor);
    bool reopened = false;
    for (std::size_t index = 0; index < names.size(); ++index) {
        // With picture X open and the sound lost, the pair goes from (X, null) to (X, Y): the
        // picture is unchanged, but the sound is new, so the name counts. If Y is still missing,
        // it does not.
        const auto [picture, sound] = kept(names[index]);
        reopened = reopened || (picture && picture != before[index].first)
            || (sound && sound != before[index].second);
    }
    // Called once for the whole batch, however many names came back; its result is not used.
    if (reopened)
        MediaReopened(mediaSet->ReopenedText().c_str());
    return reopened;
}
