// The command-line host end to end: `tessil-lookup` run as a process on the build tree's program
// folder, with the server registered into a sandbox registry (or not).

#include "tests/comserver/TessilFixture.h"

#include "platform/base/Utf.h"
#include "platform/reg/Registry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using tessiltest::ProgramRun;
using tessiltest::RunProgram;

// Starts with nothing registered: a test calls Register itself, which lets the same fixture show
// the host without a server.
class TessilLookup : public tessiltest::TessilServer {
protected:
    // The arguments go into the command line unquoted, so the caller does any quoting: "house ''"
    // passes two words, the second of them empty. A run that hangs is ended after 60 seconds and
    // fails the test by its exit status instead of blocking it.
    ProgramRun Lookup(const std::string& arguments, const std::string& input = "")
    {
        // Its own runtime folder: no main program of another run takes a word.
        return RunProgram("HOME='" + m_home.Path() + "' XDG_RUNTIME_DIR='" + m_home.Path()
                + "' PANDRIK_BACKEND=headless PDK_REGISTRY_DIR='" + m_registry.Path() + "'",
            "timeout 60 " PDK_TESSIL_LOOKUP " " + arguments, input);
    }
    // Home and runtime folder in one, so the child finds neither the settings nor the running
    // programs of the user who runs the tests.
    testsupport::TempDir m_home;
};

TEST_F(TessilLookup, PrintsTheHeadwordAndTranslationsOfEachWord)
{
    Register();
    struct Case {
        const char* what;
        std::string arguments;
        std::string input;
        int status;
        std::string output;
    };
    // Status 0 needs every word to be a headword; a nearest headword or an empty argument turns it
    // into 1, even when other words of the same run were found.
    const Case cases[] = {
        {"a word found", "house", "", 0, "house\tHaus; Gebäude; Publikum; Saal\n"},
        {"only a nearest headword", "hous", "", 1, ""},
        {"German from standard input, the other direction", "-d de", "Haus\n", 0,
            "Haus\thouse; building; home\n"},
        // UTF-8 in and out: "Schl\u00FCssel" and "Haust\u00FCr" byte for byte.
        {"German umlauts from standard input", "-d de", "Schl\xC3\xBCssel\nHaust\xC3\xBCr\n", 0,
            "Schl\xC3\xBCssel\tkey\nHaust\xC3\xBCr\tfront door\n"},
        {"a German umlaut as an argument", "-d de K\xC3\xA4se", "", 0, "K\xC3\xA4se\tcheese\n"},
        {"at most one word", "-f 1 house", "", 0, "house\tHaus\n"},
        // A script's empty variable looks nothing up: not a success.
        {"an empty word among the arguments", "house ''", "", 1,
            "house\tHaus; Gebäude; Publikum; Saal\n"},
        {"blank lines of standard input are passed over", "", "\nhouse\n\n", 0,
            "house\tHaus; Gebäude; Publikum; Saal\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = Lookup(c.arguments, c.input);
        EXPECT_EQ(run.exitCode, c.status) << run.errors;
        // An empty expectation means "not compared", not "prints nothing": "hous" does print a
        // line, which is looked at after the loop.
        if (!c.output.empty()) {
            EXPECT_EQ(run.output, c.output);
        }
    }
    // The tab separates headword and translations, so finding it shows that a result line was
    // printed. The remark that the word is no headword goes to the error stream and leaves the
    // output in its usual form.
    const ProgramRun nearest = Lookup("hous");
    EXPECT_NE(nearest.output.find('\t'), std::string::npos) << "the nearest headword is printed";
    EXPECT_NE(nearest.errors.find("\"hous\" is not a headword; the nearest is \""), std::string::npos)
        << nearest.errors;
}

TEST_F(TessilLookup, AWordThatReachesNoMainProgramIsAFailure)
{
    Register();
    // The product folder the server starts the main program from holds none.
    testsupport::TempDir product;
    HKEY key = nullptr;
    // Overrides the product folder with an empty one, so the server is found and loaded but has no
    // main program to start.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"SOFTWARE\\Kelvor\\Pandrik\\5.0", 0, nullptr, 0,
                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    const std::u16string folder = Utf8ToWide(product.Path() + "/");
    // The size is in bytes and includes the terminating NUL, hence one unit more than the text and
    // two bytes a unit.
    RegSetValueExW(key, u"DirPdk", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
        DWORD((folder.size() + 1) * 2));
    RegCloseKey(key);
    ProgramRun run = Lookup("-s house");
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    EXPECT_NE(run.errors.find("\"house\" was not handed over: the main program did not start"),
        std::string::npos)
        << run.errors;

    // A word longer than the main program takes is refused before anything starts.
    run = Lookup("-s " + std::string(254, 'a'));
    // 254 letters are one more than the limit of 253. The product folder is still the empty one,
    // so status 1 instead of 3 shows that the length was checked before any attempt to start the
    // main program.
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find("is too long to hand over (at most 253 characters)"), std::string::npos)
        << run.errors;
}

TEST_F(TessilLookup, AFoundAndAMissingWordTogetherGiveStatusOne)
{
    Register();
    const ProgramRun run = Lookup("", "house\nxqzxqz\n");
    // One missing word is enough for status 1, yet the found word is still printed, and first,
    // because it came first in the input.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output.rfind("house\t", 0), 0u) << run.output;
}

TEST_F(TessilLookup, AWordPastTheLastHeadwordGetsTheLastOne)
{
    Register();
    // The sample's English headwords end with "yellow"; the first of them ("apple") is not near.
    ProgramRun run = Lookup("zzz");
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    // Searching backwards from position 0 can match at the very start or not at all, so this tests
    // for a prefix and leaves the translations open.
    EXPECT_EQ(run.output.rfind("yellow\t", 0), 0u) << run.output;
    EXPECT_NE(
        run.errors.find("\"zzz\" is not a headword; the nearest is \"yellow\""), std::string::npos)
        << run.errors;
    // A word with headwords of its first letter gets one of them.
    run = Lookup("yz");
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(run.output.rfind("y", 0), 0u) << run.output;
}

TEST_F(TessilLookup, CodesThatNoDictionaryHasAreAnError)
{
    Register();
    // "enxx" begins with a code that would do alone; the unknown second half must refuse the pair
    // instead of being ignored.
    for (const char* codes : {"xx", "enxx"}) {
        SCOPED_TRACE(codes);
        const ProgramRun run = Lookup(std::string("-d ") + codes + " house");
        EXPECT_EQ(run.exitCode, 2) << run.errors;
        EXPECT_EQ(run.output, "");
        EXPECT_NE(run.errors.find("no installed dictionary has the language codes \"" + std::string(codes) + "\""),
            std::string::npos)
            << run.errors;
    }
}

TEST_F(TessilLookup, AnUnavailableServerIsNamedOnOneLine)
{
    // Nothing is registered yet. The message has to give both the command that registers the
    // library and the key that was looked for.
    ProgramRun run = Lookup("house");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.errors.find("pdkregsvr " PDK_PROGRAM_FOLDER "/syst/Tessil.dll"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("HKEY_CLASSES_ROOT\\Tessil.PdkWord"), std::string::npos);

    Register();
    HKEY key = nullptr;
    // Now the class is registered but its library is missing. The default value of InprocServer32,
    // written under a null name, holds the path, and the message must name that path so the user
    // sees which file was expected.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (std::u16string(kPdkWordClassKey) + u"\\InprocServer32").c_str(),
                  0, KEY_ALL_ACCESS, &key),
        ERROR_SUCCESS);
    const std::u16string nowhere = u"/nonexistent/syst/Tessil.dll";
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(nowhere.c_str()),
        DWORD((nowhere.size() + 1) * 2));
    RegCloseKey(key);
    run = Lookup("house");
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.errors.find("/nonexistent/syst/Tessil.dll"), std::string::npos) << run.errors;
}

TEST_F(TessilLookup, UsageErrorsHelpAndVersion)
{
    // The expected output is a prefix. For the rows with an empty one that comparison holds for
    // whatever is printed, so those rows test the status.
    const struct {
        std::string arguments;
        int status;
        std::string output;
    } cases[] = {
        {"--bogus", 2, ""},
        {"-f many house", 2, ""},
        {"-d", 2, ""},
        {"house -f", 2, ""},
        {"--help", 0, "usage: tessil-lookup"},
        {"--version", 0, "tessil-lookup "},
    };
    for (const auto& c : cases) {
        const ProgramRun run = Lookup(c.arguments);
        EXPECT_EQ(run.exitCode, c.status) << c.arguments << ": " << run.errors;
        EXPECT_EQ(run.output.rfind(c.output, 0), 0u) << c.arguments << ": " << run.output;
        // These two rows end in an option that takes a value, one with the option alone and one
        // with it after a word.
        if (c.arguments == "-d" || c.arguments == "house -f") {
            EXPECT_NE(run.errors.find(" needs a value"), std::string::npos) << run.errors;
        }
    }
}

} // namespace
