/*
 * Holds one process-wide tree of network resources and lists one level of it at a time through
 * handles. NetworkSet and NetworkReset replace or drop the tree under its mutex. WNetOpenEnumW
 * copies the matching entries into a NetworkEnumeration, which WNetEnumResourceW hands out in
 * batches until WNetCloseEnum removes the handle. Because of the copy, later changes to the tree
 * do not reach an open enumeration.
 */
#include "platform/fs/Network.h"

#include "platform/base/Handle.h"
#include "platform/base/Platform.h"
#include "platform/base/WinError.h"
#include "platform/fs/FsInternal.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>

namespace {

struct Network {
    std::mutex mutex;
    std::optional<std::vector<NetworkResource>> topLevel; // none: no network at all
};

Network& TheNetwork()
{
    // Built on first use, so a call made while other files' statics are still being set up finds
    // it ready.
    static Network network;
    return network;
}

const bool kResetRegistered = (PlatformRegisterReset(&NetworkReset), true);

// Searches depth first, a resource before its children, and the first match wins. The pointer
// leads into the given tree, so WNetOpenEnumW holds the mutex for as long as it uses it.
const NetworkResource* FindByRemoteName(
    const std::vector<NetworkResource>& resources, std::u16string_view name)
{
    for (const NetworkResource& resource : resources) {
        if (fsinternal::EqualsIgnoringAsciiCase<char16_t>(resource.remoteName, name))
            return &resource;
        if (const NetworkResource* found = FindByRemoteName(resource.children, name))
            return found;
    }
    return nullptr;
}

// The entries of one open enumeration, copied when it opened.
class NetworkEnumeration final : public KernelObject {
public:
    explicit NetworkEnumeration(std::vector<NetworkResource> entries)
        : m_entries(std::move(entries))
    {
    }

    // `count` comes in as the most entries wanted and goes out as the number written. With a
    // 48-byte NETRESOURCEW and a 2-byte WCHAR, a buffer of 101 bytes is used up to 100: an entry
    // with only an 8-character remote name needs 48 + 18 = 66, so its text starts at 82 and 34
    // bytes remain, too few for a second record.
    DWORD Fill(DWORD& count, BYTE* buffer, DWORD& bufferSize)
    {
        if (m_next == m_entries.size()) {
            count = 0;
            return ERROR_NO_MORE_ITEMS;
        }
        // Records grow from the front, their texts from the back, until they would meet.
        std::size_t recordsEnd = 0;
        std::size_t textsStart = bufferSize / sizeof(WCHAR) * sizeof(WCHAR);
        DWORD written = 0;
        while (written < count && m_next < m_entries.size()) {
            const NetworkResource& entry = m_entries[m_next];
            const std::size_t needed = sizeof(NETRESOURCEW) + TextBytes(entry);
            // The offsets are unsigned, so the order test comes first to keep the subtraction from
            // wrapping.
            if (textsStart < recordsEnd || textsStart - recordsEnd < needed) {
                if (written == 0) {
                    // This is the size for the next entry alone; m_next stays, so a retry with
                    // that much room gets the same entry.
                    bufferSize = static_cast<DWORD>(needed);
                    return ERROR_MORE_DATA;
                }
                break;
            }
            NETRESOURCEW record {RESOURCE_GLOBALNET, entry.type, entry.displayType, entry.usage,
                nullptr, nullptr, nullptr, nullptr};
            record.lpLocalName = PlaceText(entry.localName, buffer, textsStart);
            record.lpRemoteName = PlaceText(entry.remoteName, buffer, textsStart);
            record.lpComment = PlaceText(entry.comment, buffer, textsStart);
            record.lpProvider = PlaceText(entry.provider, buffer, textsStart);
            // Copied bytewise, as the caller's buffer need not be aligned for the record.
            std::memcpy(buffer + recordsEnd, &record, sizeof(record));
            recordsEnd += sizeof(record);
            ++written;
            ++m_next;
        }
        count = written;
        return NO_ERROR;
    }

private:
    // An empty text is handed out as a null pointer.
    static std::size_t TextBytes(const NetworkResource& entry)
    {
        // Must match what PlaceText takes, terminators included and empty texts left out, or texts
        // would run into the records.
        std::size_t bytes = 0;
        for (const std::u16string* text :
            {&entry.localName, &entry.remoteName, &entry.comment, &entry.provider}) {
            if (!text->empty())
                bytes += (text->size() + 1) * sizeof(WCHAR);
        }
        return bytes;
    }

    static LPWSTR PlaceText(const std::u16string& text, BYTE* buffer, std::size_t& textsStart)
    {
        if (text.empty())
            return nullptr;
        textsStart -= (text.size() + 1) * sizeof(WCHAR);
        std::memcpy(buffer + textsStart, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
        return reinterpret_cast<LPWSTR>(buffer + textsStart);
    }

    std::vector<NetworkResource> m_entries;
    std::size_t m_next = 0;
};

} // namespace

void NetworkSet(std::vector<NetworkResource> resources)
{
    Network& network = TheNetwork();
    std::lock_guard lock(network.mutex);
    // An empty list is still a network: opening succeeds and the first fill reports
    // ERROR_NO_MORE_ITEMS, whereas after a reset opening gives ERROR_NO_NETWORK.
    network.topLevel = std::move(resources);
}

void NetworkReset()
{
    Network& network = TheNetwork();
    std::lock_guard lock(network.mutex);
    network.topLevel.reset();
}

DWORD WNetOpenEnumW(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCEW resource, LPHANDLE handle)
{
    if (!handle || scope != RESOURCE_GLOBALNET)
        return ERROR_INVALID_PARAMETER;
    std::vector<NetworkResource> entries;
    {
        Network& network = TheNetwork();
        std::lock_guard lock(network.mutex);
        if (!network.topLevel)
            return ERROR_NO_NETWORK;
        const std::vector<NetworkResource>* listed = &*network.topLevel;
        if (resource) {
            const std::u16string_view name
                = resource->lpRemoteName ? std::u16string_view(resource->lpRemoteName) : u"";
            const NetworkResource* container = FindByRemoteName(*network.topLevel, name);
            if (!container)
                return ERROR_BAD_NETPATH;
            if (!(container->usage & RESOURCEUSAGE_CONTAINER))
                return ERROR_NOT_CONTAINER;
            listed = &container->children;
        }
        for (const NetworkResource& entry : *listed) {
            // One shared usage bit is enough, and a `usage` of 0 filters nothing out.
            if ((type == RESOURCETYPE_ANY || entry.type == type)
                && (usage == 0 || (entry.usage & usage)))
                entries.push_back(entry);
        }
    }
    for (NetworkResource& entry : entries)
        entry.children.clear();
    *handle = HandleTableInsert(std::make_shared<NetworkEnumeration>(std::move(entries)));
    return NO_ERROR;
}

DWORD WNetEnumResourceW(HANDLE enumeration, LPDWORD count, LPVOID buffer, LPDWORD bufferSize)
{
    if (!count || !bufferSize || (!buffer && *bufferSize != 0))
        return ERROR_INVALID_PARAMETER;
    // The shared pointer keeps the enumeration alive through Fill even if its handle is closed
    // meanwhile.
    const std::shared_ptr<NetworkEnumeration> open
        = HandleTableLookupAs<NetworkEnumeration>(enumeration);
    if (!open)
        return ERROR_INVALID_HANDLE;
    return open->Fill(*count, static_cast<BYTE*>(buffer), *bufferSize);
}

DWORD WNetCloseEnum(HANDLE enumeration)
{
    if (!HandleTableLookupAs<NetworkEnumeration>(enumeration))
        return ERROR_INVALID_HANDLE;
    HandleTableRemove(enumeration);
    return NO_ERROR;
}
