/*
 * Checks the Windows-style registry calls against the .reg files that hold their data: values, key
 * paths, access rights, damaged files and the choice of folder. Tests start on the fixture's fresh
 * folder, make changes through the calls and compare the answers, and where the stored form
 * matters they read or plant the file itself. Reopen drops cached data and open handles, so what
 * is read after it comes from disk and keys have to be opened again. Some case tables hold the
 * results of calls, which then run in row order while the table is built; others hold data or
 * functions that the loop below them uses.
 */
#include "platform/reg/Registry.h"

#include "platform/base/Platform.h"
#include "platform/base/Utf.h"
#include "tests/platform/reg/RegistryTestSupport.h"
#include "tests/support/ScopedVariable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>

namespace {

using regtest::Bytes;
using regtest::CreateKey;
using regtest::QueryBytes;
using regtest::SetBytes;
using regtest::SetText;
using regtest::WideBytes;

using RegistryApi = regtest::RegistryTest;

TEST_F(RegistryApi, ValuesRoundTripThroughTheFile)
{
    struct Case {
        const char* what;
        const char16_t* name;
        DWORD type;
        Bytes written;
        Bytes read; // what comes back after the file was read afresh
    };
    // Written and read data differ only for REG_SZ text that lacks its NUL: the 6 bytes of u"abc"
    // come back as 8. REG_EXPAND_SZ data comes back as given, so the 6 bytes of u"%A%" stay 6. The
    // multi-string gives its length, 5, because a view made from the bare literal would end at the
    // first NUL. The dword has its top bit set, 0x8000000A, to catch a signed conversion.
    const Case cases[] = {
        {"text", u"Text", REG_SZ, WideBytes(u"plain"), WideBytes(u"plain")},
        {"quotes and backslashes", u"Quoted", REG_SZ, WideBytes(u"C:\\a \"b\""),
            WideBytes(u"C:\\a \"b\"")},
        {"non-ASCII", u"Čeština", REG_SZ, WideBytes(u"příliš žluťoučký кот"),
            WideBytes(u"příliš žluťoučký кот")},
        {"line feed", u"Lines", REG_SZ, WideBytes(u"one\r\ntwo"), WideBytes(u"one\r\ntwo")},
        {"text without its NUL gains one", u"NoNul", REG_SZ, WideBytes(u"abc", false),
            WideBytes(u"abc")},
        {"padding NULs fold to one", u"Padded", REG_SZ, WideBytes(u"ab\0\0\0", false),
            WideBytes(u"ab")},
        {"default value", nullptr, REG_SZ, WideBytes(u"default"), WideBytes(u"default")},
        {"expandable", u"Path", REG_EXPAND_SZ, WideBytes(u"%HOME%\\x"), WideBytes(u"%HOME%\\x")},
        {"expandable without NUL", u"Path2", REG_EXPAND_SZ, WideBytes(u"%A%", false),
            WideBytes(u"%A%", false)},
        {"multi", u"List", REG_MULTI_SZ, WideBytes(std::u16string_view(u"a\0bc\0", 5)),
            WideBytes(std::u16string_view(u"a\0bc\0", 5))},
        {"dword", u"Count", REG_DWORD, Bytes {0x0A, 0, 0, 0x80}, Bytes {0x0A, 0, 0, 0x80}},
        {"binary", u"Blob", REG_BINARY, Bytes {0, 1, 0xFE, 0xFF}, Bytes {0, 1, 0xFE, 0xFF}},
        {"empty binary", u"Nothing", REG_BINARY, Bytes {}, Bytes {}},
    };
    HKEY key = CreateKey(HKEY_CURRENT_USER, u"Software\\Kelvor\\Pandrik\\5.0");
    // Everything is written before anything is read back, so the cases also show that values of
    // one key leave each other alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(SetBytes(key, c.name, c.type, c.written), ERROR_SUCCESS);
    }
    Reopen();
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE) << "handles do not outlive a new folder";
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Kelvor\\Pandrik\\5.0", 0, KEY_READ, &key),
        ERROR_SUCCESS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LSTATUS status = ERROR_SUCCESS;
        DWORD type = 0;
        EXPECT_EQ(QueryBytes(key, c.name, &status, &type), c.read);
        EXPECT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(type, c.type);
    }
    // The expected text runs from the key's header into its first value, so it also pins down that
    // the value written first comes first and that lines end in a bare line feed.
    const std::string text = regtest::ReadFile(File("HKCU.reg"));
    EXPECT_NE(
        text.find("[HKEY_CURRENT_USER\\Software\\Kelvor\\Pandrik\\5.0]\n\"Text\"=\"plain\"\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

// Sizes are in bytes and include the NUL: four characters and the NUL make 10. The call reports
// the full size and the type in every case, also when it fails, so a caller can allocate and ask
// again.
TEST_F(RegistryApi, QueryProbesSizesAndReportsShortBuffers)
{
    const Bytes stored = WideBytes(u"abcd"); // 10 bytes
    ASSERT_EQ(SetBytes(HKEY_CURRENT_USER, u"Value", REG_SZ, stored), ERROR_SUCCESS);
    struct Case {
        const char* what;
        bool withBuffer;
        DWORD size;
        LSTATUS status;
        DWORD sizeAfter;
        bool copied;
    };
    // Without a buffer the incoming size does not matter and the call succeeds. With one, anything
    // below 10 bytes gives ERROR_MORE_DATA and copies nothing, not even the part that would fit.
    const Case cases[] = {
        {"size probe", false, 0, ERROR_SUCCESS, 10, false},
        {"size probe ignores a size given", false, 3, ERROR_SUCCESS, 10, false},
        {"exact buffer", true, 10, ERROR_SUCCESS, 10, true},
        {"larger buffer", true, 64, ERROR_SUCCESS, 10, true},
        {"one byte short", true, 9, ERROR_MORE_DATA, 10, false},
        {"empty buffer", true, 0, ERROR_MORE_DATA, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The 0xCC filling shows whether the call touched the buffer. Its 64 bytes cover the
        // largest size in the table, so no case claims more room than there is.
        Bytes buffer(64, 0xCC);
        DWORD size = c.size;
        DWORD type = 0;
        // The value was stored as "Value" and is asked for as "value", so the lookup has to ignore
        // case here too.
        EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"value", nullptr, &type,
                      c.withBuffer ? buffer.data() : nullptr, &size),
            c.status);
        EXPECT_EQ(size, c.sizeAfter);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 10), c.copied ? stored : Bytes(10, 0xCC));
    }
    EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"Value", nullptr, nullptr, nullptr, nullptr),
        ERROR_SUCCESS)
        << "asking only whether it exists";
    // A buffer without a size is refused, since the call could not tell how much fits.
    BYTE byte = 0;
    EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"Value", nullptr, nullptr, &byte, nullptr),
        ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryApi, ReportsWhatIsMissing)
{
    // The key stays without values and subkeys: the two enumeration cases rely on that, and the
    // one attempt to set a value in it is refused.
    HKEY key = CreateKey(HKEY_CURRENT_USER, u"Software\\Present");
    HKEY opened = nullptr;
    DWORD size = 0;
    WCHAR name[16];
    DWORD nameSize = 16;
    struct Case {
        const char* what;
        LSTATUS status;
        LSTATUS expected;
    };
    // The calls run in this order as the table is filled, and the loop below only compares.
    // Malformed paths, with a leading backslash or an empty part, give ERROR_BAD_PATHNAME, while
    // names with control characters give ERROR_INVALID_PARAMETER.
    const Case cases[] = {
        {"missing value", RegQueryValueExW(key, u"Absent", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND},
        {"missing default value", RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND},
        {"missing key", RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Absent", 0, KEY_READ, &opened),
            ERROR_FILE_NOT_FOUND},
        {"missing key in another root",
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Present", 0, KEY_READ, &opened),
            ERROR_FILE_NOT_FOUND},
        {"deleting a missing value", RegDeleteValueW(key, u"Absent"), ERROR_FILE_NOT_FOUND},
        {"deleting a missing key", RegDeleteKeyW(key, u"Absent"), ERROR_FILE_NOT_FOUND},
        {"no subkeys", RegEnumKeyExW(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS},
        {"no values", RegEnumValueW(key, 0, name, &nameSize, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS},
        {"leading backslash", RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, KEY_READ, &opened),
            ERROR_BAD_PATHNAME},
        {"empty name in a path",
            RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\\\Present", 0, KEY_READ, &opened),
            ERROR_BAD_PATHNAME},
        {"name a file cannot hold", SetText(key, u"a\nb", u"x"), ERROR_INVALID_PARAMETER},
        {"key name a file cannot hold",
            RegCreateKeyExW(HKEY_CURRENT_USER, u"a\x01", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                &opened, nullptr),
            ERROR_INVALID_PARAMETER},
        {"root without a store", RegOpenKeyExW(HKEY_USERS, u"Software", 0, KEY_READ, &opened),
            ERROR_INVALID_HANDLE},
        {"closed handle", RegCloseKey(reinterpret_cast<HKEY>(std::uintptr_t {0x7771})),
            ERROR_INVALID_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status, c.expected);
    }
    // The failed opens and the failed create all got this variable, so null here shows that none
    // of them stored a handle.
    EXPECT_EQ(opened, nullptr);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A handle closes once; a second close finds it unknown. A predefined root is different:
    // closing it is accepted although it was never opened.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_CURRENT_USER), ERROR_SUCCESS);
}

// Subkeys come back sorted without regard to case, values in the order they were first set. A
// plain comparison of character codes would put ALPHA2 before Alpha, because 'L' is below 'l'.
TEST_F(RegistryApi, EnumeratesSubkeysSortedAndValuesInOrder)
{
    HKEY key = CreateKey(HKEY_CURRENT_USER, u"Software\\List");
    for (const char16_t* name : {u"beta", u"Alpha", u"gamma", u"ALPHA2"})
        RegCloseKey(CreateKey(key, name));
    for (const char16_t* name : {u"zulu", u"Alpha", u"", u"mike"})
        ASSERT_EQ(SetText(key, name, u"v"), ERROR_SUCCESS);

    std::vector<std::u16string> keys;
    WCHAR name[32];
    for (DWORD index = 0;; ++index) {
        // The size is both input and output: room in characters going in, name length without the
        // NUL coming out. It is set again for each index, or the 5 returned for "Alpha" would be
        // too little room for "ALPHA2".
        DWORD size = 32;
        FILETIME written {};
        const LSTATUS status
            = RegEnumKeyExW(key, index, name, &size, nullptr, nullptr, nullptr, &written);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(size, std::u16string_view(name).size());
        // FILETIME counts 100-nanosecond steps from 1601, so the high half is zero only for about
        // the first seven minutes of that year. A nonzero half means that a real time was filled
        // in.
        EXPECT_NE(written.dwHighDateTime, 0u);
        keys.emplace_back(name, size);
    }
    EXPECT_EQ(keys, (std::vector<std::u16string> {u"Alpha", u"ALPHA2", u"beta", u"gamma"}));

    std::vector<std::u16string> values;
    for (DWORD index = 0;; ++index) {
        DWORD size = 32;
        DWORD type = 0;
        BYTE data[8];
        // This size also comes back changed, from the 8 bytes available to the 4 used by u"v" and
        // its NUL, so it too is set for each index.
        DWORD dataSize = sizeof data;
        const LSTATUS status
            = RegEnumValueW(key, index, name, &size, nullptr, &type, data, &dataSize);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(type, REG_SZ);
        EXPECT_EQ(Bytes(data, data + dataSize), WideBytes(u"v"));
        values.emplace_back(name, size);
    }
    EXPECT_EQ(values, (std::vector<std::u16string> {u"zulu", u"Alpha", u"", u"mike"}));

    DWORD size = 5; // "Alpha" needs six characters with its NUL
    EXPECT_EQ(
        RegEnumKeyExW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // The first value is "zulu", whose four characters need room for five with the NUL.
    size = 4;
    EXPECT_EQ(
        RegEnumValueW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    // Now the name fits and the data does not: one byte is offered for four. The call fails but
    // stores the size that is needed.
    size = 32;
    DWORD dataSize = 1;
    BYTE data[1];
    EXPECT_EQ(
        RegEnumValueW(key, 0, name, &size, nullptr, nullptr, data, &dataSize), ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 4u);
    RegCloseKey(key);
}

TEST_F(RegistryApi, NamesIgnoreCaseAndKeepTheirCase)
{
    // Each string serves as a key path and as a value name. In the first pair the backslash splits
    // the path into two keys but is an ordinary character in the value name. The other pairs need
    // case folding beyond ASCII: accented Latin, Cyrillic and Greek.
    const std::pair<const char16_t*, const char16_t*> pairs[] = {
        {u"Software\\Kelvor", u"SOFTWARE\\kelvor"},
        {u"Škoda Žluťoučká", u"šKODA žLUŤOUČKÁ"},
        {u"Привет", u"пРИВЕТ"},
        {u"Σοφία", u"ΣΟΦΊΑ"},
    };
    for (const auto& [written, other] : pairs) {
        SCOPED_TRACE(WideToUtf8(written));
        HKEY key = CreateKey(HKEY_CURRENT_USER, written);
        ASSERT_EQ(SetText(key, written, u"first"), ERROR_SUCCESS);
        RegCloseKey(key);

        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, other, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, &disposition),
            ERROR_SUCCESS);
        // Opened rather than created: the other spelling led to the same key instead of making a
        // second one beside it.
        EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
        ASSERT_EQ(SetText(key, other, u"second"), ERROR_SUCCESS);
        EXPECT_EQ(QueryBytes(key, written), WideBytes(u"second"));
        // After both writes the key holds one value, with the second data under the first
        // spelling. Index 1 has to be past the end, or the second write would have added a value
        // of its own.
        WCHAR name[64];
        DWORD size = 64;
        ASSERT_EQ(
            RegEnumValueW(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name), written);
        size = 64;
        EXPECT_EQ(RegEnumValueW(key, 1, name, &size, nullptr, nullptr, nullptr, nullptr),
            ERROR_NO_MORE_ITEMS);
        RegCloseKey(key);
    }
}

TEST_F(RegistryApi, CreatesWholePathsAndDeletesLeafKeys)
{
    DWORD disposition = 0;
    HKEY key = nullptr;
    // One call makes all three levels, and the backslash at the end of the path is accepted.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"A\\B\\C\\", 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, &disposition),
        ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    HKEY middle = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A\\B", 0, KEY_READ, &middle), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u"A\\B"), ERROR_ACCESS_DENIED) << "it has a subkey";
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED) << "a root stays";

    // C is deleted under another spelling and through another handle, while `key` is still open on
    // it. The cases below depend on that open handle.
    EXPECT_EQ(RegDeleteKeyW(middle, u"c"), ERROR_SUCCESS);
    struct Case {
        const char* what;
        LSTATUS status;
    };
    DWORD size = 0;
    HKEY sub = nullptr;
    // Every call through the old handle reports the deleted key, even the query for a default
    // value that was never set and the open with an empty path.
    const Case cases[] = {
        {"query", RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size)},
        {"set", SetText(key, u"x", u"y")},
        {"open below", RegOpenKeyExW(key, u"", 0, KEY_READ, &sub)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status, ERROR_KEY_DELETED);
    }
    // The same path exists again, but the old handle belongs to the deleted key and must not
    // attach itself to the new one.
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, u"A\\B\\C"));
    EXPECT_EQ(SetText(key, u"x", u"y"), ERROR_KEY_DELETED)
        << "a new key of that path is another key";
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    // The new C has to go before B can. B is then deleted through its own handle, which was opened
    // with KEY_READ only, so deleting does not depend on the access that handle was given.
    EXPECT_EQ(RegDeleteKeyW(middle, u"C"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(middle, u""), ERROR_SUCCESS) << "an empty name deletes the key itself";
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"A\\B", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
    RegCloseKey(middle);
}

// The rights asked for at opening stay with the handle and are checked by later calls, whatever
// the user could do with the key through another handle.
TEST_F(RegistryApi, HandlesKeepTheirAccess)
{
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, u"Software"));
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &reader), ERROR_SUCCESS);
    EXPECT_EQ(SetText(reader, u"x", u"y"), ERROR_ACCESS_DENIED);
    // There is no value x yet, and still the answer is ERROR_ACCESS_DENIED and not
    // ERROR_FILE_NOT_FOUND: the access check comes before the lookup.
    EXPECT_EQ(RegDeleteValueW(reader, u"x"), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(reader, u"New", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
        ERROR_ACCESS_DENIED);
    RegCloseKey(reader);

    HKEY writer = nullptr;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_SET_VALUE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(SetText(writer, u"x", u"y"), ERROR_SUCCESS);
    // The value was set just above, so the refusal comes from the missing right to query and not
    // from a missing value.
    DWORD size = 0;
    EXPECT_EQ(
        RegQueryValueExW(writer, u"x", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    RegCloseKey(writer);
}

TEST_F(RegistryApi, ReadOnlyMachineRootRefusesChanges)
{
    // The file is planted directly, because the calls cannot fill the machine root once it is
    // read-only. Reopen follows so that it is read afresh.
    regtest::WriteFile(File("HKLM.reg"),
        "Windows Registry Editor Version "
        "5.00\n\n[HKEY_LOCAL_MACHINE\\SOFTWARE]\n\"Dir\"=\"/opt\"\n");
    Reopen(RegistryMachineAccess::ReadOnly);
    HKEY key = nullptr;
    DWORD disposition = 0;
    struct Case {
        const char* what;
        LSTATUS status;
        LSTATUS expected;
    };
    // Creating a key is refused even with KEY_READ, since the new key itself would be a change.
    // The last row shows that the restriction covers the machine root and leaves the user's root
    // writable.
    const Case cases[] = {
        {"open for writing", RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, 0x2001F, &key),
            ERROR_ACCESS_DENIED},
        {"create an existing key for writing",
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                &key, &disposition),
            ERROR_ACCESS_DENIED},
        {"create a new key",
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\New", 0, nullptr, 0, KEY_READ, nullptr,
                &key, &disposition),
            ERROR_ACCESS_DENIED},
        {"set through the root", SetText(HKEY_LOCAL_MACHINE, u"x", u"y"), ERROR_ACCESS_DENIED},
        {"delete a key", RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE"), ERROR_ACCESS_DENIED},
        {"the user's root is writable", SetText(HKEY_CURRENT_USER, u"x", u"y"), ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.status, c.expected);
    }
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(QueryBytes(key, u"dir"), WideBytes(u"/opt"));
    RegCloseKey(key);
}

TEST_F(RegistryApi, UnparsableFileIsNeverOverwritten)
{
    // The string of "Kept" has no closing quote, which makes the file unparsable. The second text
    // adds another broken line so that the two saved copies can be told apart.
    const std::string damaged = "Windows Registry Editor Version 5.00\n\n"
                                "[HKEY_CURRENT_USER\\Software]\n\"Kept\"=\"unclosed\n";
    const std::string alsoDamaged = damaged + "[broken\n";
    auto exists = [](const std::string& path) { return std::ifstream(path).good(); };
    HKEY key = nullptr;
    DWORD size = 0;
    // The calls are stored as functions because each has to run inside the loop, on a damaged file
    // planted just before it.
    struct Case {
        const char* what;
        std::function<LSTATUS()> call;
    };
    const Case cases[] = {
        {"open", [&] { return RegOpenKeyExW(HKEY_CURRENT_USER, u"Software", 0, KEY_READ, &key); }},
        {"query",
            [&] {
                return RegQueryValueExW(
                    HKEY_CURRENT_USER, u"Kept", nullptr, nullptr, nullptr, &size);
            }},
        {"set", [&] { return SetText(HKEY_CURRENT_USER, u"New", u"value"); }},
        {"create",
            [&] {
                return RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\New", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
            }},
        {"delete", [&] { return RegDeleteKeyW(HKEY_CURRENT_USER, u"Software"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copies left by the previous case are removed, so that this case's first damaged file
        // gets the plain .damaged name again. On the first pass there is nothing to remove, and
        // the result is ignored.
        std::remove(File("HKCU.reg.damaged").c_str());
        std::remove(File("HKCU.reg.damaged-2").c_str());
        regtest::WriteFile(File("HKCU.reg"), damaged);
        EXPECT_EQ(c.call(), ERROR_REGISTRY_CORRUPT) << "the call that finds the damage fails";
        EXPECT_EQ(regtest::ReadFile(File("HKCU.reg.damaged")), damaged) << "kept whole";

        // The root starts again empty; a second damaged file does not replace the first.
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, u"New", u"value"), ERROR_SUCCESS);
        // The value from the damaged file is gone from the registry; its text lives on only in the
        // copy set aside.
        EXPECT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, u"Kept", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
        // The file is replaced behind the registry's back, after a successful save. The next set
        // has to notice this and fail, where a save from cached data would overwrite the new file.
        regtest::WriteFile(File("HKCU.reg"), alsoDamaged);
        EXPECT_EQ(SetText(HKEY_CURRENT_USER, u"New", u"value"), ERROR_REGISTRY_CORRUPT);
        EXPECT_EQ(regtest::ReadFile(File("HKCU.reg.damaged")), damaged);
        EXPECT_EQ(regtest::ReadFile(File("HKCU.reg.damaged-2")), alsoDamaged);
        // The damaged file was moved and not copied, so there is no HKCU.reg until the next
        // successful change writes one.
        EXPECT_FALSE(exists(File("HKCU.reg")));
    }
    EXPECT_EQ(SetText(HKEY_CLASSES_ROOT, u"x", u"y"), ERROR_SUCCESS) << "other roots go on";

    // A root that cannot be written keeps its damaged file in place, and every call fails.
    regtest::WriteFile(File("HKLM.reg"), damaged);
    Reopen(RegistryMachineAccess::ReadOnly);
    // Two calls, because a writable root fails once and then starts again empty, while this one
    // has to go on reporting the damage.
    for (int call = 0; call < 2; ++call) {
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software", 0, KEY_READ, &key),
            ERROR_REGISTRY_CORRUPT);
    }
    EXPECT_EQ(regtest::ReadFile(File("HKLM.reg")), damaged);
    EXPECT_FALSE(exists(File("HKLM.reg.damaged")));
}

TEST_F(RegistryApi, FolderComesFromTheEnvironment)
{
    testsupport::TempDir other;
    struct Case {
        const char* what;
        std::optional<std::string> registryFolder; // none: unset
        std::string expectedFile;
    };
    // Both variables point at the same folder in the first case, and the file's place shows which
    // one won: directly in the folder for the registry variable, in its pandrik subfolder for the
    // config folder. The files differ, so the first case cannot satisfy the second.
    const Case cases[] = {
        {"the registry variable", other.Path(), other.File("HKCU.reg")},
        {"the user's config folder", std::nullopt, other.File("pandrik/HKCU.reg")},
    };
    {
        testsupport::ScopedVariable registryFolder(kRegistryFolderVariable, std::nullopt);
        const testsupport::ScopedVariable configHome("XDG_CONFIG_HOME", other.Path());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            registryFolder.Set(c.registryFolder);
            // The fixture's SetUp has already set a folder explicitly, and the previous case has
            // used another. The reset makes the next call choose its folder from the variables as
            // they are now.
            PlatformResetForTests();
            ASSERT_EQ(SetText(HKEY_CURRENT_USER, u"Where", u"here"), ERROR_SUCCESS);
            EXPECT_NE(regtest::ReadFile(c.expectedFile).find("\"Where\"=\"here\""), std::string::npos);
        }
    }
    // This reset stands outside the block, after the scoped variables have ended, so that the
    // folder chosen from them is not carried into later tests.
    PlatformResetForTests();
}

} // namespace
