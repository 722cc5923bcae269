// The core script operations, run as the skin runs them: variables, results, events fired from
// scripts, expressions, programs, lookups and entries through a recording document, component
// texts, engine settings, volume, texts from the skin and URLs, and the mouse position.

#include "engine/doc/OptionLetters.h"
#include "engine/doc/SettingsTable.h"
#include "entryview/document/CKvDictDocumentI.h"
#include "entryview/window/CKvEntryWnd.h"
#include "platform/base/Random.h"
#include "platform/headless/Headless.h"
#include "skin/ops/KvCoreOperations.h"
#include "tests/skin/SkinFixture.h"
#include "toolkit/controls/CKvEdit.h"

#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace skintest {
namespace {

// Keeps one char for each UTF-16 unit, which is enough for the ASCII texts compared here.
std::string Narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

// A document that records what the operations ask of it.
class RecordingDocument : public CKvDictDocumentI {
public:
    void AlphaPrev(CKvBaseEntryWnd*) override {}
    void AlphaNext(CKvBaseEntryWnd*) override {}
    // The find option is read at the moment of the lookup. Translate may change it for the length
    // of the call and put it back, so a reading taken afterwards would miss the change.
    INT LookupWord(const WCHAR* word, INT a, INT b, INT c, INT d, INT e, INT f, INT g) override
    {
        std::ostringstream line;
        line << "lookup " << Narrow(word ? word : u"") << " " << a << " " << b << " " << c << " "
             << d << " " << e << " " << f << " " << g << " find=" << OptGetFlags("OptFind", kAlphabetFind);
        calls.push_back(line.str());
        return 1;
    }
    // Notes the two components and then passes everything on to the base class, so the override
    // adds a record without replacing the behaviour under test.
    INT TranslateWord(const WCHAR* word, CKvContainer* list, CKvContainer* output, INT fromDict,
        INT toDict, INT indexToShow, INT langId, INT homograph) override
    {
        // Gives "-" for a null component and "?" for one without a name.
        auto name = [](CKvContainer* component) {
            return component ? Narrow(component->GetName() ? component->GetName() : u"?") : "-";
        };
        targets.push_back(name(list) + " " + name(output));
        return CKvDictDocumentI::TranslateWord(
            word, list, output, fromDict, toDict, indexToShow, langId, homograph);
    }
    INT GetHeadword(WCHAR* buffer, INT size, INT) override
    {
        // Leaves an empty, terminated text, so a caller that reads the buffer finds no stale
        // content.
        if (size > 0)
            buffer[0] = 0;
        return 0;
    }
    INT GetEntryText(WCHAR* buffer, INT size, EntryId, INT, INT) override
    {
        if (size > 0)
            buffer[0] = 0;
        return 0;
    }
    bool HasSound(EntryId) override { return false; }
    INT GetSlotTableIndex() const override { return -1; }
    void SetSearchFlag(BYTE flag) override { calls.push_back("flag " + std::to_string(flag)); }
    void DrawEntry(EntryId id, CKvBaseEntryWnd* window, INT view, bool addHistory, bool noPlay) override
    {
        std::ostringstream line;
        // The id is written in hexadecimal because it packs the dictionary into its top byte and
        // the index below it; the stream goes back to decimal for the view number.
        line << "draw " << std::hex << id << std::dec << " " << (window ? Narrow(window->GetName() ? window->GetName() : u"") : "-")
             << " " << view << " " << addHistory << " " << noPlay;
        calls.push_back(line.str());
    }
    INT SetLookupDirection(INT direction) override
    {
        calls.push_back("direction " + std::to_string(direction));
        return 0;
    }
    // When sound is off the outputs are left untouched and only the return value tells the caller.
    bool GetVolumeRange(INT* low, INT* high) override
    {
        if (!sound)
            return false;
        *low = 10;
        *high = 90;
        return true;
    }
    bool GetVolumeOut(INT* volume) override
    {
        if (!sound)
            return false;
        *volume = m_volume;
        return true;
    }
    bool SetVolumeOut(INT volume) override
    {
        // A refused call keeps the stored volume as it was.
        if (!sound)
            return false;
        m_volume = volume;
        return true;
    }
    void Copy(CKvBaseEntryWnd*) override { }
    void Paste() override { }
    void Save(CKvBaseEntryWnd*, CKvContainer*) override { }
    INT GetEntryHead(WCHAR* buffer, INT size, INT) override
    {
        if (buffer && size > 0)
            buffer[0] = 0;
        return 0;
    }
    void PlayEntrySound(CKvBaseEntryWnd*, INT, INT) override { }
    void StopEntrySound() override { }
    void Record(CKvBaseEntryWnd*, INT, INT) override { }
    void LoadSearchOptions() override { }
    void HistoryPrev(CKvBaseEntryWnd*) override { }
    void HistoryNext(CKvBaseEntryWnd*) override { }

    std::vector<std::string> calls;
    std::vector<std::string> targets; // the list and output components of each skin lookup
    // Tests clear this to act as a document without a sound object; the three volume methods then
    // fail.
    bool sound = true;

private:
    INT m_volume = 40;
};

using Params = std::vector<std::pair<std::u16string, std::u16string>>;

// Combines a small settings table with the recording document. Google Test builds a new fixture
// object for each test, so settings and records changed by one test do not reach the next.
class CoreOperations : public SkinTest {
protected:
    CoreOperations()
    {
        // TestInt and TestStr are the rows that the settings test changes and reads back.
        const std::vector<ConfigRow> rows {{0, "TestInt", "7"}, {0, "TestStr", "abc"}, {0, "", ""}};
        DocConfigCreate(31, rows, u"");
        CKvDictDocumentI::SetCurrent(&m_document);
    }
    // The body runs while m_document still exists, so the pointer is cleared before the document
    // goes away, and the settings table is released after that.
    ~CoreOperations() override
    {
        CKvDictDocumentI::SetCurrent(nullptr);
        DocConfigFree();
    }

    // Runs the operation with literal parameters; its text, or "<null>".
    std::string Run(const WCHAR* name, const Params& params)
    {
        CKvAction action(nullptr, name, nullptr, nullptr);
        for (const auto& [key, value] : params)
            action.SetParam(key.c_str(), new CKvActionParam(value.c_str()));
        BYTE stop[8] = {};
        WCHAR* result = m_script.RunAction(&action, stop);
        // "<null>" keeps an operation that answers nothing apart from one that answers an empty
        // text; many expectations rest on that difference.
        const std::string text = result ? Narrow(result) : "<null>";
        KvFree(result);
        return text;
    }

    std::string Variable(const WCHAR* name) const
    {
        const WCHAR* value = m_script.GetVariable(name);
        return value ? Narrow(value) : "<unset>";
    }

    // Reads the engine's table directly, so a test can check a change without trusting the
    // operation that made it.
    static std::string Setting(const char* name)
    {
        const char* value = DocConfigGet(name, 0);
        return value ? value : "<none>";
    }

    RecordingDocument m_document;
};

// Follows one variable through setting, appending, replacing and freeing. SetVariable answers no
// text, so the effect is read from the script itself.
TEST_F(CoreOperations, VariablesAndResults)
{
    EXPECT_EQ(Run(u"SetVariable", {{u"name", u"v"}, {u"value", u"a"}, {u"append", u"true"}}), "<null>");
    EXPECT_EQ(Variable(u"v"), "a"); // appended to nothing: the text alone
    // "yes" switches appending on just as "true" did above.
    Run(u"SetVariable", {{u"name", u"v"}, {u"value", u"b"}, {u"append", u"yes"}});
    EXPECT_EQ(Variable(u"v"), "ab");
    Run(u"SetVariable", {{u"name", u"v"}, {u"value", u"c"}});
    EXPECT_EQ(Variable(u"v"), "c");
    Run(u"SetVariable", {{u"value", u"x"}}); // no name: nothing
    struct Case {
        Params params;
        const char* result;
    };
    // The comparison respects case, and neither a missing value nor an unset variable counts as
    // equal, even when the unset one is compared with an empty text.
    const std::vector<Case> equal {
        {{{u"name", u"v"}, {u"value", u"c"}}, "1"},
        {{{u"name", u"v"}, {u"value", u"C"}}, "0"},
        {{{u"name", u"v"}}, "0"},
        {{{u"name", u"unset"}, {u"value", u""}}, "0"},
    };
    for (const Case& c : equal)
        EXPECT_EQ(Run(u"IsVariableEqual", c.params), c.result);
    Run(u"FreeVariable", {{u"name", u"v"}});
    EXPECT_EQ(Variable(u"v"), "<unset>");

    // When both are given the number wins, and it lands in the script context rather than in the
    // returned text.
    Run(u"SetResult", {{u"number", u"12"}, {u"string", u"ignored"}});
    EXPECT_EQ(m_script.GetScriptContext(), 12);
}

// FireAction turns its parameters into script variables, fires the event named by "action", and
// frees the variables again. The recorder shows what was set during the firing, and Variable shows
// what is left afterwards.
TEST_F(CoreOperations, FireActionSetsFiresAndFrees)
{
    m_script.AddAction(toolkittest::MakeAction(u"ping", u"Record", u"app"));
    m_script.AddAction(toolkittest::MakeAction(u"ask", u"Ret", u"answer"));
    // Names the variables whose values the recorder keeps for each call; they have to be caught at
    // that time because they are gone when FireAction returns.
    m_recorder.watched = {u"x", u"action"};
    EXPECT_EQ(Run(u"FireAction", {{u"action", u"ping"}, {u"x", u"1"}}), "<null>");
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    EXPECT_EQ(m_recorder.calls[0].variables[u"x"], u"1");
    EXPECT_EQ(m_recorder.calls[0].variables[u"action"], u"ping");
    EXPECT_EQ(Variable(u"x"), "<unset>"); // freed after the firing

    // With sendResult: "1" when an action answered a text, nothing when none did.
    EXPECT_EQ(Run(u"FireAction", {{u"action", u"ask"}, {u"sendResult", u"true"}}), "1");
    // The variable that carries the answer must not remain set after the firing.
    EXPECT_EQ(Variable(u"this_result"), "<unset>");
    EXPECT_EQ(Run(u"FireAction", {{u"action", u"ping"}, {u"sendResult", u"true"}}), "<null>");
    EXPECT_EQ(Run(u"FireAction", {{u"x", u"1"}}), "<null>"); // no event name

    // On a component: its own table hears the event, the application's does not.
    ASSERT_EQ(Parse("<skin><frame name=\"F\"><panel name=\"P\">"
                    "<action trigger=\"ping\" action=\"Record\"><actionParam name=\"tag\" value=\"panel\"/></action>"
                    "</panel></frame></skin>"),
        0);
    // The earlier firings of "ping" are still recorded, so they are dropped before the next one is
    // counted.
    m_recorder.calls.clear();
    Run(u"FireAction", {{u"action", u"ping"}, {u"onComponent", u"P"}, {u"x", u"2"}});
    // The application's table also has an action for "ping", so a count of two would mean that the
    // event reached both tables.
    ASSERT_EQ(m_recorder.calls.size(), 1u);
    // The tag comes from the panel's own action and proves which table answered.
    EXPECT_EQ(m_recorder.calls[0].tag, u"panel");
    EXPECT_EQ(m_recorder.calls[0].variables[u"x"], u"2");
    EXPECT_EQ(Variable(u"x"), "<unset>");
}

TEST_F(CoreOperations, EvaluateTakesTheAttributeTextAsItStands)
{
    EXPECT_EQ(Run(u"Evaluate", {{u"expression", u"4 * 5"}}), "20");
    // Without an expression the operation still answers a text, "-1", and not null.
    EXPECT_EQ(Run(u"Evaluate", {}), "-1");
    // "?1" is not read as an expression parameter first: the evaluator sees "?1" itself.
    WCHAR* direct = m_script.EvaluateExpression(u"?1", nullptr);
    // The comparison below reads this text, so a null result has to end the test here.
    ASSERT_TRUE(direct);
    EXPECT_EQ(Run(u"Evaluate", {{u"expression", u"?1"}}), Narrow(direct));
    KvFree(direct);
}

// Each run starts a small shell script that writes its arguments and its working directory to
// out.txt, which shows how the operation resolved the program, the arguments and the folder.
TEST_F(CoreOperations, RunStartsProgramsByAbsoluteAliasAndRelativeNames)
{
    const std::string script = m_temp.File("rec.sh");
    {
        // The inner block closes the stream, so the script is fully written before it is started.
        std::ofstream out(script);
        out << "#!/bin/sh\necho \"$@\" > \"" << m_temp.File("out.txt") << "\"\npwd >> \"" << m_temp.File("out.txt") << "\"\n";
    }
    // A file created through a stream has no execute permission, and the script could not be
    // started without it.
    chmod(script.c_str(), 0755);
    mkdir(m_temp.File("work").c_str(), 0755);
    // Reads the output and deletes the file, so every check sees only the run just before it. When
    // no program ran there is no file and the text is empty, which the last check relies on.
    const auto output = [&] {
        std::ifstream in(m_temp.File("out.txt"));
        std::stringstream text;
        text << in.rdbuf();
        std::remove(m_temp.File("out.txt").c_str());
        return text.str();
    };
    // This folder is the base for relative names and for the "#AppDir" alias used below.
    m_script.SetProgramFolder(m_temp.WidePath().c_str());
    const std::u16string absolute = m_temp.WideFile("rec.sh");
    const std::u16string work = m_temp.WideFile("work");
    // Waiting is essential: without it the output could be read before the script has written it.
    Run(u"Run", {{u"execute", absolute}, {u"arguments", u"one two"}, {u"workingDir", work}, {u"wait", u"true"}});
    EXPECT_EQ(output(), "one two\n" + m_temp.File("work") + "\n");
    // Both the program and the working directory are relative here, and both are found under the
    // program folder.
    Run(u"Run", {{u"execute", u"rec.sh"}, {u"arguments", u"rel"}, {u"workingDir", u"work"}, {u"wait", u"true"}});
    EXPECT_EQ(output(), "rel\n" + m_temp.File("work") + "\n");
    Run(u"Run", {{u"execute", u"#AppDir/rec.sh"}, {u"arguments", u"alias"}, {u"workingDir", work}, {u"wait", u"true"}});
    EXPECT_EQ(output(), "alias\n" + m_temp.File("work") + "\n");
    Run(u"Run", {{u"arguments", u"none"}, {u"wait", u"true"}}); // nothing without a program
    EXPECT_EQ(output(), "");
}

// Translate splits the marks off the word, sets up the document and restores what it changed;
// DrawEntry packs its numbers into one entry id. The recorded lines fix the order of the calls as
// well as their arguments.
TEST_F(CoreOperations, TranslateAndDrawEntryReachTheDocument)
{
    // Starts from 2 so that a temporary change during the lookup and the return to the old value
    // can both be seen.
    OptSetFlags("OptFind", kAlphabetFind, 2);
    Run(u"Translate", {{u"word", u"house^3#12*n"}, {u"normalize", u"true"}, {u"langId", u"1"},
                          {u"both", u"true"}, {u"fromDict", u"4"}, {u"toDict", u"5"}});
    // Normalizing cuts "house^3#12*n" to "house" and passes the 3 after "^" as the homograph. The
    // search flag is lowered before the lookup and raised after it. With "both" the lookup sees
    // the find option as 3 instead of 2.
    EXPECT_EQ(m_document.calls, (std::vector<std::string> {"direction 1", "flag 0",
                                    "lookup house 4 5 -1 1 3 1 1 find=3", "flag 1"}));
    EXPECT_EQ(OptGetFlags("OptFind", kAlphabetFind), 2u); // the letters restored
    m_document.calls.clear();
    Run(u"Translate", {{u"word", u"tree^x"}, {u"indexToShow", u"2"}, {u"normalize", u"true"}});
    Run(u"Translate", {{u"word", u"a*b"}, {u"homographic", u"4"}});
    // In "tree^x" no number follows the "^", and the homograph becomes -2. Without "normalize" the
    // word "a*b" goes through whole, with the homograph 4 taken from its own parameter. Neither
    // call sets a direction.
    EXPECT_EQ(m_document.calls, (std::vector<std::string> {"flag 0", "lookup tree -1 -1 2 -1 -2 1 1 find=2",
                                    "flag 1", "flag 0", "lookup a*b -1 -1 -1 -1 4 1 1 find=2", "flag 1"}));

    ASSERT_EQ(Parse("<skin><frame name=\"F\"><entryWnd name=\"E\"/><panel name=\"P\"/></frame></skin>"), 0);
    // Drops the lookup lines so that the list below holds drawings only.
    m_document.calls.clear();
    Run(u"DrawEntry", {{u"indx", u"10"}, {u"dictionary", u"3"}, {u"reverse", u"true"}, {u"entryWnd", u"E"}, {u"view", u"2"}});
    Run(u"DrawEntry", {{u"indx", u"10"}, {u"entryWnd", u"P"}}); // not an entry window
    Run(u"DrawEntry", {{u"entryWnd", u"E"}}); // no entry
    Run(u"DrawEntry", {{u"indx", u"0x7"}, {u"dictionary", u"131"}, {u"entryWnd", u"E"}, {u"noPlay", u"1"}, {u"addHistory", u"0"}});
    // The top byte holds the dictionary, with its high bit set for "reverse": 3 becomes 0x83, and
    // index 10 gives 8300000a. A dictionary of 131 loses that bit and counts as 3, while "0x7" is
    // read as a decimal number and stops at 0, which gives 3000000. Left out, the view is -1, the
    // history is on and playing is allowed. The two calls between them draw nothing.
    EXPECT_EQ(m_document.calls, (std::vector<std::string> {"draw 8300000a E 2 1 0", "draw 3000000 E -1 0 1"}));

    CKvDictDocumentI::SetCurrent(nullptr); // without a document nothing happens
    Run(u"Translate", {{u"word", u"x"}});
    Run(u"DrawEntry", {{u"indx", u"1"}, {u"entryWnd", u"E"}});
    // The two lines are those from before the document was removed, so neither call added one.
    EXPECT_EQ(m_document.calls.size(), 2u);
}

// The lookup hands the document the list and output components the skin names: found by name,
// of any class (the document decides what it can fill), absent when unnamed or unknown.
TEST_F(CoreOperations, TranslateHandsTheDocumentItsListAndOutput)
{
    ASSERT_EQ(Parse("<skin><frame name=\"F\"><entryWnd name=\"Out\"/><listExt name=\"Words\"/>"
                    "<panel name=\"P\"/></frame></skin>"),
        0);
    Run(u"Translate", {{u"word", u"house"}, {u"list", u"Words"}, {u"output", u"Out"}});
    Run(u"Translate", {{u"word", u"house"}, {u"output", u"P"}});
    // An unknown name and an empty one both reach the document as a null component, shown as "-".
    Run(u"Translate", {{u"word", u"house"}, {u"list", u"Nothing"}, {u"output", u""}});
    EXPECT_EQ(m_document.targets, (std::vector<std::string> {"Words Out", "- P", "- -"}));
    // The numbers reach the lookup as before.
    ASSERT_GE(m_document.calls.size(), 2u);
    // Entry 0 is the lowered search flag, so the lookup is entry 1. Searching backwards from
    // position 0 tests for a prefix, which leaves out the find option at the end because this test
    // does not set it.
    EXPECT_EQ(m_document.calls[1].rfind("lookup house -1 -1 -1 -1 0 1 1 ", 0), 0u) << m_document.calls[1];
}

// Writes texts into an edit through SetText and reads them back through GetText, with one
// conversion option at a time, then covers random texts and selections.
TEST_F(CoreOperations, ComponentTexts)
{
    ASSERT_EQ(Parse("<skin><frame name=\"F\"><edit name=\"E\" editable=\"true\"/><panel name=\"P\"/></frame></skin>"), 0);
    struct Case {
        Params params;
        const char* text;
    };
    // Each option removes or rewrites one kind of mark: "word#3*n^2" without its frequency loses
    // everything from "#" on. The control characters become angle brackets; their literal is split
    // in two because the "b" would otherwise be read as another hexadecimal digit. "localize"
    // drops a leading "#12;" or "#name;" and leaves a plain text alone. The last row has no text
    // at all and empties the edit.
    const std::vector<Case> cases {
        {{{u"text", u"a\\b"}, {u"doubleslash", u"1"}}, "a\\\\b"},
        {{{u"text", u"word#3*n^2"}, {u"removeFreq", u"1"}}, "word"},
        {{{u"text", u"word*n^2"}, {u"removePOS", u"1"}}, "word"},
        {{{u"text", u"word^2"}, {u"normalize", u"1"}}, "word"},
        {{{u"text", u"\x0002" u"b\x0005"}, {u"replaceH", u"1"}}, "<b>"},
        {{{u"text", u"#12;Close"}, {u"localize", u"1"}}, "Close"},
        {{{u"text", u"#name;Rest"}, {u"localize", u"1"}}, "Rest"},
        {{{u"text", u"plain"}, {u"localize", u"1"}}, "plain"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        Params params = c.params;
        // Adds the target to a copy, which keeps the table rows free of it.
        params.emplace_back(u"where", u"E");
        Run(u"SetText", params);
        EXPECT_EQ(Run(u"GetText", {{u"from", u"E"}}), c.text);
    }
    Run(u"SetText", {{u"where", u"E"}, {u"text", u"c:\\\\dir"}});
    // The stored text has two backslashes, and the option joins them into one while reading.
    EXPECT_EQ(Run(u"GetText", {{u"from", u"E"}, {u"remdoubleslash", u"true"}}), "c:\\dir");
    EXPECT_EQ(Run(u"GetText", {{u"from", u"P"}}), "<null>"); // a panel has no text
    // A missing component gives the same null as a component without text.
    EXPECT_EQ(Run(u"GetText", {{u"from", u"nothing"}}), "<null>");

    // Seeding twice with the same number replays the sequence: the first draw predicts which text
    // the operation picks. This holds only while SetRandomText takes its choice from the first
    // number drawn, modulo the count.
    SeedRandom(7);
    const int first = NextRandom() % 3;
    SeedRandom(7);
    Run(u"SetRandomText", {{u"where", u"E"}, {u"count", u"3"}, {u"text1", u"one#1"}, {u"text2", u"two*x"}, {u"text3", u"three^3"}, {u"normalize", u"1"}});
    // All three texts carry a different mark, so whichever is picked also shows that normalizing
    // took place.
    EXPECT_EQ(Run(u"GetText", {{u"from", u"E"}}), (std::vector<std::string> {"one", "two", "three"}[std::size_t(first)]));
    // A count of 0 leaves nothing to choose from, and a remainder by 0 must not be taken; the edit
    // ends up empty although a text is given.
    Run(u"SetRandomText", {{u"where", u"E"}, {u"count", u"0"}, {u"text1", u"x"}});
    EXPECT_EQ(Run(u"GetText", {{u"from", u"E"}}), "");

    Run(u"SetText", {{u"where", u"E"}, {u"text", u"abcdef"}});
    Run(u"SelectText", {{u"edit", u"E"}, {u"start", u"1"}, {u"end", u"3"}});
    auto* edit = dynamic_cast<CKvEdit*>(Find(u"E"));
    ASSERT_TRUE(edit);
    // Both start at -1, a value the expected selection does not contain, so the checks fail if
    // GetSelection writes nothing.
    INT start = -1;
    INT end = -1;
    edit->GetSelection(&start, &end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
}

// The rows of both tables run in order on the same setting, so each starts from the value the row
// before it left; inserting or moving a row changes what follows.
TEST_F(CoreOperations, EngineSettings)
{
    struct Step {
        const WCHAR* operation;
        Params params;
        const char* result;
        const char* setting; // TestInt afterwards
    };
    // The integer is treated as a set of bits. 7 contains 6, but 5 does not, because bit 2 is
    // missing. Adding 10 to 5 gives 15, and removing 10 gives 5 again. A value of -1 counts as not
    // given, so Set and Add leave the setting alone. A missing parameter answers null, while an
    // unknown row answers "0".
    const std::vector<Step> steps {
        {u"GetConfigInt", {{u"param", u"TestInt"}}, "7", "7"},
        {u"IsInConfigInt", {{u"param", u"TestInt"}, {u"value", u"6"}}, "1", "7"},
        {u"SetConfigInt", {{u"param", u"TestInt"}, {u"value", u"5"}}, "<null>", "5"},
        {u"IsInConfigInt", {{u"param", u"TestInt"}, {u"value", u"6"}}, "0", "5"},
        {u"IsInConfigInt", {{u"param", u"TestInt"}}, "<null>", "5"},
        {u"IsInConfigInt", {{u"value", u"1"}}, "<null>", "5"},
        {u"AddConfigInt", {{u"param", u"TestInt"}, {u"value", u"10"}}, "<null>", "15"},
        {u"RemoveConfigInt", {{u"param", u"TestInt"}, {u"value", u"10"}}, "<null>", "5"},
        {u"SetConfigInt", {{u"param", u"TestInt"}, {u"value", u"-1"}}, "<null>", "5"},
        {u"AddConfigInt", {{u"param", u"TestInt"}, {u"value", u"-1"}}, "<null>", "5"},
        {u"GetConfigInt", {}, "<null>", "5"},
        {u"GetConfigInt", {{u"param", u"NoSuchRow"}}, "0", "5"},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Run(step.operation, step.params), step.result) << Narrow(step.operation);
        // Checked after queries too, which shows that reading leaves the setting unchanged.
        EXPECT_EQ(Setting("TestInt"), step.setting) << Narrow(step.operation);
    }

    // The text is treated as a collection of pieces. Adding "b" to "abc" changes nothing because
    // it is already there, while "de" is appended. Removing "bc" from "abcde" joins the rest to
    // "ade".
    const std::vector<Step> texts {
        {u"GetConfigStr", {{u"param", u"TestStr"}}, "abc", "abc"},
        {u"AddConfigStr", {{u"param", u"TestStr"}, {u"value", u"b"}}, "<null>", "abc"},
        {u"AddConfigStr", {{u"param", u"TestStr"}, {u"value", u"de"}}, "<null>", "abcde"},
        {u"IsInConfigStr", {{u"param", u"TestStr"}, {u"value", u"cd"}}, "1", "abcde"},
        {u"IsInConfigStr", {{u"param", u"TestStr"}, {u"value", u"x"}}, "0", "abcde"},
        {u"IsInConfigStr", {{u"param", u"TestStr"}}, "<null>", "abcde"},
        {u"RemoveConfigStr", {{u"param", u"TestStr"}, {u"value", u"bc"}}, "<null>", "ade"},
        {u"SetConfigStr", {{u"param", u"TestStr"}, {u"value", u"new"}}, "<null>", "new"},
        {u"GetConfigStr", {}, "<null>", "new"},
    };
    for (const Step& step : texts) {
        EXPECT_EQ(Run(step.operation, step.params), step.result) << Narrow(step.operation);
        EXPECT_EQ(Setting("TestStr"), step.setting) << Narrow(step.operation);
    }
    // A 600-byte value is cut at 509 bytes; a 600-byte name finds no row and changes nothing.
    Run(u"SetConfigStr", {{u"param", u"TestStr"}, {u"value", std::u16string(600, u'v')}});
    // One byte of the limit is left for the terminator.
    EXPECT_EQ(Setting("TestStr"), std::string(kConfigTextBytes - 1, 'v'));
    // The name is 7 + 593 = 600 characters long and begins with the name of a real row, so a
    // comparison by prefix would wrongly overwrite TestStr.
    Run(u"SetConfigStr", {{u"param", u"TestStr" + std::u16string(593, u'x')}, {u"value", u"long"}});
    EXPECT_EQ(Setting("TestStr"), std::string(kConfigTextBytes - 1, 'v'));
    // An unknown name reads as an empty text, unlike a missing parameter, which gives null.
    EXPECT_EQ(Run(u"GetConfigStr", {{u"param", std::u16string(600, u'n')}}), "");
}

TEST_F(CoreOperations, VolumeWithAndWithoutASoundObject)
{
    EXPECT_EQ(Run(u"GetVolumeMin", {}), "10");
    EXPECT_EQ(Run(u"GetVolumeMax", {}), "90");
    Run(u"SetVolumeOut", {{u"volume", u"55"}});
    EXPECT_EQ(Run(u"GetVolumeOut", {}), "55");
    // Without a volume the call is ignored, so the 55 set before must still be there.
    Run(u"SetVolumeOut", {});
    EXPECT_EQ(Run(u"GetVolumeOut", {}), "55");
    // From here on the document refuses all volume requests, and the operations answer "0" instead
    // of null.
    m_document.sound = false;
    EXPECT_EQ(Run(u"GetVolumeMin", {}), "0");
    EXPECT_EQ(Run(u"GetVolumeMax", {}), "0");
    EXPECT_EQ(Run(u"GetVolumeOut", {}), "0");
}

// Loads texts from a small container, first by name and then by URL. The two differ on failure: a
// missing name gives an empty text, a missing URL gives null.
TEST_F(CoreOperations, TextsFromTheSkinAndFromURLs)
{
    std::string big(25000, 'a');
    // Marks the 20000th byte, so the check on the last character shows that the text was cut
    // exactly behind it and not shifted.
    big[19999] = 'z';
    UseContainer({{"big.txt", big, "text/plain"}, {"page.html", "a &amp; b", "text/html"}});
    const std::string read = Run(u"LoadFromSkin", {{u"name", u"big.txt"}});
    EXPECT_EQ(read.size(), std::size_t(kSkinTextBytes)); // cut at the buffer, by the bytes read
    EXPECT_EQ(read.back(), 'z');
    EXPECT_EQ(Run(u"LoadFromSkin", {{u"name", u"missing"}}), "");
    // With equal formats nothing is converted and the entity stays as written.
    EXPECT_EQ(Run(u"LoadFromSkin", {{u"name", u"page.html"}, {u"inputFormat", u"HTML"}, {u"outputFormat", u"HTML"}}), "a &amp; b");
    const std::string converted = Run(u"LoadFromSkin", {{u"name", u"page.html"}, {u"inputFormat", u"HTML"}, {u"outputFormat", u"PDKHTML"}});
    // Looks for the decoded text inside the result, so the test does not depend on what else the
    // conversion puts around it.
    EXPECT_NE(converted.find("a & b"), std::string::npos) << converted;

    // A URL: nothing unless the formats differ and "unicode" is asked.
    EXPECT_EQ(Run(u"LoadFromURL", {{u"url", u"skin:///page.html"}, {u"inputFormat", u"HTML"}, {u"outputFormat", u"PDKHTML"}}), "<null>");
    // Here "unicode" is given but no formats, so there is no difference between them and the
    // answer is null.
    EXPECT_EQ(Run(u"LoadFromURL", {{u"url", u"skin:///page.html"}, {u"unicode", u"1"}}), "<null>");
    const std::string fromUrl = Run(u"LoadFromURL", {{u"url", u"skin:///page.html"}, {u"codepage", u"PDKI"},
                                                      {u"inputFormat", u"HTML"}, {u"outputFormat", u"PDKHTML"}, {u"unicode", u"1"}});
    EXPECT_NE(fromUrl.find("a & b"), std::string::npos) << fromUrl;
    EXPECT_EQ(Run(u"LoadFromURL", {{u"url", u"skin:///missing"}, {u"inputFormat", u"HTML"}, {u"unicode", u"1"}}), "<null>");
}

TEST_F(CoreOperations, MousePositionAndCloseApp)
{
    headless::MoveMouse(POINT {123, 45});
    // The pending messages are processed first, so that the move has taken effect before the
    // position is asked for.
    headless::RunUntilIdle();
    EXPECT_EQ(Run(u"GetMousePosX", {}), "123");
    EXPECT_EQ(Run(u"GetMousePosY", {}), "45");
    EXPECT_EQ(Run(u"CloseApp", {}), "<null>");
    EXPECT_EQ(Run(u"CloneContainer", {}), "<null>"); // specified nowhere, not registered
}

} // namespace
} // namespace skintest
