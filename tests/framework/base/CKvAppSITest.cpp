/*
 * Exercises CKvAppSI: its variables and action handlers, the reading of action parameters,
 * configuration macros, the skin container, the working folder and the interface language. The
 * parameter readers GetActionParamInt and GetActionParamBool are free functions that go through
 * the object given to CKvAppSI::Set, so tests that use them set one first. That pointer, the
 * localization hooks, the diagnostic sink and the process's current folder outlive a single test,
 * so what one test leaves behind can reach the next. Most checks run from case tables, with
 * SCOPED_TRACE naming the failing row.
 */
#include "framework/base/CKvAppSI.h"

#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/TextCopies.h"
#include "platform/fs/FileApi.h"
#include "tests/framework/base/FakeConfig.h"
#include "tests/framework/base/FakeEngine.h"
#include "tests/framework/base/SkinFixture.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The script engine's part, as an upper layer plugs it in: expressions are "1+1" only.
class ScriptWithExpressions : public CKvAppSI {
public:
    // The text arrives without its leading "?", so "?1+1" is compared as "1+1". A null result
    // means the evaluation failed, and the parameter readers then fall back to the caller's
    // default.
    WCHAR* EvaluateExpression(const WCHAR* expression, void*) override
    {
        return std::u16string_view(expression) == u"1+1" ? DuplicateWide(u"2") : nullptr;
    }
};

// Only the address of this handler matters: the test compares the registered pointer with it and
// never runs it.
WCHAR* Echo(CKvMapStringToPtr*, void*)
{
    return DuplicateWide(u"echo");
}

// The vector owns the parameters and the map holds plain pointers to them. Holding them by
// unique_ptr keeps each address fixed while the vector grows, so earlier map entries stay valid.
struct ParamMap {
    CKvMapStringToPtr map {20};
    std::vector<std::unique_ptr<CKvActionParam>> params;
    // A null value still makes an entry under the name. The readers treat it like a name that is
    // not in the map: both give the default.
    void Add(const WCHAR* name, const WCHAR* value)
    {
        params.push_back(std::make_unique<CKvActionParam>(value));
        map.SetAt(name, params.back().get());
    }
};

TEST(CKvAppSI, KeepsVariablesActionsAndFolders)
{
    CKvAppSI script;
    // Holds only if no earlier test in the process left a current object set.
    EXPECT_EQ(CKvAppSI::Get(), nullptr);
    CKvAppSI::Set(&script);
    EXPECT_EQ(CKvAppSI::Get(), &script);
    script.SetVariable(u"name", u"value");
    script.SetVariable(u"name", u"other");
    script.SetVariable(u"name", nullptr); // changes nothing
    // Integers are kept as decimal text, so -5 reads back through GetVariable as "-5".
    script.SetVariableInt(u"error", -5);
    EXPECT_EQ(std::u16string(script.GetVariable(u"name")), u"other");
    EXPECT_EQ(std::u16string(script.GetVariable(u"error")), u"-5");
    script.FreeVariable(u"name");
    EXPECT_EQ(script.GetVariable(u"name"), nullptr);
    EXPECT_EQ(script.GetVariable(nullptr), nullptr);

    script.RegisterAction(u"Echo", Echo);
    EXPECT_EQ(script.GetActionHandler(u"Echo"), &Echo);
    // Handler names are matched with case, and the empty name below is not registered at all.
    EXPECT_EQ(script.GetActionHandler(u"echo"), nullptr);
    script.RegisterAction(u"", Echo);
    EXPECT_EQ(script.GetActionHandler(u""), nullptr);

    // A folder that ends in neither separator gets a backslash, even when its path is written with
    // slashes. A closing slash or backslash is kept as it is, so nothing is doubled.
    script.SetWorkingFolder(u"/home/user");
    EXPECT_EQ(script.m_workingFolder, u"/home/user\\");
    script.SetWorkingFolder(u"C:\\work\\");
    EXPECT_EQ(script.m_workingFolder, u"C:\\work\\");
    script.SetWorkingFolder(u"/tmp/");
    EXPECT_EQ(script.m_workingFolder, u"/tmp/");
}

TEST(CKvAppSI, EvaluatesParameters)
{
    ScriptWithExpressions script;
    CKvAppSI::Set(&script);
    script.SetVariableInt(u"count", 7);
    ParamMap params;
    params.Add(u"literal", u" 42");
    params.Add(u"variable", u"$count");
    params.Add(u"expression", u"?1+1");
    params.Add(u"bad", u"?nonsense");
    params.Add(u"yes", u"YES");
    params.Add(u"word", u"maybe");
    params.Add(u"none", nullptr);
    params.Add(u"ok", u"OK");
    params.Add(u"on", u"on");
    params.Add(u"two", u"2");
    params.Add(u"trailing", u"12abc");
    params.Add(u"huge", u"-9999999999999999999999999999999999999999");
    params.Add(u"empty", u"");

    struct Case {
        const char16_t* name;
        INT integer;
        bool flag;
    };
    // The defaults passed below are -1 and true, values that a parsed text here does not give by
    // accident: "maybe" yields 0 and false, so it was read, while "?nonsense" yields -1 and true,
    // so it fell back. For the flag only the yes-words count: "YES" and "OK" are true, but "on"
    // and the number 2 are false.
    const Case cases[] = {
        {u"literal", 42, false},
        {u"variable", 7, false},
        {u"expression", 2, false},
        {u"bad", -1, true},
        {u"yes", 0, true},
        {u"word", 0, false},
        {u"none", -1, true},
        {u"missing", -1, true},
        {u"ok", 0, true},
        {u"on", 0, false},
        {u"two", 2, false},
        {u"trailing", 12, false},
        {u"huge", INT_MIN, false},
        {u"empty", 0, false}, // a value, not an absent one: no digits, and no yes-word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        EXPECT_EQ(GetActionParamInt(-1, &params.map, c.name, nullptr), c.integer);
        EXPECT_EQ(GetActionParamBool(true, &params.map, c.name, nullptr), c.flag);
    }
    // Without a map, or below without a current CKvAppSI, even a plain literal is not read and the
    // default comes back.
    EXPECT_EQ(GetActionParamInt(-1, nullptr, u"literal", nullptr), -1);
    CKvAppSI::Set(nullptr);
    EXPECT_EQ(GetActionParamInt(-1, &params.map, u"literal", nullptr), -1);
}

// Filled by the sink that the next test installs. It is a global because the sink's lambda
// captures nothing.
std::vector<std::string> g_paramLines;

// Integer parameters: a value without a digit and one beyond 32 bits reach the installed sink with
// the parameter's name and value; what reads as a number, the empty text and blanks do not.
TEST(CKvAppSI, ReportsIntegerParametersThatAreNoNumbers)
{
    ScriptWithExpressions script;
    CKvAppSI::Set(&script);
    g_paramLines.clear();
    SetActionParamDiagnosticSink([](const std::string& subject, const std::string& reason) {
        g_paramLines.push_back(subject + ": " + reason);
    });
    ParamMap params;
    struct Case {
        const char16_t* name;
        const char16_t* value;
        INT integer;
        const char* line; // nullptr: no report
    };
    // The case table keeps bare pointers into these two strings, so they must be declared before
    // it and live as long as it does.
    const std::u16string forty(40, u'9');
    const std::u16string minusForty = u"-" + forty;
    const Case cases[] = {
        {u"letters", u"abc", 0, "parameter \"letters\" value \"abc\": not a number, read as 0"},
        {u"sign", u" -", 0, "parameter \"sign\" value \" -\": not a number, read as 0"},
        {u"forty", forty.c_str(), INT_MAX,
            "parameter \"forty\" value \"9999999999999999999999999999999999999999\": beyond the "
            "32-bit range, clamped"},
        {u"lowest", u"-2147483648", INT_MIN, nullptr},
        {u"below", minusForty.c_str(), INT_MIN, "beyond the 32-bit range, clamped"},
        {u"trailing", u"12abc", 12, nullptr},
        {u"empty", u"", 0, nullptr},
        {u"blanks", u"   ", 0, nullptr},
        {u"expression", u"?1+1", 2, nullptr},
    };
    for (const Case& c : cases)
        params.Add(c.name, c.value);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        // Cleared for every case, so the count of one below belongs to this read alone.
        g_paramLines.clear();
        EXPECT_EQ(GetActionParamInt(-1, &params.map, c.name, nullptr), c.integer);
        if (!c.line) {
            // The streamed message is evaluated only when the check fails, so front() is not
            // called on an empty vector.
            EXPECT_TRUE(g_paramLines.empty()) << g_paramLines.front();
            continue;
        }
        ASSERT_EQ(g_paramLines.size(), 1u);
        // A substring match lets a row give just the reason, as "below" does, instead of the whole
        // line with its forty digits.
        EXPECT_NE(g_paramLines[0].find(c.line), std::string::npos) << g_paramLines[0];
    }
    // Absent parameters take the default without a word; without a sink nothing is written.
    g_paramLines.clear();
    EXPECT_EQ(GetActionParamInt(-7, &params.map, u"missing", nullptr), -7);
    SetActionParamDiagnosticSink(nullptr);
    // Text that is no number still reads as 0, not as the default -1; removing the sink silences
    // the report but does not change the value.
    EXPECT_EQ(GetActionParamInt(-1, &params.map, u"letters", nullptr), 0);
    EXPECT_TRUE(g_paramLines.empty());
    CKvAppSI::Set(nullptr);
}

TEST(CKvAppSI, ResolvesConfigurationMacros)
{
    CKvAppSI script;
    struct Case {
        const char* what;
        std::u16string name;
        INT size;
        std::u16string expected;
    };
    const Case cases[] = {
        {"strings first", u"CONF_title", 64, u"Strings title"},
        {"then application", u"CONF_vendor", 64, u"Vendor"},
        {"absent key writes nothing", u"CONF_none", 64, u"untouched"},
        {"registry key", u"App_Registry", 64, u"Software\\Pandrik"},
        {"other text is copied", u"LOC_x/y", 64, u"LOC_x/y"},
        {"cut to the buffer", u"CONF_title", 6, u"Strin"},
        {"copy cut to the buffer", u"plain text", 4, u"pla"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hooks and values are set afresh for each case, so no row depends on what an earlier one
        // left.
        SetLocalizationHooks(fakeconfig::Hooks());
        fakeconfig::Values()
            = {{u"strings|title", u"Strings title"}, {u"application|title", u"Application title"},
                {u"application|vendor", u"Vendor"}, {u"application|reg_key", u"Software\\Pandrik"}};
        // The nine letters of "untouched" are ended by the zero at index 9, and the '#' tail makes
        // the buffer 79 units long. With the largest size, 64, there are still 15 units behind the
        // limit that would show an overrun.
        std::u16string buffer = u"untouched" + std::u16string(70, u'#');
        buffer[9] = 0;
        const std::u16string before = buffer;
        script.ResolveConfMacro(c.name.c_str(), buffer.data(), c.size);
        EXPECT_EQ(std::u16string(buffer.c_str()), c.expected);
        // The size counts the closing zero: with 6, "Strings title" is cut to the five letters
        // "Strin".
        const auto size = static_cast<std::size_t>(c.size);
        EXPECT_EQ(buffer.substr(size), before.substr(size)); // nothing written past size
    }
    SetLocalizationHooks({});
    WCHAR buffer[8] = u"keep";
    script.ResolveConfMacro(u"CONF_title", buffer, 8); // no configuration store yet
    EXPECT_EQ(std::u16string(buffer), u"keep");
    // A null name is accepted and leaves the buffer alone.
    script.ResolveConfMacro(nullptr, buffer, 8);
    EXPECT_EQ(std::u16string(buffer), u"keep");

    EXPECT_EQ(script.GetMainObject(), nullptr);
}

TEST(CKvAppSI, ResolvesConfigurationMacrosInEightBitText)
{
    CKvAppSI script;
    struct Case {
        const char* what;
        std::string name;
        INT size;
        std::string expected;
    };
    // The expected bytes hold for a code page in which U+00EF is the single byte EF. Size 11 then
    // fits "Strings t", that byte and the closing zero exactly, so the cut is counted in converted
    // bytes.
    const Case cases[] = {
        {"strings first, in the system code page", "CONF_title", 64, "Strings t\xeftle"},
        {"then application", "CONF_vendor", 64, "Vendor"},
        {"absent key writes nothing", "CONF_none", 64, "untouched"},
        {"registry key", "App_Registry", 64, "Software\\Pandrik"},
        {"other text is copied", "LOC_x/y", 64, "LOC_x/y"},
        {"cut to the buffer", "CONF_vendor", 4, "Ven"},
        {"cut in the code page", "CONF_title", 11, "Strings t\xef"},
        {"copy cut to the buffer", "plain text", 4, "pla"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLocalizationHooks(fakeconfig::Hooks());
        fakeconfig::Values() = {{u"strings|title", u"Strings t\u00eftle"},
            {u"application|vendor", u"Vendor"}, {u"application|reg_key", u"Software\\Pandrik"}};
        std::string buffer = "untouched" + std::string(70, '#');
        buffer[9] = 0;
        const std::string before = buffer;
        script.ResolveConfMacroA(c.name.c_str(), buffer.data(), c.size);
        EXPECT_EQ(std::string(buffer.c_str()), c.expected);
        const auto size = static_cast<std::size_t>(c.size);
        EXPECT_EQ(buffer.substr(size), before.substr(size)); // nothing written past size
    }
    SetLocalizationHooks({});
}

TEST(CKvAppSI, AppendsVariablesAndGivesUnsetOnesAsEmptyText)
{
    CKvAppSI script;
    // Appending to a name that has no value yet creates the variable.
    script.AppendVariable(u"v", u"ab");
    script.AppendVariable(u"v", u"cd");
    EXPECT_EQ(std::u16string(script.GetVariable(u"v")), u"abcd");
    // The stored text itself may be appended: the copy is taken before the old text goes.
    script.AppendVariable(u"v", script.GetVariable(u"v"));
    EXPECT_EQ(std::u16string(script.GetVariable(u"v")), u"abcdabcd");
    script.AppendVariable(nullptr, u"x");
    // An unset variable evaluates to empty text, not to null, so callers can tell it from an
    // expression that failed.
    CKvActionParam unset(u"$nothing");
    const KvWideText value(script.EvaluateParam(&unset, nullptr));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(std::u16string(value.get()), u"");
}

TEST(CKvAppSI, OpensTheSkinContainerAndKeepsTheProgramTexts)
{
    testsupport::TempDir temp;
    // Both containers hold the same file, so reading it proves that a container was opened; the
    // five bytes of "found" are the size checked below.
    const std::vector<skinfixture::SkinFile> files = {{"probe", "found", nullptr}};
    skinfixture::BuildContainer(temp, "Pandrik", files);
    skinfixture::BuildContainer(temp, "prog", files);
    CKvAppSI script;
    EXPECT_EQ(script.GetSkinName(), u"skin");
    EXPECT_FALSE(script.IsPatchedSkin());
    struct Case {
        const char* what;
        std::u16string folderText;
        std::u16string skinName;
        std::u16string directory;
    };
    const std::u16string root = temp.WidePath();
    // A folder text ending in a separator leads to the container "Pandrik" inside it. Otherwise
    // the last name's extension is replaced, so "prog.d" leads to "prog.mbx". The loader's
    // directory is the plain joining of folder text, skin name and a backslash, which is why the
    // second row expects "prog.dmine".
    const Case cases[] = {
        {"the product's container", root + u"/", u"skin", root + u"/skin\\"},
        {"an extension replaced by .mbx", root + u"/prog.d", u"mine", root + u"/prog.dmine\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Folder and skin name must be set before the container is opened, since the loader's
        // directory is built from both.
        script.SetProgramFolder(c.folderText.c_str());
        script.SetSkinName(c.skinName.c_str());
        EXPECT_TRUE(script.OpenSkinContainer());
        auto* loader = dynamic_cast<CKvDirMBXLoader*>(script.GetSkinLoader());
        ASSERT_NE(loader, nullptr);
        EXPECT_EQ(loader->GetDirectory(), c.directory);
        BYTE buffer[16] = {};
        INT size = 0;
        EXPECT_TRUE(loader->ReadFile(u"probe", nullptr, buffer, &size, sizeof buffer));
        EXPECT_EQ(size, 5);
    }
    // Lending a loader lets the owned one go.
    script.SetSkinLoader(nullptr);
    EXPECT_EQ(script.GetSkinLoader(), nullptr);
    // The mark is looked for in the program path with case: "_patched" counts and "_Patched" does
    // not.
    script.SetProgramPath(u"/opt/Pandrik_patched/pandrik");
    EXPECT_TRUE(script.IsPatchedSkin());
    script.SetProgramPath(u"/opt/Pandrik_Patched/pandrik");
    EXPECT_FALSE(script.IsPatchedSkin());
}

TEST(CKvAppSI, WorkingFolderCanBecomeTheCurrentFolder)
{
    testsupport::TempDir temp;
    CKvAppSI script;
    WCHAR before[512] = {};
    GetCurrentDirectoryW(512, before);
    // With false the folder is only stored; with true, further down, it also becomes the current
    // folder of the whole process.
    script.SetWorkingFolder(temp.WidePath().c_str(), false);
    WCHAR current[512] = {};
    GetCurrentDirectoryW(512, current);
    EXPECT_EQ(std::u16string(current), std::u16string(before));
    script.SetWorkingFolder(temp.WidePath().c_str(), true);
    EXPECT_EQ(script.m_workingFolder, temp.WidePath() + u"\\");
    GetCurrentDirectoryW(512, current);
    std::u16string now(current);
    // The system may report the folder with or without a closing separator, so these are stripped
    // before comparing.
    while (!now.empty() && (now.back() == u'/' || now.back() == u'\\'))
        now.pop_back();
    EXPECT_EQ(now, temp.WidePath());
    // The current folder is shared by the whole process, so it is put back for the tests that
    // follow.
    SetCurrentDirectoryW(before);
}

std::string g_actLang;

// Stands in for the engine's setter and copies the text, so the test does not depend on how long
// the caller's buffer lives.
void StoreActLang(const char* text)
{
    g_actLang = text;
}

TEST(CKvAppSI, StoresTheInterfaceLanguage)
{
    EngineHooks hooks = fakeengine::Hooks();
    hooks.setActLang = StoreActLang;
    ScopedEngineHooks engine(hooks);
    SetActLangSetting(u"cz");
    EXPECT_EQ(g_actLang, "cz");
    // 2000 characters outside ASCII are far more than the limit checked below, and in an encoding
    // such as UTF-8 each takes two bytes. The text must therefore be cut by its converted length,
    // not by its count of characters.
    const std::u16string huge(2000, u'\u00e9');
    SetActLangSetting(huge.c_str());
    EXPECT_LT(g_actLang.size(), 510u);
}

} // namespace
