// Settings, UI strings and language files of the update center.

#include "updater/UpdateSettings.h"

#include "tests/support/Sandbox.h"
#include "tests/support/ScopedVariable.h"
#include "tests/updater/OrbundTestFiles.h"
#include "tools/langfiles/LangFileWriter.h"
#include "updater/UpdateCheck.h"

#include "platform/base/Locale.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/reg/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace orbund;
using namespace orbundtest;

namespace {

// Leaves the sandbox's sample data out; tests that need registry values seed them themselves.
testsupport::Sandbox::Options NoData()
{
    testsupport::Sandbox::Options options;
    options.sampleData = false;
    return options;
}

// Writes a small language file for one code, with two dialog texts and two strings. Three of the
// texts end in the code, so a test sees from "Check en" which file answered, and string 32786 is
// the caller's own text.
void WriteLanguage(const std::string& folder, const std::string& code, const std::string& title,
    const std::string& string32786)
{
    LanguageFileSource source;
    source.title = title;
    // In table 0 the control's number stands before the dialog's: {231, 103} comes back from
    // DialogText(103, 231). Control 0 is the dialog's own caption.
    source.tables[0].push_back({0, 103, "Offer " + code});
    source.tables[0].push_back({231, 103, "Choose " + code});
    // Table 2 holds the texts that String() finds by their number alone.
    source.tables[2].push_back({32786, 0, string32786});
    source.tables[2].push_back({201, 0, "Check " + code});
    WriteBytes(folder + "/lang/Orbund-" + code + ".lng", BuildLanguageFile(source));
}

// Reads a value straight from the registry instead of through Settings, so a test sees what Write
// really stored. The two markers in angle brackets keep a missing key and a missing value apart in
// a failed comparison.
std::string Registry(HKEY root, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<no key>";
    char16_t data[512] = {};
    // In bytes, with the last char16_t held back: 1022 of 1024 are offered, so the zero from the
    // initialiser still ends the text when the stored data has no NUL.
    DWORD size = sizeof data - 2;
    DWORD type = 0;
    const LSTATUS status
        = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return "<none>";
    EXPECT_EQ(type, DWORD(REG_SZ));
    // The size comes back in bytes and counts the NUL: "15" takes 6 bytes, so the index is 6 / 2 -
    // 1 = 2.
    EXPECT_EQ(data[size / 2 - 1], u'\0'); // stored with its NUL
    return WideToUtf8(data);
}

} // namespace

TEST(OrbundSettings, ValuesDefaultsAndTheirWayBack)
{
    testsupport::Sandbox sandbox(NoData());
    const std::string program = sandbox.Root() + "/program";
    std::filesystem::create_directories(program);
    const std::u16string folder = u"C:\\pdk\\updates\\";
    // DirDown stands in both hives with different folders, so the folder read tells which hive
    // won. Long and Fits lie on either side of the size limit: with the NUL they take 129 and 128
    // bytes.
    ASSERT_TRUE(sandbox.Seed({
        {REG_SZ, HKEY_LOCAL_MACHINE, kSettingsKey, u"DirDown", u"C:\\machine\\"},
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"DirDown", folder},
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Options", u"0"},
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Long", std::u16string(128, u'x')},
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Fits", std::u16string(127, u'y')},
    }));
    Settings settings;
    settings.Read(program);
    EXPECT_EQ(settings.DownloadFolder(), "C:\\pdk\\updates\\"); // HKCU wins, backslashes intact
    EXPECT_EQ(settings.OptionBits(), 15); // "0" behaves as missing
    EXPECT_FALSE(settings.Get("Long")); // 128 bytes and its NUL do not fit
    EXPECT_EQ(settings.Get("Fits")->size(), 127u);
    EXPECT_EQ(settings.GetNumber("NextChk"), 0);
    settings.SetNumber("NextChk", 1700000000);
    ASSERT_TRUE(settings.Write());
    EXPECT_EQ(Registry(HKEY_CURRENT_USER, u"DirDown"), "C:\\pdk\\updates\\");
    // Write stores the value in force, not the one it found: the seeded "0" was read as the
    // default 15, and 15 replaces it.
    EXPECT_EQ(Registry(HKEY_CURRENT_USER, u"Options"), "15");
    EXPECT_EQ(Registry(HKEY_CURRENT_USER, u"NextChk"), "1700000000");
    // A second object has only the registry to read from, so what the first one still holds in
    // memory cannot hide a value that was not written.
    Settings again;
    again.Read(program);
    EXPECT_EQ(again.DownloadFolder(), "C:\\pdk\\updates\\");
    EXPECT_EQ(again.GetNumber("NextChk"), 1700000000);
}

// A number counts only when the whole text is one. Reading just the leading digits would give 7
// and 1700000000 here, which differ from the expected defaults 15 and 0. A leading minus sign is
// part of the number.
TEST(OrbundSettings, NumbersWithTrailingCharactersAreNotNumbers)
{
    testsupport::Sandbox sandbox(NoData());
    const std::string program = sandbox.Root() + "/program";
    std::filesystem::create_directories(program);
    ASSERT_TRUE(sandbox.Seed({
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Options", u"7x"},
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"NextChk", u"1700000000 days"},
        {REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"Whole", u"-42"},
    }));
    Settings settings;
    settings.Read(program);
    EXPECT_EQ(settings.OptionBits(), 15); // as bad as a missing value: the default
    EXPECT_EQ(settings.GetNumber("NextChk"), 0);
    EXPECT_EQ(settings.GetNumber("Whole"), -42);
}

TEST(OrbundSettings, TheDefaultDownloadFolder)
{
    testsupport::Sandbox sandbox(NoData());
    const std::string program = sandbox.Root() + "/program";
    std::filesystem::create_directories(program);
    // The call also creates the folder it names: only the program folder was made above, yet the
    // next check finds "updates" in it.
    EXPECT_EQ(DefaultDownloadFolder(program), program + "/updates");
    EXPECT_TRUE(std::filesystem::is_directory(program + "/updates"));
    // A program folder where no "updates" can be made (it lies under a file): the cache folder.
    WriteFile(sandbox.Root() + "/file", "x");
    const std::string cache = sandbox.Root() + "/cache";
    {
        const testsupport::ScopedVariable cacheHome("XDG_CACHE_HOME", cache);
        // A directory cannot be created below a regular file, whatever rights the test runs with,
        // so this reliably forces the fallback. The cache folder does not exist yet either; the
        // call has to make the whole path.
        EXPECT_EQ(DefaultDownloadFolder(sandbox.Root() + "/file/program"), cache + "/kelvor/updates");
    }
    EXPECT_TRUE(std::filesystem::is_directory(cache + "/kelvor/updates"));
}

// The order is the saved ActLang, then what the country adds, then "en" as the last resort, with
// no code listed twice. So "de" with 43 gives de, ge, en, while "cz" with 420 gives cz only once.
// An ActLang such as "toolong" is dropped.
TEST(OrbundSettings, LanguageCandidates)
{
    struct Case {
        // Null means that no ActLang is seeded at all.
        const char16_t* active;
        // 0 and 999 add no language, and 44 adds nothing beyond "en".
        int country;
        std::vector<std::string> candidates;
    };
    const Case cases[] = {
        {nullptr, 0, {"en"}},
        {nullptr, 999, {"en"}},
        {nullptr, 420, {"cz", "en"}},
        {nullptr, 33, {"fr", "en"}},
        {nullptr, 44, {"en"}},
        {u"de", 43, {"de", "ge", "en"}},
        {u"cz", 420, {"cz", "en"}},
        {u"toolong", 0, {"en"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        // Each case gets its own sandbox, or a case without an ActLang could find the one seeded
        // before it.
        testsupport::Sandbox sandbox(NoData());
        if (c.active) {
            ASSERT_TRUE(
                sandbox.Seed({{REG_SZ, HKEY_CURRENT_USER, kSettingsKey, u"ActLang", c.active}}));
        }
        LocaleSetCountryForTests(c.country);
        Settings settings;
        settings.Read(sandbox.Root());
        EXPECT_EQ(LanguageCandidates(settings), c.candidates);
    }
    // The country set for the tests is not tied to the loop's objects, so it is put back for the
    // tests that follow.
    LocaleSetCountryForTests(0);
}

TEST(OrbundSettings, LanguageFilesAndStrings)
{
    testsupport::TempDir dir;
    const std::string program = dir.Path();
    UiLanguage none;
    // Load returns the code of the file it took, and an empty string when none loads. String()
    // then answers from the built-in texts.
    EXPECT_EQ(none.Load(program, {"de", "en"}), "");
    EXPECT_EQ(none.String(201), u"Check for updates");
    EXPECT_EQ(none.String(32781), u"Error");
    EXPECT_EQ(none.String(32799), u"The update server could not be reached.");
    EXPECT_EQ(none.String(32786), u"No updates are available for the installed products.");
    EXPECT_EQ(none.String(32798), u"Please close these programs first:");
    EXPECT_EQ(none.String(32787), u""); // no built-in text: no box

    WriteLanguage(program, "en", "English", "No updates");
    WriteLanguage(program, "fr", "Francais", "Rien");
    // A damaged German file: its header's check byte spoilt.
    WriteLanguage(program, "de", "Deutsch", "Keine");
    std::string damaged = ReadFile(program + "/lang/Orbund-de.lng");
    // Adding one changes the byte whatever it held, since the top value wraps round.
    damaged[116] = char(damaged[116] + 1);
    WriteFile(program + "/lang/Orbund-de.lng", damaged);

    UiLanguage language;
    EXPECT_EQ(language.Load(program, {"de", "en"}), "en"); // the damaged one skipped
    EXPECT_EQ(language.String(32786), u"No updates");
    EXPECT_EQ(language.String(201), u"Check en");
    EXPECT_EQ(language.String(203), u"Exit"); // not in the file: built in
    EXPECT_EQ(language.DialogText(103, 0), u"Offer en");
    EXPECT_EQ(language.DialogText(103, 231), u"Choose en");
    // Unlike String(), DialogText() has no built-in text to fall back on: a dialog the file lacks
    // gives no value.
    EXPECT_FALSE(language.DialogText(105, 0));
    // No candidate's file: the first "Orbund-*.lng" that loads.
    UiLanguage fallback;
    EXPECT_EQ(fallback.Load(program, {"cz"}), "en");

    // The code passed in is listed first, so "fr" comes before "en" here.
    const auto available = AvailableLanguages(program, "fr");
    ASSERT_EQ(available.size(), 2u); // the damaged file is not listed
    EXPECT_EQ(available[0].code, "fr");
    EXPECT_EQ(available[0].name, u"Francais");
    EXPECT_EQ(available[1].code, "en");
}

// The language files the build makes from sample/orbund/: their strings and dialog texts reach
// the update center in English and German, and a damaged file falls back cleanly.
TEST(OrbundSettings, BuiltLanguageFiles)
{
    testsupport::TempDir dir;
    const std::string program = dir.Path();
    std::filesystem::create_directories(program + "/lang");
    // Works on copies, because the test later overwrites and removes these files.
    for (const char* code : {"en", "de"}) {
        const std::string name = std::string("/Orbund-") + code + ".lng";
        WriteFile(program + "/lang" + name, ReadFile(std::string(PDK_ORBUND_LANG) + name));
    }

    struct Case {
        std::string code;
        std::u16string check, about, noUpdates, settingsCaption, deleteFile;
        std::u16string oneNotVerified, severalNotVerified;
    };
    const Case cases[] = {
        {"en", u"Check for updates", u"About",
            u"No updates are available for the installed products.", u"Settings",
            u"Delete update file after update is installed",
            u"An update file could not be verified and was not installed.",
            u"Several update files could not be verified and were not installed."},
        {"de", u"Nach Updates suchen", u"\u00dcber",
            u"F\u00fcr die installierten Produkte gibt es keine Updates.", u"Einstellungen",
            u"Update-Datei nach der Installation l\u00f6schen",
            u"Eine Update-Datei konnte nicht gepr\u00fcft werden und wurde nicht installiert.",
            u"Mehrere Update-Dateien konnten nicht gepr\u00fcft werden und wurden nicht "
            u"installiert."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        UiLanguage language;
        // Load may take another language's file when the wanted one fails, so the code is checked
        // before the texts are compared.
        ASSERT_EQ(language.Load(program, {c.code}), c.code);
        EXPECT_EQ(language.String(201), c.check);
        EXPECT_EQ(language.String(204), c.about);
        EXPECT_EQ(language.String(32786), c.noUpdates); // the file's text before the built-in one
        EXPECT_EQ(language.DialogText(105, 0), c.settingsCaption);
        EXPECT_EQ(language.DialogText(105, 247), c.deleteFile);
        EXPECT_EQ(language.String(kStringNotVerified), c.oneNotVerified);
        EXPECT_EQ(language.String(kStringSeveralNotVerified), c.severalNotVerified);
        EXPECT_FALSE(language.DialogText(104, 0)); // the progress dialog's caption is the step's
    }
    const auto available = AvailableLanguages(program, "de");
    ASSERT_EQ(available.size(), 2u);
    EXPECT_EQ(available[0].name, u"Deutsch");
    EXPECT_EQ(available[1].name, u"English");

    // The German file damaged in each way the reader refuses: the other language takes over,
    // and with no other file the built-in texts stand.
    const std::string german = ReadFile(program + "/lang/Orbund-de.lng");
    const std::string english = ReadFile(program + "/lang/Orbund-en.lng");
    std::string spoilt = german;
    spoilt[116] = char(spoilt[116] + 1);
    std::string wrongType = german;
    wrongType[0] = 'X';
    // Half the file, a piece that ends before the check byte at 116, a changed check byte, a
    // changed first byte and an empty file.
    const std::string damages[] = {german.substr(0, german.size() / 2), german.substr(0, 100),
        spoilt, wrongType, std::string()};
    for (const std::string& damaged : damages) {
        SCOPED_TRACE(damaged.size());
        WriteFile(program + "/lang/Orbund-de.lng", damaged);
        // Written anew on each pass, because the end of the pass before removed it.
        WriteFile(program + "/lang/Orbund-en.lng", english);
        UiLanguage fallback;
        // Only "de" is asked for, so "en" comes from the search through the folder and not from
        // the candidates.
        EXPECT_EQ(fallback.Load(program, {"de"}), "en");
        EXPECT_EQ(fallback.String(201), u"Check for updates");
        EXPECT_EQ(AvailableLanguages(program, "de").size(), 1u);

        // Now the damaged file is the only one left, and neither candidate nor folder search can
        // supply a language.
        std::filesystem::remove(program + "/lang/Orbund-en.lng");
        UiLanguage none;
        EXPECT_EQ(none.Load(program, {"de", "en"}), "");
        EXPECT_EQ(none.String(201), u"Check for updates");
        EXPECT_EQ(none.String(32786), u"No updates are available for the installed products.");
        EXPECT_FALSE(none.DialogText(105, 0));
    }
}
