/*
 * Compiles a line-based text description of stems, endings and rules into the bytes of a binary
 * morphology file. The Source constructor splits the text into tokens and parses it line by line,
 * encoding words at once with the alphabet in force at that point, so the alphabet line has to
 * come before them. Build then numbers the ending lists, resolves the names kept as text, fills
 * the tables and has CellPacker lay the stems out as a trie in one cell array. Errors are thrown
 * as Failure and become the returned message in BuildMorphologyFile.
 */
#include "tools/morphbuilder/MorphBuilder.h"

#include "engine/files/DataFileFormat.h"
#include "engine/morph/MorphFormat.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/morphbuilder/SourceText.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>

namespace {

using Codes = std::vector<std::uint8_t>;

// The order of `std::less<Codes>`, code by code: the library's comparison goes through a memcmp
// whose length the optimiser cannot bound, and a Release build would warn.
struct CodesLess {
    bool operator()(const Codes& a, const Codes& b) const
    {
        const std::size_t common = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < common; ++i) {
            if (a[i] != b[i])
                return a[i] < b[i];
        }
        return a.size() < b.size();
    }
};

constexpr std::size_t kMaxClasses = kCellClassMask + 1;
// Ending-list numbers start at 1, since 0 means no list; with 11 bits the highest is 2047.
constexpr std::size_t kMaxNumbers = kCellNumberMask + 1;
constexpr std::uint32_t kMaxRule = kSetAll - 1; // 0xFFF marks "every rule" in a set
constexpr std::size_t kMaxT3Offset = kW2OffsetMask;
constexpr std::size_t kTextBytes = 1024;

struct Token {
    std::string text;
    bool quoted = false;
};

struct Failure {
    std::string message;
};

[[noreturn]] void Fail(int line, const std::string& message)
{
    throw Failure {"line " + std::to_string(line) + ": " + message};
}

// Cuts a line at blanks. A # starts a comment only where a token would begin, so a#b stays one
// word, and between quotes both blanks and # are kept. For example, string "a b" 0x10 # note gives
// the three tokens string, a b and 0x10. There is no escape, so a quoted text cannot contain a
// quote.
std::vector<Token> Tokenize(const std::string& line, int number)
{
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < line.size();) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const std::size_t end = line.find('"', i + 1);
            if (end == std::string::npos)
                Fail(number, "a quoted text is not closed");
            tokens.push_back({line.substr(i + 1, end - i - 1), true});
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
                ++end;
            tokens.push_back({line.substr(i, end - i), false});
            i = end;
        }
    }
    return tokens;
}

std::uint32_t Number(const Token& token, int line)
{
    try {
        std::size_t used = 0;
        // Base 0 lets stoul choose by the prefix: 16 and 0x10 are both sixteen, while 010 is octal
        // 8. The used count must cover the whole token, so 12x is refused although stoul would
        // read 12 from it.
        const unsigned long value = std::stoul(token.text, &used, 0);
        if (used == token.text.size() && value <= 0xFFFFFFFFul)
            return static_cast<std::uint32_t>(value);
    } catch (const std::exception&) {
    }
    Fail(line, "\"" + token.text + "\" is not a number");
}

struct RuleString {
    Codes codes;
    // Holds no 0, since Tag refuses it and Build closes each run of tags with one.
    std::vector<std::uint32_t> tags;
};

struct RuleDef {
    std::string name;
    int line = 0;
    std::vector<RuleString> strings;
};

// One step of a rule list: a rule's name or, with a leading @ in the source, the name of an ending
// list. The name stays text until Build, so a step may refer to something defined further down.
struct Step {
    bool endingLevel = false;
    std::string name;
};
using Alternative = std::vector<Step>;
using Level = std::vector<Alternative>; // one rule list; the next level is its continuation

struct EndingDef {
    Codes codes;
    // -1 means that the line gave no value, as 0 is a valid one; Build then writes no attribute
    // byte.
    int valueA = -1;
    int valueB = -1;
    std::vector<Level> levels;
    std::vector<Codes> trailing;
    int line = 0;
};

struct EndingsDef {
    std::string name;
    int wordClass = 0;
    std::string related;
    std::vector<Codes> patterns;
    std::vector<EndingDef> endings;
    // Stays 0 until Build numbers the lists by word class, so it must not be read before that.
    std::uint32_t number = 0;
    int line = 0;
};

struct ClassDef {
    std::uint32_t flags = 0;
    std::optional<std::uint32_t> extra;
};

struct StemDef {
    Codes codes;
    std::uint32_t cls = 0;
    std::string endings;
    // Absent and empty differ: part "" is a second part that begins at the root of the trie, while
    // no value means a stem without a second part.
    std::optional<Codes> part;
    int line = 0;
};

struct PairDef {
    Codes base;
    std::string baseEndings;
    Codes paired;
    std::string pairedEndings;
    int line = 0;
};

struct SetDef {
    std::vector<std::uint32_t> rules; // numbers after resolution
    bool all = false;
};

// The position of a name is the index of its list in set 0, so the order is part of the file
// format; after-quote-split, for instance, is list 1.
constexpr const char* kRoleNames[]
    = {"flag20-only", "after-quote-split", "needs-prefix-g", "flag4-only", "flag8-only",
        "flag10-only", "flag1-only", "flag2-only", "flag10-no-infix", "flag40-only", "flag10-or-20",
        "quote-split", "open-end-split", "infix1", "infix2", "unused", "not-flag2"};

// Holds the parsed source and builds the file from it. Build writes the ending numbers into
// m_endings and keeps pointers to its elements, so no list may be added once it has begun.
class Source {
public:
    Source(const std::string& text, const MorphBuildOptions& options)
        : m_options(options)
    {
        std::istringstream in(text);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            Parse(Tokenize(line, number), number);
        }
    }

    std::vector<std::uint8_t> Build();

private:
    void Parse(const std::vector<Token>& t, int line);
    Codes Encode(const std::string& utf8, int line, bool allowWildcard = false) const;
    std::uint32_t Tag(const Token& token, int line) const;
    std::vector<Level> ParseRuleList(const std::vector<Token>& t, std::size_t from, int line) const;
    std::uint32_t RuleNumber(const std::string& name, int line) const;
    const EndingsDef& Endings(const std::string& name, int line) const;
    std::uint32_t EndingsNumber(const std::string& name, int line) const;
    void ParseSet(std::map<std::uint32_t, std::vector<std::pair<std::string, int>>>& sets,
        std::uint32_t index, const std::vector<Token>& t, int line);

    // Kept by reference, so the options must outlive this object.
    const MorphBuildOptions& m_options;
    std::uint8_t m_alphabet = 0;
    std::uint8_t m_infoOffset = 0;
    std::uint16_t m_morphOptions = 0;
    std::string m_letters;
    std::vector<std::pair<std::uint8_t, std::vector<std::uint8_t>>> m_maps;
    std::vector<Codes> m_prefixes[4]; // G N A P
    std::vector<Codes> m_particles;
    Codes m_infix[2];
    // Tells an infix that was given from one that was not; Build stores offset 0 for the latter.
    bool m_hasInfix[2] = {false, false};
    std::vector<std::string> m_sequences;
    // A class's index is its position in m_classes and is what the information cells store. It is
    // looked up while parsing, so a stem can name only a class defined above it.
    std::map<std::string, std::uint32_t> m_classIndex;
    std::vector<ClassDef> m_classes;
    std::map<std::string, std::uint32_t> m_tagNames;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_citations;
    std::vector<RuleDef> m_rules;
    // Rule numbers start at 1, as 0 ends the lists in which they are stored.
    std::map<std::string, std::uint32_t> m_ruleIndex;
    std::vector<EndingsDef> m_endings;
    // Positions in m_endings, not the numbers used in the file: Build numbers the lists in
    // word-class order without moving them.
    std::map<std::string, std::size_t> m_endingsIndex;
    std::vector<StemDef> m_stems;
    std::vector<PairDef> m_pairs;
    // Set 0 by role; sets 1-3 by prefix number; set 5 by particle number. Names resolved late.
    std::map<std::uint32_t, std::vector<std::pair<std::string, int>>> m_sets[kListSetCount];
};

// Turns UTF-8 into index codes by way of the engine's text, using m_alphabet as it is at the time
// of the call. With allowWildcard the text is cut at each !, the pieces are encoded one by one and
// the wildcard code is put between them: a!b gives the codes of a, the wildcard and the codes of
// b.
Codes Source::Encode(const std::string& utf8, int line, bool allowWildcard) const
{
    Codes out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bang = allowWildcard ? utf8.find('!', start) : std::string::npos;
        const std::string piece
            = utf8.substr(start, bang == std::string::npos ? std::string::npos : bang - start);
        const std::string text = EngineTextOfUtf8(piece);
        std::uint8_t codes[kTextBytes];
        const std::size_t count
            = TextIndexKey(text.c_str(), codes, sizeof codes, m_alphabet, nullptr);
        out.insert(out.end(), codes, codes + count);
        if (bang == std::string::npos)
            break;
        out.push_back(kAlternationWildcardCode);
        start = bang + 1;
    }
    // Wildcards count toward the limit as well.
    if (out.size() > kMaxWordCodes)
        Fail(line, "\"" + utf8 + "\" takes more than 127 codes");
    return out;
}

// Combines the parts between bars with a bitwise or; each part is a name from a tag line further
// up or a number. With N defined as 1, N|0x10 gives 0x11. No blanks may stand around the bar, or
// Tokenize would split the tag into several tokens.
std::uint32_t Source::Tag(const Token& token, int line) const
{
    std::uint32_t tag = 0;
    std::size_t start = 0;
    while (start <= token.text.size()) {
        const std::size_t bar = token.text.find('|', start);
        const std::string part
            = token.text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        const auto named = m_tagNames.find(part);
        tag |= named != m_tagNames.end() ? named->second : Number({part, false}, line);
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    if (tag == 0)
        Fail(line, "a tag of 0 would end the tag run");
    return tag;
}

// Sorts the tokens into levels, alternatives and steps. For a + b | @c ; d the first level has two
// alternatives, the sequence a then b and the ending list c, and the second level has d alone. The
// operators are recognised only as tokens of their own, so they need blanks around them.
std::vector<Level> Source::ParseRuleList(
    const std::vector<Token>& t, std::size_t from, int line) const
{
    std::vector<Level> levels(1);
    Alternative current;
    bool expectStep = true;
    for (std::size_t i = from; i < t.size(); ++i) {
        const std::string& s = t[i].text;
        if (s == "|" || s == ";") {
            if (current.empty())
                Fail(line, "an empty alternative in a rule list");
            levels.back().push_back(current);
            current.clear();
            if (s == ";")
                levels.emplace_back();
            expectStep = true;
        } else if (s == "+") {
            expectStep = true;
        } else {
            // Two names side by side are an error, as they would otherwise be taken silently for a
            // sequence.
            if (!expectStep)
                Fail(line, "rule steps are joined with \"+\"");
            Step step;
            step.endingLevel = s[0] == '@';
            step.name = step.endingLevel ? s.substr(1) : s;
            current.push_back(step);
            expectStep = false;
        }
    }
    if (!current.empty())
        levels.back().push_back(current);
    // A closing ; opens a level that gets nothing. It is dropped, so each level returned has at
    // least one alternative, whose last entry Build can flag as the end of the level.
    if (levels.back().empty())
        levels.pop_back();
    return levels;
}

// Appends to what earlier lines gave for the same index. The lookup creates the list even when no
// names follow, so such an index counts as present and is written as an empty list. The line is
// kept with each name for the error that Build reports if the name is unknown.
void Source::ParseSet(std::map<std::uint32_t, std::vector<std::pair<std::string, int>>>& sets,
    std::uint32_t index, const std::vector<Token>& t, int line)
{
    auto& names = sets[index];
    for (std::size_t i = 2; i < t.size(); ++i)
        names.emplace_back(t[i].text, line);
}

// Handles one source line by its first word. The lines string, ending and trailing do not name
// their owner but attach to the last rule, ending list or ending read, so the order of lines
// carries meaning. Names of rules and ending lists may be used before their definition; those of
// classes and tags may not.
void Source::Parse(const std::vector<Token>& t, int line)
{
    if (t.empty())
        return;
    const std::string& key = t[0].text;
    // The count includes the keyword, hence one less in the message. It also guards the fixed
    // positions that the branch reads from t.
    auto need = [&](std::size_t count) {
        if (t.size() < count)
            Fail(line, "\"" + key + "\" needs " + std::to_string(count - 1) + " values");
    };
    if (key == "alphabet") {
        need(2);
        m_alphabet = static_cast<std::uint8_t>(Number(t[1], line));
    } else if (key == "info-offset") {
        need(2);
        m_infoOffset = static_cast<std::uint8_t>(Number(t[1], line));
    } else if (key == "options") {
        need(2);
        m_morphOptions = static_cast<std::uint16_t>(Number(t[1], line));
    } else if (key == "letters") {
        need(2);
        m_letters = t[1].text;
    } else if (key == "map") {
        need(3);
        std::vector<std::uint8_t> values;
        for (std::size_t i = 2; i < t.size(); ++i) {
            const std::uint32_t value = Number(t[i], line);
            // The first value may be 0, but a later 0 would end the row early, since Build closes
            // each map with one.
            if (value > 255 || (i > 2 && value == 0))
                Fail(line, "map values after the first are bytes 1-255");
            values.push_back(static_cast<std::uint8_t>(value));
        }
        if (values.size() > kMaxCategoryValues)
            Fail(line, "a category map holds at most 15 values after the first");
        m_maps.emplace_back(static_cast<std::uint8_t>(t[1].text[0]), values);
    } else if (key == "prefix") {
        need(3);
        const std::string lists = "GNAP";
        const std::size_t which = lists.find(t[1].text);
        // The size test refuses GN, which find would locate at position 0, and also an empty name.
        if (t[1].text.size() != 1 || which == std::string::npos)
            Fail(line, "prefix lists are G, N, A and P");
        m_prefixes[which].push_back(Encode(t[2].text, line));
        if (m_prefixes[which].back().empty())
            Fail(line, "an empty prefix would end its list");
    } else if (key == "particle") {
        need(2);
        m_particles.push_back(Encode(t[1].text, line));
        if (m_particles.back().empty())
            Fail(line, "an empty particle would end its list");
    } else if (key == "infix") {
        need(3);
        const std::uint32_t which = Number(t[1], line);
        if (which != 1 && which != 2)
            Fail(line, "infixes are 1 and 2");
        m_infix[which - 1] = Encode(t[2].text, line);
        if (m_infix[which - 1].empty())
            Fail(line, "an empty infix");
        m_hasInfix[which - 1] = true;
    } else if (key == "sequence") {
        need(2);
        if (t[1].text.empty() || t[1].text.find_first_not_of("GNAPyz") != std::string::npos)
            Fail(line, "a prefix sequence is made of G, N, A, P, y and z");
        m_sequences.push_back(t[1].text);
    } else if (key == "tag") {
        need(3);
        m_tagNames[t[1].text] = Number(t[2], line);
    } else if (key == "class") {
        need(3);
        ClassDef def;
        def.flags = Number(t[2], line);
        if (t.size() >= 5 && t[3].text == "extra") {
            def.extra = Number(t[4], line);
            // Set here so that the class's flags in M0 agree with the second cell that Pack writes
            // for its stems.
            def.flags |= kClassExtraCell;
        }
        if (m_classes.size() == kMaxClasses)
            Fail(line, "more than 1024 classes (a class has 10 bits)");
        m_classIndex[t[1].text] = static_cast<std::uint32_t>(m_classes.size());
        m_classes.push_back(def);
    } else if (key == "citation") {
        need(3);
        m_citations.emplace_back(Number(t[1], line), Number(t[2], line));
    } else if (key == "rule") {
        need(2);
        // The new rule's number is the size plus 1; the bound keeps it clear of 0xFFF, which a set
        // reads as every rule.
        if (m_rules.size() + 1 >= kMaxRule)
            Fail(line, "a rule number above 12 bits");
        RuleDef rule;
        rule.name = t[1].text;
        rule.line = line;
        m_ruleIndex[rule.name] = static_cast<std::uint32_t>(m_rules.size() + 1);
        m_rules.push_back(rule);
    } else if (key == "string") {
        need(2);
        if (m_rules.empty())
            Fail(line, "\"string\" belongs to a rule");
        RuleString s;
        s.codes = Encode(t[1].text, line);
        for (std::size_t i = 2; i < t.size(); ++i)
            s.tags.push_back(Tag(t[i], line));
        m_rules.back().strings.push_back(s);
    } else if (key == "endings") {
        need(3);
        EndingsDef def;
        def.name = t[1].text;
        def.wordClass = static_cast<int>(Number(t[2], line));
        def.line = line;
        for (std::size_t i = 3; i < t.size(); ++i) {
            if (t[i].text == "related" && i + 1 < t.size()) {
                def.related = t[++i].text;
            } else if (t[i].text == "patterns") {
                // The patterns take the rest of the line, so a related list has to be named before
                // them.
                for (++i; i < t.size(); ++i)
                    def.patterns.push_back(Encode(t[i].text, line, true));
            } else {
                Fail(line, "unknown word \"" + t[i].text + "\"");
            }
        }
        if (m_endings.size() + 1 >= kMaxNumbers)
            Fail(line, "a lemma-ending number above 11 bits");
        m_endingsIndex[def.name] = m_endings.size();
        m_endings.push_back(def);
    } else if (key == "ending") {
        need(2);
        if (m_endings.empty())
            Fail(line, "\"ending\" belongs to an ending list");
        EndingDef def;
        def.codes = Encode(t[1].text, line);
        def.line = line;
        std::size_t i = 2;
        // The values stand before a separate : token and the rule list behind it; without the
        // colon the ending has no rules.
        for (; i < t.size() && t[i].text != ":"; ++i) {
            if (t[i].text.rfind("A=", 0) == 0)
                def.valueA = static_cast<int>(Number({t[i].text.substr(2), false}, line));
            else if (t[i].text.rfind("B=", 0) == 0)
                def.valueB = static_cast<int>(Number({t[i].text.substr(2), false}, line));
            else
                Fail(line, "ending values are A=n and B=n");
        }
        if (def.valueA > 63 || def.valueB > 63)
            Fail(line, "ending values are 0-63");
        if (i < t.size())
            def.levels = ParseRuleList(t, i + 1, line);
        m_endings.back().endings.push_back(def);
    } else if (key == "trailing") {
        need(2);
        if (m_endings.empty() || m_endings.back().endings.empty())
            Fail(line, "\"trailing\" follows an ending");
        m_endings.back().endings.back().trailing.push_back(Encode(t[1].text, line));
    } else if (key == "set0") {
        need(2);
        // The room of set 0 doubles as the mark for a name that was not found.
        std::uint32_t role = kListSet0Room;
        for (std::uint32_t r = 0; r < std::size(kRoleNames); ++r)
            if (t[1].text == kRoleNames[r])
                role = r;
        if (role == kListSet0Room)
            Fail(line, "unknown role \"" + t[1].text + "\"");
        ParseSet(m_sets[0], role, t, line);
    } else if (key == "set1" || key == "set2" || key == "set3" || key == "set5") {
        need(2);
        const std::uint32_t index = Number(t[1], line);
        if (index >= kListSetRoom)
            Fail(line, "more than 16 lists in a list set");
        // key[3] is the digit, so set3 fills m_sets[3]. Set 4 has no source line of its own and
        // stays empty.
        ParseSet(m_sets[key[3] - '0'], index, t, line);
    } else if (key == "pair") {
        need(5);
        m_pairs.push_back(
            {Encode(t[1].text, line), t[2].text, Encode(t[3].text, line), t[4].text, line});
    } else if (key == "stem") {
        need(4);
        StemDef stem;
        stem.codes = Encode(t[1].text, line);
        if (stem.codes.empty())
            Fail(line, "an empty stem");
        const auto cls = m_classIndex.find(t[2].text);
        if (cls == m_classIndex.end())
            Fail(line, "unknown class \"" + t[2].text + "\"");
        stem.cls = cls->second;
        // Ending lists are looked up in Build, once they have numbers, so a stem may come before
        // its list.
        stem.endings = t[3].text;
        stem.line = line;
        if (t.size() >= 6 && t[4].text == "part")
            stem.part = Encode(t[5].text, line);
        m_stems.push_back(stem);
    } else {
        Fail(line, "unknown line \"" + key + "\"");
    }
}

std::uint32_t Source::RuleNumber(const std::string& name, int line) const
{
    const auto found = m_ruleIndex.find(name);
    if (found == m_ruleIndex.end())
        Fail(line, "unknown rule \"" + name + "\"");
    return found->second;
}

const EndingsDef& Source::Endings(const std::string& name, int line) const
{
    const auto found = m_endingsIndex.find(name);
    if (found == m_endingsIndex.end())
        Fail(line, "unknown ending list \"" + name + "\"");
    return m_endings[found->second];
}

// Gives useful results only after Build has numbered the lists. The name 0 stands for no ending
// list and is not looked up.
std::uint32_t Source::EndingsNumber(const std::string& name, int line) const
{
    return name == "0" ? 0 : Endings(name, line).number;
}

// --- The cell trie -----------------------------------------------------------------------------

struct InfoCell {
    std::uint32_t cls;
    std::uint32_t number;
    // Set exactly when the class has an extra value, because Pack dereferences it for those
    // classes.
    std::optional<std::uint32_t> extraIndex;
    std::optional<Codes> part;
    int line;
};

// Children are indexes into the packer's node vector rather than pointers, since the vector moves
// its nodes while it grows. The link is the base of the node's cells, chosen in Pack. The line is
// that of the last stem ending here and stays 0 for a node that stems only pass through.
struct TrieNode {
    std::map<std::uint8_t, std::size_t> children;
    std::vector<InfoCell> infos;
    std::uint32_t link = 0;
    int line = 0;
};

// Lays a trie out as one array of cells. A node with link L has its child for code c at L + c, its
// information cells from L + m_infoOffset on and the pointer to its second-part list at L +
// kCompoundListCell. The cells of different nodes are interleaved, so each may be claimed only
// once. Stems have to be added before Pack, and LinkOf gives final links only after Pack has
// chosen them.
class CellPacker {
public:
    CellPacker(std::uint8_t infoOffset)
        : m_infoOffset(infoOffset)
    {
        m_nodes.emplace_back();
    }

    // Walks the codes from the root, creates the nodes that are missing and stores the information
    // at the last one, so stems with equal codes share a node. chainCells must be the number of
    // cells Pack will write for this entry, 1 or with an extra value 2, as only that many get
    // reserved.
    void Add(const Codes& codes, const InfoCell& info, std::size_t chainCells)
    {
        std::size_t node = 0;
        std::size_t matches = 0;
        for (std::uint8_t code : codes) {
            const auto found = m_nodes[node].children.find(code);
            if (found == m_nodes[node].children.end()) {
                // The new node may move the vector, so the parent is reached again through its
                // index.
                m_nodes.emplace_back();
                m_nodes[node].children[code] = m_nodes.size() - 1;
                node = m_nodes.size() - 1;
            } else {
                node = found->second;
            }
            // Adds up the entries already stored along the path, those of the last node included,
            // because a walk over this word meets each of them.
            matches += m_nodes[node].infos.size();
        }
        TrieNode& last = m_nodes[node];
        last.infos.push_back(info);
        last.line = info.line;
        m_chainCells.resize(m_nodes.size(), 0);
        m_chainCells[node] += chainCells;
        if (matches + 1 > kMaxMatchesPerWalk)
            Fail(info.line, "more than 64 matches for one walk");
        // An information cell keeps its place in the chain in the bits that hold a code elsewhere,
        // which leaves room for places 0-63.
        if (m_chainCells[node] > kCellCodeMask + 1)
            Fail(info.line, "more than 64 information cells at one node");
    }

    // The link of the node that a second-part prefix reaches (the root for an empty one).
    std::uint32_t LinkOf(const Codes& codes, int line) const
    {
        std::size_t node = 0;
        for (std::uint8_t code : codes) {
            const auto found = m_nodes[node].children.find(code);
            if (found == m_nodes[node].children.end())
                Fail(line, "a second part that no stem begins with");
            node = found->second;
        }
        return m_nodes[node].link;
    }

    std::vector<std::uint32_t> Pack(const std::vector<ClassDef>& classes, std::uint32_t padTo);

private:
    // Cells behind the end of the arrays count as free; Take adds them when they are claimed.
    bool Free(std::size_t index) const { return index >= m_used.size() || !m_used[index]; }
    void Take(std::size_t index)
    {
        // Both arrays grow together and by 1024 cells at a time, so a cell that was taken can be
        // written without a further check. Pack cuts off the surplus.
        if (index >= m_used.size()) {
            m_used.resize(index + 1024, false);
            m_cells.resize(index + 1024, 0);
        }
        m_used[index] = true;
    }
    bool Fits(const TrieNode& node, std::size_t chain, std::size_t base) const;
    std::size_t Place(const TrieNode& node, std::size_t chain);

    std::uint8_t m_infoOffset;
    std::vector<TrieNode> m_nodes;
    std::vector<std::size_t> m_chainCells;
    std::vector<bool> m_used;
    std::vector<std::uint32_t> m_cells;
    // Indexed by link; entry 0 is the root's.
    std::vector<bool> m_linkTaken;
    // Moves only upward. Place also pulls it to within kSearchWindow of the last base: after a
    // base of 5000 it is at least 3976.
    std::size_t m_firstFree = 1;
    std::size_t m_lastBase = 0;
    static constexpr std::size_t kSearchWindow = 1024;
};

// Tests each cell the node would need at this base. The base itself must be new too: if two nodes
// shared a link, the child cells of one would read as children of the other.
bool CellPacker::Fits(const TrieNode& node, std::size_t chain, std::size_t base) const
{
    if (base < m_linkTaken.size() && m_linkTaken[base])
        return false;
    for (const auto& [code, child] : node.children)
        if (!Free(base + code))
            return false;
    for (std::size_t i = 0; i < chain; ++i)
        if (!Free(base + m_infoOffset + i))
            return false;
    // One list cell serves all the compound entries of a node, so it is tested once.
    bool compound = false;
    for (const InfoCell& info : node.infos)
        compound = compound || info.part.has_value();
    return !compound || Free(base + kCompoundListCell);
}

// Takes the first base that fits, starting below the first free cell because a node may need only
// cells well above its base. With an information offset of 64 the reach is 128, so a first free
// cell at 500 starts the search at base 372. The search ends because cells and links beyond those
// taken so far are free.
std::size_t CellPacker::Place(const TrieNode& node, std::size_t chain)
{
    while (!Free(m_firstFree))
        ++m_firstFree;
    // Free cells far behind the last placement are given up: searching them again for every
    // node would make packing quadratic in the number of nodes.
    m_firstFree
        = std::max(m_firstFree, m_lastBase > kSearchWindow ? m_lastBase - kSearchWindow : 0);
    const std::size_t reach = 64 + std::size_t {m_infoOffset};
    // Base 0 belongs to the root, so the search starts at 1 at the lowest.
    std::size_t base = m_firstFree > reach ? m_firstFree - reach : 1;
    while (!Fits(node, chain, base))
        ++base;
    m_lastBase = base;
    return base;
}

// Works in two passes over the nodes. The first chooses the links and reserves the cells, the
// second writes them, since a cell contains the link of the child it leads to and that link is not
// known while the parent is being placed. The second-part lists are placed during the second pass,
// in gaps between the reserved cells or behind them.
std::vector<std::uint32_t> CellPacker::Pack(
    const std::vector<ClassDef>& classes, std::uint32_t padTo)
{
    m_chainCells.resize(m_nodes.size(), 0);
    // Root children sit at their codes.
    m_linkTaken.assign(1, true);
    for (const auto& [code, child] : m_nodes[0].children)
        Take(code);
    Take(0);
    // Breadth first: a node's link is chosen when its parent's cell is written.
    std::vector<std::size_t> order {0};
    // order grows while it is being read, so the loop goes by index; it ends when the last nodes
    // add no more children.
    for (std::size_t i = 0; i < order.size(); ++i)
        for (const auto& [code, child] : m_nodes[order[i]].children)
            order.push_back(child);
    // Starts behind the root, whose link stays 0 and whose child cells were reserved above. The
    // root has no information cells, as Parse refuses an empty stem.
    for (std::size_t i = 1; i < order.size(); ++i) {
        TrieNode& node = m_nodes[order[i]];
        if (node.children.count(static_cast<std::uint8_t>(kCompoundListCell)) != 0)
            for (const InfoCell& info : node.infos)
                if (info.part)
                    Fail(info.line,
                        "a node with a compound class and a child \"-\" (both need the cell at "
                        "link + 34)");
        const std::size_t base = Place(node, m_chainCells[order[i]]);
        if (base > kCellLinkMask)
            Fail(node.line, "a link above 20 bits");
        node.link = static_cast<std::uint32_t>(base);
        if (base >= m_linkTaken.size())
            m_linkTaken.resize(base + 1024, false);
        m_linkTaken[base] = true;
        for (const auto& [code, child] : node.children)
            Take(base + code);
        for (std::size_t c = 0; c < m_chainCells[order[i]]; ++c)
            Take(base + m_infoOffset + c);
        for (const InfoCell& info : node.infos)
            if (info.part)
                Take(base + kCompoundListCell);
    }
    // Child cells, chains and second-part lists.
    for (std::size_t i = 0; i < order.size(); ++i) {
        const TrieNode& node = m_nodes[order[i]];
        // The cell repeats the child's code. As links are unique, that code is enough to tell
        // whether the cell found at link + code belongs to this node.
        for (const auto& [code, child] : node.children)
            m_cells[node.link + code] = code | (m_nodes[child].link << kCellLinkShift);
        // Counts cells, not entries: if the first of two entries has an extra value, the entry is
        // at 0, its extra cell at 1 and the second entry at 2.
        std::uint32_t position = 0;
        std::vector<std::uint32_t> parts;
        for (const InfoCell& info : node.infos) {
            const std::size_t at = node.link + m_infoOffset + position;
            m_cells[at] = kCellInfoBit | position | (info.cls << kCellClassShift)
                | (info.number << kCellNumberShift);
            ++position;
            if (classes[info.cls].extra) {
                // The number field of this second cell holds an index into M1 instead of an ending
                // number.
                m_cells[at + 1] = kCellInfoBit | position | (*info.extraIndex << kCellNumberShift);
                ++position;
            }
            // The links are final at this point, so a second part can lead to a node placed before
            // or after this one.
            if (info.part)
                parts.push_back(LinkOf(*info.part, info.line));
        }
        if (parts.empty())
            continue;
        // The list's cells K2 + 1 ... hold the links; K2 is at least 1 so that its cell is not 0.
        std::size_t list = 1;
        for (;; ++list) {
            bool free = true;
            // The list needs as many free cells in a row as the node has second parts. With three
            // parts and list at 40 these are cells 41 to 43; cell 40 itself may be in use.
            for (std::size_t k = 1; k <= parts.size() && free; ++k)
                free = Free(list + k);
            if (free)
                break;
        }
        if (list > kCellLinkMask)
            Fail(node.line, "a link above 20 bits");
        m_cells[node.link + kCompoundListCell] = static_cast<std::uint32_t>(list) << kCellLinkShift;
        for (std::size_t k = 1; k <= parts.size(); ++k) {
            Take(list + k);
            m_cells[list + k] = parts[k - 1] << kCellLinkShift;
        }
    }
    // The last cell taken decides the size, with 64 and padTo as lower limits: a highest cell of
    // 700 gives 701 cells, or 4096 if padTo asks for that many. Cells added as padding are 0.
    std::size_t count = 64;
    for (std::size_t i = 0; i < m_used.size(); ++i)
        if (m_used[i])
            count = std::max(count, i + 1);
    count = std::max<std::size_t>(count, padTo);
    m_cells.resize(count, 0);
    return m_cells;
}

// --- Writing -----------------------------------------------------------------------------------

void PutString(std::vector<std::uint8_t>& area, const Codes& codes)
{
    area.insert(area.end(), codes.begin(), codes.end());
    area.push_back(0);
}

// Returns the offset at which the list starts. Each string ends with a 0 and a further 0 ends the
// list, which is why an empty string must not get in. If the area holds a single 0, the strings 5
// 6 and 7 are appended as 5 6 0 7 0 0 and the result is 1.
std::uint32_t PutList(std::vector<std::uint8_t>& area, const std::vector<Codes>& strings)
{
    if (strings.empty())
        return 0; // offset 0 holds an empty list
    const std::uint32_t at = static_cast<std::uint32_t>(area.size());
    for (const Codes& s : strings)
        PutString(area, s);
    area.push_back(0);
    return at;
}

// Writes the low byte first whatever the host's byte order: 0x1234 becomes 0x34, 0x12.
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint16_t Fit16(std::size_t value, const char* what)
{
    if (value > 0xFFFF)
        Fail(0, std::string(what) + " is larger than a 16-bit length");
    return static_cast<std::uint16_t>(value);
}

// A set's entries: 0xFFF for every rule, else single numbers and ranges, ended by 0.
std::vector<std::uint16_t> SetEntries(std::vector<std::uint32_t> rules, bool all)
{
    if (all)
        return {kSetAll, 0};
    std::sort(rules.begin(), rules.end());
    rules.erase(std::unique(rules.begin(), rules.end()), rules.end());
    std::vector<std::uint16_t> out;
    // Joins runs of consecutive numbers, relying on the sorting and the removal of duplicates
    // above. The input 7, 3, 5, 4, 3 becomes 3, 4, 5, 7 and is written as kSetRange | 3, 5, 7 and
    // the closing 0. A run of two becomes a range as well.
    for (std::size_t i = 0; i < rules.size();) {
        std::size_t j = i;
        while (j + 1 < rules.size() && rules[j + 1] == rules[j] + 1)
            ++j;
        if (j > i) {
            out.push_back(static_cast<std::uint16_t>(kSetRange | rules[i]));
            out.push_back(static_cast<std::uint16_t>(rules[j]));
        } else {
            out.push_back(static_cast<std::uint16_t>(rules[i]));
        }
        i = j + 1;
    }
    out.push_back(0);
    return out;
}

// Fills the tables one after another and then writes them out in a fixed order. The ending lists
// must be numbered first, because the later tables and the cells store those numbers. Several
// tables begin with a filler entry, so that offset 0 can stand for an empty or absent list and no
// real one starts there.
std::vector<std::uint8_t> Source::Build()
{
    // Comes after the words were encoded, so the option reaches the packed letters and the header
    // byte but not the codes.
    if (m_options.alphabet)
        m_alphabet = *m_options.alphabet;
    // Lemma-ending numbers from 1, grouped by word class so that W0 can hold class bounds.
    std::vector<std::size_t> byClass(m_endings.size());
    for (std::size_t i = 0; i < byClass.size(); ++i)
        byClass[i] = i;
    // The stable sort keeps the lists of one class in source order, which the check on related
    // lists further down depends on.
    std::stable_sort(byClass.begin(), byClass.end(), [&](std::size_t a, std::size_t b) {
        return m_endings[a].wordClass < m_endings[b].wordClass;
    });
    // Entry 0 stays null, as number 0 means no list. The pointers hold because m_endings does not
    // grow any more.
    std::vector<const EndingsDef*> numbered(m_endings.size() + 1, nullptr);
    for (std::size_t i = 0; i < byClass.size(); ++i) {
        m_endings[byClass[i]].number = static_cast<std::uint32_t>(i + 1);
        numbered[i + 1] = &m_endings[byClass[i]];
    }

    // Block A: T0 (string lists), T1 (empty), T2 (rule strings), T3 (ending strings).
    std::vector<std::uint8_t> t0 {0};
    // Offsets into T0; 0 leads to the single 0 at its start, which reads as an empty list.
    std::uint16_t lists[12] = {};
    {
        std::string text = "A";
        text += EngineTextOfUtf8(m_letters);
        std::uint8_t packed[kTextBytes];
        const std::uint8_t* end
            = TextPack(text.c_str(), packed, packed + sizeof packed, m_alphabet);
        lists[kListLetters] = static_cast<std::uint16_t>(t0.size());
        // Runs to end + 1, so the byte at the position TextPack returned is stored as well.
        t0.insert(t0.end(), static_cast<const std::uint8_t*>(packed), end + 1);
    }
    // Relies on the four prefix lists having neighbouring slots in the order G, N, A, P, the same
    // as in m_prefixes.
    for (std::size_t p = 0; p < 4; ++p)
        lists[kListPrefixG + p] = Fit16(PutList(t0, m_prefixes[p]), "block A");
    lists[kListParticles] = Fit16(PutList(t0, m_particles), "block A");
    for (std::size_t i = 0; i < 2; ++i)
        lists[kListInfix1 + i] = m_hasInfix[i] ? Fit16(PutList(t0, {m_infix[i]}), "block A") : 0;
    std::vector<Codes> sequences;
    // Sequences are stored as their own letters, not as index codes.
    for (const std::string& s : m_sequences)
        sequences.emplace_back(s.begin(), s.end());
    lists[kListSequences] = Fit16(PutList(t0, sequences), "block A");
    if (!m_maps.empty()) {
        lists[kListCategoryMaps] = Fit16(t0.size(), "block A");
        // The count in front takes the place of a closing mark for the table; only the single maps
        // end with a 0.
        t0.push_back(static_cast<std::uint8_t>(m_maps.size()));
        for (const auto& [mapKey, values] : m_maps) {
            t0.push_back(mapKey);
            t0.insert(t0.end(), values.begin(), values.end());
            t0.push_back(0);
        }
    }

    std::vector<std::uint8_t> t2 {0}; // offset 0 would read as the end of a W6 list
    std::map<Codes, std::uint16_t, CodesLess> t2Offsets;
    // Equal strings share one copy in T2, so several rules may hold the same offset.
    auto t2Offset = [&](const Codes& codes) {
        const auto found = t2Offsets.find(codes);
        if (found != t2Offsets.end())
            return found->second;
        const std::uint16_t at = Fit16(t2.size(), "T2");
        PutString(t2, codes);
        t2Offsets[codes] = at;
        return at;
    };

    // W5, W6, E, F.
    std::vector<std::uint16_t> w5(m_rules.size() + 1, 0);
    std::vector<std::uint16_t> w6 {0};
    // Runs parallel to W6: where W6 has the offset of a string, E has the offset in F of that
    // string's tags. Whatever is pushed to one needs a push to the other, the closing 0 included.
    std::vector<std::uint16_t> e {0};
    std::vector<std::uint32_t> f;
    for (const auto& [wordClass, value] : m_citations) {
        f.push_back(wordClass);
        f.push_back(value);
    }
    f.push_back(0); // ends the citation pairs
    // All strings without tags share this one empty run. With a single citation pair, F begins
    // with the two values, the closing 0 and this 0, so emptyRun is 3.
    const std::uint32_t emptyRun = static_cast<std::uint32_t>(f.size());
    f.push_back(0);
    for (std::size_t r = 0; r < m_rules.size(); ++r) {
        w5[r + 1] = Fit16(w6.size(), "W6");
        for (const RuleString& s : m_rules[r].strings) {
            w6.push_back(t2Offset(s.codes));
            if (s.tags.empty()) {
                e.push_back(Fit16(emptyRun, "F"));
                continue;
            }
            e.push_back(Fit16(f.size(), "F"));
            // The limit counts the closing 0, so 47 tags still fit.
            if (s.tags.size() >= kMaxTagsWithTerminator)
                Fail(m_rules[r].line, "more than 47 tags in one run");
            f.insert(f.end(), s.tags.begin(), s.tags.end());
            f.push_back(0);
        }
        w6.push_back(0);
        e.push_back(0);
    }

    // W1 .. W4 and T3.
    std::vector<std::uint8_t> t3 {0};
    std::vector<std::uint16_t> w1(numbered.size(), 0);
    std::vector<std::uint16_t> w2 {0};
    // Runs parallel to W2 and holds the start of each ending's rules in W4, or 0 for an ending
    // without rules.
    std::vector<std::uint16_t> w3 {0};
    std::vector<std::uint16_t> w4 {0};
    // Appends the text, its closing 0 and up to two attribute bytes, and returns the offset of the
    // text. The offset is limited to 14 bits because the trailing flag shares its word in W2.
    auto putT3 = [&](const Codes& codes, int valueA, int valueB, int line) {
        if (t3.size() > kMaxT3Offset)
            Fail(line, "a T3 offset above 14 bits");
        const std::uint16_t at = static_cast<std::uint16_t>(t3.size());
        PutString(t3, codes);
        if (valueA >= 0)
            t3.push_back(static_cast<std::uint8_t>(kAttrValueA + valueA));
        if (valueB >= 0)
            t3.push_back(static_cast<std::uint8_t>(kAttrValueB + valueB));
        return at;
    };
    for (std::size_t n = 1; n < numbered.size(); ++n) {
        const EndingsDef& def = *numbered[n];
        w1[n] = Fit16(w2.size(), "W2");
        for (const EndingDef& ending : def.endings) {
            w2.push_back(putT3(ending.codes, ending.valueA, ending.valueB, ending.line));
            if (ending.levels.empty()) {
                w3.push_back(0);
            } else {
                w3.push_back(Fit16(w4.size(), "W4"));
                // The levels follow one another in W4, each closed by the flag on its last entry,
                // and one 0 ends them all. With a to d numbered 1 to 4, a + b | c ; d becomes 1
                // with kRuleSequenceStep, a plain 2, 3 with kRuleLastAlternative, 4 with
                // kRuleLastAlternative, and 0.
                for (const Level& level : ending.levels) {
                    for (std::size_t a = 0; a < level.size(); ++a) {
                        const Alternative& alt = level[a];
                        for (std::size_t s = 0; s < alt.size(); ++s) {
                            const Step& step = alt[s];
                            std::uint16_t entry = 0;
                            if (step.endingLevel) {
                                entry = static_cast<std::uint16_t>(
                                    kRuleEndingLevel | Endings(step.name, ending.line).number);
                            } else {
                                entry = static_cast<std::uint16_t>(
                                    RuleNumber(step.name, ending.line));
                            }
                            if (s + 1 < alt.size())
                                entry |= kRuleSequenceStep;
                            else if (a + 1 == level.size())
                                entry |= kRuleLastAlternative;
                            w4.push_back(entry);
                        }
                    }
                }
                w4.push_back(0);
            }
            // A trailing text takes a place of its own in W2, marked by the flag, and needs a 0 in
            // W3 to keep the two tables in step.
            for (const Codes& trailing : ending.trailing) {
                w2.push_back(
                    static_cast<std::uint16_t>(putT3(trailing, -1, -1, ending.line) | kW2Trailing));
                w3.push_back(0);
            }
        }
        w2.push_back(0);
        w3.push_back(0);
    }
    t3.push_back(0); // the last ending's attribute bytes end here

    // W0: an unused entry, the word-class bounds, the list pointers, then the lists.
    std::vector<std::uint16_t> w0 {0};
    int maxClass = 0;
    for (std::size_t n = 1; n < numbered.size(); ++n)
        maxClass = std::max(maxClass, numbered[n]->wordClass);
    // Entry c is the lowest number whose class is at least c; the downward loop leaves that one in
    // bound. Four lists of the classes 1, 1, 3, 3 give the entries 1, 3, 3 and the final 5, so
    // class c runs from entry c up to, but not including, entry c + 1, and class 2 is empty.
    for (int c = 1; c <= maxClass; ++c) {
        std::uint32_t bound = static_cast<std::uint32_t>(numbered.size());
        for (std::size_t n = numbered.size() - 1; n >= 1; --n)
            if (numbered[n]->wordClass >= c)
                bound = static_cast<std::uint32_t>(n);
        w0.push_back(static_cast<std::uint16_t>(bound));
    }
    if (maxClass > 0)
        w0.push_back(static_cast<std::uint16_t>(numbered.size()));
    std::uint16_t setStart[kListSetCount] = {};
    std::uint16_t setCount[kListSetCount] = {};
    std::vector<std::vector<std::uint16_t>> setData;
    std::vector<std::size_t> pointerAt;
    for (std::size_t s = 0; s < kListSetCount; ++s) {
        if (m_sets[s].empty())
            continue;
        // The highest index decides the count, so an index skipped in the source still gets a
        // pointer, to an empty list.
        const std::uint32_t count = m_sets[s].rbegin()->first + 1;
        if (count > (s == 0 ? kListSet0Room : kListSetRoom))
            Fail(m_sets[s].rbegin()->second.front().second, "too many lists in a list set");
        setStart[s] = static_cast<std::uint16_t>(w0.size());
        setCount[s] = static_cast<std::uint16_t>(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::vector<std::uint32_t> rules;
            bool all = false;
            const auto found = m_sets[s].find(i);
            if (found != m_sets[s].end())
                for (const auto& [name, line] : found->second) {
                    // The word all stands for every rule and is not looked up as a rule's name.
                    if (name == "all")
                        all = true;
                    else
                        rules.push_back(RuleNumber(name, line));
                }
            pointerAt.push_back(w0.size());
            w0.push_back(0);
            setData.push_back(SetEntries(rules, all));
        }
    }
    // The lists go behind the pointers of all sets, so the pointers of one set stay side by side;
    // their values are known only now.
    for (std::size_t i = 0; i < setData.size(); ++i) {
        w0[pointerAt[i]] = Fit16(w0.size(), "W0");
        w0.insert(w0.end(), setData[i].begin(), setData[i].end());
    }

    // L0 / G0: each number's patterns and the distance to its related number.
    std::vector<std::uint8_t> g0 {kPatternListEnd};
    std::vector<std::uint32_t> l0(numbered.size(), 0);
    for (std::size_t n = 1; n < numbered.size(); ++n) {
        const EndingsDef& def = *numbered[n];
        std::uint32_t distance = 0;
        if (!def.related.empty()) {
            const std::uint32_t related = Endings(def.related, def.line).number;
            // The relation is stored as a distance back, with 0 for none: number 7 related to
            // number 5 gets distance 2. A list related to itself would look like one without a
            // relation, and one further on would need a negative distance.
            if (related >= n)
                Fail(def.line, "a related ending list must come before in its word class");
            distance = static_cast<std::uint32_t>(n) - related;
        }
        // Offset 0 leads to the end mark at the start of G0, which reads as an empty pattern list.
        std::uint32_t offset = 0;
        if (!def.patterns.empty()) {
            offset = Fit16(g0.size(), "G0");
            for (const Codes& pattern : def.patterns)
                PutString(g0, pattern);
            g0.push_back(kPatternListEnd);
        }
        l0[n] = (distance << 16) | offset;
    }

    // L1 / G1.
    std::vector<std::uint8_t> g1 {0};
    std::vector<std::uint32_t> l1;
    for (const PairDef& pair : m_pairs) {
        // Writes two entries for each pair, the base first, so pair i takes entries 2i and 2i + 1.
        // The ending number is in the upper half of an entry and the offset of the word in the
        // lower.
        for (int side = 0; side < 2; ++side) {
            const Codes& word = side == 0 ? pair.base : pair.paired;
            const std::uint32_t number
                = EndingsNumber(side == 0 ? pair.baseEndings : pair.pairedEndings, pair.line);
            l1.push_back((number << 16) | Fit16(g1.size(), "G1"));
            PutString(g1, word);
        }
    }

    // M0 / M1.
    std::vector<std::uint32_t> m0;
    std::vector<std::uint32_t> m1;
    std::vector<std::uint32_t> extraIndex(m_classes.size(), 0);
    for (std::size_t c = 0; c < m_classes.size(); ++c) {
        m0.push_back(m_classes[c].flags);
        if (m_classes[c].extra) {
            // M1 has values only for the classes that need one: if classes 0 and 2 do, their
            // indexes are 0 and 1.
            extraIndex[c] = static_cast<std::uint32_t>(m1.size());
            m1.push_back(*m_classes[c].extra);
        }
    }

    // Cells.
    CellPacker packer(m_infoOffset);
    for (const StemDef& stem : m_stems) {
        InfoCell info {
            stem.cls, EndingsNumber(stem.endings, stem.line), std::nullopt, stem.part, stem.line};
        if (m_classes[stem.cls].extra)
            info.extraIndex = extraIndex[stem.cls];
        if (stem.part && (m_classes[stem.cls].flags & kClassCompound) == 0)
            Fail(stem.line, "a second part needs a class with the compound flag");
        packer.Add(stem.codes, info, m_classes[stem.cls].extra ? 2 : 1);
    }
    const std::vector<std::uint32_t> cells = packer.Pack(m_classes, m_options.padCellsTo);

    // The file.
    std::vector<std::uint8_t> out(kDataFileHeaderSize + kExtensionSize, 0);
    // Points into out and is void once out grows, so the whole extension is filled before the
    // first table is appended.
    std::uint8_t* x = out.data() + kExtensionAt;
    const std::vector<std::uint8_t> t1;
    // W3, E and L0 have no length field here; they are as long as W2, W6 and W1.
    StoreLe16(x + kXW0Words, Fit16(w0.size(), "W0"));
    StoreLe16(x + kXT0Bytes, Fit16(t0.size(), "T0"));
    StoreLe16(x + kXT1Bytes, 0);
    StoreLe16(x + kXT2Bytes, Fit16(t2.size(), "T2"));
    StoreLe16(x + kXT3Bytes, Fit16(t3.size(), "T3"));
    StoreLe16(x + kXW1Words, Fit16(w1.size(), "W1"));
    StoreLe16(x + kXW5Words, Fit16(w5.size(), "W5"));
    StoreLe16(x + kXL1Count, Fit16(l1.size(), "L1"));
    StoreLe16(x + kXW2Words, Fit16(w2.size(), "W2"));
    StoreLe16(x + kXW4Words, Fit16(w4.size(), "W4"));
    StoreLe16(x + kXW6Words, Fit16(w6.size(), "W6"));
    StoreLe16(x + kXFCount, Fit16(f.size(), "F"));
    StoreLe16(x + kXG0Bytes, Fit16(g0.size(), "G0"));
    StoreLe16(x + kXG1Bytes, Fit16(g1.size(), "G1"));
    const std::size_t t2At = t0.size();
    const std::size_t t3At = t2At + t2.size();
    // T0, T2 and T3 each passed Fit16, but they lie one after another in block A, so their sum
    // needs a test of its own.
    if (t3At + t3.size() > 0xFFFF)
        Fail(0, "block A is larger than its 16-bit offsets reach");
    for (std::size_t i = 0; i < 12; ++i)
        StoreLe16(x + kXStringLists[i], lists[i]);
    for (std::size_t s = 0; s < kListSetCount; ++s) {
        StoreLe16(x + kXListSets + 4 * s, setStart[s]);
        StoreLe16(x + kXListSets + 4 * s + 2, setCount[s]);
    }
    // The tables follow one another without gaps, and the header gives start offsets only for M0
    // and the cells, so changing this order changes the file format.
    out.insert(out.end(), t0.begin(), t0.end());
    out.insert(out.end(), t2.begin(), t2.end());
    out.insert(out.end(), t3.begin(), t3.end());
    for (const auto* w : {&w0, &w1, &w2, &w3, &w4, &w5, &w6})
        for (std::uint16_t v : *w)
            PutU16(out, v);
    for (std::uint16_t v : e)
        PutU16(out, v);
    for (std::uint32_t v : f)
        PutU32(out, v);
    for (std::uint32_t v : l0)
        PutU32(out, v);
    for (std::uint32_t v : l1)
        PutU32(out, v);
    out.insert(out.end(), g0.begin(), g0.end());
    out.insert(out.end(), g1.begin(), g1.end());
    const std::size_t mAt = out.size();
    for (std::uint32_t v : m0)
        PutU32(out, v);
    for (std::uint32_t v : m1)
        PutU32(out, v);
    const std::size_t cellsAt = out.size();
    for (std::uint32_t v : cells)
        PutU32(out, v);

    // Fetched anew, as appending the tables may have moved the buffer.
    std::uint8_t* header = out.data();
    header[kMorphAlphabetField] = m_alphabet;
    header[kMorphInfoOffsetField] = m_infoOffset;
    StoreLe16(header + kMorphOptionsField, m_morphOptions);
    StoreLe32(header + kMorphTableMOffsetField, static_cast<std::uint32_t>(mAt));
    StoreLe16(header + kMorphM0CountField, Fit16(m0.size(), "M0"));
    StoreLe16(header + kMorphM1CountField, Fit16(m1.size(), "M1"));
    StoreLe32(header + kMorphCellOffsetField, static_cast<std::uint32_t>(cellsAt));
    StoreLe32(header + kMorphCellCountField, static_cast<std::uint32_t>(cells.size()));
    WriteDataFileHeader(header, kTypeAny, kMorphHeaderFlags, 1);
    return out;
}

} // namespace

// Parsing and building both lie inside the try: a malformed line fails in the constructor, an
// unknown rule or ending list only in Build. Other exceptions, such as a failed allocation, pass
// through to the caller.
Expected<std::vector<std::uint8_t>, std::string> BuildMorphologyFile(
    const std::string& source, const MorphBuildOptions& options)
{
    try {
        Source parsed(source, options);
        return parsed.Build();
    } catch (const Failure& failure) {
        return Unexpected(failure.message);
    }
}

// Returns base followed by the given number of made-up stem lines. They borrow class and ending
// list in turn from the stems in base, so they use only names that base already uses. The first
// new line is joined directly to base, which therefore has to end with a line break. If base has
// no suitable stem, it is returned unchanged.
std::string GenerateLargeLexicon(const std::string& base, std::size_t stems)
{
    std::vector<std::string> stemLines;
    std::istringstream in(base);
    for (std::string line; std::getline(in, line);) {
        const std::vector<Token> t = Tokenize(line, 0);
        // Exactly four tokens, which leaves out stems with a second part.
        if (t.size() == 4 && t[0].text == "stem")
            stemLines.push_back(t[2].text + " " + t[3].text);
    }
    std::string out = base;
    if (stemLines.empty())
        return out;
    static constexpr char kLetters[] = "bdfgklmnprstaeiou";
    // The seed is fixed, so the same base and count give the same text on each run.
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < stems; ++i) {
        std::string word;
        std::size_t value = i;
        // Writes i in base 17 with the lowest digit first: 0 gives b and 20 gives gd. Three
        // letters follow in each case, so different values of i give different words whatever
        // those letters are.
        do {
            word += kLetters[value % 17];
            value /= 17;
        } while (value != 0);
        // The product is meant to wrap at 32 bits. The letters are taken from bit 8, 12 and 16
        // upward.
        seed = seed * 1103515245u + 12345u;
        for (int k = 0; k < 3; ++k)
            word += kLetters[(seed >> (8 + 4 * k)) % 17];
        out += "stem \"" + word + "\" " + stemLines[i % stemLines.size()] + "\n";
    }
    return out;
}
