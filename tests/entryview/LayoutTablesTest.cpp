// Tables and column blocks of the entry layout on the fake-metric backend.

#include "entryview/layout/LayoutInternal.h"
#include "tests/entryview/LayoutFixture.h"

#include <gtest/gtest.h>

namespace {

using layouttest::LayoutTest;
using layouttest::Markup;

// "x y" of each run of one letter, in order.
std::vector<std::string> Places(const std::vector<std::string>& runs)
{
    std::vector<std::string> out;
    for (const std::string& run : runs) {
        if (run.find("' '") != std::string::npos)
            continue;
        const std::size_t x = run.find(" x ") + 3;
        const std::size_t base = run.find(" base ");
        out.push_back(run.substr(5, run.find('\'', 5) - 5) + " " + run.substr(x, base - x));
    }
    return out;
}

TEST_F(LayoutTest, ProportionalColumnsShareTheWidth)
{
    struct Case {
        const char16_t* text;
        std::vector<std::int32_t> widths;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        {u"|T{t=tab;cols=\"1?,1?\";wid=300p}a|Tcb|Te", {150, 150}, {"a 24 y 4", "b 174 y 4"}},
        {u"|T{t=tab;cols=\"1?,1?\";wid=299p}a|Tcb|Te", {149, 149}, {"a 24 y 4", "b 173 y 4"}},
        // fixed, automatic and proportional mixed: 300 - 50 - (2 x 15 + 8) = 212 to share 1:3.
        {u"|T{t=tab;cols=\"50p,!,1?,3?\";wid=300p}a|Tcbb|Tcc|Tcd|Te", {50, 38, 53, 159},
            {"a 24 y 4", "bb 74 y 4", "c 112 y 4", "d 165 y 4"}},
        // "0?" columns share nothing, a fixed sum wider than the table leaves them 0.
        {u"|T{t=tab;cols=\"0?,0?\";wid=300p}a|Tcb|Te", {0, 0}, {"a 24 y 4", "b 24 y 4"}},
        {u"|T{t=tab;cols=\"400p,1?\";wid=300p}a|Tcb|Te", {400, 0}, {"a 24 y 4", "b 424 y 4"}},
        // "wmin" and "wmax" bound the width.
        {u"|T{t=tab;cols=\"1?,1?\";wid=300p;wmax=100p}a|Tcb|Te", {50, 50},
            {"a 24 y 4", "b 74 y 4"}},
        {u"|T{t=tab;cols=\"1?,1?\";wid=50p;wmin=200p}a|Tcb|Te", {100, 100},
            {"a 24 y 4", "b 124 y 4"}},
        // A width as a percentage of the available width (595).
        {u"|T{t=tab;cols=\"1?,1?\";wid=20%}a|Tcb|Te", {59, 59}, {"a 24 y 4", "b 83 y 4"}},
    };
    for (const Case& c : cases) {
        Lay(c.text);
        ASSERT_EQ(m_state.buffers->tableCount, 1) << layouttest::Narrow(c.text);
        const LayoutTable& table = *m_state.buffers->tables[0];
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(table.widths[i], c.widths[i]) << layouttest::Narrow(c.text) << " " << i;
        EXPECT_EQ(Places(Runs()), c.places) << layouttest::Narrow(c.text);
    }
}

TEST_F(LayoutTest, CellAlignmentsAndMargins)
{
    Lay(u"|T{t=tab;cols=\"100p,100p,100p\";cfmt=L2-C-R3*5-}ab|Tcab|Tcab|Te");
    EXPECT_EQ(Places(Runs()),
        (std::vector<std::string> {"ab 22 y 4", "ab 155 y 4", "ab 285 y 4"}));
}

TEST_F(LayoutTest, TableStylesFromTheViewAndBuiltIn)
{
    DictView& view = AddView("tables");
    view.tabs = {"pair:cols=\"1?,1?\";wid=300p"};
    Lay(u"|I{v=tables}|T{t=tab;def=pair}a|Tcb|Te");
    EXPECT_EQ(m_state.buffers->tables[0]->widths[1], 150);
    // An unknown record: the built-in one, ten automatic columns.
    Lay(u"|I{v=tables}|T{t=tab;def=none}a|Tcbb|Te");
    const LayoutTable& table = *m_state.buffers->tables[0];
    EXPECT_EQ(table.columnCount, 10);
    EXPECT_EQ(table.widths[0], 15 + 8);
    EXPECT_EQ(table.widths[1], 30 + 8);
    EXPECT_EQ(table.width, 15 + 8 + 30 + 8);
}

TEST_F(LayoutTest, TableBackgroundFrameAndRules)
{
    Lay(u"|T{t=tab;cols=\"100p,100p\";wid=200p;cfmt=L|L:;bgc=#;frm=##;frc=R}a|Tcb|TLc|Tcd|Te");
    const LayoutColour hash = layouttest::FakeBackend::MakeColour(nullptr, 207, 207, 175);
    const LayoutColour red = layouttest::FakeBackend::MakeColour(nullptr, 175, 0, 0);
    // The table: x 20, y 4; rows at 5 and 5 + 20 + 2; height 1 + 20 + 2 + 20 + 1.
    EXPECT_EQ(m_backend.Only("fill "),
        (std::vector<std::string> {"fill 20,4,220,48 " + std::to_string(hash)}));
    EXPECT_EQ(m_backend.Only("frame "),
        (std::vector<std::string> {"frame 20,4,220,48 " + std::to_string(red)}));
    // The row rule of "|TL" just above the second row, the vertical rule after the first column
    // (its border "|" arrives as the code mark) and none at the right edge.
    EXPECT_EQ(m_backend.Only("solid "),
        (std::vector<std::string> {"solid 20,26,220,27 " + std::to_string(red),
            "solid 120,4,121,48 " + std::to_string(red)}));
    EXPECT_EQ(Places(Runs()),
        (std::vector<std::string> {"a 24 y 5", "b 124 y 5", "c 24 y 27", "d 124 y 27"}));
}

TEST_F(LayoutTest, NestedTablesAndTheLineAfter)
{
    const std::int32_t bottom
        = Lay(u"|T{t=tab;cols=\"200p,100p\"}|T{t=tab;cols=\"50p,50p\"}a|Tcb|Tlc|Te|Tcd|Te"
              u"after");
    ASSERT_EQ(m_state.buffers->tableCount, 2);
    const LayoutTable& outer = *m_state.buffers->tables[0];
    const LayoutTable& inner = *m_state.buffers->tables[1];
    EXPECT_EQ(inner.y, outer.y + 4);
    EXPECT_EQ(inner.height, 40);
    EXPECT_EQ(outer.height, 44);
    EXPECT_EQ(Places(Runs()),
        (std::vector<std::string> {"a 28 y 8", "b 78 y 8", "c 28 y 28", "d 224 y 4",
            "after 20 y 48"}));
    EXPECT_EQ(bottom, 68);
}

TEST_F(LayoutTest, RecordsAreKeyedByOffsetAndBounded)
{
    // 33 tables: the first 32 get records; the 33rd is laid out as plain text.
    m_state.height = 2000;
    std::u16string text;
    for (int i = 0; i < 33; ++i)
        text += u"|T{t=tab;cols=\"50p,50p\"}a|Tcb|Te";
    Lay(text);
    EXPECT_EQ(m_state.buffers->tableCount, kLayoutTablesMax);
    for (int i = 1; i < kLayoutTablesMax; ++i)
        EXPECT_GT(m_state.buffers->tables[std::size_t(i)]->offset,
            m_state.buffers->tables[std::size_t(i - 1)]->offset);
    const auto places = Places(Runs());
    ASSERT_EQ(places.size(), 66u);
    EXPECT_EQ(places[64], "a 20 y " + std::to_string(32 * 24)); // plain: its codes break lines
    EXPECT_EQ(places[65], "b 20 y " + std::to_string(32 * 24 + 20));
    // A second drawing pass finds the records again and creates none.
    LayoutEntry(&m_state, m_text.c_str(), 0, kLayoutRecordItems);
    EXPECT_EQ(m_state.buffers->tableCount, kLayoutTablesMax);
}

TEST_F(LayoutTest, ColumnBlocks)
{
    struct Case {
        const char16_t* text;
        std::vector<std::string> places;
    };
    const Case cases[] = {
        // 7 items of equal height in 3 columns: 3, 3 and 1; the gap is 8.
        {u"|U{t=col;num=3}a|Unb|Unc|Und|Une|Unf|Ung|Ue|n1z",
            {"a 20 y 0", "b 20 y 20", "c 20 y 40", "d 43 y 0", "e 43 y 20", "f 43 y 40",
                "g 66 y 0", "z 0 y 60"}},
        // Without "num" (or with "num" 0) the columns fit the width, then are lowered.
        {u"|U{t=col;num=0}a|Unb|Unc|Und|Une|Unf|Ung|Ue",
            {"a 20 y 0", "b 20 y 20", "c 20 y 40", "d 43 y 0", "e 43 y 20", "f 43 y 40",
                "g 66 y 0"}},
        // Two columns, "unq", 4 items: 2 and 2, not 3 and 1.
        {u"|U{t=col;num=2;unq=1}a|Unb|Unc|Und|Ue",
            {"a 20 y 0", "b 20 y 20", "c 43 y 0", "d 43 y 20"}},
        // "skp" in pixels and in average letters.
        {u"|U{t=col;num=2;skp=20p}a|Unb|Ue", {"a 20 y 0", "b 55 y 0"}},
        {u"|U{t=col;num=2;skp=1x}a|Unb|Ue", {"a 20 y 0", "b 50 y 0"}},
        // An empty block is 0 high; the layout goes on below it.
        {u"|U{t=col}|Ue|n1z", {"z 0 y 0"}},
        {u"x|U{t=col;num=2}a|Unb|Ue|n1z", {"x 20 y 0", "a 20 y 20", "b 43 y 20", "z 0 y 40"}},
    };
    for (const Case& c : cases) {
        Lay(c.text);
        EXPECT_EQ(Places(Runs()), c.places) << layouttest::Narrow(c.text);
    }
}

TEST(LayoutColumns, ResolvesWithoutDivisionByZero)
{
    struct Case {
        LayoutColumnBlock block;
        std::int32_t available;
        std::int32_t columns;
        std::int32_t height;
    };
    auto block = [](std::int32_t columns, bool unique, std::int32_t gap, std::int32_t widest,
                     std::int32_t tallest, std::int32_t items, std::int32_t total) {
        LayoutColumnBlock b;
        b.columns = columns;
        b.unique = unique;
        b.gap = gap;
        b.widest = widest;
        b.tallest = tallest;
        b.items = items;
        b.height = total;
        return b;
    };
    const Case cases[] = {
        {block(3, false, 8, 10, 20, 7, 140), 500, 3, 60},
        {block(2, true, 8, 10, 20, 4, 80), 500, 2, 40},
        {block(3, true, 8, 10, 20, 6, 120), 500, 3, 40},
        {block(0, false, 8, 10, 20, 0, 0), 500, 1, 0},   // empty
        {block(0, false, 0, 0, 0, 3, 0), 500, 1, 0},     // column width 0: one column
        {block(0, false, 8, 100, 20, 2, 40), 50, 1, 40}, // too wide for two
    };
    for (Case c : cases) {
        LayoutResolveColumns(&c.block, c.available);
        EXPECT_EQ(c.block.columns, c.columns);
        EXPECT_EQ(c.block.height, c.height);
    }
}

} // namespace
