#pragma once
// The network neighbourhood as folder pickers browse it: WNetOpenEnumW, WNetEnumResourceW and
// WNetCloseEnum over a configured tree of resources. There is no network unless one is
// configured (tests, or a host that knows its shares): every enumeration then fails with
// ERROR_NO_NETWORK. Mapped drive letters live in the drive table (platform/fs/Drives.h), not here.

#include "platform/base/WinTypes.h"

#include <string>
#include <vector>

// Scopes.
inline constexpr DWORD RESOURCE_CONNECTED = 1;
inline constexpr DWORD RESOURCE_GLOBALNET = 2;
inline constexpr DWORD RESOURCE_REMEMBERED = 3;
// Types.
inline constexpr DWORD RESOURCETYPE_ANY = 0;
inline constexpr DWORD RESOURCETYPE_DISK = 1;
inline constexpr DWORD RESOURCETYPE_PRINT = 2;
// Usages.
inline constexpr DWORD RESOURCEUSAGE_CONNECTABLE = 1;
inline constexpr DWORD RESOURCEUSAGE_CONTAINER = 2;
// Display types.
inline constexpr DWORD RESOURCEDISPLAYTYPE_GENERIC = 0;
inline constexpr DWORD RESOURCEDISPLAYTYPE_DOMAIN = 1;
inline constexpr DWORD RESOURCEDISPLAYTYPE_SERVER = 2;
inline constexpr DWORD RESOURCEDISPLAYTYPE_SHARE = 3;
inline constexpr DWORD RESOURCEDISPLAYTYPE_NETWORK = 6;

struct NETRESOURCEW {
    DWORD dwScope;
    DWORD dwType;
    DWORD dwDisplayType;
    DWORD dwUsage;
    LPWSTR lpLocalName;
    LPWSTR lpRemoteName;
    LPWSTR lpComment;
    LPWSTR lpProvider;
};
using LPNETRESOURCEW = NETRESOURCEW*;

// One configured resource; a container lists its children.
struct NetworkResource {
    DWORD type = RESOURCETYPE_ANY;
    DWORD displayType = RESOURCEDISPLAYTYPE_GENERIC;
    DWORD usage = RESOURCEUSAGE_CONTAINER;
    std::u16string localName;
    std::u16string remoteName;
    std::u16string comment;
    std::u16string provider;
    std::vector<NetworkResource> children;
};

// Configures a network whose top level holds `resources` (possibly none).
void NetworkSet(std::vector<NetworkResource> resources);
// Back to no network. The platform's test reset calls it too.
void NetworkReset();

// Opens an enumeration of the global network (scope RESOURCE_GLOBALNET; other scopes
// ERROR_INVALID_PARAMETER): of its top level when `resource` is null, else of the children of
// the container with that remote name (ERROR_NOT_CONTAINER when it is not a container,
// ERROR_BAD_NETPATH when no resource has that name). `type` (RESOURCETYPE_ANY for all) and
// `usage` (0 for all) filter the entries. ERROR_NO_NETWORK when no network is configured.
DWORD WNetOpenEnumW(DWORD scope, DWORD type, DWORD usage, LPNETRESOURCEW resource, LPHANDLE handle);

// Fills `buffer` with up to *count entries (0xFFFFFFFF: as many as fit), the records first and
// their texts behind them, and sets *count to the number written. ERROR_NO_MORE_ITEMS when none
// is left; ERROR_MORE_DATA, with *bufferSize the size one entry needs, when not even the next
// one fits. The records are written as bytes; a caller that reads them as NETRESOURCEW supplies
// a buffer aligned for it.
DWORD WNetEnumResourceW(HANDLE enumeration, LPDWORD count, LPVOID buffer, LPDWORD bufferSize);

DWORD WNetCloseEnum(HANDLE enumeration);
