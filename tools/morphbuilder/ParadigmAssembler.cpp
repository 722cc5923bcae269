/*
 * Turns a parenthesised paradigm source into two pools of statement bytes and lays them out as a
 * data file. Reader parses the text into a tree of Node, and Assembler walks each section of it,
 * appending opcodes while it tallies slots, tables and text bytes. Finish derives the image's size
 * fields from those tallies, so it has to run after both pools are assembled. Errors travel as a
 * thrown Failure, which AssembleParadigm turns into its error result.
 */
#include "tools/morphbuilder/ParadigmAssembler.h"

#include "engine/files/DataFileFormat.h"
#include "engine/morph/MorphFormat.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/morphbuilder/SourceText.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace {

constexpr std::size_t kPackBytes = 2048;
constexpr std::uint16_t kParadigmHeaderFlags = 0x0100;

// Either a list, with its parts in items, or a single word or text in atom. The quoted flag keeps
// the text "break" apart from the keyword break.
struct Node {
    bool list = false;
    bool quoted = false;
    std::string atom;
    std::vector<Node> items;
    int line = 0;
};

struct Failure {
    std::string message;
};

[[noreturn]] void Fail(int line, const std::string& message)
{
    throw Failure {"line " + std::to_string(line) + ": " + message};
}

class Reader {
public:
    // Keeps a reference, so the text must outlive the Reader.
    explicit Reader(const std::string& text)
        : m_text(text)
    {
    }

    std::vector<Node> All()
    {
        std::vector<Node> nodes;
        for (Skip(); m_at < m_text.size(); Skip())
            nodes.push_back(Read(0));
        return nodes;
    }

private:
    // Moves past white space and ";" comments. A comment stops at its newline without consuming
    // it, so the next round counts that line.
    void Skip()
    {
        while (m_at < m_text.size()) {
            const char c = m_text[m_at];
            if (c == '\n')
                ++m_line;
            if (c == ';') {
                while (m_at < m_text.size() && m_text[m_at] != '\n')
                    ++m_at;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++m_at;
            } else {
                return;
            }
        }
    }

    // Expects m_at on a character that is neither space nor the start of a comment, so callers run
    // Skip first. The depth limit also bounds this recursion.
    Node Read(std::size_t depth)
    {
        Node node;
        node.line = m_line;
        if (depth > kMaxStatementDepth)
            Fail(m_line, "statements nest more than 32 deep");
        const char c = m_text[m_at];
        if (c == '(') {
            ++m_at;
            node.list = true;
            for (Skip(); m_at < m_text.size() && m_text[m_at] != ')'; Skip())
                node.items.push_back(Read(depth + 1));
            if (m_at >= m_text.size())
                Fail(node.line, "\"(\" is not closed");
            ++m_at;
        } else if (c == ')') {
            Fail(m_line, "\")\" without \"(\"");
        } else if (c == '"') {
            // There is no escape character: the text runs to the next quote, and ";" or brackets
            // inside it are plain text.
            const std::size_t end = m_text.find('"', m_at + 1);
            if (end == std::string::npos)
                Fail(m_line, "a quoted text is not closed");
            node.quoted = true;
            node.atom = m_text.substr(m_at + 1, end - m_at - 1);
            m_at = end + 1;
        } else {
            // A word ends at white space or a bracket, so a ";" inside it belongs to the word: a;b
            // is one word.
            const std::size_t start = m_at;
            while (m_at < m_text.size() && !std::isspace(static_cast<unsigned char>(m_text[m_at]))
                && m_text[m_at] != '(' && m_text[m_at] != ')')
                ++m_at;
            node.atom = m_text.substr(start, m_at - start);
        }
        return node;
    }

    const std::string& m_text;
    std::size_t m_at = 0;
    int m_line = 1;
};

class Assembler {
public:
    // Item 0 is the section name, so statements start at item 1. An empty section still yields a
    // pool holding its end mark.
    void Pool(const Node& section, int pool)
    {
        std::vector<std::uint8_t>& out = m_image.pools[pool];
        m_textBytes = 0;
        for (std::size_t i = 1; i < section.items.size(); ++i)
            Statement(section.items[i], out, 1);
        out.push_back(kStmtEnd);
        // The division rounds down, and the 2 added leaves room even in a pool without text. The
        // cap keeps the value within 16 bits.
        m_image.spareUnits[pool] = static_cast<std::uint16_t>(
            std::min<std::size_t>(m_textBytes / kSpareUnitBytes + 2, 0xFFFF));
        m_workBytes += m_textBytes;
    }

    ParadigmImage Finish()
    {
        // Slots count from 0, so a highest slot of 40 needs at least 41 places. The candidate
        // variables get their places even if the source names none of them.
        m_image.slotCount = static_cast<std::uint16_t>(
            std::max<std::size_t>(m_maxSlot + 1, kLastCandidateVariable + 1));
        m_image.tableCount = static_cast<std::uint16_t>(m_tables);
        // A list made of lists copies its strings again: room for a few copies of every text.
        m_image.workUnits = static_cast<std::uint32_t>(4 * m_workBytes / kWorkUnitBytes + 64);
        return m_image;
    }

private:
    // The digit test comes before std::stoul, which would read "12x" as 12. A quoted "12" is
    // refused too.
    std::uint8_t Byte(const Node& node, int line) const
    {
        if (node.list || node.quoted || node.atom.empty()
            || node.atom.find_first_not_of("0123456789") != std::string::npos
            || std::stoul(node.atom) > 255)
            Fail(line, "\"" + node.atom + "\" is not a number from 0 to 255");
        return static_cast<std::uint8_t>(std::stoul(node.atom));
    }

    // Records the highest slot used in either pool, from which Finish sizes the slot area.
    void Slot(const Node& node, std::vector<std::uint8_t>& out, int line)
    {
        const std::uint8_t slot = Byte(node, line);
        m_maxSlot = std::max<std::size_t>(m_maxSlot, slot);
        out.push_back(slot);
    }

    void String(const std::string& utf8, std::vector<std::uint8_t>& out)
    {
        const std::string text = EngineTextOfUtf8(utf8);
        std::uint8_t packed[kPackBytes];
        const std::uint8_t* end = TextPack(text.c_str(), packed, packed + sizeof packed, 0);
        out.push_back(kStmtString);
        // The byte at end belongs to the packed text, hence end + 1.
        out.insert(out.end(), static_cast<const std::uint8_t*>(packed), end + 1);
        // Counts the converted text before packing, plus one for its terminator, because these
        // tallies size the room for unpacked strings.
        m_textBytes += text.size() + 1;
    }

    void Block(const Node& node, std::vector<std::uint8_t>& out, std::size_t depth)
    {
        Statement(node, out, depth);
    }

    // Writes one statement in prefix order: its opcode, then its parts by recursion. Quoted texts
    // are handled before keywords, so "default" in quotes stays a text.
    void Statement(const Node& node, std::vector<std::uint8_t>& out, std::size_t depth)
    {
        if (depth > kMaxStatementDepth)
            Fail(node.line, "statements nest more than 32 deep");
        if (node.quoted) {
            String(node.atom, out);
            return;
        }
        if (!node.list) {
            const std::string& a = node.atom;
            if (a == "nothing")
                out.push_back(kStmtNothing);
            else if (a == "default")
                out.push_back(kStmtDefault);
            else if (a == "break")
                out.push_back(kStmtBreak);
            else if (a == "end-block")
                out.push_back(kStmtBreakBlock);
            else if (!a.empty() && a[0] == '$') {
                out.push_back(kStmtVariable);
                // Wrapping the rest of the word in a Node sends it through the same number check:
                // $12 gives slot 12, and a lone $ is refused as empty.
                Slot(Node {false, false, a.substr(1), {}, node.line}, out, node.line);
            } else {
                out.push_back(kStmtNumber);
                // A word that matches no keyword ends up here, so a misspelt one is reported as
                // not being a number.
                out.push_back(Byte(node, node.line));
            }
            return;
        }
        if (node.items.empty() || node.items[0].list || node.items[0].quoted)
            Fail(node.line, "a statement starts with its operator");
        const std::string& op = node.items[0].atom;
        const std::size_t count = node.items.size() - 1;
        if (op == "e") {
            if (count != 2)
                Fail(node.line, "\"e\" takes a slot and a statement");
            out.push_back(kStmtDefine);
            Slot(node.items[1], out, node.line);
            Statement(node.items[2], out, depth + 1);
        } else if (op == "l") {
            // No count is written; the open and close marks delimit the block.
            out.push_back(kStmtBlockOpen);
            for (std::size_t i = 1; i < node.items.size(); ++i)
                Statement(node.items[i], out, depth + 1);
            out.push_back(kStmtBlockClose);
        } else if (op == "x") {
            static const std::map<std::string, std::uint8_t> kCompares = {{"true", kCompareTrue},
                {"false", kCompareFalse}, {"eq", kCompareEqual}, {"ne", kCompareNotEqual}};
            if (count < 3)
                Fail(node.line, "\"x\" takes a statement, a comparison and a block");
            // A list in this place has an empty atom, so it is refused as well.
            const auto compare = kCompares.find(node.items[2].atom);
            if (compare == kCompares.end())
                Fail(node.line, "comparisons are true, false, eq and ne");
            out.push_back(kStmtIf);
            Statement(node.items[1], out, depth + 1);
            out.push_back(compare->second);
            std::size_t next = 3;
            if (compare->second == kCompareEqual || compare->second == kCompareNotEqual) {
                // The second statement takes the place of the first block. Without this test (x $3
                // eq 5) would pass with no block at all.
                if (count < 4)
                    Fail(node.line, "\"eq\" and \"ne\" need a second statement");
                Statement(node.items[next++], out, depth + 1);
            }
            // An else mark goes between blocks, not before the first. (x $3 eq 5 "a" "b") becomes
            // if, variable 3, equal, number 5, "a", else, "b".
            for (std::size_t i = next; i < node.items.size(); ++i) {
                if (i > next)
                    out.push_back(kStmtElse);
                Block(node.items[i], out, depth + 1);
            }
        } else if (op == "y") {
            if (count < 1)
                Fail(node.line, "\"y\" takes a statement and its cases");
            out.push_back(kStmtSwitch);
            Statement(node.items[1], out, depth + 1);
            // The tested statement stays outside the block that holds the cases. Items inside need
            // not be "z", so default and break can stand among them.
            out.push_back(kStmtBlockOpen);
            for (std::size_t i = 2; i < node.items.size(); ++i)
                Statement(node.items[i], out, depth + 1);
            out.push_back(kStmtBlockClose);
        } else if (op == "z") {
            if (count != 1)
                Fail(node.line, "\"z\" takes one statement");
            out.push_back(kStmtCase);
            Statement(node.items[1], out, depth + 1);
        } else {
            // The letters e, l, x, y and z have branches above, so this list in effect refuses n,
            // d and m. Capital letters pass.
            if (op.size() != 1 || !std::isalpha(static_cast<unsigned char>(op[0]))
                || std::string("endxyzlm").find(op[0]) != std::string::npos)
                Fail(node.line, "unknown operator \"" + op + "\"");
            if (count > kMaxOperands)
                Fail(node.line, "more than 16 operands");
            if (op[0] == kOpTable)
                ++m_tables;
            // The operator's letter is its own opcode, followed by the operand count in one byte:
            // (a 1 2) becomes 'a', 2, number 1, number 2.
            out.push_back(static_cast<std::uint8_t>(op[0]));
            out.push_back(static_cast<std::uint8_t>(count));
            for (std::size_t i = 1; i < node.items.size(); ++i) {
                // Item 0 is the operator, so i == 4 is the fourth operand. A field is a letter and
                // the character after it: in "Ax|Bq" A and B are tested, while x and q are stepped
                // over.
                if (op[0] == kOpTable && i == 4 && node.items[i].quoted) {
                    for (std::size_t k = 0; k + 1 < node.items[i].atom.size(); ++k) {
                        const char c = node.items[i].atom[k];
                        if (c == '|' || c == ';')
                            continue;
                        if (c < 'A' || c > 'N')
                            Fail(node.line, "field letters are A to N");
                        ++k;
                    }
                }
                Statement(node.items[i], out, depth + 1);
            }
        }
    }

    ParadigmImage m_image;
    std::size_t m_maxSlot = 0;
    std::size_t m_tables = 0;
    // Text bytes of the current pool; Pool resets it and adds it to m_workBytes, which spans both
    // pools.
    std::size_t m_textBytes = 0;
    std::size_t m_workBytes = 0;
};

} // namespace

// After the header come pool 0 and pool 1, each as a 16-bit size, 16-bit spare units and its
// bytes. The size is narrowed here, so a pool must not exceed 65,535 bytes; AssembleParadigm
// checks that.
std::vector<std::uint8_t> WriteParadigmFile(const ParadigmImage& image)
{
    std::vector<std::uint8_t> out(kDataFileHeaderSize, 0);
    StoreLe16(out.data() + kParadigmSlotCountField, image.slotCount);
    StoreLe16(out.data() + kParadigmTableCountField, image.tableCount);
    StoreLe32(out.data() + kParadigmWorkUnitsField, image.workUnits);
    WriteDataFileHeader(out.data(), kTypeMorphology, kParadigmHeaderFlags, 1);
    for (int pool = 0; pool < 2; ++pool) {
        std::uint8_t head[4];
        StoreLe16(head, static_cast<std::uint16_t>(image.pools[pool].size()));
        StoreLe16(head + 2, image.spareUnits[pool]);
        out.insert(out.end(), head, head + 4);
        out.insert(out.end(), image.pools[pool].begin(), image.pools[pool].end());
    }
    return out;
}

Expected<ParadigmImage, std::string> AssembleParadigm(const std::string& source)
{
    try {
        Assembler assembler;
        bool pools[2] = {false, false};
        // All() returns its vector by value, so the nodes outlive the temporary Reader.
        for (const Node& node : Reader(source).All()) {
            if (!node.list || node.items.empty())
                Fail(node.line, "the source holds (definitions ...) and (words ...)");
            const std::string& name = node.items[0].atom;
            const int pool = name == "definitions" ? 0 : name == "words" ? 1 : -1;
            // A repeated section would append its statements after the end mark of the first. The
            // two may come in either order, since the name picks the pool.
            if (pool < 0 || pools[pool])
                Fail(node.line, "the source holds (definitions ...) and (words ...) once each");
            pools[pool] = true;
            assembler.Pool(node, pool);
        }
        // A section the source leaves out is assembled from a node without items, which gives a
        // pool of just the end mark and 2 spare units.
        for (int pool = 0; pool < 2; ++pool)
            if (!pools[pool])
                assembler.Pool(Node {true, false, "", {}, 0}, pool);
        ParadigmImage image = assembler.Finish();
        for (const auto& pool : image.pools)
            if (pool.size() > 0xFFFF)
                Fail(0, "a pool longer than 65,535 bytes");
        return image;
    } catch (const Failure& failure) {
        return Unexpected(failure.message);
    }
}
