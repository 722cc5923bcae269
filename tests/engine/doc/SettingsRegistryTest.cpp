/*
 * Checks how the settings table is filled from the registry and how changed rows go back to it.
 * The registry calls are pointed at a temporary folder and a fresh table is created before each
 * test, since both are state that the calls share without passing it along. The tests then write
 * values under the machine or user root, load them into the table, and compare the rows, their
 * changed flags and what a save leaves under the user root. Values in the table are engine text,
 * with escapes for accented letters and doubled backslashes, while the registry holds plain
 * UTF-16.
 */
#include "engine/doc/SettingsRegistry.h"

#include "engine/doc/DocOptions.h"
#include "engine/doc/FolderSettings.h"
#include "engine/doc/SettingsTable.h"
#include "platform/base/WinError.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// The same path is used below both roots, so a machine value and a user value can meet in one row.
constexpr const char16_t* kKey = u"SOFTWARE\\Kelvor\\Pandrik\\5.0";

class SettingsRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegistrySetFolder(m_folder.Path());
        DocConfigCreate(31, {}, u"/opt/pdk/Pandrik");
    }

    // The bytes written are UTF-16 text whatever the type says, which lets a test store a value of
    // the wrong type. A failed ASSERT ends only this helper, not the test that called it.
    static void Put(
        HKEY root, const char16_t* name, const std::u16string& value, DWORD type = REG_SZ)
    {
        HKEY key = nullptr;
        ASSERT_EQ(
            RegCreateKeyExW(root, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        // The size is in bytes and counts the terminating zero.
        RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
            static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }

    // Reads past the settings table, straight from the key. A missing key and a missing value give
    // different answers, so a test can tell "nothing was created" from "this row was not written".
    static std::u16string Read(HKEY root, const char16_t* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return u"<no key>";
        std::array<char16_t, 2048> data {};
        // In bytes, not characters: 4096 for the 2048 characters.
        DWORD size = sizeof(data);
        DWORD type = 0;
        const LSTATUS status = RegQueryValueExW(
            key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        RegCloseKey(key);
        return status == ERROR_SUCCESS ? std::u16string(data.data()) : u"<none>";
    }

    // A null result means that the table has no such row; a row with an empty value gives "".
    static std::string Get(const char* name, int index = 0)
    {
        const char* value = DocConfigGet(name, index);
        return value ? value : "<no row>";
    }

    testsupport::TempDir m_folder;
};

// The user key is loaded over the machine key: "ActLang" is "de" and then "cs", while "OptFind",
// which only the machine has, stays "BF". Loading must not set the changed flag, or the next save
// would copy machine values into the user's key.
TEST_F(SettingsRegistryTest, MachineThenUserWithoutMarkingRowsChanged)
{
    Put(HKEY_LOCAL_MACHINE, u"OptFind", u"BF");
    Put(HKEY_LOCAL_MACHINE, u"ActLang", u"de");
    Put(HKEY_LOCAL_MACHINE, u"Dict1", u"Sample:en:de");
    Put(HKEY_CURRENT_USER, u"ActLang", u"cs");
    // A value that is not text is passed over, so the row keeps its empty default.
    Put(HKEY_CURRENT_USER, u"ActFont", u"x", REG_BINARY);
    Put(HKEY_CURRENT_USER, u"UnknownRow", u"ignored");
    DocConfigLoadMachineAndUser(kKey, true);
    EXPECT_EQ(Get("OptFind"), "BF");
    EXPECT_EQ(Get("ActLang"), "cs");
    EXPECT_EQ(Get("Dict", 0), "Sample:en:de");
    EXPECT_EQ(Get("ActFont"), "");
    EXPECT_EQ(Get("OptRels"), "STUMCO*");
    for (const ConfigRow& row : DocConfigRows())
        EXPECT_EQ(row.flags, 0) << row.name;

    DocOptions options;
    OptLoadSettings(options);
    // B is bit 0 and F is bit 3, so "BF" gives 0x1 + 0x8 = 0x9.
    EXPECT_EQ(options.findMask, 0x9u);
    EXPECT_EQ(options.setCount, 1);

    // Nothing changed: nothing is written.
    DocConfigSaveRegistry(kKey, true);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"OptFind"), u"<none>");
}

// This row is joined, where others are replaced by the user's value. The second case shows that a
// folder counts as the same one with or without its closing backslash, and is then listed once.
TEST_F(SettingsRegistryTest, SoundFoldersOfMachineAndUserAreJoined)
{
    struct Case {
        const char16_t* machine;
        const char16_t* user;
        const char* folders;
    };
    const Case cases[] = {
        {u"M:\\snd", nullptr, "M:\\\\snd\\\\"},
        {u"M:\\snd", u"M:\\snd\\", "M:\\\\snd\\\\"},
        {u"M:\\snd", u"U:\\mine", "M:\\\\snd\\\\;U:\\\\mine\\\\"},
        {nullptr, u"U:\\mine", "U:\\\\mine\\\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folders);
        // Each case needs a registry and a table of its own, or values of the case before would
        // join in.
        testsupport::TempDir folder;
        RegistrySetFolder(folder.Path());
        DocConfigCreate(31, {}, u"");
        if (c.machine)
            Put(HKEY_LOCAL_MACHINE, u"DirWbx", c.machine);
        if (c.user)
            Put(HKEY_CURRENT_USER, u"DirWbx", c.user);
        DocConfigLoadMachineAndUser(kKey, true);
        std::array<char, 256> out {};
        EXPECT_STREQ(DocConfigGetDir("DirWbx", out), c.folders);
        EXPECT_EQ(DocConfigFindRow("DirWbx", 0)->flags, 0);
        DocConfigSet("ActLang", 0, "fr"); // something else changed: the join stays unwritten
        DocConfigSaveRegistry(kKey, true);
        // The user's value must come out exactly as it was put. Writing the join would store the
        // machine's folders as the user's own.
        EXPECT_EQ(Read(HKEY_CURRENT_USER, u"DirWbx"), c.user ? c.user : u"<none>");
    }
}

TEST_F(SettingsRegistryTest, ChangedRowsRoundTripThroughTheUserKey)
{
    // Nothing exists yet: the key path is made on the first save.
    DocConfigSet("Dict", 63, "Mine\\:Yours:en:de");
    DocConfigSet("DirUsr", 0, "/home/jos\\'e/W\\:orter\\\\");
    DocConfigSet("Hist", 0, "Haus;Baum");
    DocConfigSaveRegistry(kKey, true);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"DirUsr"), u"/home/jos\u00e9/W\u00f6rter\\");
    EXPECT_EQ(Read(HKEY_LOCAL_MACHINE, u"DirUsr"), u"<no key>");

    // A new table drops the values set above, so what is read below can only come from the
    // registry.
    DocConfigCreate(31, {}, u"");
    DocConfigLoadRegistry(HKEY_CURRENT_USER, kKey, true);
    EXPECT_EQ(Get("Dict", 63), "Mine\\:Yours:en:de");
    EXPECT_EQ(Get("DirUsr"), "/home/jos\\'e/W\\:orter\\\\");
    EXPECT_EQ(Get("Hist", 0), "Haus;Baum");
}

// A row takes at most 511 characters of engine text, counted after the escapes are made. The
// accented letter needs three, and 509 + 3 = 512 is one too many, so it is left out whole rather
// than cut inside its escape.
TEST_F(SettingsRegistryTest, LongValuesAreCutBetweenWholeCharacters)
{
    std::u16string plain(700, u'a');
    std::u16string accented = std::u16string(509, u'b') + u"\u00e9";
    Put(HKEY_CURRENT_USER, u"Hist1", plain);
    Put(HKEY_CURRENT_USER, u"Hist2", accented);
    DocConfigLoadRegistry(HKEY_CURRENT_USER, kKey, false);
    EXPECT_EQ(Get("Hist", 0), std::string(511, 'a'));
    EXPECT_EQ(Get("Hist", 1), std::string(509, 'b')); // "\\'e" does not fit whole after them

    DocConfigSet("Hist", 2, std::string(600, 'c').c_str());
    DocConfigSaveRegistry(kKey, false);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"Hist3"), std::u16string(511, u'c'));
}

// A key that does not exist and a null path both leave the table as created. Without a table, load
// and save do nothing, and the save does not even create the key.
TEST_F(SettingsRegistryTest, MissingKeysLeaveDefaults)
{
    DocConfigLoadRegistry(HKEY_CURRENT_USER, u"SOFTWARE\\Nobody", true);
    DocConfigLoadRegistry(HKEY_CURRENT_USER, nullptr, true);
    EXPECT_EQ(Get("OptFind"), "BMF");
    DocConfigFree();
    DocConfigLoadRegistry(HKEY_CURRENT_USER, kKey, true);
    DocConfigSaveRegistry(kKey, true);
    EXPECT_EQ(Read(HKEY_CURRENT_USER, u"OptFind"), u"<no key>");
}

} // namespace
