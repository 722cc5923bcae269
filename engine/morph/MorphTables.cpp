/*
 * Interprets the byte-coded statements of a paradigm file to build the inflection tables of a
 * word, then measures and paints them through the caller's callbacks. A run without a context
 * stores values and table definitions; a run with one instantiates those definitions, generates
 * the forms for their cells and hangs the results on the candidate's tab. Cell texts are appended
 * to one shared text area and found again by offset. RunTableStatements must fill the tabs before
 * MorfFillTabs sorts and measures them, and MorfFillTable or MorfFillGroup then paints from the
 * sorted order.
 */
#include "engine/morph/MorphTables.h"

#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphSynthesis.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

constexpr std::uint8_t kFieldLetterFirst = 'A';
// As the value letter of a table specification this makes the field follow the row or column
// number instead of holding one value for the whole table.
constexpr std::uint8_t kFieldVaries = 'Z';
constexpr std::size_t kMaxStrings = 256;
// Word classes in display order: the position is the rank, so class 5 has rank 0, class 1 has rank
// 1 and class 0 comes last.
constexpr int kTabOrder[] = {5, 1, 11, 2, 3, 4, 6, 12, 13, 14, 15, 7, 8, 9, 10, 0};

// A list is judged by its first string alone: one that starts with an empty string is false even
// if text follows. A table value is true whatever its index, including 0.
bool IsTrue(const StatementValue& v)
{
    switch (v.kind) {
    case kValueList:
        return v.count > 0 && v.text && v.text[0] != 0;
    case kValueNumber:
        return v.value != 0;
    case kValueTable:
        return true;
    default:
        return false;
    }
}

// Lists are equal when their first strings are equal: strcmp stops at the first NUL and the counts
// are not compared. A list without text equals one whose first string is empty. Values of
// different kinds are unequal, so number 1 does not match the string "1".
bool AreEqual(const StatementValue& a, const StatementValue& b)
{
    if (a.kind != b.kind)
        return false;
    if (a.kind == kValueList)
        return std::strcmp(a.text ? a.text : "", b.text ? b.text : "") == 0;
    return a.value == b.value;
}

StatementValue NumberValue(std::uint32_t number)
{
    StatementValue v;
    v.kind = kValueNumber;
    v.value = number;
    return v;
}

// The strings of a list value.
std::vector<std::string> Strings(const StatementValue& v)
{
    std::vector<std::string> out;
    if (v.kind != kValueList || !v.text)
        return out;
    // A list's text is a run of NUL-terminated strings laid end to end, and the count is what
    // tells where it stops. The cap bounds the walk when the count is very large.
    const char* p = v.text;
    for (std::uint32_t i = 0; i < v.count && i < kMaxStrings; ++i) {
        out.emplace_back(p);
        p += out.back().size() + 1;
    }
    return out;
}

// Clears the field's bits before setting them, so an old value cannot mix with the new one. A
// value too wide for its field is cut: with width 3 at position 4 the mask is 0x70, and value 9
// (0x90 when shifted) is stored as 1.
void SetField(std::uint32_t tags[2], std::size_t field, std::uint32_t value)
{
    const CategoryField& f = kCategoryFieldLayout[field];
    const std::uint32_t mask = ((1u << f.width) - 1) << f.position;
    tags[f.word] = (tags[f.word] & ~mask) | ((value << f.position) & mask);
}

// The stored value of a category value: its position in the field's category map.
std::uint32_t FieldValue(const MorphologyFile* morphology, std::size_t field, int value)
{
    if (!morphology)
        return static_cast<std::uint32_t>(value);
    const std::uint8_t key = static_cast<std::uint8_t>(kFieldLetterFirst + field);
    // The map is asked twice: the result of the call with last argument 0 is the input of the call
    // with 1. The field is named to it by letter, so field 2 is asked for as 'C'.
    return static_cast<std::uint32_t>(
        MapCategoryValue(*morphology, key, MapCategoryValue(*morphology, key, value, 0), 1));
}

// Field settings: letter pairs, the first "A" to "N", the second a value letter. False for a
// field letter beyond "N".
bool ApplyFieldSettings(
    const std::string& settings, const MorphologyFile* morphology, std::uint32_t tags[2])
{
    // Reads two letters at a time, so "BC" sets field 1 to value 2. A last letter without a
    // partner is ignored.
    for (std::size_t i = 0; i + 1 < settings.size(); i += 2) {
        const int field = settings[i] - kFieldLetterFirst;
        // A bad field letter ends the work, and the callers turn that into a failed run. Pairs
        // applied before it stay in the tags.
        if (field < 0 || static_cast<std::size_t>(field) >= kCategoryFields)
            return false;
        const int value = settings[i + 1] - kFieldLetterFirst;
        // Unlike a bad field letter, a value letter out of range just skips its pair and leaves
        // the field as it was.
        if (value < 0 || value >= static_cast<int>(kMaxCategoryValues))
            continue;
        SetField(tags, static_cast<std::size_t>(field),
            FieldValue(morphology, static_cast<std::size_t>(field), value));
    }
    return true;
}

// Sets tags in the cells of a table from letter pairs. A pair with a plain value letter gives the
// whole table that value; one with 'Z' varies by row, or by column once the column part has begun.
// With 3 rows and 2 columns, "CZ|DZ" gives field 2 the values 0 to 2 down the rows and field 3 the
// values 0 and 1 across the columns.
bool ApplyFieldSpecification(
    const std::string& spec, const MorphologyFile* morphology, TableRecord& table)
{
    bool columns = false;
    int semicolons = 0;
    for (std::size_t i = 0; i < spec.size();) {
        const char c = spec[i];
        if (c == '|') {
            columns = true;
            ++i;
            continue;
        }
        if (c == ';') {
            // The column part also begins at the semicolon whose number equals the column count:
            // the second one in a table of 2 columns. It stays on to the end of the specification.
            if (++semicolons == table.columns)
                columns = true;
            ++i;
            continue;
        }
        if (i + 1 >= spec.size())
            break;
        const int field = c - kFieldLetterFirst;
        if (field < 0 || static_cast<std::size_t>(field) >= kCategoryFields)
            return false;
        const char valueLetter = spec[i + 1];
        // Records that the table sets this field itself. BuildInflectionTable resets such fields
        // in the context's tags before it adds the cell's own.
        table.fieldMask |= 1u << field;
        for (int row = 0; row < table.rows; ++row)
            for (int column = 0; column < table.columns; ++column) {
                int value = valueLetter - kFieldLetterFirst;
                if (valueLetter == kFieldVaries) {
                    value = columns ? column : row;
                    // Fields 2 and 3 count their values from 0, the other fields from 1: in row 0,
                    // "CZ" asks for value 0 but "BZ" for value 1.
                    if (field != 2 && field != 3)
                        ++value;
                }
                SetField(table.cells[row][column].tags, static_cast<std::size_t>(field),
                    FieldValue(morphology, static_cast<std::size_t>(field), value));
            }
        i += 2;
    }
    return true;
}

// Executes one statement pool by recursive descent. Statements carry no length, so a branch not
// taken must still be parsed to find where it ends; the `active` argument tells parsing with
// effect from parsing that just moves the cursor. A null context marks the definition pass. The
// constructor indexes the pools directly, so the caller checks the pool number first.
class StatementRunner {
public:
    StatementRunner(ParadigmFile& file, int pool, TableContext* context)
        : m_file(file)
        , m_pool(file.pools[pool])
        , m_context(context)
    {
    }

    bool Run()
    {
        // Texts unpacked by an earlier run are overwritten from here on, so a pointer into the
        // spare room must not be used after its run.
        m_pool.write = m_pool.stored; // the spare room is reused by every run
        for (;;) {
            std::uint8_t byte = 0;
            if (!Peek(byte))
                return false; // a pool without its end mark is damaged
            if (byte == kStmtEnd)
                return true;
            StatementValue ignored;
            if (!Statement(true, 0, ignored))
                return false;
        }
    }

private:
    bool Peek(std::uint8_t& byte) const
    {
        // The limit is the stored part, not the size of the buffer: the spare room behind it holds
        // unpacked text and must not be read as statements.
        if (m_cursor >= m_pool.stored)
            return false;
        byte = m_pool.bytes[m_cursor];
        return true;
    }
    bool Next(std::uint8_t& byte)
    {
        if (!Peek(byte))
            return false;
        ++m_cursor;
        return true;
    }

    bool Statement(bool active, std::size_t depth, StatementValue& out);
    bool Block(bool active, std::size_t depth, StatementValue& out);
    bool Switch(bool active, std::size_t depth, const StatementValue& value, StatementValue& out);
    bool PackedString(bool active, StatementValue& out);
    bool MakeList(const std::vector<std::string>& strings, StatementValue& out);
    bool Operator(std::uint8_t op, std::vector<StatementValue>& operands, StatementValue& out);
    bool DefineTable(std::vector<StatementValue>& operands, StatementValue& out);
    bool Instance(std::vector<StatementValue>& operands, StatementValue& out);

    ParadigmFile& m_file;
    ParadigmPool& m_pool;
    TableContext* m_context;
    std::size_t m_cursor = 0;
    // Set by a break and read by the innermost Block or Switch with braces, which saves the outer
    // value on entry and restores it at its end.
    bool m_broke = false;
    std::vector<TabGroupEntry> m_instances; // the tables that "h" made in this run
};

// Parses one statement in prefix order: the code byte, then its operands, which are statements
// themselves. False means the pool cannot be read on, and that ends the whole run; a statement
// that merely has no result returns true with an empty `out`.
bool StatementRunner::Statement(bool active, std::size_t depth, StatementValue& out)
{
    out = StatementValue {};
    // Nesting comes from the data, so the depth is bounded to keep the recursion from exhausting
    // the stack.
    if (depth >= kMaxStatementDepth)
        return false;
    std::uint8_t op = 0;
    if (!Next(op) || op == kStmtEnd)
        return false; // the pool ended inside a statement
    switch (op) {
    case kStmtDefine: {
        std::uint8_t slot = 0;
        StatementValue value;
        // The slot is checked even in an inactive branch, so a bad slot number fails the run
        // whether or not the branch is taken.
        if (!Next(slot) || slot >= m_file.slots.size() || !Statement(active, depth + 1, value))
            return false;
        if (active)
            m_file.slots[slot] = PersistValue(value);
        // The definition has the value it stored, so definitions can be chained or used as
        // operands.
        out = value;
        return true;
    }
    case kStmtNothing:
    case kStmtDefault:
        return true;
    // Both break codes act alike here and differ just in the number they yield.
    case kStmtBreak:
    case kStmtBreakBlock:
        if (active)
            m_broke = true;
        out = NumberValue(op);
        return true;
    case kStmtIf: {
        StatementValue first;
        StatementValue second;
        std::uint8_t compare = 0;
        if (!Statement(active, depth + 1, first) || !Next(compare))
            return false;
        // The second operand is present in the pool for the two comparisons alone. Reading it
        // after a truth test would consume the start of the branch.
        if ((compare == kCompareEqual || compare == kCompareNotEqual)
            && !Statement(active, depth + 1, second))
            return false;
        bool holds = false;
        switch (compare) {
        case kCompareTrue:
            holds = IsTrue(first);
            break;
        case kCompareFalse:
            holds = !IsTrue(first);
            break;
        case kCompareEqual:
            holds = AreEqual(first, second);
            break;
        case kCompareNotEqual:
            holds = !AreEqual(first, second);
            break;
        default:
            return false;
        }
        // `branch` flips at each else, so a chain alternates: if the condition holds, parts 1 and
        // 3 run and part 2 is skipped; if not, part 2 runs.
        bool branch = holds;
        if (!Block(active && branch, depth + 1, out))
            return false;
        for (std::uint8_t next = 0; Peek(next) && next == kStmtElse;) {
            ++m_cursor;
            branch = !branch;
            StatementValue other;
            if (!Block(active && branch, depth + 1, other))
                return false;
            // Skipped parts are parsed into `other`, so they cannot replace the value of the part
            // that ran.
            if (active && branch)
                out = other;
        }
        return true;
    }
    case kStmtSwitch: {
        StatementValue value;
        return Statement(active, depth + 1, value) && Switch(active, depth + 1, value, out);
    }
    // Outside a switch body a case has no effect of its own: its value statement is evaluated and
    // the result dropped.
    case kStmtCase: {
        StatementValue ignored;
        return Statement(active, depth + 1, ignored);
    }
    case kStmtBlockOpen: {
        // Puts the opening byte back, because Block looks for it to tell a braced block from a
        // single statement.
        --m_cursor;
        return Block(active, depth, out);
    }
    case kStmtVariable: {
        std::uint8_t slot = 0;
        if (!Next(slot) || slot >= m_file.slots.size())
            return false;
        out = m_file.slots[slot];
        return true;
    }
    case kStmtString:
        return PackedString(active, out);
    // A number literal is one byte, so it can express 0 to 255.
    case kStmtNumber: {
        std::uint8_t number = 0;
        if (!Next(number))
            return false;
        out = NumberValue(number);
        return true;
    }
    case kStmtBlockClose:
    case kStmtElse:
        return false; // a block's end where a statement belongs
    default:
        break;
    }
    // The remaining codes are operators and share one layout: code, operand count, operands. That
    // lets an unknown operator be passed over without losing the place in the pool.
    std::uint8_t count = 0;
    if (!Next(count) || count > kMaxOperands)
        return false;
    std::vector<StatementValue> operands(count);
    for (StatementValue& operand : operands)
        if (!Statement(active, depth + 1, operand))
            return false;
    // An inactive operator has had its operands parsed and stops here, before it can touch tags,
    // tabs, tables or the work area.
    if (!active)
        return true;
    return Operator(op, operands, out);
}

// Runs a braced block or one bare statement. A braced block has the value of the last statement it
// executed, which is the break's number if a break ended it.
bool StatementRunner::Block(bool active, std::size_t depth, StatementValue& out)
{
    if (depth >= kMaxStatementDepth)
        return false;
    std::uint8_t byte = 0;
    if (!Peek(byte))
        return false;
    // A bare statement gets no break scope of its own, so a break that is the unbraced body of an
    // if ends the block around that if.
    if (byte != kStmtBlockOpen)
        return Statement(active, depth + 1, out);
    ++m_cursor;
    const bool brokeBefore = m_broke;
    // Starts the block with a clean break state; the restore at the end keeps a break inside from
    // also ending the enclosing block.
    m_broke = false;
    bool running = active;
    for (;;) {
        if (!Peek(byte))
            return false;
        if (byte == kStmtBlockClose) {
            ++m_cursor;
            break;
        }
        StatementValue value;
        if (!Statement(running, depth + 1, value))
            return false;
        if (running)
            out = value;
        if (m_broke)
            running = false; // a break makes the rest of the block inactive
    }
    m_broke = brokeBefore;
    return true;
}

// Runs a switch body with fall-through: after a match, statements execute across later cases until
// a break. With case 1: A, case 2: B, break, default: C, the value 1 runs A and B and the value 3
// runs C. The result is that of the last statement before the break, since the break's own number
// is not kept.
bool StatementRunner::Switch(
    bool active, std::size_t depth, const StatementValue& value, StatementValue& out)
{
    std::uint8_t byte = 0;
    // A body without braces has no cases to choose from and runs as a plain block.
    if (!Peek(byte) || byte != kStmtBlockOpen)
        return Block(active, depth, out);
    ++m_cursor;
    const bool brokeBefore = m_broke;
    m_broke = false;
    bool matched = false;
    bool running = false;
    for (;;) {
        if (!Peek(byte))
            return false;
        if (byte == kStmtBlockClose) {
            ++m_cursor;
            break;
        }
        if (byte == kStmtCase) {
            ++m_cursor;
            StatementValue caseValue;
            // The case value is evaluated in an active switch even when another case has already
            // matched: the cursor has to pass it, and the statements in it take effect.
            if (!Statement(active, depth + 1, caseValue))
                return false;
            // A case is not compared once something is running, so one that follows a running
            // default is entered by falling through, not by its value.
            if (!running && !matched && !m_broke && active && AreEqual(caseValue, value)) {
                matched = true;
                running = true;
            }
            continue;
        }
        if (byte == kStmtDefault) {
            ++m_cursor;
            // Default starts as soon as it is reached without an earlier match. Placed before a
            // case that would have matched, it wins over that case.
            if (active && !matched && !m_broke)
                running = true;
            continue;
        }
        StatementValue result;
        if (!Statement(running && !m_broke, depth + 1, result))
            return false;
        // `running` stays set after a break, so the break flag has to be tested here as well as
        // when passing the activity down.
        if (running && !m_broke)
            out = result;
    }
    m_broke = brokeBefore;
    return true;
}

bool StatementRunner::PackedString(bool active, StatementValue& out)
{
    // The codes end with the end code, rounded up to a whole byte, then one zero byte follows.
    const std::uint8_t* in = m_pool.bytes.data() + m_cursor;
    const std::uint8_t* inEnd = m_pool.bytes.data() + m_pool.stored;
    // Text goes to the first free byte behind the stored statements. Values will point into this
    // buffer, so it must not be moved while a run is using them.
    char* room = reinterpret_cast<char*>(m_pool.bytes.data() + m_pool.write);
    const char* roomEnd = reinterpret_cast<const char*>(m_pool.bytes.data() + m_pool.bytes.size());
    if (m_pool.write >= m_pool.bytes.size()) {
        char scratch[4] = {};
        // With no room left the text is unpacked into an empty range, which serves to move `in`
        // past the codes. A branch not taken can thus still be skipped when the spare room is
        // full.
        TextUnpack(scratch, scratch, in, inEnd, 0);
        if (active)
            return false; // no spare room for the text
    } else {
        TextUnpack(room, roomEnd, in, inEnd, 0);
    }
    // TextUnpack has advanced `in` past the packed codes; the cursor follows it, for inactive
    // strings too. Text unpacked for an inactive string is left unclaimed, and the next string
    // overwrites it.
    m_cursor = static_cast<std::size_t>(in - m_pool.bytes.data());
    if (m_cursor < m_pool.stored && m_pool.bytes[m_cursor] == 0)
        ++m_cursor;
    if (!active)
        return true;
    const std::size_t length = std::strlen(room);
    // An exact fit is refused too, because it cannot be told from a cut text: with 10 bytes left a
    // length of 8 passes and a length of 9 fails.
    if (m_pool.write + length + 1 >= m_pool.bytes.size())
        return false; // the text filled the spare room: it may be cut
    out.kind = kValueList;
    out.count = 1;
    out.text = room;
    m_pool.write += length + 1;
    return true;
}

// Copies the strings end to end into the file's work area and returns them as one list. The area
// just grows here; RunTableStatements winds it back after a word's run, which ends the life of
// lists made in it.
bool StatementRunner::MakeList(const std::vector<std::string>& strings, StatementValue& out)
{
    // Each string is counted with its NUL: "a" and "bc" take 5 bytes.
    std::size_t bytes = 0;
    for (const std::string& s : strings)
        bytes += s.size() + 1;
    if (bytes > m_file.work.size() - m_file.workUsed)
        return false; // the work area is full
    char* at = m_file.work.data() + m_file.workUsed;
    char* p = at;
    for (const std::string& s : strings) {
        std::memcpy(p, s.c_str(), s.size() + 1);
        p += s.size() + 1;
    }
    m_file.workUsed += bytes;
    out = StatementValue {};
    out.kind = kValueList;
    out.count = static_cast<std::uint32_t>(strings.size());
    // An empty list has count 0 and no text, which IsTrue reads as false and Strings as no
    // strings.
    out.text = strings.empty() ? nullptr : at;
    out.owned = true;
    return true;
}

// The operands are the title, the row labels, the column labels, the field specification and,
// optionally, the cell templates. The number of labels sets the size of the table. Too few
// operands or a full table store fail the run.
bool StatementRunner::DefineTable(std::vector<StatementValue>& operands, StatementValue& out)
{
    if (operands.size() < 4 || m_file.tablesUsed >= m_file.tables.size())
        return false;
    TableRecord table;
    table.title = PersistValue(operands[0]);
    table.rowLabels = PersistValue(operands[1]);
    table.columnLabels = PersistValue(operands[2]);
    // Without a label list, or with an empty one, the table still has one row; columns work the
    // same way.
    const std::size_t rows
        = operands[1].kind == kValueList ? std::max<std::uint32_t>(operands[1].count, 1) : 1;
    const std::size_t columns
        = operands[2].kind == kValueList ? std::max<std::uint32_t>(operands[2].count, 1) : 1;
    // Checked before the counts are narrowed to 8 bits and used as bounds for the cell array.
    if (rows > kTableRows || columns > kTableColumns)
        return false;
    table.rows = static_cast<std::int8_t>(rows);
    table.columns = static_cast<std::int8_t>(columns);
    const std::vector<std::string> spec = Strings(operands[3]);
    if (!spec.empty() && !ApplyFieldSpecification(spec[0], m_file.morphology, table))
        return false;
    if (operands.size() > 4)
        table.templates = PersistValue(operands[4]);
    // The record is stored and its number taken last, so a definition that fails uses up no entry.
    m_file.tables[m_file.tablesUsed] = table;
    out = StatementValue {};
    out.kind = kValueTable;
    out.value = static_cast<std::uint32_t>(m_file.tablesUsed++);
    return true;
}

// Makes a filled table from a definition. The operands are the definition, field settings, a title
// and cell templates, the last three optional. The result is marked owned, which tells its index
// into the run's instances from an index into the file's definitions.
bool StatementRunner::Instance(std::vector<StatementValue>& operands, StatementValue& out)
{
    out = StatementValue {};
    if (operands.empty() || operands[0].kind != kValueTable
        || operands[0].value >= m_file.tablesUsed)
        return true; // no definition: no instance
    // The settings go into the context's tag words and stay there, so they also hold for instances
    // and form counts that come later in the same run.
    if (operands.size() > 1)
        for (const std::string& s : Strings(operands[1]))
            if (!ApplyFieldSettings(s, m_file.morphology, m_context->tagWords))
                return false;
    TabGroupEntry entry;
    // Works on a copy, so a title or templates given for this instance leave the definition
    // unchanged for the next one.
    entry.table = m_file.tables[operands[0].value];
    if (operands.size() > 2 && IsTrue(operands[2]))
        entry.table.title = PersistValue(operands[2]); // the tab keeps the entry
    if (operands.size() > 3 && IsTrue(operands[3]))
        entry.table.templates = PersistValue(operands[3]);
    const std::vector<std::string> titles = Strings(entry.table.title);
    entry.title = titles.empty() ? "" : titles[0];
    const std::vector<std::string> templates = Strings(entry.table.templates);
    std::size_t next = 0;
    for (int row = 0; row < entry.table.rows; ++row)
        for (int column = 0; column < entry.table.columns; ++column) {
            std::string cellTemplate = "%s";
            if (!templates.empty()) {
                // Templates are dealt out cell by cell along the rows and start over at the end of
                // the list or at an empty string. Two templates on a 2 by 2 table alternate within
                // each row; an empty first template is still used and leaves its cell blank.
                if (next >= templates.size() || templates[next].empty())
                    next = 0; // start over after an empty one
                cellTemplate = templates[next++];
            }
            // Cells must be built row by row: each call appends one offset to the entry, and the
            // layout later finds a cell at row * columns + column.
            if (BuildInflectionTable(*m_context, m_context->candidate, entry, cellTemplate.c_str(),
                    static_cast<std::size_t>(row), static_cast<std::size_t>(column))
                < 0)
                return true; // a failed cell makes no instance
        }
    m_instances.push_back(std::move(entry));
    out.kind = kValueTable;
    out.value = static_cast<std::uint32_t>(m_instances.size() - 1);
    out.owned = true;
    return true;
}

bool StatementRunner::Operator(
    std::uint8_t op, std::vector<StatementValue>& operands, StatementValue& out)
{
    out = StatementValue {};
    switch (op) {
    case kOpList: {
        std::vector<std::string> strings;
        for (const StatementValue& operand : operands)
            for (std::string& s : Strings(operand))
                strings.push_back(std::move(s));
        return MakeList(strings, out);
    }
    case kOpTable:
        return DefineTable(operands, out);
    default:
        break;
    }
    // From here on the operators need a word. In the definition pass they yield no value but do
    // not fail.
    if (!m_context)
        return true; // the definition pass builds only lists and tables
    switch (op) {
    case kOpFields:
        for (const StatementValue& operand : operands)
            for (const std::string& s : Strings(operand))
                if (!ApplyFieldSettings(s, m_file.morphology, m_context->tagWords))
                    return false;
        // Packs the low halves of the two tag words into one number: 0x00120034 and 0x5 give
        // 0x00050034.
        out = NumberValue((m_context->tagWords[0] & 0xFFFF) | (m_context->tagWords[1] << 16));
        return true;
    case kOpGroup: {
        // A candidate without a tab drops its groups quietly; the run goes on.
        if (m_context->currentTab < 0 || m_context->currentTab >= m_context->tabCount)
            return true;
        MorfTab& tab = m_context->tabs[static_cast<std::size_t>(m_context->currentTab)];
        const std::vector<std::string> titles
            = operands.empty() ? std::vector<std::string> {} : Strings(operands[0]);
        const std::string label = titles.empty() ? "" : titles[0];
        // Successive group statements with the same label extend one group. Just the last group is
        // compared, so a label that returns after a different one opens a new group.
        if (tab.groups.empty() || tab.groups.back().label != label)
            tab.groups.push_back(TabGroup {label, {}});
        // Operand 0 was the label. Definitions are not marked owned and are passed over here;
        // instances are copied, because the runner's own list ends with the run.
        for (std::size_t i = 1; i < operands.size(); ++i)
            if (operands[i].kind == kValueTable && operands[i].owned
                && operands[i].value < m_instances.size())
                tab.groups.back().entries.push_back(m_instances[operands[i].value]);
        out = NumberValue(1);
        return true;
    }
    case kOpInstance:
        return Instance(operands, out);
    case kOpForms: {
        for (const StatementValue& operand : operands)
            for (const std::string& s : Strings(operand))
                if (!ApplyFieldSettings(s, m_file.morphology, m_context->tagWords))
                    return false;
        char list[kFormListBytes];
        const std::uint32_t wanted[2] = {m_context->tagWords[0], m_context->tagWords[1]};
        // The generated texts are discarded and the count is the value. Zero forms is false to
        // IsTrue, so a statement can ask whether a form exists before it builds a table.
        out = NumberValue(static_cast<std::uint32_t>(GenerateCandidateForms(*m_context->morphology,
            m_context->work, m_context->candidate, wanted, list, sizeof list)));
        return true;
    }
    default:
        return true; // an operator this system does not know has no value
    }
}

// --- Cell texts --------------------------------------------------------------------------------

// The bounded formatter: each "%s" takes the next piece; the result is cut at 511 bytes.
std::string Format(const char* format, std::initializer_list<std::string> pieces)
{
    std::string out;
    auto piece = pieces.begin();
    for (const char* p = format; *p && out.size() < kFormatterBytes - 1; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            // A "%s" with no piece left disappears. Pieces are copied without being scanned, so a
            // "%s" inside a word's text is not expanded.
            if (piece != pieces.end())
                out += *piece++;
            ++p;
        } else {
            out += *p;
        }
    }
    // The loop tests the length before it adds a piece, so a long last piece can overshoot and is
    // cut here.
    if (out.size() > kFormatterBytes - 1)
        out.resize(kFormatterBytes - 1);
    return out;
}

std::string Trim(std::string text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string PlusToSpace(std::string text)
{
    std::replace(text.begin(), text.end(), '+', ' ');
    return text;
}

// The first part of `text` that starts with `opening` and ends with `closing`: its start, its end
// and the text inside. False when there is none.
bool FindPart(const std::string& text, const char* opening, char closing, std::size_t& open,
    std::size_t& close, std::string& inside)
{
    open = text.find(opening);
    // Takes the first closing character after the opening, without pairing nested ones. In
    // "a[b/c]d" the part starts at 1, closes at 5 and holds "b/c".
    close = open == std::string::npos ? open : text.find(closing, open);
    if (close == std::string::npos)
        return false;
    const std::size_t from = open + std::strlen(opening);
    inside = text.substr(from, close - from);
    return true;
}

// "[a/b]": b for class flag 0x8, a otherwise.
bool RewriteBrackets(std::string& text, std::uint32_t flags)
{
    std::size_t open = 0;
    std::size_t close = 0;
    std::string inside;
    if (!FindPart(text, "[", ']', open, close, inside))
        return false;
    // Without a slash the inside is kept whatever the flags say. The split is at the first slash,
    // so "a/b/c" with the flag set keeps "b/c".
    const std::size_t slash = inside.find('/');
    const std::string keep = slash == std::string::npos ? inside
        : (flags & 0x8) != 0                            ? inside.substr(slash + 1)
                                                        : inside.substr(0, slash);
    text = Format("%s%s%s", {text.substr(0, open), keep, text.substr(close + 1)});
    return true;
}

// "{*a}" and "{*a|b}".
bool RewriteStar(std::string& text, std::uint32_t flags)
{
    std::size_t open = 0;
    std::size_t close = 0;
    std::string inside;
    if (!FindPart(text, "{*", '}', open, close, inside))
        return false;
    // Flag 0x40 decides: "x{*y|z}w" becomes "xzw" with it and "xyw" without. With no bar, "x{*y}w"
    // becomes "xyw" with it and "xw" without.
    const std::size_t bar = inside.find('|');
    std::string keep;
    if (bar == std::string::npos)
        keep = (flags & 0x40) != 0 ? inside : "";
    else
        keep = (flags & 0x40) != 0 ? inside.substr(bar + 1) : inside.substr(0, bar);
    text = Format("%s%s%s", {text.substr(0, open), keep, text.substr(close + 1)});
    return true;
}

// "{X}" or "{{X}}" placed around the "+" that splits a compound form.
bool RewriteBraces(std::string& text)
{
    const std::size_t open = text.find('{');
    if (open == std::string::npos)
        return false;
    const bool doubled = text.compare(open, 2, "{{") == 0;
    const std::size_t insideAt = open + (doubled ? 2 : 1);
    const std::size_t close = text.find('}', insideAt);
    if (close == std::string::npos)
        return false;
    // A doubled opening closed by a single brace is accepted, and just that one brace is removed.
    const std::size_t after = close + (doubled && text.compare(close, 2, "}}") == 0 ? 2 : 1);
    std::string inside = text.substr(insideAt, close - insideAt);
    std::replace(inside.begin(), inside.end(), '/', ' ');
    const std::string before = text.substr(0, open);
    const std::string rest = text.substr(after);
    const std::size_t plusBefore = before.find('+');
    const std::size_t plusAfter = rest.find('+');
    // The inside moves to the place of the "+". "a+b{c}" and "{c}a+b" both become "a c b"; with
    // doubled braces the inside is joined to the first part, giving "ac b". Without a "+" the
    // braces are simply dropped.
    if (plusBefore != std::string::npos) {
        const std::string a = before.substr(0, plusBefore);
        const std::string b = before.substr(plusBefore + 1);
        text = Format(doubled ? "%s%s %s%s" : "%s %s %s%s", {a, inside, b, rest});
    } else if (plusAfter != std::string::npos) {
        text = Format(doubled ? "%s%s%s %s" : "%s%s %s %s",
            {before, rest.substr(0, plusAfter), inside, rest.substr(plusAfter + 1)});
    } else {
        text = Format("%s%s%s", {before, inside, rest});
    }
    // Any "+" still left becomes a space, and spaces at the ends, such as those left by an empty
    // part, are removed.
    text = Trim(PlusToSpace(text));
    return true;
}

// "(a|b)": for class flag 0x800, an ending a of the text before becomes b; the part is dropped.
bool RewriteParentheses(std::string& text, std::uint32_t flags)
{
    std::size_t open = 0;
    std::size_t close = 0;
    std::string inside;
    if (!FindPart(text, "(", ')', open, close, inside))
        return false;
    const std::size_t bar = inside.find('|');
    std::string before = text.substr(0, open);
    if (bar != std::string::npos && (flags & 0x800) != 0) {
        const std::string a = inside.substr(0, bar);
        // With the flag, "abc(c|d)" becomes "abd". A text that does not end in the first
        // alternative stays as it is, and an empty first alternative matches any ending, so the
        // second is then appended. The length test keeps the subtraction from wrapping.
        if (before.size() >= a.size() && before.compare(before.size() - a.size(), a.size(), a) == 0)
            before = Format(
                "%s%s", {before.substr(0, before.size() - a.size()), inside.substr(bar + 1)});
    }
    text = Format("%s%s", {before, text.substr(close + 1)});
    return true;
}

// A label: "#n" refers to text n of the language pack's morphology strings when the context
// allows references (a leading "_" dropped); without it the text after "#" shows. A title that
// begins with "(" is closed with ")".
std::string Label(const TableContext& context, const char* text)
{
    std::string label = text ? text : "";
    if (!label.empty() && label[0] == '#') {
        const char* resolved = nullptr;
        // Needs a digit after the "#", so "#x" shows as "x". A number the strings do not hold
        // shows as the bare number, which is also how it looks when references are off.
        if (context.references && context.morphStrings && label.size() > 1
            && std::isdigit(static_cast<unsigned char>(label[1])))
            resolved = MorphStringText(*context.morphStrings, std::atoi(label.c_str() + 1));
        label = resolved ? resolved : label.substr(1);
        if (resolved && !label.empty() && label[0] == '_')
            label.erase(0, 1);
    }
    if (!label.empty() && label[0] == '(' && label.back() != ')')
        label += ')';
    return label;
}

// --- Layout ------------------------------------------------------------------------------------

struct Extent {
    int width = 0;
    int height = 0;
};

// Without a measuring callback the extent is 0 by 0, so the layout still runs and just its own
// gaps and minimums count.
Extent Measure(const TableContext& context, const std::string& text, int style)
{
    Extent e;
    if (context.callbacks.measure)
        context.callbacks.measure(&e.width, &e.height, text.c_str(), style, context.callerValue);
    return e;
}

int Metric(const TableContext& context, std::size_t index)
{
    return context.metrics ? context.metrics[index] : 0;
}

// Turns a cell's offset into its text. A cell not filled, or an offset beyond the text area, reads
// as empty, so the layout can walk the whole grid without its own checks.
const char* CellText(const TableContext& context, const TabGroupEntry& entry, std::size_t index)
{
    if (index >= entry.cells.size() || !context.textArea || entry.cells[index] >= kTextAreaBytes)
        return "";
    return context.textArea + entry.cells[index];
}

// The pieces of a cell text with their styles: the form, then its alternatives after "|"; a piece
// with "^" is drawn in two parts, the second raised.
std::vector<std::pair<std::string, int>> Pieces(const std::string& text)
{
    std::vector<std::pair<std::string, int>> out;
    std::size_t start = 0;
    // The bound includes the end of the text, so an empty text yields one empty piece. "a|b^c"
    // yields "a" as the form, " b" as an alternative and "c" raised; the leading blank belongs to
    // the piece and so counts in its width.
    for (int index = 0; start <= text.size(); ++index) {
        const std::size_t bar = text.find('|', start);
        const std::string piece
            = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        const int style = index == 0 ? kStyleForm : kStyleAlternative;
        const std::size_t caret = piece.find('^');
        std::string shown = index == 0 ? std::string() : std::string(" ");
        shown += piece;
        if (caret == std::string::npos) {
            out.emplace_back(shown, style);
        } else {
            std::string before = index == 0 ? std::string() : std::string(" ");
            before += piece.substr(0, caret);
            out.emplace_back(before, style);
            out.emplace_back(piece.substr(caret + 1), kStyleRaised);
        }
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out;
}

// Splits the text as DrawCell does and adds up the same widths. The two must stay in step, or
// painted cells would not fit the columns measured for them.
Extent MeasureCell(const TableContext& context, const std::string& text)
{
    Extent total;
    for (const auto& [piece, style] : Pieces(text)) {
        const Extent e = Measure(context, piece, style);
        total.width += e.width;
        total.height = std::max(total.height, e.height);
    }
    return total;
}

// With `draw` off nothing is painted, which lets the same layout code serve for measuring and for
// painting.
void DrawText(
    const TableContext& context, int x, int y, const std::string& text, int style, bool draw)
{
    if (!draw || !context.callbacks.draw || text.empty())
        return;
    const Extent e = Measure(context, text, style);
    context.callbacks.draw(x, y, e.width, e.height, text.c_str(), style, context.callerValue);
}

void DrawCell(const TableContext& context, int x, int y, const std::string& text, bool draw)
{
    for (const auto& [piece, style] : Pieces(text)) {
        const Extent e = Measure(context, piece, style);
        // A raised piece moves up by a third of its own height, 4 units for a height of 12, while
        // x advances as for a piece on the line.
        DrawText(context, x, style == kStyleRaised ? y - e.height / 3 : y, piece, style, draw);
        x += e.width;
    }
}

// Lays out one table at (x, y); returns its extent. Bytes 8 of the metrics is the gap between
// columns.
Extent LayOutTable(
    const TableContext& context, TabGroupEntry& entry, int x, int y, int lineHeight, bool draw)
{
    const TableRecord& table = entry.table;
    const std::vector<std::string> rowLabels = Strings(table.rowLabels);
    const std::vector<std::string> columnLabels = Strings(table.columnLabels);
    const int gap = Metric(context, 8);
    int labelWidth = 0;
    for (const std::string& label : rowLabels)
        labelWidth = std::max(
            labelWidth, Measure(context, Label(context, label.c_str()), kStyleTitle).width);
    // A column is as wide as its widest cell or its heading, whichever is larger. The widths have
    // to be known before the first row is painted.
    std::vector<int> widths(static_cast<std::size_t>(table.columns), 0);
    for (int c = 0; c < table.columns; ++c) {
        if (static_cast<std::size_t>(c) < columnLabels.size())
            widths[c]
                = Measure(context, Label(context, columnLabels[c].c_str()), kStyleTitle).width;
        for (int r = 0; r < table.rows; ++r)
            widths[c] = std::max(widths[c],
                MeasureCell(context,
                    CellText(context, entry, static_cast<std::size_t>(r * table.columns + c)))
                    .width);
    }
    int cy = y;
    const std::string title = Label(context, entry.title.c_str());
    if (!title.empty()) {
        DrawText(context, x, cy, title, kStyleTitle, draw);
        cy += lineHeight + Metric(context, 2);
    }
    // Row labels take their width and a gap just when there is something to show; otherwise the
    // cells start at x itself.
    int cx = x + labelWidth + (labelWidth > 0 ? gap : 0);
    // Label lists shorter than the table are allowed: a column without a heading keeps its place
    // because cx advances anyway.
    if (!columnLabels.empty()) {
        for (int c = 0; c < table.columns; ++c) {
            if (static_cast<std::size_t>(c) < columnLabels.size())
                DrawText(
                    context, cx, cy, Label(context, columnLabels[c].c_str()), kStyleTitle, draw);
            cx += widths[c] + gap;
        }
        cy += lineHeight;
    }
    for (int r = 0; r < table.rows; ++r) {
        if (static_cast<std::size_t>(r) < rowLabels.size())
            DrawText(context, x, cy, Label(context, rowLabels[r].c_str()), kStyleTitle, draw);
        cx = x + labelWidth + (labelWidth > 0 ? gap : 0);
        for (int c = 0; c < table.columns; ++c) {
            DrawCell(context, cx, cy,
                CellText(context, entry, static_cast<std::size_t>(r * table.columns + c)), draw);
            cx += widths[c] + gap;
        }
        cy += lineHeight;
    }
    Extent extent;
    // cx stands behind the last column's gap, so the width includes it: a label width of 30, a gap
    // of 5 and columns of 20 and 25 give 90.
    extent.width = cx - x;
    extent.height = cy - y;
    // The placement is kept in the entry as of the latest layout, whether or not it was painted.
    entry.x = x;
    entry.y = y;
    entry.width = extent.width;
    entry.height = extent.height;
    entry.labelWidth = labelWidth;
    return extent;
}

int LineHeight(TableContext& context)
{
    // The sample has a descender and a capital, so one line height fits both.
    const int height = Measure(context, "gX", kStyleTitle).height;
    // The stored copy is a byte and is capped at 255; the returned height is not.
    if (context.metrics)
        context.metrics[kMetricLineHeight] = static_cast<std::uint8_t>(std::min(height, 255));
    return height;
}

// Lays out a whole tab (title, then its groups one under the other); with `onlyGroup` >= 0 only
// that group is painted.
Extent LayOutTab(TableContext& context, MorfTab& tab, bool draw, int onlyGroup)
{
    const int lineHeight = LineHeight(context);
    int y = 0;
    int width = 0;
    const std::string title = Label(context, tab.label.c_str());
    if (!title.empty()) {
        DrawText(context, 0, 0, title, kStyleTitle, draw && onlyGroup < 0);
        width = Measure(context, title, kStyleTitle).width;
        y += lineHeight + Metric(context, 2);
    }
    for (std::size_t g = 0; g < tab.groups.size(); ++g) {
        // A group that is not painted is still laid out, so the groups below it keep their
        // positions.
        const bool drawGroup = draw && (onlyGroup < 0 || static_cast<std::size_t>(onlyGroup) == g);
        for (TabGroupEntry& entry : tab.groups[g].entries) {
            const Extent e = LayOutTable(context, entry, 0, y, lineHeight, drawGroup);
            width = std::max(width, e.width);
            y += e.height + Metric(context, 3);
        }
        y += Metric(context, 4);
    }
    Extent extent;
    // The minimum sizes from the metrics hold even for a tab without groups.
    extent.width = std::max(width, Metric(context, kMetricMinWidth));
    extent.height = std::max(y, Metric(context, kMetricMinHeight));
    tab.width = extent.width;
    tab.height = extent.height;
    return extent;
}

int OrderOf(int wordClass)
{
    for (std::size_t i = 0; i < std::size(kTabOrder); ++i)
        if (kTabOrder[i] == wordClass)
            return static_cast<int>(i);
    return -1; // a word class not in the list counts as the first
}

} // namespace

// Searches the first string table for an entry with first number 0 and the wanted second number;
// the first match counts. The pointer goes into the entry itself, so it is good while the strings
// stay unchanged. Null means there is no such text.
const char* MorphStringText(const LanguageStrings& strings, int number)
{
    for (const LanguageEntry& entry : strings.tables[0])
        if (entry.first == 0 && entry.second == number)
            return entry.text.c_str();
    return nullptr;
}

// Pool 1 is the one run for a word. Pass a null context to store definitions without building
// anything for a word.
bool RunStatements(ParadigmFile& file, int pool, TableContext* context)
{
    if (pool < 0 || pool > 1)
        return false;
    StatementRunner runner(file, pool, context);
    return runner.Run();
}

// Resolves the alternatives written in a cell text by the candidate's class flags. The order
// matters, since later rewrites see the results of earlier ones: with flags 0x808, "ab[c/d](d|e)"
// first becomes "abd(d|e)" and then "abe".
std::string RewriteCellText(const std::string& cell, std::uint32_t classFlags)
{
    std::string text = cell.substr(0, std::min(cell.size(), kFormatterBytes - 1));
    // Each rewrite removes its part, so each loop ends; the bound guards against a part that
    // could not be removed.
    for (int i = 0; i < 64 && RewriteBrackets(text, classFlags); ++i) { }
    // Must come before the plain braces, which would otherwise take "{*a}" for an "{X}" and keep
    // the star as text.
    for (int i = 0; i < 64 && RewriteStar(text, classFlags); ++i) { }
    for (int i = 0; i < 64 && RewriteBraces(text); ++i) { }
    for (int i = 0; i < 64 && RewriteParentheses(text, classFlags); ++i) { }
    return text;
}

// Builds the text of one cell, appends it to the text area and records its offset in the entry.
// Returns the number of forms, 0 for a cell left empty, or -1 when the cell could not be stored.
// An empty cell is recorded too, since the layout counts on one offset per cell.
int BuildInflectionTable(TableContext& context, int candidate, TabGroupEntry& entry,
    const char* cellTemplate, std::size_t row, std::size_t column)
{
    if (!context.morphology || !context.textArea || row >= kTableRows || column >= kTableColumns)
        return -1;
    const TableRecord& table = entry.table;
    std::uint32_t tags[2] = {context.tagWords[0], context.tagWords[1]};
    // The cell's tags are ORed in below, so a field the table sets must first lose the context's
    // value: if 1 were left there, a cell asking for 2 would ask for 3.
    for (std::size_t field = 0; field < kCategoryFields; ++field)
        if ((table.fieldMask & (1u << field)) != 0)
            SetField(tags, field, FieldValue(context.morphology, field, 0));
    const std::uint32_t wanted[2]
        = {tags[0] | table.cells[row][column].tags[0], tags[1] | table.cells[row][column].tags[1]};
    const std::string pattern = cellTemplate ? cellTemplate : "%s";
    std::string text;
    int forms = 0;
    // A template without "%s" is fixed text, such as a dash. It needs no generation and counts as
    // one form.
    if (pattern.find("%s") == std::string::npos) {
        text = pattern;
        forms = 1;
    } else {
        char list[kFormListBytes];
        GenerateCandidateForms(
            *context.morphology, context.work, candidate, wanted, list, sizeof list);
        std::string previous;
        for (const char* p = list; *p; p += std::strlen(p) + 1) {
            if (previous == p)
                continue; // equal forms next to each other are written once
            previous = p;
            std::string form = Format(pattern.c_str(), {std::string(p)});
            const std::size_t plus = form.find('+');
            if (plus != std::string::npos)
                form[plus] = ' ';
            // The bar is what Pieces splits at when the cell is drawn. The forms "x", "x", "y"
            // with the template "-%s" give "-x|-y" and a count of 2; equal forms that are not
            // neighbours both stay.
            text += (forms == 0 ? "" : "|") + form;
            ++forms;
        }
    }
    const std::uint32_t flags = candidate >= 0 && candidate < context.work.candidateCount
        ? context.work.candidates[static_cast<std::size_t>(candidate)].classFlags
        : 0;
    text = RewriteCellText(text, flags);
    // The minimum keeps the subtraction from wrapping if the used count has passed the size of the
    // area.
    const std::size_t room = kTextAreaBytes - std::min(context.textUsed, kTextAreaBytes);
    if (room == 0)
        return -1;
    const std::size_t length = std::min(text.size(), room - 1); // text beyond the area is cut
    std::memcpy(context.textArea + context.textUsed, text.c_str(), length);
    context.textArea[context.textUsed + length] = 0;
    // An offset into the area is kept, not a pointer; CellText turns it back into text.
    entry.cells.push_back(context.textUsed);
    context.textUsed += length + 1;
    return forms;
}

// Fills word 0 with the form's first tag and word 1 with its first category tag; word 2 stays 0.
// For a candidate or form that does not exist the three words are 0.
void CandidateTagWords(const MorphWork& work, int candidate, std::uint32_t tagWords[3])
{
    tagWords[0] = tagWords[1] = tagWords[2] = 0;
    if (candidate < 0 || candidate >= work.candidateCount)
        return;
    const int formIndex = work.candidates[static_cast<std::size_t>(candidate)].form;
    if (formIndex < 0 || formIndex >= work.formCount)
        return;
    const FormAnalysis& form = work.forms[static_cast<std::size_t>(formIndex)];
    tagWords[0] = form.tags[0];
    for (std::size_t i = 1; i < kMaxTagsWithTerminator && form.tags[i] != 0; ++i) {
        // The search stops at the next head tag, so a category that stands behind it is not taken
        // for this form and word 1 stays 0.
        if ((form.tags[i] & kTagKindMask) == kTagHead)
            break;
        if ((form.tags[i] & kTagKindMask) == kTagCategory) {
            tagWords[1] = form.tags[i];
            break;
        }
    }
}

// Prepares the context and the file's variables for one candidate, then runs the word statements.
// The definitions must be in the file by then, as tables are instantiated from them. Groups added
// before a failing statement stay in the tab.
bool RunTableStatements(TableContext& context, ParadigmFile& file, bool references,
    MorphologyFile& morphology, const std::uint32_t row[3], const char* word,
    const std::uint32_t tagWords[3], const MorphWork& work, int candidate)
{
    context.paradigm = &file;
    context.morphology = &morphology;
    context.references = references;
    context.work = work;
    context.candidate = candidate;
    context.tagWords[0] = tagWords[0];
    context.tagWords[1] = tagWords[1];
    context.word = word ? word : "";
    for (int i = 0; i < 3; ++i)
        context.callerRow[i] = row[i];
    // The tab is found by its candidate number, so the caller has to create the tabs beforehand.
    // With no match the index stays -1 and group statements do nothing.
    context.currentTab = -1;
    for (int t = 0; t < context.tabCount; ++t)
        if (context.tabs[static_cast<std::size_t>(t)].candidate == candidate) {
            context.currentTab = t;
            break;
        }
    // Variables 9 to 17, set only where the file has those slots.
    const std::uint32_t flags = candidate >= 0 && candidate < work.candidateCount
        ? work.candidates[static_cast<std::size_t>(candidate)].classFlags
        : 0;
    // Variables 9, 10 and 11 in that order; the last is the low four bits of tag word 1.
    const std::uint32_t values[] = {row[0], row[2], tagWords[1] & 0xF};
    for (std::size_t i = 0; i < 3; ++i)
        if (kFirstCandidateVariable + i < file.slots.size())
            file.slots[kFirstCandidateVariable + i] = NumberValue(values[i]);
    // Variable 12 holds the word as a list of one string, the form in which statements can compare
    // it with a string literal.
    const std::size_t wordSlot = kFirstCandidateVariable + 3;
    if (wordSlot < file.slots.size()) {
        StatementValue list;
        list.kind = kValueList;
        list.count = 1;
        list.text = context.word.c_str();
        file.slots[wordSlot] = PersistValue(list); // the word changes before the next run
    }
    // Variables 13 to 17 are 0 or 1, one for each bit in this order: 0x40 goes to 13 and 0x80 to
    // 17. Statements that test a flag depend on the order.
    const std::uint32_t flagBits[] = {0x40, 0x10, 0x4, 0x8, 0x80};
    for (std::size_t i = 0; i < std::size(flagBits); ++i)
        if (wordSlot + 1 + i < file.slots.size())
            file.slots[wordSlot + 1 + i] = NumberValue((flags & flagBits[i]) != 0 ? 1 : 0);
    // The title goes out before the run, so the caller has it before any table is built. With
    // references off the title is an empty string.
    if (context.callbacks.wordTitle)
        context.callbacks.wordTitle(references ? context.word.c_str() : "", context.callerValue);
    const std::size_t workMark = file.workUsed;
    const bool ok = RunStatements(file, 1, &context);
    file.workUsed = workMark; // the word's lists live as long as its run
    return ok;
}

// Names a category value. Label row 2 holds the names of the categories and row `category` the
// names of its values, so category 2 itself has no value names to look up.
std::string CategoryTitle(const TableContext& context, int category, int value)
{
    if (!context.paradigm)
        return "";
    const ParadigmFile& file = *context.paradigm;
    std::string title;
    if (category >= 0 && static_cast<std::size_t>(category) < file.labelCounts[2])
        title = Label(context, file.labels[2][static_cast<std::size_t>(category)]);
    if (category >= 0 && category < static_cast<int>(kLabelRows) && category != 2 && value >= 0
        && value < static_cast<int>(kLabelRowStrings)
        && static_cast<std::size_t>(value) < file.labelCounts[static_cast<std::size_t>(category)]) {
        const std::string name = Label(context,
            file.labels[static_cast<std::size_t>(category)][static_cast<std::size_t>(value)]);
        // The value name replaces the category name unless it starts with a comma, in which case
        // it is appended: "A" with ",b" gives "A,b", with "b" just "b".
        title = !name.empty() && name[0] == ',' ? title + name : name;
    } else if (category < 0) {
        title.clear(); // a negative category without a value name has no title
    }
    return title;
}

// Sorts the tabs, announces their labels and measures them without painting. Returns the number of
// tabs; the output pointers may be null.
int MorfFillTabs(
    TableContext& context, int* largestWidth, int* largestHeight, int* firstNonEmpty, int* heights)
{
    // Tabs with groups come first, then the word class decides, and tabs that tie keep their
    // order. Tab numbers used after this call, including the indexes of `heights`, count in the
    // sorted order.
    std::stable_sort(context.tabs.begin(), context.tabs.begin() + context.tabCount,
        [](const MorfTab& a, const MorfTab& b) {
            const bool aFull = !a.groups.empty();
            const bool bFull = !b.groups.empty();
            if (aFull != bFull)
                return aFull;
            return OrderOf(a.wordClass) < OrderOf(b.wordClass);
        });
    context.largestWidth = 0;
    context.largestHeight = 0;
    int first = -1;
    for (int t = 0; t < context.tabCount; ++t) {
        MorfTab& tab = context.tabs[static_cast<std::size_t>(t)];
        // A label the caller has set is kept; an empty one is filled with the name of the word
        // class, which is a value of category 0.
        if (tab.label.empty())
            tab.label = CategoryTitle(context, 0, tab.wordClass);
        if (context.callbacks.tabLabel)
            context.callbacks.tabLabel(tab.label.c_str(), context.callerValue);
        const Extent e = LayOutTab(context, tab, false, -1);
        context.largestWidth = std::max(context.largestWidth, e.width);
        context.largestHeight = std::max(context.largestHeight, e.height);
        if (heights && t < static_cast<int>(kMaxTabs))
            heights[t] = e.height;
        if (first < 0 && !tab.groups.empty())
            first = t;
    }
    // A single tab leaves nothing to choose, so it is made current at once and its group labels
    // are sent.
    if (context.tabCount == 1)
        MorfFillTable(context, 0, false);
    if (largestWidth)
        *largestWidth = context.largestWidth;
    if (largestHeight)
        *largestHeight = context.largestHeight;
    // Reports 0 as well when no tab has groups.
    if (firstNonEmpty)
        *firstNonEmpty = first < 0 ? 0 : first;
    return context.tabCount;
}

// Makes a tab current, lays it out and reports its group labels. A negative number means the
// current tab; a number out of range changes nothing. Labels are reported even when `draw` is off.
void MorfFillTable(TableContext& context, int tab, bool draw)
{
    if (tab < 0)
        tab = context.currentTab;
    if (tab < 0 || tab >= context.tabCount)
        return;
    context.currentTab = tab;
    MorfTab& current = context.tabs[static_cast<std::size_t>(tab)];
    const Extent e = LayOutTab(context, current, draw, -1);
    // Must be read after LayOutTab, which measures the line height and stores it in the metrics.
    const int lineHeight = Metric(context, kMetricLineHeight);
    if (context.callbacks.labelArea) {
        int labelWidth = 0;
        for (const TabGroup& group : current.groups)
            labelWidth = std::max(labelWidth,
                Measure(context, Label(context, group.label.c_str()), kStyleTitle).width);
        // The label area stands to the right of the tables and is two lines taller than its labels
        // need: 3 groups at a line height of 14 give 70.
        context.callbacks.labelArea(e.width + Metric(context, 5), 0, labelWidth,
            static_cast<int>(current.groups.size() + 2) * lineHeight, context.callerValue);
    }
    if (context.callbacks.groupLabel)
        for (const TabGroup& group : current.groups)
            context.callbacks.groupLabel(
                Label(context, group.label.c_str()).c_str(), context.callerValue);
}

// Paints one group of the current tab; MorfFillTable chooses which tab that is. Does nothing
// without a current tab or for a group number out of range.
void MorfFillGroup(TableContext& context, int group)
{
    if (context.currentTab < 0 || context.currentTab >= context.tabCount)
        return;
    MorfTab& tab = context.tabs[static_cast<std::size_t>(context.currentTab)];
    if (group < 0 || static_cast<std::size_t>(group) >= tab.groups.size())
        return;
    // The group chosen stands alone under the tab's title, where the tab's first group stands:
    // a caller that shows one group at a time paints the title and that group, nothing of the
    // others and no gap where they would be. The tab's measured extent stays the whole tab's.
    const int width = tab.width;
    const int height = tab.height;
    MorfTab single;
    single.label = tab.label;
    // The group is moved out, not copied, so the tab holds an emptied group during the layout.
    single.groups.push_back(std::move(tab.groups[static_cast<std::size_t>(group)]));
    LayOutTab(context, single, true, -1);
    // Has to follow the layout, or the tab would lose the group. The entries come back with the
    // positions they had standing alone, until the next layout of the whole tab.
    tab.groups[static_cast<std::size_t>(group)] = std::move(single.groups.front());
    tab.width = width;
    tab.height = height;
}
