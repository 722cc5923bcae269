// The server's settings: loaded once and kept, the folders it derives, the active set and
// language, the language file it reads for its hosts, and the user dictionaries saved at the end.

#include "tests/comserver/TessilInProcess.h"

#include "comserver/server/TessilIds.h"

#include "engine/dict/DictionarySet.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"
#include "engine/doc/UserItems.h"
#include "engine/files/UserDictFormat.h"
#include "engine/user/UserDictionary.h"

#include "platform/base/Utf.h"
#include "platform/com/Automation.h"
#include "platform/fs/FaultInjection.h"
#include "tests/support/DataFixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using tessiltest::TessilInProcess;
using testsupport::RegistrySeed;

// Puts registry values into a sandbox, has the in-process server load them, and compares the
// results as seen through the settings table, the word object's options and the language strings.
// Cases that seed the registry do so before the first load or InitData, because loaded settings
// are kept and a later change there would go unseen. Every successful InitData is paired with a
// DoneData: the open set is shared between objects, and the last close saves the user dictionaries
// and ends the settings.
std::string Setting(const char* name)
{
    const char* value = DocConfigGet(name, 0);
    return value ? value : "<none>";
}

// Makes a text value under the product key; only the root differs between a machine setting and a
// user setting.
RegistrySeed Text(HKEY root, const char16_t* name, std::u16string value)
{
    return RegistrySeed {REG_SZ, root, kProductKey, name, std::move(value)};
}

TEST_F(TessilInProcess, TheSoundFoldersOfBothRootsAreJoinedOnlyWhenTheyDiffer)
{
    struct Case {
        std::u16string machine;
        std::u16string user;
        std::string expected;
    };
    // Equal folders come out once and unchanged. Different ones are joined machine first: "/one"
    // and "/two" each gain two backslash characters, with a semicolon between them. An empty
    // machine folder adds neither separator nor semicolon.
    const Case cases[] = {
        {u"/wbx", u"/wbx", "/wbx"},
        {u"/one", u"/two", "/one\\\\;/two\\\\"}, // each a folder (an escaped separator)
        {u"", u"/two", "/two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.machine) + " + " + WideToUtf8(c.user));
        // A fresh start for each case, since settings that were already loaded would answer with
        // the previous case's folders.
        Start({});
        ASSERT_TRUE(m_sandbox->Seed({Text(HKEY_LOCAL_MACHINE, u"DirWbx", c.machine),
            Text(HKEY_CURRENT_USER, u"DirWbx", c.user)}));
        ServerLoadSettings();
        EXPECT_EQ(Setting("DirWbx"), c.expected);
    }
}

TEST_F(TessilInProcess, TheUserFolderDefaultsToTheDocumentsFolderElseTheProgramFolder)
{
    Start({}, false);
    const char16_t* shellFolders = u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    ASSERT_TRUE(m_sandbox->Seed({{REG_SZ, HKEY_CURRENT_USER, shellFolders, u"Personal", u"/home/ann/Documents"}}));
    ServerLoadSettings();
    EXPECT_EQ(Setting("DirUsr"), "/home/ann/Documents/Pandrik/");

    // A value that cannot be read as text: the program folder's "user".
    Start({}, false);
    // The value exists under the right name but as a number, so this tests the type check and not
    // a missing value.
    ASSERT_TRUE(m_sandbox->Seed({{REG_DWORD, HKEY_CURRENT_USER, shellFolders, u"Personal", u"", 7}}));
    ServerLoadSettings();
    EXPECT_EQ(Setting("DirUsr"), m_sandbox->ProductFolder() + "/user\\\\");

    // A folder the user chose stays.
    Start({}, false);
    // The chosen folder is expected back exactly, with no product subfolder added.
    ASSERT_TRUE(m_sandbox->Seed({Text(HKEY_CURRENT_USER, u"DirUsr", u"/mine/")}));
    ServerLoadSettings();
    EXPECT_EQ(Setting("DirUsr"), "/mine/");
}

TEST_F(TessilInProcess, AnActiveSetOutOfRangeFallsBackToTheFirst)
{
    // Below the range, not a number, past the last set, and finally a value that may be valid. For
    // "1" only the range is checked; the other three must give index 0.
    for (const char16_t* active : {u"-1", u"abc", u"99", u"1"}) {
        SCOPED_TRACE(WideToUtf8(active));
        Start({});
        ASSERT_TRUE(m_sandbox->Seed({Text(HKEY_CURRENT_USER, u"ActDict", active)}));
        tessiltest::WordPtr word = MakeWord();
        ASSERT_GE(word->InitData(u""), 0);
        EXPECT_GE(word->Options().activeSet, 0);
        EXPECT_LT(word->Options().activeSet, word->Options().setCount);
        if (std::u16string_view(active) != u"1") {
            EXPECT_EQ(word->Options().activeSet, 0);
        }
        // Closes the set before the next round starts, so that round's InitData has to read the
        // newly seeded value.
        word->DoneData();
    }
}

TEST_F(TessilInProcess, NoDictionaryGivesANegativeResultAndLeavesNothingOpen)
{
    testsupport::Sandbox::Options options;
    options.sampleData = false;
    Start(options);
    tessiltest::WordPtr word = MakeWord();
    EXPECT_LT(word->InitData(u""), 0);
    EXPECT_FALSE(word->IsOpen());
    // A failed InitData must not count as a user of the set, which is why no DoneData follows it
    // here.
    EXPECT_EQ(ServerSetUsers(), 0);
    std::int32_t index = 7;
    EXPECT_EQ(word->EntrFind(u"house", &index), -1);
}

TEST_F(TessilInProcess, TheLanguageIsTwoLettersElseEnglish)
{
    // Case is folded, so "DE" gives "de". A wrong length or a digit gives "en"; "deu" is rejected
    // and not cut down to "de".
    const struct {
        const char16_t* value;
        const char* expected;
    } cases[] = {{u"de", "de"}, {u"DE", "de"}, {u"x", "en"}, {u"e1", "en"}, {u"deu", "en"}, {u"", "en"}};
    for (const auto& c : cases) {
        Start({});
        ASSERT_TRUE(m_sandbox->Seed({Text(HKEY_CURRENT_USER, u"ActLang", c.value)}));
        // No explicit load comes first: asking for the language must be enough to bring in the
        // seeded value.
        EXPECT_EQ(ServerLanguage(), c.expected) << WideToUtf8(c.value);
    }
}

TEST_F(TessilInProcess, SettingsAreLoadedOnceAndKeptWhileTheSetIsOpen)
{
    tessiltest::WordPtr word = MakeWord();
    ASSERT_GE(word->InitData(u""), 0);
    // This value exists only in memory, so a reload during any of the following calls would lose
    // it and the check after RunPandrik would fail.
    DocConfigSet("WinWord", 0, "1,2,3,4"); // changed, not saved yet
    VARIANT folder = Buffer(600);
    word->DirPdk(OutText(&folder));
    EXPECT_EQ(std::u16string(folder.bstrVal), Utf8ToWide(m_sandbox->ProductFolder() + "/"));
    VariantClear(&folder);
    word->RunPandrik(u""); // no main program here: the start fails at once
    EXPECT_EQ(Setting("WinWord"), "1,2,3,4");
    word->DoneData();
    EXPECT_FALSE(DocConfigExists()) << "the last DoneData ends the settings";
}

TEST_F(TessilInProcess, ADamagedLanguageFileGivesNoStrings)
{
    const LanguageFileSource source = testsupport::StringsSource(
        "English", {{63001, "Look up"}, {63007, "Open"}});
    const struct {
        const char* what;
        testsupport::LanguageDamage damage;
        long count;
    } cases[] = {
        {"sound", testsupport::LanguageDamage::None, 2},
        {"body length past the file", testsupport::LanguageDamage::BodyPastFile, 0},
        {"counts beyond the body", testsupport::LanguageDamage::CountsPastBody, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testsupport::WriteBytes(m_sandbox->ProductFolder() + "/lang/pdk-en.lng",
            testsupport::LanguageFile(source, c.damage)));
        tessiltest::WordPtr word = MakeWord();
        VARIANT out = Buffer(600);
        EXPECT_EQ(word->LangRsrc(u"QE", OutText(&out)), c.count);
        // The strings follow each other, each with its own terminator, and one more ends the list:
        // 7 + 1 + 4 + 1 + 1 = 14 characters. The length is given because the literal holds zeros
        // inside. With no strings, a single terminator is expected.
        const std::u16string expected = c.count ? std::u16string(u"Look up\0Open\0\0", 14) : std::u16string(1, u'\0');
        EXPECT_EQ(std::u16string(out.bstrVal, expected.size()), expected);
        VariantClear(&out);
    }
    // A last text without its end is read up to the end of the data and no further.
    {
        ASSERT_TRUE(testsupport::WriteBytes(m_sandbox->ProductFolder() + "/lang/pdk-en.lng",
            testsupport::LanguageFile(source, testsupport::LanguageDamage::TruncatedText)));
        tessiltest::WordPtr word = MakeWord();
        VARIANT out = Buffer(600);
        const long count = word->LangRsrc(u"QE", OutText(&out));
        const std::u16string first(out.bstrVal);
        EXPECT_EQ(first, u"Look up");
        // The cut text may be counted or dropped; its content is checked only when it is counted.
        if (count == 2) {
            // The second text starts just after the first one's terminator, at 7 + 1 = 8.
            const std::u16string second(out.bstrVal + first.size() + 1);
            // True when the second text is a beginning of "Open": "Op" passes, while "Opx" would
            // mean characters from beyond the data.
            EXPECT_EQ(std::u16string(u"Open").rfind(second, 0), 0u) << WideToUtf8(second);
        }
        VariantClear(&out);
    }
    // No file at all.
    std::remove((m_sandbox->ProductFolder() + "/lang/pdk-en.lng").c_str());
    tessiltest::WordPtr word = MakeWord();
    VARIANT out = Buffer(20);
    EXPECT_EQ(word->LangRsrc(u"QE", OutText(&out)), 0);
    EXPECT_EQ(out.bstrVal[0], u'\0');
    VariantClear(&out);
}


// The last DoneData saves the user dictionaries; changes a dictionary's own file does not take are
// kept whole in a copy in "Pandrik/" of the user's documents folder, never over a file there, and
// both files are named on standard error; the own file stays as it was.
TEST_F(TessilInProcess, ChangesTheUserFileDoesNotTakeAtTheLastCloseAreKeptInACopyAndNamed)
{
    // The engine's flags are global to the process, so they are saved here and put back at the end
    // for the tests that follow.
    const std::uint8_t flags = DictEngineConfig().flags;
    DictEngineConfig().flags |= kConfigAddUserSlot | kConfigCreateUserFiles;
    const std::string documents = m_sandbox->ProductFolder() + "/documents";
    const std::string keptIn = documents + "/Pandrik/";
    std::filesystem::create_directories(keptIn);
    // Occupies the first name a copy would take, which forces the numbered name "(unsaved 2)".
    std::ofstream(keptIn + "ende-usr (unsaved).udx", std::ios::binary) << "theirs";
    ASSERT_TRUE(m_sandbox->Seed({{REG_SZ, HKEY_CURRENT_USER,
        u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", u"Personal",
        Utf8ToWide(documents)}}));
    std::filesystem::create_directories(m_sandbox->ProductFolder() + "/user");
    const std::string own = m_sandbox->ProductFolder() + "/user/ende-usr.udx";
    const std::string copy = keptIn + "ende-usr (unsaved 2).udx";
    // A file that does not exist reads as empty, so the comparisons also work before the own file
    // is first written.
    const auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Item id 0 means the item could not be added. The display text carries an explicit extra
    // terminator. A failed assertion leaves only this lambda, not the test.
    const auto add = [](CPdkWord& word, std::u16string_view headword) {
        DictContext& context = word.Options().context;
        const std::uint32_t id = UsrAddItem(context, kSlotUser);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(UsrSetItemText(context, id, headword, "e",
            std::u16string(headword) + std::u16string(1, u'\0'), u"=eins\r\n"));
    };

    // The order matters: the first pass stores "alpha" in the own file, the second adds "beta" and
    // fails to save. The copy must then hold both, which shows it is the whole dictionary and not
    // just the changes.
    for (const bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "the own file takes the changes" : "the disk is full");
        tessiltest::WordPtr first = MakeWord();
        tessiltest::WordPtr second = MakeWord();
        ASSERT_GE(first->InitData(u""), 0);
        ASSERT_GE(second->InitData(u""), 0);
        const std::string before = bytes(own);
        // The pattern matches names ending in "ende-usr.ud~" only, so saving the own file fails
        // while a copy named "ende-usr (unsaved 2)" can still be written.
        if (!takes)
            FsFaultAdd(
                {FsOperation::Write, u"*ende-usr.ud~", ERROR_DISK_FULL, kFaultAlways, std::nullopt});
        // Added through the first object although the second closes last, so the save must cover
        // changes made through either one.
        add(*first, takes ? u"alpha" : u"beta");
        first->DoneData(); // another object still holds the set: nothing is saved yet
        testing::internal::CaptureStderr();
        second->DoneData();
        const std::string errors = testing::internal::GetCapturedStderr();
        // Faults are lifted before the checks, so they cannot affect the file access that follows
        // or the next test.
        FsFaultClear();
        EXPECT_EQ(ServerSetUsers(), 0);
        if (takes) {
            EXPECT_EQ(errors, "");
            EXPECT_NE(bytes(own), before);
            EXPECT_FALSE(std::filesystem::exists(copy));
            continue;
        }
        EXPECT_EQ(bytes(own), before) << "the own file as it was";
        EXPECT_EQ(bytes(keptIn + "ende-usr (unsaved).udx"), "theirs");
        EXPECT_NE(errors.find(own), std::string::npos) << errors;
        EXPECT_NE(errors.find(copy), std::string::npos) << errors;
        UserDictionary kept;
        ASSERT_TRUE(UsrOpen(kept, copy.c_str(), kUserTypeDictionary));
        EXPECT_NE(UsrFindItem(kept, "alpha"), 0u);
        EXPECT_NE(UsrFindItem(kept, "beta"), 0u);
    }
    DictEngineConfig().flags = flags;
}

} // namespace
