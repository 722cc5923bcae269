// The text actions as tables: formats from scripts through the typed formatter (texts only, no
// reading past the arguments), the bounds of the results, joining, "%A", character sets.

#include "engine/doc/SettingsTable.h"
#include "tests/skin/ActionLibraryFixture.h"

#include <gtest/gtest.h>

namespace {

using actiontest::Narrow;

// Runs script actions by name with lists of named text parameters and compares what comes back, as
// narrow text, with the expected string. The string actions need no state of their own, so they
// run from a table and two bound checks. The application actions read folders and a language
// setting, so their fixture creates a settings table first, and their test depends on the order of
// its calls.
class StringActions : public actiontest::ActionTest {
};

TEST_F(StringActions, FormattingTakesTextsOnly)
{
    // "<null>" as a result stands apart from an empty string: joining nothing gives the first,
    // "#name;Open" the second.
    struct Case {
        const WCHAR* action;
        actiontest::Params params;
        std::string result;
    };
    // Numbered arguments end at the first gap: with argument1 and argument3 only, "%s%s" gives
    // "a", and joining string1 and string3 gives "ab". StringReplace works on single characters,
    // not on the word: in "abcabd" each of a, b and c becomes x and d stays, hence "xxxxxd".
    // Without a replacement the text is unchanged.
    const std::vector<Case> cases {
        {u"StringFormat1", {{u"string", u"[%s]"}, {u"argument", u"word"}}, "[word]"},
        {u"StringFormat1", {{u"string", u"[%S]"}, {u"argument", u"word"}}, "[word]"},
        {u"StringFormat1", {{u"string", u"[%5s]"}, {u"argument", u"ab"}}, "[   ab]"},
        {u"StringFormat", {{u"string", u"%s-%S"}, {u"argument1", u"a"}, {u"argument2", u"b"}}, "a-b"},
        {u"StringFormat", {{u"string", u"[%5s]"}, {u"argument1", u"ab"}}, "[   ab]"},
        {u"StringFormat", {{u"string", u"[%-5s|]"}, {u"argument1", u"ab"}}, "[ab   |]"},
        {u"StringFormat", {{u"string", u"%.2s"}, {u"argument1", u"abcdef"}}, "ab"},
        {u"StringFormat", {{u"string", u"100%%"}}, "100%"},
        {u"StringFormat", {{u"string", u"a%nb"}, {u"argument1", u"x"}}, "a%nb"},
        {u"StringFormat", {{u"string", u"%p"}}, "%p"},
        {u"StringFormat", {{u"string", u"%d"}, {u"argument1", u"12"}}, "0"},
        {u"StringFormat", {{u"string", u"%s|%s|%s"}, {u"argument1", u"a"}}, "a||"},
        {u"StringFormat", {{u"string", u"%s%s"}, {u"argument1", u"a"}, {u"argument3", u"c"}}, "a"},
        {u"StringConcat", {{u"string1", u"ab"}, {u"string3", u"cd"}}, "ab"},
        {u"StringConcat", {{u"string1", u"ab"}, {u"string2", u"cd"}}, "abcd"},
        {u"StringConcat", {}, "<null>"},
        {u"StringParamFormat", {{u"string", u"%A and %A"}, {u"application", u"Pandrik"}}, "Pandrik and Pandrik"},
        {u"StringParamFormat", {{u"string", u"50%x %A"}}, "50x A"},
        {u"StringKelvor2Locale", {{u"string", u"same"}}, "same"},
        {u"StringLocale2Kelvor", {}, "<null>"},
        {u"StringReplace", {{u"string", u"abcabd"}, {u"find", u"abc"}, {u"replace", u"x"}}, "xxxxxd"},
        {u"StringReplace", {{u"string", u"abc"}, {u"find", u"ab"}, {u"replace", u"yz"}}, "yzc"},
        {u"StringReplace", {{u"string", u"abc"}, {u"find", u"a"}}, "abc"},
        {u"StringDiscardChars", {{u"string", u"a-b c-d"}, {u"discard", u"- "}}, "abcd"},
        {u"StringLocalize", {{u"string", u"#12;Open"}}, "Open"},
        {u"StringLocalize", {{u"string", u"#name;Open"}}, ""},
        {u"StringLocalize", {{u"string", u"Plain"}, {u"length", u"0"}}, "Plain"},
        {u"StringLocalize", {{u"string", u"Plain"}, {u"length", u"99999999999"}}, "Plain"},
    };
    for (const Case& c : cases) {
        // The message names the action and its first parameter, so a failing row can be found;
        // rows without parameters must not index params[0].
        EXPECT_EQ(Run(c.action, c.params), c.result)
            << Narrow(c.action) << " " << Narrow(c.params.empty() ? u"" : c.params[0].second);
    }
    // "%5s" with StringFormat1 does not fit its buffer of format + argument + 1: "%S" replaced.
    EXPECT_EQ(Run(u"StringFormat1", {{u"string", u"[%10s]"}, {u"argument", u"ab"}}), "[%10s]");
    // The bound here is 7 + 2 + 1 = 10 units, but the padded result needs 13 characters, so only
    // "%S" is filled in and "%10s" stays as written. "[%5s]" in the table just fits: 5 + 2 + 1 = 8
    // holds 7 characters and the terminator.
    EXPECT_EQ(Run(u"StringFormat1", {{u"string", u"%S:%10s"}, {u"argument", u"ab"}}), "ab:%10s");
}

TEST_F(StringActions, NinetyNineArgumentsAndTheBound)
{
    // The format takes the first slot now and is filled in after the loop, which builds it
    // alongside the arguments.
    actiontest::Params params {{u"string", u""}};
    std::u16string format;
    std::string expected;
    for (int i = 1; i <= 100; ++i) {
        const std::string digits = std::to_string(i);
        params.emplace_back(u"argument" + std::u16string(digits.begin(), digits.end()), u"x");
        format += u"%s";
        if (i <= 99)
            expected += "x";
    }
    params[0].second = format;
    EXPECT_EQ(Run(u"StringFormat", params), expected); // the hundredth is not taken

    // The bound grows with the arguments: 8192 units for the format alone, and 8192 + 3 = 8195
    // with "abc". The 9000 letters exceed both, so the size shows the cut.
    const std::u16string wide(9000, u'w');
    const std::string result = Run(u"StringFormat", {{u"string", wide}});
    EXPECT_EQ(result.size(), 8192u);
    const std::string withArgument = Run(u"StringFormat", {{u"string", wide + u"%s"}, {u"argument1", u"abc"}});
    EXPECT_EQ(withArgument.size(), 8195u);
}

} // namespace

namespace {

class AppActions : public actiontest::ActionTest {
protected:
    AppActions()
    {
        const std::vector<ConfigRow> rows {{0, "ActLang", "de"}, {0, "", ""}};
        DocConfigCreate(31, rows, u"");
    }
    // The settings are reached without a handle, so each test's table has to be freed before the
    // next test creates its own.
    ~AppActions() override { DocConfigFree(); }
};

// Each folder is read before it is set, to pin the null result, so the reads must stay ahead of
// the setters. The program folder comes back as given, while the working folder gains a closing
// backslash.
TEST_F(AppActions, FoldersLanguageAndSplash)
{
    EXPECT_EQ(Run(u"AppGetApplicationFolder", {}), "<null>");
    m_script.SetProgramFolder(u"/opt/pandrik/");
    EXPECT_EQ(Run(u"AppGetApplicationFolder", {}), "/opt/pandrik/");
    EXPECT_EQ(Run(u"AppGetWorkingFolder", {}), "<null>");
    Run(u"AppSetWorkingFolder", {{u"folder", u"/tmp/work"}});
    EXPECT_EQ(Run(u"AppGetWorkingFolder", {}), "/tmp/work\\");
    const char* lang = DocConfigGet("ActLang", 0);
    EXPECT_EQ(Run(u"AppGetCurrentLang", {}), lang ? lang : ""); // the setting as stored
    // Without a localisation object or a splash screen nothing happens.
    EXPECT_EQ(Run(u"AppChangeLocalization", {{u"localization", u"en"}, {u"localizationIndex", u"1"}}), "<null>");
    EXPECT_EQ(Run(u"AppShowSplashScreen", {{u"timeOut", u"3"}}), "<null>");
    EXPECT_EQ(Run(u"AppHideSplashScreen", {}), "<null>");
}

} // namespace
