/*
 * Checks the network enumeration calls against a made-up tree of servers and shares given to
 * NetworkSet. A test sets the tree, opens an enumeration on the top level or on one container,
 * reads entries until none are left and closes the handle. Scope, type and usage choose what an
 * enumeration lists, and the container is found by its remote name. The last test drives the
 * buffer protocol by hand, where the count and size arguments carry values both in and out.
 */
#include "platform/fs/Network.h"

#include "platform/base/WinError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Spells a null pointer out, so an expected list can tell a string that is absent from one that is
// empty.
std::u16string Text(LPCWSTR text)
{
    return text ? std::u16string(text) : u"(null)";
}

// Every entry an open enumeration still has, read through a buffer of `bufferSize` bytes.
std::vector<std::u16string> ReadAll(HANDLE enumeration, DWORD bufferSize = 16384)
{
    std::vector<std::u16string> names;
    // An array of the structure gives the buffer its alignment, and the added element makes up for
    // the division rounding down.
    std::vector<NETRESOURCEW> buffer(bufferSize / sizeof(NETRESOURCEW) + 1);
    for (;;) {
        // This count asks for as many entries as fit. The call overwrites both count and size, so
        // they are set anew on each round.
        DWORD count = 0xFFFFFFFF;
        DWORD size = bufferSize;
        const DWORD result = WNetEnumResourceW(enumeration, &count, buffer.data(), &size);
        if (result == ERROR_NO_MORE_ITEMS)
            return names;
        // ASSERT_EQ cannot be used in a function that returns a value, so the failure is recorded
        // here and the return below keeps the loop from running on.
        EXPECT_EQ(result, NO_ERROR);
        if (result != NO_ERROR)
            return names;
        for (DWORD index = 0; index < count; ++index)
            names.push_back(
                Text(buffer[index].lpRemoteName) + u"|" + Text(buffer[index].lpComment));
    }
}

std::vector<NetworkResource> OneContainer()
{
    // The share comes before the printer, and listings are expected in that order. The printer's
    // empty comment comes out of the enumeration as a null pointer.
    NetworkResource share {RESOURCETYPE_DISK, RESOURCEDISPLAYTYPE_SHARE, RESOURCEUSAGE_CONNECTABLE,
        u"", u"\\\\srv\\share", u"files", u"net", {}};
    NetworkResource printer {RESOURCETYPE_PRINT, RESOURCEDISPLAYTYPE_SHARE,
        RESOURCEUSAGE_CONNECTABLE, u"", u"\\\\srv\\printer", u"", u"net", {}};
    return {{RESOURCETYPE_ANY, RESOURCEDISPLAYTYPE_SERVER, RESOURCEUSAGE_CONTAINER, u"", u"\\\\srv",
        u"server", u"net", {share, printer}}};
}

TEST(FsNetwork, WithoutANetworkEveryEnumerationFails)
{
    HANDLE enumeration = nullptr;
    EXPECT_EQ(WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &enumeration),
        ERROR_NO_NETWORK);
    // No network and an empty network differ: before this call opening fails, after it opening
    // succeeds and the listing is empty.
    NetworkSet({});
    ASSERT_EQ(
        WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, &enumeration), NO_ERROR);
    EXPECT_TRUE(ReadAll(enumeration).empty());
    EXPECT_EQ(WNetCloseEnum(enumeration), NO_ERROR);
    EXPECT_EQ(WNetCloseEnum(enumeration), ERROR_INVALID_HANDLE);
}

TEST(FsNetwork, ListsTheTopLevelAndTheChildrenOfAContainer)
{
    NetworkSet(OneContainer());
    struct Case {
        const char* what;
        DWORD scope;
        DWORD type;
        DWORD usage;
        const char16_t* container; // null: the top level
        DWORD result;
        std::vector<std::u16string> names;
    };
    // A filter that leaves nothing is no error: neither child of \\srv is a container, so asking
    // for containers opens well and lists no entries.
    const Case cases[] = {
        {"top level", RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, nullptr, NO_ERROR,
            {u"\\\\srv|server"}},
        {"inside the container", RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, u"\\\\SRV", NO_ERROR,
            {u"\\\\srv\\share|files", u"\\\\srv\\printer|(null)"}},
        {"disks only", RESOURCE_GLOBALNET, RESOURCETYPE_DISK, 0, u"\\\\srv", NO_ERROR,
            {u"\\\\srv\\share|files"}},
        {"containers only", RESOURCE_GLOBALNET, RESOURCETYPE_ANY, RESOURCEUSAGE_CONTAINER,
            u"\\\\srv", NO_ERROR, {}},
        {"a share is no container", RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, u"\\\\srv\\share",
            ERROR_NOT_CONTAINER, {}},
        {"an unknown name", RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, u"\\\\other",
            ERROR_BAD_NETPATH, {}},
        {"another scope", RESOURCE_CONNECTED, RESOURCETYPE_ANY, 0, nullptr, ERROR_INVALID_PARAMETER,
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string name = c.container ? c.container : u"";
        // The usage says container even when the name is that of a share, so the
        // ERROR_NOT_CONTAINER expected there must come from the tree and not from this structure.
        NETRESOURCEW resource {RESOURCE_GLOBALNET, RESOURCETYPE_ANY, RESOURCEDISPLAYTYPE_SERVER,
            RESOURCEUSAGE_CONTAINER, nullptr, name.data(), nullptr, nullptr};
        HANDLE enumeration = nullptr;
        ASSERT_EQ(WNetOpenEnumW(
                      c.scope, c.type, c.usage, c.container ? &resource : nullptr, &enumeration),
            c.result);
        if (c.result != NO_ERROR)
            continue;
        EXPECT_EQ(ReadAll(enumeration), c.names);
        EXPECT_EQ(WNetCloseEnum(enumeration), NO_ERROR);
    }
}

TEST(FsNetwork, ASmallBufferTakesWhatFitsAndTellsTheSizeOfOneEntry)
{
    NetworkSet(OneContainer());
    NETRESOURCEW resource {RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, RESOURCEUSAGE_CONTAINER,
        nullptr, const_cast<LPWSTR>(u"\\\\srv"), nullptr, nullptr};
    HANDLE enumeration = nullptr;
    ASSERT_EQ(
        WNetOpenEnumW(RESOURCE_GLOBALNET, RESOURCETYPE_ANY, 0, &resource, &enumeration), NO_ERROR);

    std::vector<NETRESOURCEW> buffer(8);
    DWORD count = 0xFFFFFFFF;
    // Room for the structure but not for its strings. The call must fail, write the size it needs
    // and keep its place, since the next call still gets the first entry.
    DWORD size = sizeof(NETRESOURCEW);
    ASSERT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), ERROR_MORE_DATA);
    // The strings share the buffer with the structure, and sizeof counts their terminators: 24, 12
    // and 8 bytes, so 44 on top of the structure. The empty local name takes no room.
    const DWORD needed
        = sizeof(NETRESOURCEW) + sizeof(u"\\\\srv\\share") + sizeof(u"files") + sizeof(u"net");
    EXPECT_EQ(size, needed);

    count = 0xFFFFFFFF;
    ASSERT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), NO_ERROR);
    EXPECT_EQ(count, 1u) << "room for exactly one entry";
    EXPECT_EQ(Text(buffer[0].lpRemoteName), u"\\\\srv\\share");
    EXPECT_EQ(buffer[0].lpLocalName, nullptr);
    EXPECT_EQ(buffer[0].dwUsage, RESOURCEUSAGE_CONNECTABLE);

    // Now the count is the limit: the buffer has room to spare, but one entry is asked for.
    count = 1;
    size = DWORD(buffer.size() * sizeof(NETRESOURCEW));
    ASSERT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), NO_ERROR);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(Text(buffer[0].lpRemoteName), u"\\\\srv\\printer");
    EXPECT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(WNetCloseEnum(enumeration), NO_ERROR);
    EXPECT_EQ(WNetEnumResourceW(enumeration, &count, buffer.data(), &size), ERROR_INVALID_HANDLE);
}

} // namespace
