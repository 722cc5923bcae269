/*
 * Checks inflection tables from their source text to the painted cells: a paradigm file is
 * assembled, opened beside its morphology, run for a word, laid out and drawn through recording
 * callbacks. Direction owns the loaded files and Tables owns the context that points into them, so
 * a Direction must outlive its Tables. For a word the calls go in a fixed order: MorfMakeTabs,
 * RunTabStatements, MorfFillTabs, then MorfFillTable. Further tests feed in broken or damaged
 * files, limit the morphology's path walk, split compounds into parts and load a direction's files
 * from a folder.
 */
#include "tests/engine/morph/MorphFixtures.h"

#include "engine/dict/DirectionMorphology.h"
#include "engine/files/DataFileFormat.h"
#include "engine/morph/MorphContext.h"
#include "engine/morph/MorphDirection.h"
#include "engine/morph/MorphLookup.h"
#include "engine/morph/MorphSynthesis.h"
#include "engine/morph/MorphTables.h"
#include "engine/morph/ParadigmFile.h"
#include "engine/search/CompoundPartForms.h"
#include "engine/search/MorfMakeTabs.h"
#include "engine/text/PackedText.h"
#include "tools/morphbuilder/MorphStrings.h"
#include "tools/morphbuilder/ParadigmAssembler.h"

#include <chrono>
#include <random>

namespace {

using namespace morphfixtures;

// A source that does not assemble is recorded as a failure and gives an empty vector; the calling
// test goes on with it.
std::vector<std::uint8_t> Assemble(const std::string& source)
{
    auto image = AssembleParadigm(source);
    if (!image) {
        ADD_FAILURE() << image.error();
        return {};
    }
    return WriteParadigmFile(*image);
}

// A direction's two files, loaded.
struct Direction {
    // Members are destroyed in reverse order, so the folder outlives the file objects and
    // `paradigm` goes before the `morphology` it points to. That stored address also means a
    // Direction must stay where it was built and not be copied or moved.
    testsupport::TempDir dir;
    MorphologyFile morphology;
    ParadigmFile paradigm;
    LanguageStrings strings; // the language pack's morphology strings in the same language

    Direction(const std::string& language)
    {
        auto lng = BuildMorphStrings(SampleSource("morf-" + language + ".strings"));
        EXPECT_TRUE(lng);
        if (lng) {
            const std::string path = WriteFile(dir, "morf.lng", *lng);
            EXPECT_EQ(LoadLanguageFile(strings, path.c_str()), 0);
        }
        const std::string lm
            = WriteFile(dir, "kvmf.pdk", Build(SampleSource("kvmf_" + language + ".morph")));
        // The morphology is loaded before the paradigm file because OpenParadigmFile receives its
        // address.
        EXPECT_EQ(LoadMorphologyFile(lm.c_str(), morphology), 0);
        const std::string lb
            = WriteFile(dir, "kvmf.mdf", Assemble(SampleSource("kvmf_" + language + ".paradigm")));
        EXPECT_EQ(OpenParadigmFile(lb.c_str(), paradigm, &morphology), 0);
    }
};

// Fake callbacks: each text measures length x 8 by 16; every call is recorded.
struct Recorder {
    // Entries stand in call order, so comparing this list checks the sequence of the callbacks as
    // well as their arguments.
    std::vector<std::string> calls;
};

// The length is counted in bytes of engine text: "Substantiv" has 10 and measures 80 by 16.
void Measure(int* width, int* height, const char* text, int, void*)
{
    *width = static_cast<int>(std::strlen(text)) * 8;
    *height = 16;
}

// Each entry reads "draw x,y WIDTHxHEIGHT sSTYLE text". As in the other recording callbacks,
// `value` is the context's callerValue, which Tables sets to its own Recorder.
void Draw(int x, int y, int width, int height, const char* text, int style, void* value)
{
    static_cast<Recorder*>(value)->calls.push_back("draw " + std::to_string(x) + ","
        + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height) + " s"
        + std::to_string(style) + " " + Utf8(text));
}

void TabLabel(const char* label, void* value)
{
    static_cast<Recorder*>(value)->calls.push_back("tab " + Utf8(label));
}
void GroupLabel(const char* label, void* value)
{
    static_cast<Recorder*>(value)->calls.push_back("group " + Utf8(label));
}
void LabelArea(int x, int y, int width, int height, void* value)
{
    static_cast<Recorder*>(value)->calls.push_back("area " + std::to_string(x) + ","
        + std::to_string(y) + " " + std::to_string(width) + "x" + std::to_string(height));
}

// The context holds pointers to the recorder, text area and metrics of this same object, so a
// Tables must not be copied or moved once built.
struct Tables {
    Recorder recorder;
    // Cells are kept as offsets into this area, not as strings. It gets its full size here and is
    // not resized afterwards, so the pointer given to the context stays valid.
    std::vector<char> text = std::vector<char>(kTextAreaBytes, 0);
    // Not constant, because the filling steps write into it: after "Hund" the line height entry
    // reads 16, a value found nowhere in this list.
    std::uint8_t metrics[kLayoutMetricsBytes] = {50, 50, 0, 15, 10, 10, 0, 15, 8, 0, 0};
    TableContext context;

    Tables(Direction& d)
    {
        context.morphStrings = &d.strings;
        context.morphology = &d.morphology;
        context.paradigm = &d.paradigm;
        context.textArea = text.data();
        context.metrics = metrics;
        context.callerValue = &recorder;
        context.callbacks.measure = Measure;
        context.callbacks.draw = Draw;
        context.callbacks.tabLabel = TabLabel;
        context.callbacks.groupLabel = GroupLabel;
        context.callbacks.labelArea = LabelArea;
    }

    // What the document layer does for a word: the tabs, the statements of each candidate, then
    // the filled tabs.
    int Fill(Direction&, const std::string& word, bool damaged = false)
    {
        // This local `text` hides the member of the same name: here it is the word, while the
        // member is the area that receives the cells.
        const std::string text = Engine(word);
        MorfMakeTabs(context, text.c_str(), nullptr, nullptr);
        context.references = true;
        // With `damaged` set, a failed statement run is accepted and the filling still goes ahead,
        // so a broken file also reaches the layout code.
        EXPECT_TRUE(RunTabStatements(context, text.c_str()) || damaged);
        int width = 0;
        int height = 0;
        int first = -1;
        // MorfFillTabs writes one height per tab, so the array has room for the largest number of
        // tabs. Its return value is the tab count that the tests compare.
        int heights[kMaxTabs] = {};
        return MorfFillTabs(context, &width, &height, &first, heights);
    }

    std::vector<std::string> Cells(int tab) const
    {
        // The groups, entries and cells are flattened in stored order, which for a table means row
        // by row. Each offset is resolved against the text area and copied out as UTF-8.
        std::vector<std::string> out;
        for (const TabGroup& group : context.tabs[static_cast<std::size_t>(tab)].groups)
            for (const TabGroupEntry& entry : group.entries)
                for (std::size_t cell : entry.cells)
                    out.push_back(Utf8(text.data() + cell));
        return out;
    }
};

// A cell must equal the text as a whole; a longer cell that merely contains it does not count.
bool Holds(const std::vector<std::string>& cells, const std::string& text)
{
    return std::find(cells.begin(), cells.end(), text) != cells.end();
}

TEST(MorphTables, SampleWordsGetTheirTables)
{
    Direction de("de");
    EXPECT_EQ(de.paradigm.labelCounts[0], 4);
    // Labels stay in the file object as written, with their "#" references; the reference is
    // replaced by a string only in the tab's label.
    EXPECT_STREQ(de.paradigm.labels[2][0], "#6");
    {
        Tables t(de);
        ASSERT_EQ(t.Fill(de, "gehen"), 1);
        const std::vector<std::string> cells = t.Cells(0);
        EXPECT_TRUE(Holds(cells, "ging")) << testing::PrintToString(cells);
        EXPECT_TRUE(Holds(cells, "gegangen"));
        EXPECT_TRUE(Holds(cells, "gehst"));
        EXPECT_EQ(t.context.tabs[0].label, "Verb");
    }
    {
        Tables t(de);
        ASSERT_EQ(t.Fill(de, "Häuser"), 1);
        // Each pair is one case, singular then plural: nominative, genitive, dative, accusative.
        // Starting from the plural "Häuser" must still give the whole table, not just the plural
        // half.
        EXPECT_EQ(t.Cells(0),
            (std::vector<std::string> {
                "Haus", "Häuser", "Hauses", "Häuser", "Haus", "Häusern", "Haus", "Häuser"}));
    }
    Direction en("en");
    Tables t(en);
    ASSERT_EQ(t.Fill(en, "mouse"), 1);
    EXPECT_EQ(t.Cells(0), (std::vector<std::string> {"mouse", "mice"}));
    EXPECT_EQ(t.context.tabs[0].label, "Noun");
    Tables v(en);
    ASSERT_EQ(v.Fill(en, "went"), 1);
    EXPECT_TRUE(Holds(v.Cells(0), "gone"));
    EXPECT_TRUE(Holds(v.Cells(0), "goes"));
}

TEST(MorphTables, OneTabIsLaidOutAtOnceAndPaintedThroughTheCallbacks)
{
    Direction de("de");
    Tables t(de);
    ASSERT_EQ(t.Fill(de, "Hund"), 1);
    EXPECT_EQ(t.metrics[kMetricLineHeight], 16);
    // The recorder is not cleared after Fill, so the expected list covers the callbacks of both
    // the filling and this painting call.
    MorfFillTable(t.context, 0, true);
    // Column positions follow from the measured widths plus a gap of 8: the widest row label is
    // 72, so the singular column starts at 80, and its widest text is 64, so the plural column
    // starts at 80 + 64 + 8 = 152. Rows are 16 apart. Labels are drawn in style 4 and word forms
    // in style 1.
    const std::vector<std::string> golden = {
        "tab Substantiv",
        "area 218,0 80x48",
        "group Substantiv",
        "draw 0,0 80x16 s4 Substantiv",
        "draw 0,16 88x16 s4 Deklination",
        "draw 80,32 64x16 s4 Singular",
        "draw 152,32 48x16 s4 Plural",
        "draw 0,48 72x16 s4 Nominativ",
        "draw 80,48 32x16 s1 Hund",
        "draw 152,48 40x16 s1 Hunde",
        "draw 0,64 56x16 s4 Genitiv",
        "draw 80,64 48x16 s1 Hundes",
        "draw 152,64 40x16 s1 Hunde",
        "draw 0,80 40x16 s4 Dativ",
        "draw 80,80 32x16 s1 Hund",
        "draw 152,80 48x16 s1 Hunden",
        "draw 0,96 72x16 s4 Akkusativ",
        "draw 80,96 32x16 s1 Hund",
        "draw 152,96 40x16 s1 Hunde",
        "area 218,0 80x48",
        "group Substantiv",
    };
    EXPECT_EQ(t.recorder.calls, golden);
}

TEST(MorphTables, LabelsReferToTheLanguagePacksStrings)
{
    Direction en("en");
    Direction de("de");
    Tables german(en);
    // The pack must be exchanged before Fill, because the tab labels are resolved while the tabs
    // are made and filled.
    german.context.morphStrings = &de.strings; // English tables, German user interface
    ASSERT_EQ(german.Fill(en, "mouse"), 1);
    EXPECT_EQ(german.context.tabs[0].label, "Substantiv");
    Tables none(en);
    none.context.morphStrings = nullptr; // without the pack the text after "#" shows
    ASSERT_EQ(none.Fill(en, "mouse"), 1);
    EXPECT_EQ(none.context.tabs[0].label, "1");
}

TEST(MorphTables, CellTextRewrites)
{
    struct Case {
        const char* text;
        std::uint32_t flags;
        const char* result;
    };
    // In square brackets 0x8 picks the second choice. Text in single braces moves to the "+" with
    // a space on both sides, while double braces join it to the part before. After "{*", 0x40 adds
    // the text or, with a bar, picks the second choice. With 0x800, "(er|ä)" replaces an "er"
    // right before it, so "Mutter" becomes "Muttä"; "xx" does not match that ending, so only the
    // parentheses go.
    constexpr Case kCases[] = {
        {"der [Mann/Frau]", 0, "der Mann"},
        {"der [Mann/Frau]", 0x8, "der Frau"},
        {"ab+fahren{zu}", 0, "ab zu fahren"},
        {"fahren{zu}x+ab", 0, "fahrenx zu ab"},
        {"an+rufen{{ge}}", 0, "ange rufen"},
        {"frei{/}", 0, "frei"},
        {"groß{*e}", 0, "groß"},
        {"groß{*e}", 0x40, "große"},
        {"{*a|b}", 0x40, "b"},
        {"{*a|b}", 0, "a"},
        {"Mutter(er|ä)", 0x800, "Muttä"},
        {"Mutter(xx|ä)", 0x800, "Mutter"},
        {"Mutter(er|ä)", 0, "Mutter"},
        {"unchanged", 0, "unchanged"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Utf8(RewriteCellText(Engine(c.text), c.flags).c_str()), c.result);
    }
}

TEST(MorphTables, Statements)
{
    // Conditionals with alternating branches, a switch with a default, nested blocks, variables.
    const std::string source = R"(
(definitions
  (e 20 5)
  (e 21 (x $20 eq 5 (l (e 22 1) (e 23 2)) (e 22 9)))
  (e 24 (x $20 ne 5 (e 25 1) (e 25 2) (e 25 3)))
  (e 26 (y $20 (z 4) 40 break (z 5) 50 break default 60))
  (e 27 (y $20 (z 4) 40 break default 60))
  (e 28 (l 1 (l 2 (l 3))))
  (e 29 (q "unknown" 1))
  (e 0 (j "a" "b" (j "c")))
  (e 30 (k "T" (j "r1" "r2") (j "c1" "c2") "AZ;BZ")))
(words))";
    // Only the morphology of this direction is used, as the one the small companion below is
    // opened with.
    Direction en("en");
    testsupport::TempDir dir;
    const std::string path = WriteFile(dir, "s.mdf", Assemble(source));
    ParadigmFile file;
    ASSERT_EQ(OpenParadigmFile(path.c_str(), file, &en.morphology), 0);
    // Gives -1 for a slot that holds no number, so a slot that was never set cannot pass for one
    // holding 0.
    auto number = [&](std::size_t slot) {
        return file.slots[slot].kind == kValueNumber ? static_cast<int>(file.slots[slot].value)
                                                     : -1;
    };
    // Slot 20 is 5, so the "eq" test runs its first branch: the list sets 22 to 1 and 23 to 2, and
    // the 9 of the other branch must not appear.
    EXPECT_EQ(number(22), 1);
    EXPECT_EQ(number(23), 2);
    // The "ne" test is false, so of the three branches only the second runs and the slot holds 2,
    // not 1 or 3.
    EXPECT_EQ(number(25), 2);
    // 5 passes over the case for 4 and stops at the break after 50. In slot 27 no case matches, so
    // the default gives 60.
    EXPECT_EQ(number(26), 50);
    EXPECT_EQ(number(27), 60);
    // A list has the value of its last operand, here passed up through three levels.
    EXPECT_EQ(number(28), 3);
    EXPECT_EQ(file.slots[29].kind, kValueNone); // an unknown operator has no value
    // The nested "j" is flattened into the same row, so "c" follows "a" and "b" as the third
    // label.
    EXPECT_EQ(file.labelCounts[0], 3);
    EXPECT_STREQ(file.labels[0][2], "c");
    ASSERT_EQ(file.tablesUsed, 1u);
    const TableRecord& table = file.tables[0];
    EXPECT_EQ(table.rows, 2);
    EXPECT_EQ(table.columns, 2);
    // One bit per field letter used: A is bit 0 and B is bit 1. Below, A's number is found in bits
    // 0 to 3 of the tag word and B's in bits 8 to 11.
    EXPECT_EQ(table.fieldMask, 0x3u);
    EXPECT_EQ(table.cells[1][0].tags[0] & 0xF, 2u); // "AZ": the row number, from 1
    EXPECT_EQ((table.cells[1][1].tags[0] >> 8) & 0xF,
        2u); // "BZ": still the rows (one ";" of two columns)
}

// A definition pool with one table whose field specification is `spec`.
std::vector<std::uint8_t> FieldSpecTable(const char* spec)
{
    // The pool is put together by hand because the assembler refuses a field letter beyond N, so a
    // source text could not produce this case. The 4 after kOpTable is the operand count: three
    // empty operands and the specification.
    std::vector<std::uint8_t> pool
        = {kOpTable, 4, kStmtNothing, kStmtNothing, kStmtNothing, kStmtString};
    std::uint8_t packed[64];
    const std::uint8_t* end = TextPack(spec, packed, packed + sizeof packed, 0);
    // The byte that `end` points at is copied too. The cast gives both iterators the same type, as
    // the range form of insert requires.
    pool.insert(pool.end(), static_cast<const std::uint8_t*>(packed), end + 1);
    pool.push_back(kStmtEnd);
    return pool;
}

struct BadParadigm {
    const char* what;
    ParadigmImage image;
};

// Gives a small image in which the definitions are the only thing a case needs to vary. With
// slotCount 18 the valid slots are 0 to 17, so 18 is the first one out of range; tableCount 1
// leaves room for a single table.
ParadigmImage Image(std::vector<std::uint8_t> definitions, std::uint32_t workUnits = 100)
{
    ParadigmImage image;
    image.pools[0] = std::move(definitions);
    image.pools[1] = {kStmtEnd};
    image.spareUnits[0] = 10;
    image.slotCount = 18;
    image.tableCount = 1;
    image.workUnits = workUnits;
    return image;
}

TEST(ParadigmFile, RejectsFilesThatBreakABound)
{
    // All 200 operands are really present and the pool is closed, so it is the count itself that
    // must be refused, not missing data.
    std::vector<std::uint8_t> operands = {kOpList, 200};
    for (int i = 0; i < 200; ++i)
        operands.insert(operands.end(), {kStmtNumber, 1});
    operands.push_back(kStmtEnd);
    std::vector<std::uint8_t> nested(1000, kStmtBlockOpen);
    nested.push_back(kStmtEnd);
    // Slots 1 and 2 are both in range, so the second table breaks only the limit of one table
    // record.
    std::vector<std::uint8_t> twoTables = {kStmtDefine, 1, kOpTable, 4, kStmtNothing, kStmtNothing,
        kStmtNothing, kStmtNothing, kStmtDefine, 2, kOpTable, 4, kStmtNothing, kStmtNothing,
        kStmtNothing, kStmtNothing, kStmtEnd};
    const BadParadigm kCases[] = {
        {"a work area of 4 GB", Image({kStmtEnd}, 0x55555556u)},
        {"an operand count of 200", Image(operands)},
        {"a pool without its end", Image({kStmtDefine, 1, kStmtNumber, 5})},
        {"a slot number past the descriptor count",
            Image({kStmtDefine, 18, kStmtNumber, 5, kStmtEnd})},
        {"a variable past the descriptor count",
            Image({kStmtDefine, 1, kStmtVariable, 200, kStmtEnd})},
        {"nesting 1,000 deep", Image(nested)},
        {"more tables than table records", Image(twoTables)},
        {"a field letter beyond N", Image(FieldSpecTable("QZ"))},
        {"a block's end where a statement belongs", Image({kStmtBlockClose, kStmtEnd})},
    };
    testsupport::TempDir dir;
    for (const BadParadigm& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string path = WriteFile(dir, "bad.mdf", WriteParadigmFile(c.image));
        ParadigmFile file;
        EXPECT_EQ(OpenParadigmFile(path.c_str(), file, nullptr), -1);
        // A refused file must leave nothing half loaded behind: both the slots and the work area
        // are empty again.
        EXPECT_TRUE(file.slots.empty() && file.work.empty());
    }
    // Truncated files.
    const std::vector<std::uint8_t> good = Assemble(SampleSource("kvmf_de.paradigm"));
    // The cuts run from an empty file upwards in steps of five bytes and stop short of the full
    // size, so each of them must be refused.
    for (std::size_t size = 0; size < good.size(); size += 5) {
        SCOPED_TRACE(size);
        const std::string path = WriteFile(dir, "cut.mdf",
            std::vector<std::uint8_t>(
                good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size)));
        ParadigmFile file;
        EXPECT_EQ(OpenParadigmFile(path.c_str(), file, nullptr), -1);
    }
}

TEST(ParadigmFile, LabelRowsHoldAtMostSixteenStrings)
{
    std::string list = "(definitions (e 0 (j (j";
    // At 10 the first inner "j" is closed and a second one opened. Each then has ten operands,
    // within the assembler's limit of 16, while the flattened row would get 20.
    for (int i = 0; i < 20; ++i)
        list += (i == 10 ? ") (j \"s" : " \"s") + std::to_string(i) + "\"";
    list += "))))";
    testsupport::TempDir dir;
    const std::string path = WriteFile(dir, "rows.mdf", Assemble(list));
    ParadigmFile file;
    ASSERT_EQ(OpenParadigmFile(path.c_str(), file, nullptr), 0);
    // The row stops at "s15"; "s16" to "s19" are dropped and must not run over into the following
    // rows.
    EXPECT_EQ(file.labelCounts[0], kLabelRowStrings);
    EXPECT_STREQ(file.labels[0][15], "s15");
    for (std::size_t row = 1; row < kLabelRows; ++row)
        EXPECT_EQ(file.labelCounts[row], 0);
}

// A companion larger than the opening's first read (its pool read from the file past the bytes
// read with the header) holds its long labels whole.
TEST(ParadigmFile, ALargeCompanionKeepsItsLabelsWhole)
{
    std::string list = "(definitions (e 0 (j";
    std::vector<std::string> labels;
    for (int i = 0; i < 16; ++i) {
        // Every label repeats its own letter 500 times, so a text read from the wrong place or cut
        // short differs from the expected one.
        labels.push_back(std::string(500, static_cast<char>('a' + i)));
        list += " \"" + labels.back() + "\"";
    }
    list += ")))";
    const std::vector<std::uint8_t> bytes = Assemble(list);
    // Without this size the test would not reach the second read at all, so a smaller result stops
    // it here.
    ASSERT_GT(bytes.size(), 4096u);
    testsupport::TempDir dir;
    const std::string path = WriteFile(dir, "large.mdf", bytes);
    ParadigmFile file;
    ASSERT_EQ(OpenParadigmFile(path.c_str(), file, nullptr), 0);
    ASSERT_EQ(file.labelCounts[0], labels.size());
    for (std::size_t i = 0; i < labels.size(); ++i)
        EXPECT_EQ(file.labels[0][i], labels[i]);
}

TEST(ParadigmAssembler, RefusesWhatTheInterpreterRejects)
{
    // The parentheses balance, as they do in `operands`, so only the depth of 40 or the count of
    // 17 can be the reason for the refusal.
    std::string deep = "(definitions ";
    for (int i = 0; i < 40; ++i)
        deep += "(l ";
    deep += std::string(40, ')') + ")";
    std::string operands = "(definitions (j";
    for (int i = 0; i < 17; ++i)
        operands += " 1";
    operands += "))";
    // A slot number takes one byte in the pool, so 300 cannot be stored. The last source lacks the
    // final parenthesis.
    const std::pair<const char*, std::string> kCases[] = {
        {"nesting deeper than 32", deep},
        {"more than 16 operands", operands},
        {"a slot above 255", "(definitions (e 300 1))"},
        {"a field letter beyond N", "(definitions (k \"t\" nothing nothing \"QZ\"))"},
        {"an unclosed statement", "(definitions (e 1 2)"},
    };
    for (const auto& [what, source] : kCases) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(AssembleParadigm(source));
    }
}

// Random damage to both files: whatever loads is used for a word's tables without a crash.
TEST(ParadigmFile, RandomDamageNeverCrashes)
{
    const std::vector<std::uint8_t> goodLb = Assemble(SampleSource("kvmf_de.paradigm"));
    const std::vector<std::uint8_t> goodLm = Build(SampleSource("kvmf_de.morph"));
    // The fixed seed gives the same sequence of damage on each run, so a crash can be repeated.
    // The deadline may end the loop before 1,500 rounds on a slow machine.
    std::mt19937 random(7);
    testsupport::TempDir dir;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; round < 1500 && std::chrono::steady_clock::now() < deadline; ++round) {
        std::vector<std::uint8_t> lb = goodLb;
        std::vector<std::uint8_t> lm = goodLm;
        // Four single bits are flipped past the header of the paradigm file in each round, and of
        // the morphology only in odd rounds, so even rounds test a damaged companion beside a good
        // morphology.
        for (int i = 0; i < 4; ++i) {
            lb[kDataFileHeaderSize + random() % (lb.size() - kDataFileHeaderSize)]
                ^= static_cast<std::uint8_t>(1u << (random() % 8));
            if (round % 2 == 1)
                lm[kDataFileHeaderSize + random() % (lm.size() - kDataFileHeaderSize)]
                    ^= static_cast<std::uint8_t>(1u << (random() % 8));
        }
        // About one round in five also cuts the paradigm file, but never into its header.
        if (random() % 5 == 0)
            lb.resize(kDataFileHeaderSize + random() % (lb.size() - kDataFileHeaderSize));
        // Sealing comes last, after the bytes have changed; the flips and the cut themselves leave
        // the header bytes alone.
        SealDataFileHeader(lb.data());
        SealDataFileHeader(lm.data());
        Direction d("de");
        const std::string lmPath = WriteFile(dir, "r.pdk", lm);
        const std::string lbPath = WriteFile(dir, "r.mdf", lb);
        // The direction is built from good files for its language strings; its two files are then
        // closed and the damaged ones loaded in their place.
        CloseMorphologyFile(d.morphology);
        CloseParadigmFile(d.paradigm);
        // Refusing a damaged file is a correct result, so the round simply ends. The paradigm file
        // is opened only if the morphology has loaded.
        if (LoadMorphologyFile(lmPath.c_str(), d.morphology) != 0
            || OpenParadigmFile(lbPath.c_str(), d.paradigm, &d.morphology) != 0)
            continue;
        for (const char* word : {"gehen", "Häuser", "Haustür"}) {
            Tables t(d);
            // Nothing is expected of the returned count, because damaged data may give any tables;
            // what matters is that filling and painting come to an end.
            t.Fill(d, word, true);
            MorfFillTable(t.context, 0, true);
        }
    }
}

// Found inputs: values kept in slots and tables across word runs once pointed at the previous
// word and at the reused work area; a second word read freed memory (ASan) or stale text.
TEST(ParadigmFile, ValuesKeptAcrossRunsOwnTheirText)
{
    Direction de("de");
    testsupport::TempDir dir;
    const std::string path
        = WriteFile(dir, "stale.mdf", Assemble(RegressionSource("paradigm-stale-slot.paradigm")));
    const std::pair<const char*, const char*> pairs[] = {
        {"gehen", "gegangen"},
        {"gegangen", "Häuser"},
    };
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(first);
        // Each pair opens the companion anew in the same object, taking the place of what the
        // direction or the pair before had loaded.
        ASSERT_EQ(OpenParadigmFile(path.c_str(), de.paradigm, &de.morphology), 0);
        Tables t(de);
        t.Fill(de, first, true);
        // Both words go through one Tables and one open companion, so the second run meets the
        // slots and tables that the first one left.
        t.Fill(de, second, true);
        // Slot 30 holds the word of the last run, read whole from its own copy (it once pointed
        // at the context's word, which the second word had replaced).
        ASSERT_EQ(de.paradigm.slots[30].kind, kValueList);
        // The expected word takes the same trip to engine text and back, so both sides have been
        // converted alike.
        EXPECT_EQ(Utf8(de.paradigm.slots[30].text), Utf8(Engine(second).c_str()));
        // Slot 33 was made from what the first run left: its word, then the long list.
        ASSERT_EQ(de.paradigm.slots[33].kind, kValueList);
        EXPECT_EQ(Utf8(de.paradigm.slots[33].text), Utf8(Engine(first).c_str()));
        MorfFillTable(t.context, 0, true);
    }
    // The label rows stay readable after the word statements redefined slots.
    EXPECT_STREQ(de.paradigm.labels[2][0], "#6");
}

// A found input: the form paths of a damaged morphology branched without end, and the citation
// form of one word took minutes. The walk's step budget stops it and counts the call.
TEST(MorphSynthesis, ADamagedFilesPathWalkIsBounded)
{
    LoadedMorphology m(Build(RegressionSource("morph-path-explosion.morph")));
    MorphWork work;
    ASSERT_EQ(LookupWithMorphology("nimmt", m.file, work), 1);
    char citation[256] = "";
    // A walk that is cut short still returns a usable result rather than an error; only the
    // counter shows that the limit was reached.
    EXPECT_GE(MakeCitationForm(m.file, work, 0, 0, citation, sizeof citation), 0);
    EXPECT_GE(m.file.walksCutShort, 1u);
    // The count is saved because it only grows: generating forms must raise it further, which
    // shows that this path keeps to the budget too.
    const std::uint32_t cut = m.file.walksCutShort;
    const std::uint32_t wanted[2] = {0x102, 0};
    char forms[kFormListBytes];
    GenerateCandidateForms(m.file, work, 0, wanted, forms, sizeof forms);
    EXPECT_GT(m.file.walksCutShort, cut);
    char expanded[256];
    // The return value counts the query's words, so both must be handled although each meets the
    // same branching paths.
    EXPECT_EQ(ExpandQueryWords(m.file, "nimmt nimmt", expanded, sizeof expanded), 2);
    // The sample morphology stays within the budget for its words.
    Direction de("de");
    for (const char* word : {"nimmt", "gegangen", "Haustüren", "Donaudampfschiffe"}) {
        MorphWork sample;
        const int count = LookupWithMorphology(Engine(word).c_str(), de.morphology, sample);
        // A word without candidates skips this loop. The check below is that ordinary words never
        // reach the budget, which would otherwise shorten valid results.
        for (int i = 0; i < count; ++i)
            MakeCitationForm(de.morphology, sample, i, 0, citation, sizeof citation);
    }
    EXPECT_EQ(de.morphology.walksCutShort, 0u);
}

} // namespace

namespace {

// Walks the same kind of list as CompoundPartForms writes: zero-terminated strings closed by an
// empty one.
std::vector<std::string> FormList(const char* list)
{
    std::vector<std::string> out;
    for (const char* p = list; *p; p += std::strlen(p) + 1)
        out.push_back(Utf8(p));
    return out;
}

TEST(CompoundPartForms, PartsOfACompoundReading)
{
    Direction de("de");
    MorphContext context;
    context.morphology = &de.morphology;
    for (const char* word : {"Haustür", "Haustüren"}) {
        SCOPED_TRACE(word);
        MorphWork work;
        ASSERT_EQ(LookupWithMorphology(Engine(word).c_str(), de.morphology, work), 1);
        char out[kCompoundOutputBytes];
        int values[16] = {};
        EXPECT_EQ(CompoundPartForms(context, work, 0, out, sizeof out, values), 2);
        // The parts come back in their base form, so the plural "Haustüren" gives "Tür" and not
        // "Türen".
        EXPECT_EQ(FormList(out), (std::vector<std::string> {"Haus", "Tür"}));
        EXPECT_EQ(values[0], 4);
        // One segment of kind 0: only the base form of the rest of the word.
        work.candidates[0].segmentation = 4;
        EXPECT_EQ(CompoundPartForms(context, work, 0, out, sizeof out, nullptr), 1);
        EXPECT_EQ(FormList(out), (std::vector<std::string> {"Tür"}));
    }
    // A reading without segments gives nothing; a small output is never overrun.
    MorphWork work;
    ASSERT_EQ(LookupWithMorphology(Engine("Häuser").c_str(), de.morphology, work), 1);
    char out[kCompoundOutputBytes];
    EXPECT_EQ(CompoundPartForms(context, work, 0, out, sizeof out, nullptr), 0);
    ASSERT_EQ(LookupWithMorphology(Engine("Haustür").c_str(), de.morphology, work), 1);
    // Six bytes are just enough for "Haus", its zero and the empty string that closes the list.
    // "Tür" no longer fits, so it is left out and the count is 1.
    char small[6];
    EXPECT_EQ(CompoundPartForms(context, work, 0, small, sizeof small, nullptr), 1);
    EXPECT_EQ(FormList(small), (std::vector<std::string> {"Haus"}));
}

TEST(MorfMakeTabs, FiltersSkipCandidates)
{
    Direction de("de");
    Tables t(de);
    const std::string word = Engine("machen");
    EXPECT_EQ(MorfMakeTabs(t.context, word.c_str(), nullptr, nullptr), 1);
    // "machen" is a verb, so asking for class 1 leaves no tab. The return value counts the tabs of
    // the current call, not those of earlier calls on the same context.
    TabFilter nouns;
    nouns.wordClass = 1;
    EXPECT_EQ(MorfMakeTabs(t.context, word.c_str(), nullptr, &nouns), 0);
    // The word class is left at its default, which must let the verb through. Option 0x1 compares
    // the candidate's lemma with the third argument, so "machen" passes and "sagen" does not.
    TabFilter lemma;
    lemma.options = 0x1;
    EXPECT_EQ(MorfMakeTabs(t.context, word.c_str(), "machen", &lemma), 1);
    EXPECT_EQ(MorfMakeTabs(t.context, word.c_str(), "sagen", &lemma), 0);
    TabFilter marked;
    marked.options = 0x10; // the first flag byte must have 0x40
    EXPECT_EQ(MorfMakeTabs(t.context, word.c_str(), nullptr, &marked), 0);
    EXPECT_EQ(MorfMakeTabs(t.context, "xyz", nullptr, nullptr), 0);
}

} // namespace

namespace {

// Nine readings of "w", each of word class 4 with five groups: two of them equal.
std::string WordClassFour()
{
    // Of the six tag words, 0x40000001 belongs to the first 0x4 and opens no group, which leaves
    // five. 0x4 occurs twice, so four distinct groups remain.
    std::string source = "class plain 0x0\nrule r\nstring \"\" 0x4 0x40000001 0x4 0x104 0x204 "
                         "0x304\nendings e 4\nending \"\" : r\n";
    for (int i = 0; i < 9; ++i)
        source += "stem \"w\" plain e\n";
    return source;
}

TEST(MorfMakeTabs, WordClassFourGroupsAndTheTabLimit)
{
    testsupport::TempDir dir;
    MorphologyFile morphology;
    const std::string path = WriteFile(dir, "four.pdk", Build(WordClassFour()));
    ASSERT_EQ(LoadMorphologyFile(path.c_str(), morphology), 0);
    TableContext context;
    context.morphology = &morphology;
    // 8 candidates with 4 distinct groups each: 32 tabs, and no more.
    EXPECT_EQ(MorfMakeTabs(context, "w", nullptr, nullptr), 32);
    EXPECT_EQ(context.tabs[0].wordClass, 4);
    EXPECT_EQ(context.tabs[1].subValue, 1);
    EXPECT_EQ(context.tabs[4].candidate, 1);
}

TEST(MorfFillTabs, TabsAreOrderedByWordClassWithContentFirst)
{
    Direction de("de");
    Tables t(de);
    for (int wordClass : {0, 2, 1, 5, 7}) {
        MorfTab tab;
        tab.wordClass = static_cast<std::uint8_t>(wordClass);
        // A group without entries already counts as content; only the tab of class 5 has no group
        // at all.
        if (wordClass != 5)
            tab.groups.push_back(TabGroup {"g", {}});
        t.context.tabs.push_back(tab);
    }
    // The tabs were added by hand instead of by MorfMakeTabs, so the count has to be set to match
    // them.
    t.context.tabCount = 5;
    int width = 0;
    int height = 0;
    int first = -1;
    int heights[kMaxTabs] = {};
    EXPECT_EQ(MorfFillTabs(t.context, &width, &height, &first, heights), 5);
    std::vector<int> order;
    for (const MorfTab& tab : t.context.tabs)
        order.push_back(tab.wordClass);
    EXPECT_EQ(order, (std::vector<int> {1, 2, 7, 0, 5})); // 5 comes first, but it is empty
    EXPECT_EQ(first, 0);
    EXPECT_EQ(width, 50); // the minimum width
    EXPECT_EQ(heights[0], 50);
}

TEST(MorphTables, TitlesFromTheLabelRows)
{
    const std::string source = R"(
(definitions
  (e 0 (j "" "Noun"))
  (e 1 (j "" ", plural" "(dual"))
  (e 2 (j "Class" "Number" "Unused" "Case")))
)";
    testsupport::TempDir dir;
    const std::string path = WriteFile(dir, "t.mdf", Assemble(source));
    ParadigmFile file;
    ASSERT_EQ(OpenParadigmFile(path.c_str(), file, nullptr), 0);
    TableContext context;
    context.paradigm = &file;
    // The first number selects the label row and the second the value in it; row 2 names the
    // categories by that same first number. So (1, 1) joins "Number" from row 2 with ", plural"
    // from row 1, and (3, 4), which has no row of its own, falls back to "Case".
    EXPECT_EQ(CategoryTitle(context, 0, 1), "Noun"); // a value name replaces the category
    EXPECT_EQ(CategoryTitle(context, 1, 1), "Number, plural"); // one beginning with "," is appended
    EXPECT_EQ(CategoryTitle(context, 1, 2), "(dual)"); // a title opened with "(" is closed
    EXPECT_EQ(CategoryTitle(context, 3, 4), "Case"); // no value name: the category's
    EXPECT_EQ(CategoryTitle(context, -1, 0), ""); // a negative category has none
}

} // namespace

namespace {

TEST(MorphDirection, LoadsBothFilesOrWhatExists)
{
    testsupport::TempDir dir;
    // The folder is passed with its closing slash, and the language code completes the file names
    // kvmf_de.pdk and kvmf_de.mdf.
    const std::string folder = dir.Path() + "/";
    MorphologyFile morphology;
    ParadigmFile paradigm;
    // Missing files are not an error: the result is a set of bits for what was loaded, here none.
    // The later calls reuse the same two objects, so loading again must replace what they held.
    EXPECT_EQ(LoadDirectionMorphology(folder.c_str(), "de", morphology, paradigm), 0u);
    WriteFile(dir, "kvmf_de.pdk", Build(SampleSource("kvmf_de.morph")));
    EXPECT_EQ(LoadDirectionMorphology(folder.c_str(), "de", morphology, paradigm),
        kMorphCapabilityMorphology);
    EXPECT_NE(morphology.file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(paradigm.slots.empty());
    WriteFile(dir, "kvmf_de.mdf", Assemble(SampleSource("kvmf_de.paradigm")));
    EXPECT_EQ(LoadDirectionMorphology(folder.c_str(), "de", morphology, paradigm),
        kMorphCapabilityMorphology | kMorphCapabilityParadigms);
    EXPECT_EQ(paradigm.morphology, &morphology);
    // Unloading resets both objects to the state of a direction without files: no open handle and
    // no slots.
    UnloadDirectionMorphology(morphology, paradigm);
    EXPECT_EQ(morphology.file, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(paradigm.slots.empty());
}

// A direction reads its companion as it loads and runs the definitions the first time they are
// asked for: then a good companion has its labels, and one whose definitions fail is dropped
// (asked again, it stays dropped) while the morphology file stays.
TEST(MorphDirection, RunsTheCompanionDefinitionsWhenFirstAsked)
{
    // The two failing companions have well-formed files whose definitions break a limit.
    // OpenParadigmFile refuses the same definitions at once in the test of broken bounds, while
    // here they show up only when the paradigms are asked for.
    const struct {
        const char* what;
        std::vector<std::uint8_t> companion;
        bool runs;
    } cases[] = {
        {"the sample", Assemble(SampleSource("kvmf_de.paradigm")), true},
        {"a slot number past the descriptor count",
            WriteParadigmFile(Image({kStmtDefine, 18, kStmtNumber, 5, kStmtEnd})), false},
        {"more tables than table records",
            WriteParadigmFile(Image({kStmtDefine, 1, kOpTable, 4, kStmtNothing, kStmtNothing,
                kStmtNothing, kStmtNothing, kStmtDefine, 2, kOpTable, 4, kStmtNothing, kStmtNothing,
                kStmtNothing, kStmtNothing, kStmtEnd})),
            false},
    };
    testsupport::TempDir dir;
    const std::string folder = dir.Path() + "/";
    WriteFile(dir, "kvmf_de.pdk", Build(SampleSource("kvmf_de.morph")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(dir, "kvmf_de.mdf", c.companion);
        DirectionMorphology direction;
        // Both bits are set even for a failing companion, because loading has not run its
        // definitions yet. A caller must therefore check what Paradigms() returns and not rely on
        // the bits alone.
        EXPECT_EQ(direction.Load(folder.c_str(), "de"),
            kMorphCapabilityMorphology | kMorphCapabilityParadigms);
        // The first call runs the definitions and the second must give the same answer from the
        // state that was kept.
        for (int asked = 0; asked < 2; ++asked) {
            ParadigmFile* const paradigms = direction.Paradigms();
            ASSERT_EQ(paradigms != nullptr, c.runs);
            EXPECT_NE(direction.file, nullptr);
            if (!c.runs) {
                EXPECT_EQ(direction.paradigms, nullptr);
                // The pointer is null in this case, so the checks below must be skipped.
                continue;
            }
            EXPECT_EQ(paradigms->morphology, direction.file.get());
            EXPECT_EQ(paradigms->labelCounts[0], 4);
            EXPECT_STREQ(paradigms->labels[2][0], "#6");
        }
    }
}

} // namespace
