#pragma once
// What the test server library and its tests share: its classes and the values it answers.

#include "platform/com/Guid.h"

inline constexpr CLSID CLSID_TestServer {
    0x5E1C0DE0, 0x1234, 0x4A5B, {0x9C, 0x0D, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x01}};
inline constexpr const char16_t* kTestServerProgId = u"PdkTest.Server";
// Registered by the tests to the test server, which does not have it: its factory refuses.
inline constexpr CLSID CLSID_TestServerMissing {
    0x5E1C0DE0, 0x1234, 0x4A5B, {0x9C, 0x0D, 0x00, 0x00, 0x00, 0x00, 0xA0, 0x02}};

// The library's own copy of a function the test executable also defines.
inline constexpr long kServerProbe = 2;
inline constexpr long kHostProbe = 1;
inline constexpr long kServerVersion = 0x01020304;
inline constexpr const char16_t* kServerWindowTitle = u"Test server window";
inline constexpr unsigned kServerWindowQuery = 0x0400 + 1; // answered with kServerWindowAnswer
inline constexpr long kServerWindowAnswer = 4242;
inline constexpr unsigned kServerStringId = 100;
inline constexpr const char16_t* kServerString = u"from the server";

// The server's members, as its table numbers them.
enum TestServerMember : long {
    kMemberEntrFind = 1, // (text word, long* index) -> long found
    kMemberWordRead = 2, // (out text, long index) -> short units written, -1 for a bad index
    kMemberVersion = 3, // () -> long
    kMemberProbe = 4, // () -> long
    kMemberConcat = 5, // (text, short, bool) -> text "<text>|<short>|<bool>"
    kMemberMakeWindow = 6, // () -> long 1 once a window of the library's class is shown
    kMemberRegisterStrings = 7, // () -> long 1; a string table under the library's handle
};
