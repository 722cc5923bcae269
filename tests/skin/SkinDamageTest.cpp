// Damaged input for the skin reader and the script engine: mutated skin texts (cut, flipped bytes,
// element and attribute names swapped) over a container whose files include each other, and
// mutated expressions. Bounded by a fixed seed and count; nothing may crash, hang or trip the
// sanitizers. The element and action families add their own skins to the seeds.

#include "skin/loader/SkinElementTables.h"
#include "skin/script/KvExpression.h"
#include "platform/reg/Registry.h"
#include "tests/skin/SkinFixture.h"

#include <sys/stat.h>

#include <random>

namespace skintest {
namespace {

// Both tests start their own std::mt19937 from this seed. The standard fixes that generator's
// sequence, so a round number printed by a failure names the same text on the next run. An extra
// draw, or a new or moved seed text, changes the rounds after it.
constexpr unsigned kSeed = 20261213;
// With the four skin seeds taken in turn, each one gets 30 mutated copies.
constexpr int kSkinMutations = 120;
// Six expression seeds share these rounds, 500 for each.
constexpr int kExpressionMutations = 3000;

// The first skin holds a cycle: F refers to G, G takes F as its extern, and Bits takes itself. The
// second pulls in the container files "one", "two" and "self" and has elements bound to an
// operating system. The third nests layouts, items and components deeply, so a cut leaves many
// elements open.
const std::vector<std::string>& SeedSkins()
{
    // Neighbouring literals join into one string, and just the comma after each "</skin>"
    // separates the seeds. A lost comma would silently merge two skins into one text.
    static const std::vector<std::string> skins = {
        "<skin name=\"s\" codepage=\"pdki\"><configuration><section name=\"s\">"
        "<define name=\"a\" value=\"1\"><define name=\"b\" value=\"2\"/></define>"
        "<define value=\"x\"/></section></configuration>"
        "<components><frame name=\"F\" type=\"main\" resizingBorder=\"1,2,3,4\" tooltips=\"1\">"
        "<colorForeground red=\"1\"/><onColors><colorBackground state=\"over\" blue=\"2\"/>"
        "</onColors><font face=\"DejaVu Sans\" alias=\"f\"/><font refAlias=\"f\"/>"
        "<border><lineBorder width=\"1\" shapeRect=\"1,2,3,4\" insets=\"1,1,1,1\">"
        "<color red=\"3\"/></lineBorder></border>"
        "<backgroundImage mode=\"ONE\"/><centerImage><iconImage image=\"x\"><color/></iconImage>"
        "</centerImage>"
        "<action trigger=\"a|b\" action=\"Record\" condition=\"$x &gt; 0\">"
        "<actionParam name=\"tag\" value=\"?1 + 2\"/><action action=\"Ret\">"
        "<actionParam name=\"q\"/><action action=\"Ret\"/></action></action>"
        "<accelerator key=\"k\" command=\"c\"/><reference name=\"G\"/>"
        "<x extern=\"Bits\"/></frame>"
        "<frame name=\"G\"><y extern=\"F\"/></frame>"
        "<bits name=\"Bits\"><z extern=\"Bits\"/><define name=\"k\"/></bits>"
        "</components></skin>",
        "<skin><a include=\"one\"/><b include=\"two\" os=\"Windows\"/><c os=\"Mac\"><d/></c>"
        "<components><frame name=\"F\"><e include=\"self\"/></frame></components></skin>",
        // The layout, item and component elements.
        "<skin><components><frame name=\"F\" type=\"main\"><borderLayout><north>"
        "<splitPanel name=\"S\" dividerPos=\"20\"><topLeftItem><panel name=\"P\" type=\"keyboard\">"
        "<flowLayout horzFill=\"all\"/><label text=\"#1;a\\nb\"/></panel></topLeftItem>"
        "<dividerItem name=\"D\"/><bottomRightItem><tabbedPanel><tabPanel><edit multiline=\"1\">"
        "<scrollBars><scrollBarVert/></scrollBars></edit></tabPanel></tabbedPanel></bottomRightItem>"
        "</splitPanel></north><center><panel><positionLayout><positionItem posX=\"-5\" posY=\"3\">"
        "<comboBox name=\"C\"><label/><edit/><toggleButton/><listWnd><listExt dataModel=\"x\"/>"
        "</listWnd></comboBox></positionItem></positionLayout><splitLayout><dividerItem/></splitLayout>"
        "<checkBox group=\"P\"/><checkBox group=\"G\"><checkButton><toggleButton/></checkButton>"
        "</checkBox><slideBar><pushButton/></slideBar><progressBar><label/></progressBar>"
        "<tree dataModel=\"BasicTreeDataModel\"/><listWnd parent=\"G\"/></panel></center>"
        "<south><entryWnd split=\"1\"><entryHead/><dividerItem/><entryBody><scrollBars>"
        "<scrollBarHorz/></scrollBars></entryBody></entryWnd></south></borderLayout></frame>"
        "</components></skin>",
    };
    return skins;
}

// A frame whose components run the action library on the events "a" and "b": every group that
// acts on components, texts, numbers and the registry, with parameters that mutation damages.
std::string ActionLibrarySkin()
{
    // One action element of the skin, in a short form that the loop below expands.
    struct Call {
        const char* action;
        const char* params; // name=value pairs separated by ';'
    };
    // Many values sit at an edge on purpose: 2147483647 plus 1, a shift by -33, a minimum above
    // its maximum, a divider at 99999. Values go into the skin without XML escaping, so a quote or
    // "<" here would break the seed itself. A ';' cannot be escaped either: "string=#1;;length=-1"
    // gives "string=#1", an empty parameter and "length=-1".
    static const Call calls[] = {
        {"TreeAddItem", "tree=T;value=x;parent=1"}, {"TreeSelectFirstLeaf", "tree=T"},
        {"TreeSelectItem", "tree=T;next=1;onlyLeaves=1;quiet=1"},
        {"TreeGetText", "tree=T;path=1;delim=/"}, {"TreeSelectPathPrefix", "tree=T;path=x/y;delimiter=/"},
        {"TreeSetTopItem", "tree=T;hItem=?$x + 1"}, {"TreeShowLeaves", "tree=T;collapseRoots=1"},
        {"TreeDeleteItem", "tree=T"}, {"TreeIsLastChild", "tree=T;global=1"},
        {"ListAddItem", "list=L;item=word"}, {"ListSelectItem", "list=L;next=1;random=1"},
        {"ListSelectString", "list=L;text=wo;center=1"}, {"ListDeleteItem", "list=L;all=0"},
        {"ComboBoxAddString", "combobox=C;word=a,b,c;delim=,;maxCount=2;unique=1"},
        {"ComboBoxSelectIndex", "combobox=C;index=1"}, {"ComboBoxDelString", "combobox=C;word=a"},
        {"SlideBarSetRange", "slidebar=B;min=-1;max=-1"}, {"SlideBarAddValue", "slidebar=B;value=-5"},
        {"SplitSetDividerLocation", "splitPanel=S;location=99999"},
        {"MathPlus", "oper1=2147483647;oper2=1"}, {"MathBitwiseLShift", "oper1=-1;oper2=-33"},
        {"MathRand", "min=2147483647;max=-2147483648"}, {"MathIf", "condition=1;value1=a;value2=b"},
        {"StringFormat", "string=%s%n%p%d%S%99s;argument1=x;argument2=y"},
        {"StringFormat1", "string=%S %S;argument=z"}, {"StringReplace", "string=abc;find=ab;replace=x"},
        {"StringLocalize", "string=#1;;length=-1"},
        {"SystemRegistryRead", "key=CURRENT_USER;where=Software\\\\P;name=v;length=2147483647"},
        {"SystemExpandString", "string=#desktop;\\\\x"}, {"SystemFileExist", "fileName=./*.none"},
        // One folder only: a damaged path ("/*.none" is one bit away) must not walk the disk.
        {"SystemGetPathFromMask", "path=./*.none"},
        {"SystemProcessRunning", "process=x"}, {"CompSetSelected", "component=L;selected=1"},
        {"WndSetTimer", "wnd=F;timerID=3;timeout=10"}, {"WndKillTimer", "wnd=F;timerID=3"},
        {"WndResize", "frame=F;width=-5"}, {"WndHide", "frame=F;endParam=2"},
        {"FireAction", "action=b;x=1"},
    };
    std::string actions;
    // The parity picks the trigger: entry 0 runs on "b", entry 1 on "a". The closing FireAction is
    // entry 37, so it runs on "a" and names "b". One entry more or less before it would put it on
    // "b", the very event it names.
    int index = 0;
    for (const Call& call : calls) {
        actions += std::string("<action trigger=\"") + (index++ % 2 ? "a" : "b") + "\" action=\""
            + call.action + "\">";
        std::string params = call.params;
        // Splits at each ';'. For "tree=T;path=1" the first pass takes "tree=T" and moves to 7,
        // the second finds no ';' and takes the rest. An empty params string yields an action
        // without parameters.
        for (size_t at = 0; at < params.size();) {
            size_t end = params.find(';', at);
            if (end == std::string::npos)
                end = params.size();
            const std::string pair = params.substr(at, end - at);
            const size_t equals = pair.find('=');
            // A piece without '=' becomes a name with an empty value: find gives npos, and
            // substr(0, npos) is the whole piece.
            actions += "<actionParam name=\"" + pair.substr(0, equals) + "\" value=\""
                + (equals == std::string::npos ? std::string() : pair.substr(equals + 1)) + "\"/>";
            // After the last pair this is one past the size, which ends the loop before find or
            // substr sees it.
            at = end + 1;
        }
        actions += "</action>";
    }
    // The tree and the list both carry the complete action set, so each action can run with either
    // as its source. The combo box, slide bar and split panel are bare targets. The names T, L, C,
    // B, S and F are those used in the parameters above.
    return "<skin><components><frame name=\"F\"><tree name=\"T\">" + actions
        + "</tree><listExt name=\"L\">" + actions + "</listExt><comboBox name=\"C\"/>"
        + "<slideBar name=\"B\"/><splitPanel name=\"S\"/></frame></components></skin>";
}

// SwapWord matches these as plain substrings, so "color" is also found inside "colorForeground"
// and "action" inside "actionParam". One swap can therefore produce names that are in no list.
const std::vector<std::string> kNames = {"skin", "frame", "components", "action", "actionParam",
    "define", "section", "configuration", "color", "colorForeground", "onColors", "font",
    "border", "lineBorder", "emptyBorder", "iconImage", "backgroundImage", "reference",
    "accelerator", "entryHead", "entryBody", "entryWnd", "tabPanel", "label", "panel",
    "splitPanel", "tabbedPanel", "dividerItem", "topLeftItem", "north", "positionItem",
    "comboBox", "listWnd", "listExt", "edit", "checkBox", "scrollBars", "scrollBarVert",
    "splitLayout", "borderLayout"};
// Matched as substrings too: "os" also hits "posX", and "key" hits "keyboard". "action" stands in
// both lists, so either swap can turn an element into an attribute word or back.
const std::vector<std::string> kAttributes = {"name", "value", "type", "extern", "include", "os",
    "trigger", "action", "scope", "condition", "state", "refAlias", "refDefine", "red", "key",
    "image", "mode", "width", "insets", "shapeRect", "resizingBorder"};

// Replaces every occurrence of one word of the list by another of it.
std::string SwapWord(std::string text, const std::vector<std::string>& words, std::mt19937& random)
{
    // The two draws may give the same word, or one the text does not contain; the text then comes
    // back unchanged.
    const std::string& from = words[random() % words.size()];
    const std::string& to = words[random() % words.size()];
    // The search goes on behind the inserted word. Restarting at the same place would find
    // "action" again inside a fresh "actionParam" and never end. Start and end tags change
    // together, so the result often stays well formed and gets past the XML parser to the element
    // handlers.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Applies one to four random kinds of damage on top of each other and returns the new text; the
// seed passed in is copied and stays whole.
std::string Mutate(std::string text, std::mt19937& random)
{
    const int steps = 1 + static_cast<int>(random() % 4);
    // Cutting can leave nothing, and the draws below take a remainder by the size, so an empty
    // text must stop the loop.
    for (int step = 0; step < steps && !text.empty(); ++step) {
        switch (random() % 5) {
        case 0:
            // The new length runs from 0 to one less than the old, so this step always shortens
            // the text.
            text.resize(random() % text.size());
            break;
        case 1:
            // The flips can create zero bytes and broken UTF-8 as well as wrong letters. Two of
            // them may hit the same bit and cancel out.
            for (int flip = 0; flip < 4 && !text.empty(); ++flip)
                text[random() % text.size()] ^= static_cast<char>(1 << (random() % 8));
            break;
        case 2:
            text = SwapWord(text, kNames, random);
            break;
        case 3:
            text = SwapWord(text, kAttributes, random);
            break;
        default: {
            // Copies a random slice to a random place, which repeats elements or splits tags. The
            // length can be zero, and then nothing changes; the slice never includes the last
            // character.
            const size_t at = random() % text.size();
            const size_t length = random() % (text.size() - at);
            text.insert(random() % text.size(), text.substr(at, length));
        }
        }
    }
    return text;
}

// Adds nothing to the fixture; it groups these tests under one name.
class SkinDamage : public SkinTest { };

// A round passes when the process survives it and the element stack is empty after the parse and
// after each frame request. Whether the damaged text parsed is not checked, since some mutations
// leave a valid skin.
TEST_F(SkinDamage, MutatedSkinsNeitherCrashNorLoop)
{
    // "one" and "two" include each other and "self" includes itself, so the loader has to end such
    // a chain by itself. The files are fragments without a root element.
    UseContainer({{"one", "<a include=\"two\"/><define name=\"o\"/>", nullptr},
        {"two",
            "<b include=\"one\"/><section name=\"t\"><define name=\"x\" value=\"1\"/></section>",
            nullptr},
        {"self", "<c include=\"self\"/><frame name=\"H\"/>", nullptr}});
    mkdir(m_temp.File("reg").c_str(), 0755);
    RegistrySetFolder(m_temp.File("reg")); // the registry actions read only here
    std::vector<std::string> seeds = SeedSkins();
    seeds.push_back(ActionLibrarySkin());
    // One generator serves all the rounds, so the text of a round depends on the draws before it.
    // To repeat round 57, run the loop from 0.
    std::mt19937 random(kSeed);
    for (int round = 0; round < kSkinMutations; ++round) {
        const std::string& seed = seeds[static_cast<size_t>(round) % seeds.size()];
        const std::string text = Mutate(seed, random);
        SCOPED_TRACE(round);
        // The loader was given a raw pointer to the builder, so it goes first and never outlives
        // it. A new builder knows no listener, hence the call after it.
        m_loader.reset();
        m_builder = std::make_unique<CKvSkinBuilder>();
        m_builder->SetSkinListener(&m_listener);
        m_loader = std::make_unique<CKvSkinLoaderLBL>(m_builder.get());
        Parse(text);
        EXPECT_TRUE(m_builder->ElementStack().empty());
        // Asks for frames by name, which can build them now and follow the extern and reference
        // cycles. A mutated name may leave nothing to find, so the returned frame is ignored and
        // just the stack is checked. "H" comes from the container file "self".
        for (const char16_t* name : {u"F", u"G", u"H", u"Bits"}) {
            m_builder->GetFrame(name);
            EXPECT_TRUE(m_builder->ElementStack().empty());
        }
        // The frame is looked up again before each event, because the actions of the previous one
        // may have changed what exists.
        for (const char16_t* event : {u"a", u"b", u"onFrameCreated"})
            if (CKvContainer* frame = Find(u"F"))
                frame->FireEvent(event, nullptr, true);
        // The library's components fire their own actions, a round of each.
        for (const char16_t* name : {u"T", u"L"})
            for (const char16_t* event : {u"a", u"b"})
                if (CKvContainer* component = Find(name))
                    component->FireEvent(event, nullptr, true);
        // Some handles may already be dead, destroyed by an action or together with an owner
        // window, so each is tested before it is destroyed.
        for (HWND window : m_factory.frames)
            if (IsWindow(window))
                DestroyWindow(window);
        // Stale handles must not reach the next round, where the system may have given the same
        // value to another window.
        m_factory.frames.clear();
    }
}

// A pop-up list or scroll bar comes back, at its end, to the container that was current at its
// start. A skin that ends inside one, and a later skin whose stray end tag names one, must not
// bring back a component of the first (its frame is gone by then).
TEST_F(SkinDamage, AStrayEndNeverReturnsToAComponentOfAnEarlierSkin)
{
    // The two openings leave a pop-up list and a scroll bar unfinished; the second skin below
    // carries a stray end tag for each of them.
    for (const char* open : {"<listWnd name=\"W\">", "<edit name=\"E\"><scrollBars><scrollBarVert>"}) {
        SCOPED_TRACE(open);
        // The text stops inside the open element, so the parse must report failure with -1.
        EXPECT_EQ(Parse(std::string("<skin><frame name=\"A\" type=\"main\"><panel name=\"P\">")
                      + open),
            -1);
        // Everything of the first skin goes before the second is parsed: loader, builder, then
        // windows. A container remembered from the first skin would now be a dangling pointer.
        m_loader.reset();
        m_builder.reset();
        for (HWND window : m_factory.frames)
            if (IsWindow(window))
                DestroyWindow(window);
        m_factory.frames.clear();
        m_builder = std::make_unique<CKvSkinBuilder>();
        m_builder->SetSkinListener(&m_listener);
        m_loader = std::make_unique<CKvSkinLoaderLBL>(m_builder.get());

        // Drops what the first skin recorded, so the count below belongs to the second alone.
        m_recorder.calls.clear();
        // The action stands behind both stray ends, so it attaches to whatever container is
        // current at that point. If an end tag had switched containers, "Q" would not hold it and
        // the event below would record nothing.
        Parse("<skin><frame name=\"B\" type=\"main\"><panel name=\"Q\"></listWnd></scrollBarVert>"
              "<action trigger=\"go\" action=\"Record\"><actionParam name=\"tag\" value=\"q\"/>"
              "</action></panel></frame></skin>");
        CKvContainer* panel = Find(u"Q");
        ASSERT_NE(panel, nullptr);
        panel->FireEvent(u"go", nullptr, true);
        ASSERT_EQ(m_recorder.calls.size(), 1u);
        EXPECT_EQ(m_recorder.calls[0].tag, u"q");
    }
}

TEST_F(SkinDamage, MutatedExpressionsNeitherCrashNorReadPastTheStack)
{
    // The seeds cover precedence, left-to-right subtraction, text comparison with both quote
    // forms, and two results outside 32 bits: 2147483647 * 2 and -2147483648 / -1. The last one
    // starts with an unmatched quote.
    const std::vector<std::u16string> seeds = {u"1 + 2 * 3", u"8 - 2 - 1", u"$a eq &quot;abc&quot;",
        u"1 == 1 > 0 && $b || 2147483647 * 2", u"-2147483648 / -1", u"\" ne &quot;"};
    // Operators, both quote forms, a bare "$" and a number too large for 64 bits. Inserted at
    // random, they leave operators without operands and texts without an end.
    const std::u16string pieces[] = {u" ", u"&&", u"||", u"+", u"/", u"0", u"\"", u"&quot;", u"$",
        u"-", u"99999999999999999999", u"eq", u"  "};
    m_script.SetVariable(u"a", u"abc");
    m_script.SetVariable(u"b", u"");
    std::mt19937 random(kSeed);
    for (int round = 0; round < kExpressionMutations; ++round) {
        std::u16string text = seeds[static_cast<size_t>(round) % seeds.size()];
        const int steps = 1 + static_cast<int>(random() % 4);
        for (int step = 0; step < steps; ++step) {
            // The position may equal the size, which is valid for an insertion at the end.
            const size_t at = text.empty() ? 0 : random() % (text.size() + 1);
            // About one step in three erases one to three characters. At the end of the text it
            // backs up by one: with five characters and position 5, it erases from 4. A count that
            // runs past the end is clipped by std::basic_string.
            if (random() % 3 == 0 && !text.empty())
                text.erase(at == text.size() ? at - 1 : at, 1 + random() % 3);
            else
                text.insert(at, pieces[random() % std::size(pieces)]);
        }
        const KvExprResult result = EvaluateInfix(&m_script, text);
        // A malformed expression must give 0, not a value left over from the part already
        // evaluated.
        if (result.malformed) {
            EXPECT_EQ(result.value, 0);
        }
        // The same text also goes through the script engine's own entry point; the string it
        // returns belongs to the caller and is released here.
        KvFree(m_script.EvaluateExpression(text.c_str(), nullptr));
    }
}

} // namespace
} // namespace skintest
