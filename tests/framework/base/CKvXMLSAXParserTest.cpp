/*
 * Feeds XML texts to the parser and compares the events that its handlers receive, written as
 * short lines by a Recorder. Handlers are added before parsing, and character runs are reported
 * once SetTextRuns has turned them on. The same events must come from UTF-16 text, from 8-bit text
 * and from files read in chunks, so several tests parse one input in two ways and compare the
 * results. Later tests build node trees from the events, write them out and read them back, then
 * damage or cut a good text at each position. A short test of the file input stream stands between
 * them.
 */
#include "framework/base/CKvXMLSAXParser.h"

#include "framework/base/CKvInputStream.h"
#include "framework/base/CKvXMLNode.h"
#include "framework/base/TextEncoding.h"
#include "tests/framework/base/FakeEngine.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The view need not end in a terminator, so it is copied into a string that does. The result has
// to fit the 4096 bytes, and it is copied out before the buffer goes away.
std::string Utf8(std::u16string_view text)
{
    char buffer[4096];
    const std::u16string copy(text);
    return WideToNarrow(copy.c_str(), buffer, sizeof buffer, kEncodingUtf8);
}

// Writes every event as one line: "<name a=1 b=2", ">name", "'text" or "\"narrow".
class Recorder : public CKvXMLSAXListener {
public:
    void startElement(const WCHAR* name, CKvMapStringToString** attributes) override
    {
        std::vector<std::string> pairs;
        // The map is passed by address so that a handler can take it, which means that the pointer
        // itself may be null.
        if (*attributes) {
            (*attributes)->Reset();
            while ((*attributes)->HasMoreElements()) {
                const WCHAR* key = nullptr;
                void* value = nullptr;
                (*attributes)->NextElement(&key, &value);
                pairs.push_back(Utf8(key) + "=" + Utf8(static_cast<const WCHAR*>(value)));
            }
        }
        // Sorting makes the line independent of the order in which the map hands out its entries.
        std::sort(pairs.begin(), pairs.end());
        std::string line = "<" + Utf8(name);
        for (const std::string& pair : pairs)
            line += " " + pair;
        events.push_back(line);
    }
    void endElement(const WCHAR* name) override { events.push_back(">" + Utf8(name)); }
    // The run is given by start and length and is not expected to end in a terminator.
    void characters(const WCHAR* text, INT start, INT length) override
    {
        events.push_back(
            "'" + Utf8(std::u16string_view(text + start, static_cast<std::size_t>(length))));
    }
    // The bytes are recorded unconverted and under a mark of their own, so a test can tell which
    // of the two callbacks was used.
    void charactersNarrow(const char* text, INT start, INT length) override
    {
        events.push_back("\"" + std::string(text + start, static_cast<std::size_t>(length)));
    }

    std::vector<std::string> events;
};

// Each call makes a new parser, so entities declared by one case can't reach the next.
std::vector<std::string> ParseWide(const std::u16string& text, bool textRuns = false)
{
    CKvXMLSAXParser parser;
    Recorder recorder;
    parser.AddHandler(&recorder);
    parser.SetTextRuns(textRuns);
    parser.ParseText(text.c_str(), 0);
    return recorder.events;
}

using Events = std::vector<std::string>;

TEST(CKvXMLSAXParser, ReportsElementsAttributesAndText)
{
    struct Case {
        const char* what;
        std::u16string xml;
        bool textRuns;
        Events events;
    };
    // A space ends a value in single quotes but not one in double quotes: 'three four' gives
    // "three", and the rest has no '=' and is ignored. A line end does not separate attributes, so
    // x="1" and y="2" on two lines become one value that runs from the first quote to the last.
    // Number entities such as "&#65;" and undeclared names give nothing, while an ampersand that
    // starts no entity stays.
    const Case cases[] = {
        {"empty element, both quotes", u"<a x='1' y=\"2\"/>", false, {"<a x=1 y=2", ">a"}},
        {"space inside double quotes", u"<a v=\"one two\"/>", false, {"<a v=one two", ">a"}},
        {"space inside single quotes", u"<a w='three four'/>", false, {"<a w=three", ">a"}},
        {"only the space separates", u"<a x=\"1\"\ny=\"2\"/>", false, {"<a x=1\"\ny=\"2", ">a"}},
        {"entities",
            u"<a v=\"&lt;b&gt;\" n='&nl;' num='&#65;' amp=\"a & b\" q='&quot;&apos;&lbr;&rbr;'/>",
            false, {"<a amp=a & b n=\n num= q=\"'() v=<b>", ">a"}},
        {"undeclared entity vanishes", u"<a v='x&what;y'/>", false, {"<a v=xy", ">a"}},
        {"repeated name keeps the last", u"<a v='1' v='2'/>", false, {"<a v=2", ">a"}},
        {"tokens without '=' are ignored", u"<a flag v='1'>", false, {"<a v=1"}},
        {"declaration and comments", u"<?xml version=\"1.0\"?><!-- c <b/> --><a/>", false,
            {"<a", ">a"}},
        {"text skipped without text runs", u"<a>hello</a>", false, {"<a", ">a"}},
        {"text runs", u"<a>hello <!-- x --> you</a>tail", true,
            {"<a", "'hello ", "' you", ">a", "'tail"}},
        {"nested", u"<a><b c='d'></b></a>", false, {"<a", "<b c=d", ">b", ">a"}},
        {"quoted '>' does not end a tag", u"<a v=\"x>y\"/>", false, {"<a v=x>y", ">a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseWide(c.xml, c.textRuns), c.events);
    }
}

TEST(CKvXMLSAXParser, DoctypeEntitiesLastForLaterParses)
{
    CKvXMLSAXParser parser;
    Recorder recorder;
    parser.AddHandler(&recorder);
    // The declarations may use either quote, extra spaces or an empty value. They are kept in the
    // parser and not in the text, so "&ver;" still gives 5 in the second parse, although that one
    // reads 8-bit text.
    parser.ParseText(
        u"<!DOCTYPE skin [ <!ENTITY ver \"5\"> <!ENTITY  name 'Pan drik'> <!ENTITY empty \"\"> ]>"
        u"<a v='&ver;' n=\"&name;\" e='&empty;'/>",
        0);
    parser.ParseNarrow("<b v='&ver;'/>", kEncodingUtf8);
    EXPECT_EQ(recorder.events, (Events {"<a e= n=Pan drik v=5", ">a", "<b v=5", ">b"}));
}

TEST(CKvXMLSAXParser, ConvertsNarrowNamesAndValuesByEncoding)
{
    // Installed before the parser is used and removed at the end of the scope. The cases below
    // include engine escapes.
    ScopedEngineHooks engine(fakeengine::Hooks());
    struct Case {
        const char* what;
        std::string xml;
        INT encoding;
        Events events;
    };
    // Names and attribute values are converted to UTF-16 according to the encoding, but a text run
    // arrives as the bytes that were read. The ANSI byte E9 is U+00E9, which the recorder writes
    // in UTF-8 as C3 A9.
    const Case cases[] = {
        {"utf-8", "<caf\xc3\xa9 v='\xe2\x82\xac'>x\xc3\xa9</caf\xc3\xa9>", kEncodingUtf8,
            {"<caf\xc3\xa9 v=\xe2\x82\xac", "\"x\xc3\xa9", ">caf\xc3\xa9"}},
        {"ansi", "<a v='\xe9'/>", kEncodingAnsi, {"<a v=\xc3\xa9", ">a"}},
        {"engine escapes", "<a v='\\u00e9\\>'/>", kEncodingEngine, {"<a v=\xc3\xa9\\>", ">a"}},
        {"engine entity", "<a v='&lt;\\u00e9'/>", kEncodingEngine, {"<a v=<\xc3\xa9", ">a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CKvXMLSAXParser parser;
        Recorder recorder;
        parser.AddHandler(&recorder);
        parser.SetTextRuns(true);
        parser.ParseNarrow(c.xml.c_str(), c.encoding);
        EXPECT_EQ(recorder.events, c.events);
        EXPECT_EQ(parser.GetEncoding(), c.encoding);
    }
}

// Takes every attribute map over; the parser must make a new one for the next element.
class MapTaker : public CKvXMLSAXListener {
public:
    void startElement(const WCHAR*, CKvMapStringToString** attributes) override
    {
        // Storing the pointer and then clearing the parser's copy is what passes ownership. Left
        // uncleared, the same map would be used again by the parser while this list also frees it.
        maps.emplace_back(*attributes);
        *attributes = nullptr;
    }
    void endElement(const WCHAR*) override { }
    void characters(const WCHAR*, INT, INT) override { }
    void charactersNarrow(const char*, INT, INT) override { }

    std::vector<std::unique_ptr<CKvMapStringToString>> maps;
};

TEST(CKvXMLSAXParser, HandlersMayTakeTheAttributeMap)
{
    CKvXMLSAXParser parser;
    MapTaker taker;
    parser.AddHandler(&taker);
    parser.ParseText(u"<a x='1'/><b y='2'/>", 0);
    ASSERT_EQ(taker.maps.size(), 2u);
    EXPECT_EQ(std::u16string(taker.maps[0]->GetText(u"x")), u"1");
    // The first element's "x" must not turn up here, which shows that the second element was given
    // a map of its own.
    EXPECT_EQ(taker.maps[1]->GetText(u"x"), nullptr);
    EXPECT_EQ(std::u16string(taker.maps[1]->GetText(u"y")), u"2");

    // With true the parser owns its handlers, so they must come from new. The other tests use the
    // default and keep their handlers on the stack.
    auto owning = std::make_unique<CKvXMLSAXParser>(true);
    owning->AddHandler(new Recorder); // freed with the parser (the leak checker watches)
}

TEST(CKvXMLSAXParser, SurvivesMalformedInput)
{
    ScopedEngineHooks engine(fakeengine::Hooks());
    const std::u16string hugeName(5000, u'n');
    // Each of these characters takes two units. The name limit is 127 units, which would split the
    // 64th pair, so the cut goes back to 126 units, or 63 whole characters.
    std::u16string pairs;
    for (int i = 0; i < 100; ++i)
        pairs += u"\U0001F600";
    std::u16string deep;
    for (int i = 0; i < 20000; ++i)
        deep += u"<d>";
    struct Case {
        const char* what;
        std::u16string xml;
        Events events;
    };
    // A tag is reported once its '>' has been found, so an unclosed one gives no event. The parser
    // does not match end tags with start tags: "</a>" alone is reported, and elements left open
    // get no end event. An entity name that is too long stays in the value as written, unlike a
    // short unknown one, which vanishes.
    const Case cases[] = {
        {"unclosed tag", u"<a><b", {"<a"}},
        {"stray '<' swallows the rest", u"<a>1 < 2</a><b/>", {"<a"}},
        {"unclosed comment", u"<a/><!-- never", {"<a", ">a"}},
        {"unclosed quote", u"<a v=\"1>", {}},
        {"empty tags", u"<></><  /><a/>", {"<a", ">a"}},
        {"end tag only", u"</a>", {">a"}},
        {"lone ampersands", u"<a v='&' w='&;' x='&&lt;'/>", {"<a v=& w= x=&<", ">a"}},
        {"huge name is cut", u"<" + hugeName + u"/>",
            {"<" + std::string(127, 'n'), ">" + std::string(127, 'n')}},
        {"huge name is cut between characters", u"<" + pairs + u"/>",
            {"<" + Utf8(pairs.substr(0, 126)), ">" + Utf8(pairs.substr(0, 126))}},
        {"long entity name", u"<a v='&" + std::u16string(100, u'x') + u";'/>",
            {"<a v=&" + std::string(100, 'x') + ";", ">a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseWide(c.xml), c.events);
    }
    // One start event for each level and no invented end events.
    EXPECT_EQ(ParseWide(deep).size(), 20000u);

    // Engine escapes cut off by the end of the text stay inside it.
    for (const char* text : {"<a v='\\", "<a \\u", "<a \\p1", "<\\", "<a>\\"}) {
        SCOPED_TRACE(text);
        CKvXMLSAXParser parser;
        Recorder recorder;
        parser.AddHandler(&recorder);
        const std::string exact(text); // the sanitizer sees any read past it
        // No events are expected in particular; what counts is that the reader stops at the
        // terminator even in the middle of an escape.
        parser.ParseNarrow(exact.c_str(), kEncodingEngine);
    }
    CKvXMLSAXParser parser;
    // A null text is accepted and has nothing to parse.
    parser.ParseText(nullptr, 0);
    parser.ParseNarrow(nullptr, 0);
}

// Repeats numbered items until the text has at least the given size. A lineLength of 0 gives one
// long line; otherwise each line is padded to exactly that many bytes, line end included. For item
// 0 and 80, the tag has 13 bytes, so 66 spaces and the line end follow. The tag must be shorter
// than lineLength, or the unsigned subtraction wraps around.
std::string ItemsFile(std::size_t size, std::size_t lineLength)
{
    std::string text;
    for (int item = 0; text.size() < size; ++item) {
        std::string line = "<item n=\"" + std::to_string(item) + "\"/>";
        if (lineLength)
            line += std::string(lineLength - 1 - line.size(), ' ') + "\n";
        text += line;
    }
    return text;
}

INT CountStarts(const Events& events)
{
    // Searching backwards from position 0 can match at the start alone, which makes this a test
    // for the prefix.
    return static_cast<INT>(std::count_if(events.begin(), events.end(),
        [](const std::string& e) { return e.rfind("<item", 0) == 0; }));
}

TEST(CKvXMLSAXParser, ParsesFilesInChunks)
{
    testsupport::TempDir dir;
    struct Case {
        const char* what;
        std::string text;
        bool textRuns;
    };
    std::string lines = ItemsFile(10000, 80);
    lines += "<item n=\"last\"/>"; // a last line without a line end
    // The line end lies inside a quoted value here, so a reader that splits its input at line ends
    // must not take one for the end of a tag.
    std::string spanning;
    for (int item = 0; item < 300; ++item)
        spanning += "<item v=\"first line\nsecond line " + std::to_string(item) + "\"/>";
    // Texts and comments over several lines, so that chunks end inside them too.
    std::string skin
        = "<?xml version=\"1.0\"?>\n<!DOCTYPE skin [\n<!ENTITY ver \"5\">\n]>\n<skin>\n";
    for (int item = 0; item < 200; ++item) {
        skin += "<item n='" + std::to_string(item)
            + "' v=\"&ver;&lt;&amp;\">first line\nsecond line &amp; more\n</item>\n"
              "<!-- a comment\nover two lines -->\n";
    }
    skin += "</skin>";
    const Case cases[] = {
        {"a line end every 80 bytes", lines, false},
        {"no line breaks", ItemsFile(10000, 0), false},
        {"tags spanning line ends", spanning, false},
        {"skin with entities and comments", skin, false},
        {"skin with text runs", skin, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary and is closed at the end of this statement, so the file is
        // complete before it is parsed. Binary mode keeps the line ends as single bytes.
        std::ofstream(dir.File("file.xml"), std::ios::binary) << c.text;
        CKvXMLSAXParser parser;
        Recorder fromFile;
        parser.AddHandler(&fromFile);
        parser.SetTextRuns(c.textRuns);
        EXPECT_EQ(parser.ParseFile(dir.File("file.xml").c_str()), 0);
        // Parsing the same bytes from memory gives the events to compare with. Both ways read
        // 8-bit text, so even the marks of the character runs agree.
        Recorder fromMemory;
        CKvXMLSAXParser memoryParser;
        memoryParser.AddHandler(&fromMemory);
        memoryParser.SetTextRuns(c.textRuns);
        memoryParser.ParseNarrow(c.text.c_str(), 0);
        // Guards against two empty lists, which would compare as equal.
        EXPECT_GT(CountStarts(fromFile.events), 100);
        EXPECT_EQ(fromFile.events, fromMemory.events);
    }
    // A text longer than what a chunk carries over is reported in parts, none of it lost.
    std::string longText;
    // Three times the limit makes sure that the run can't be carried over whole.
    while (longText.size() < 3 * CKvXMLSAXParser::kMaxCarriedBytes)
        longText += "a line of text\n";
    std::ofstream(dir.File("long.xml"), std::ios::binary) << "<a>" + longText + "</a>";
    CKvXMLSAXParser longParser;
    Recorder parts;
    longParser.AddHandler(&parts);
    longParser.SetTextRuns(true);
    EXPECT_EQ(longParser.ParseFile(dir.File("long.xml").c_str()), 0);
    std::string joined;
    // How many parts there are depends on the chunks, so the test joins them and checks the sum,
    // leaving out the mark in front of each.
    for (const std::string& event : parts.events) {
        if (event[0] == '"')
            joined += event.substr(1);
    }
    EXPECT_EQ(joined, longText);
    EXPECT_EQ(parts.events.back(), ">a");

    CKvXMLSAXParser parser;
    Recorder recorder;
    parser.AddHandler(&recorder);
    EXPECT_EQ(parser.ParseFile(dir.File("missing.xml").c_str()), -1);
    EXPECT_EQ(parser.ParseFile(nullptr), -1);
    EXPECT_TRUE(recorder.events.empty());
}

// Builds a node tree from the events, as the skin loader does.
class TreeBuilder : public CKvXMLSAXListener {
public:
    void startElement(const WCHAR* name, CKvMapStringToString** attributes) override
    {
        // With no open element the node becomes the root and replaces an earlier one; otherwise
        // the open element takes it over.
        auto* node = new CKvXMLNode(current, nullptr, name);
        if (current)
            current->AppendChild(node);
        else
            root.reset(node);
        // The node takes the map as it is, without copying the attributes, and the parser's
        // pointer is cleared so that just one of them owns it.
        node->SetAttributeMap(*attributes);
        *attributes = nullptr;
        current = node;
    }
    void endElement(const WCHAR*) override
    {
        // The root has no ancestor, so closing it leaves current null. Surplus end tags after that
        // change nothing.
        if (current)
            current = current->AncestorAt(1);
    }
    void characters(const WCHAR* text, INT start, INT length) override
    {
        // Text outside the root has no node to belong to and is dropped.
        if (!current)
            return;
        auto* node = new CKvXMLNode(current, u"kv", u"text");
        // SetText copies the run, so the node does not depend on the parser's text after the call.
        node->SetText(text + start, length);
        current->AppendChild(node);
    }
    // 8-bit runs are dropped, so a tree that is to keep its text has to be built with ParseText.
    void charactersNarrow(const char*, INT, INT) override { }

    std::unique_ptr<CKvXMLNode> root;
    // The innermost open element, which belongs to the tree under root.
    CKvXMLNode* current = nullptr;
};

std::u16string Serialize(CKvXMLNode* node)
{
    // One unit more than the measured length, for the terminator. The room of 1 at the end proves
    // that measuring and writing agree.
    std::u16string buffer(
        static_cast<std::size_t>(node->SerializedLength(CKvXMLNode::kWithTags)) + 1, u'?');
    INT room = static_cast<INT>(buffer.size());
    node->Serialize(buffer.data(), &room, CKvXMLNode::kWithTags);
    EXPECT_EQ(room, 1);
    return buffer.c_str();
}

std::unique_ptr<CKvXMLNode> Build(const std::u16string& xml)
{
    CKvXMLSAXParser parser;
    TreeBuilder builder;
    parser.AddHandler(&builder);
    parser.SetTextRuns(true);
    parser.ParseText(xml.c_str(), 0);
    // The root is a member of a local object, so it has to be moved explicitly. The result is null
    // if the text had no element.
    return std::move(builder.root);
}

TEST(CKvXMLSAXParser, TreesWalkByPathAndReadBackEqual)
{
    const std::u16string xml = u"<skin><frame name=\"a\"/><list/><frame name=\"b\"><label text=\"x "
                               u"&amp; &quot;y&quot;\">"
                               u"1 &lt; 2</label></frame><frame name=\"c\"/></skin>";
    std::unique_ptr<CKvXMLNode> root = Build(xml);
    ASSERT_NE(root, nullptr);
    // This is the third child but the second frame, hence the 1.
    CKvXMLNode* label = root->FindNode(u"/frame:1/label:0");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(std::u16string(label->GetAttribute(u"text", false)), u"x & \"y\"");
    EXPECT_EQ(std::u16string(root->FindNode(u"frame:2")->GetAttribute(u"name", false)), u"c");
    WCHAR path[64] = {};
    EXPECT_EQ(std::u16string(label->GetPath(path, 64)), u"/skin:0/frame:1/label:0");

    // Compared with the second writing and not with the source, because empty elements are written
    // out with an end tag. If the two writings are equal, nothing was lost or escaped twice on the
    // way.
    const std::u16string once = Serialize(root.get());
    std::unique_ptr<CKvXMLNode> again = Build(once);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Serialize(again.get()), once);
    EXPECT_EQ(std::u16string(again->FindNode(u"/frame:1/label:0")->GetAttribute(u"text", false)),
        u"x & \"y\"");
    WCHAR text[32];
    // Text runs are reported as they are, entities included.
    EXPECT_EQ(std::u16string(again->FindNode(u"/frame:1/label:0")->GetText(text, 32)), u"1 &lt; 2");

    // Deep nesting, never closed: the tree is built, written out and freed without recursion.
    std::u16string deep;
    for (int level = 0; level < 50000; ++level)
        deep += u"<d>";
    std::unique_ptr<CKvXMLNode> deepTree = Build(deep);
    ASSERT_NE(deepTree, nullptr);
    EXPECT_EQ(deepTree->LeafCount(), 1);
    // "<d></d>" has 7 units for each level: the missing end tags are supplied when the tree is
    // written.
    EXPECT_EQ(Serialize(deepTree.get()).size(), 50000u * 7);
}

TEST(CKvFileInputStream, ReadsBytes)
{
    testsupport::TempDir dir;
    std::ofstream(dir.File("bytes.bin"), std::ios::binary) << std::string("\xff\x01zz", 4);
    CKvFileInputStream stream(dir.WideFile("bytes.bin").c_str());
    EXPECT_EQ(stream.Available(), 4);
    // Bytes come back as 0 to 255, so the byte FF can't be mistaken for the -1 at the end of the
    // file.
    EXPECT_EQ(stream.ReadByte(), 255);
    EXPECT_EQ(stream.ReadByte(), 1);
    EXPECT_EQ(stream.Available(), 4); // the whole size, not what is left
    BYTE buffer[8] = {};
    // The last argument is the place in the buffer: the two bytes left in the file go to positions
    // 3 and 4.
    EXPECT_EQ(stream.Read(buffer, 8, 3), 2);
    EXPECT_EQ(buffer[3], 'z');
    EXPECT_EQ(stream.ReadByte(), -1);

    CKvFileInputStream missing(dir.WideFile("none").c_str());
    EXPECT_EQ(missing.Available(), 0);
    EXPECT_EQ(missing.Read(buffer, 8, 0), -1);
    EXPECT_EQ(missing.ReadByte(), -1);
}

} // namespace

namespace {

// Every byte of a good skin text replaced in turn by each of the characters the reader treats
// specially, then the text cut at every length. A damaged text reads alike in every form: as
// UTF-16 and as 8-bit text it gives the same events, and as engine text the same events as in
// the ANSI code page unless its markup holds a backslash. A cut text gives the
// events of the whole text up to the cut: the last one may be a character run cut short.
std::vector<std::string> ParseNarrowEvents(const std::string& text, INT encoding, bool textRuns)
{
    // A new parser for each text keeps the entities of one damaged DOCTYPE out of the next parse.
    CKvXMLSAXParser parser;
    Recorder recorder;
    parser.AddHandler(&recorder);
    parser.SetTextRuns(textRuns);
    parser.ParseNarrow(text.c_str(), encoding);
    return recorder.events;
}

TEST(CKvXMLSAXParser, DamagedTextsNeverFault)
{
    ScopedEngineHooks engine(fakeengine::Hooks());
    // Contains a declaration, both kinds of quotes, entities, a comment, a space inside a value
    // and an escape, so that the damage falls on each of these in turn.
    const std::string good = "<!DOCTYPE s [<!ENTITY e \"v\">]><s a='1' b=\"&e;&lt;\"><!-- c --><t "
                             "x=\"y z\">text\\u00e9</t></s>";
    const char damage[] = {'<', '>', '"', '\'', '&', ';', '\\', '/', '!', '-', '=', ' ', '\n'};
    for (std::size_t at = 0; at < good.size(); ++at) {
        for (const char c : damage) {
            std::string text = good;
            text[at] = c;
            SCOPED_TRACE(text);
            // Switching text runs by odd and even positions covers both settings without parsing
            // each text twice as often.
            const bool textRuns = (at & 1) != 0;
            // Plain ASCII reads the same as 8-bit text and as UTF-16 (the recorder marks 8-bit
            // character runs with '"', UTF-16 ones with '\'').
            const std::vector<std::string> ansi = ParseNarrowEvents(text, kEncodingAnsi, textRuns);
            std::vector<std::string> narrow = ansi;
            for (std::string& event : narrow) {
                // Other events begin with '<' or '>', so this changes the mark of character runs
                // and nothing else.
                if (!event.empty() && event[0] == '"')
                    event[0] = '\'';
            }
            CKvXMLSAXParser parser;
            Recorder recorder;
            parser.AddHandler(&recorder);
            parser.SetTextRuns(textRuns);
            // Widens byte by byte, which is correct because the text is plain ASCII.
            const std::u16string wide(text.begin(), text.end());
            parser.ParseText(wide.c_str(), kEncodingAnsi);
            EXPECT_EQ(recorder.events, narrow);

            // Without a backslash in its markup, engine text reads as ANSI text does (character
            // runs reach the handlers as they are).
            if (c != '\\') {
                EXPECT_EQ(ParseNarrowEvents(text, kEncodingEngine, textRuns), ansi);
            }
        }
    }
    for (const INT encoding : {kEncodingAnsi, kEncodingEngine}) {
        const std::vector<std::string> whole = ParseNarrowEvents(good, encoding, true);
        ASSERT_FALSE(whole.empty());
        // The sizes run from the empty text to the whole one, both included.
        for (std::size_t size = 0; size <= good.size(); ++size) {
            SCOPED_TRACE(size);
            const std::vector<std::string> cut
                = ParseNarrowEvents(good.substr(0, size), encoding, true);
            // This has to stop the test, since the loop below uses the same index in both lists.
            ASSERT_LE(cut.size(), whole.size());
            for (std::size_t i = 0; i < cut.size(); ++i) {
                // Events before the last must be complete. The last may be a shortened run: a cut
                // after "te" gives the mark and "te", which is how the whole run begins.
                if (i + 1 < cut.size()) {
                    EXPECT_EQ(cut[i], whole[i]);
                } else {
                    EXPECT_TRUE(whole[i].starts_with(cut[i])) << cut[i] << " / " << whole[i];
                }
            }
        }
    }
}

} // namespace
