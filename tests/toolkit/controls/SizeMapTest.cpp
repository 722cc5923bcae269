/*
 * Tests a tree that keeps rows in order, sums their sizes in chars, lines and height, and finds
 * the row that contains a given offset. Fixed cases pin down lookup, splitting, range removal and
 * the dump. A randomised run then applies the same edits to the tree and to a plain vector, and
 * compares the two after every step. Rows count their live instances, so leaks and double frees
 * show up as a wrong count.
 */
#include "toolkit/controls/CKvSizeMapNode.h"
#include "toolkit/controls/CKvTextIndex.h"

#include "tests/toolkit/SizeMapChecker.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Declared ahead because the map types below name Row while Row itself holds a Holder pointer. The
// 4 in Map is the number of children a node can hold, which decides when the tests see a split.
struct Row;
using Map = CKvSizeMapNode<CKvTextIndex, Row*, 4>;
using Holder = CKvSizeMapHolder<CKvTextIndex, Row*>;
using Checker = toolkittest::SizeMapChecker<Row*>;

// A row that counts its live instances, so a test sees which removals really freed their rows.
struct Row {
    explicit Row(int rowId)
        : id(rowId)
    {
        ++live;
    }
    ~Row() { --live; }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    int id;
    // Set by whoever inserts the row, from the pointer the insertion returns. The random run edits
    // through it and checks that it still matches after splits and removals.
    Holder* holder = nullptr;
    // Shared by the whole test program, so a test has to start it from 0; copying is deleted so
    // that no instance escapes the count.
    static inline int live = 0;
};

// An empty map has no last leaf to insert after, so the first row goes in through the map itself.
// The map takes over the row, which is freed with its holder.
Holder* Append(Map& map, int id, CKvTextIndex size)
{
    auto* row = new Row(id);
    Holder* last = map.GetLastLeaf();
    row->holder = last ? last->InsertValueAfter(row, size, nullptr)
                       : map.InsertValueBefore(row, size, nullptr);
    return row->holder;
}

std::vector<int> Ids(const std::vector<Holder*>& holders)
{
    std::vector<int> ids;
    for (Holder* holder : holders)
        ids.push_back(holder->GetValue()->id);
    return ids;
}

// -1 marks a missing child, which keeps it apart from a node that is there but holds no leaves.
int LeavesOf(CKvSizeMapBase<CKvTextIndex, Row*>* element)
{
    return element ? element->GetLeafCount() : -1;
}

class SizeMapTest : public ::testing::Test {
protected:
    void SetUp() override { Row::live = 0; }
    void TearDown() override
    {
        // The map has to be emptied here, since m_map is destroyed only after TearDown and its
        // rows would still count as live.
        m_map.RemoveRange(0, m_map.GetLeafCount());
        EXPECT_EQ(Row::live, 0) << "rows leaked or freed twice";
    }

    Map m_map;
};

TEST_F(SizeMapTest, EmptyMapFindsNothingAndTakesItsFirstRowAsTheRootsChild)
{
    // The zero key has a rule of its own, finding the first row, so it is tried along with one
    // positive key per measure.
    const CKvTextIndex keys[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 5}};
    for (const CKvTextIndex& key : keys) {
        SCOPED_TRACE(testing::PrintToString(key.chars) + "," + std::to_string(key.lines) + ","
            + std::to_string(key.height));
        CKvTextIndex remainder;
        EXPECT_EQ(m_map.FindByKey(remainder, key), nullptr);
        Row* value = nullptr;
        EXPECT_FALSE(m_map.Lookup(key, value, remainder));
    }
    EXPECT_EQ(m_map.GetFirstLeaf(), nullptr);
    EXPECT_EQ(m_map.GetAt(0), nullptr);

    auto* row = new Row(1);
    // Key 7 lies in no row of an empty map, yet the row is still inserted, directly under the
    // root.
    Holder* holder = m_map.InsertValueAt({7, 0, 0}, {3, 1, 16}, row);
    EXPECT_EQ(m_map.GetChild(0), holder);
    EXPECT_EQ(m_map.GetSize(), (CKvTextIndex {3, 1, 16}));
    Checker::Check(m_map);
}

TEST_F(SizeMapTest, KeysFindTheRowContainingThemWithTheOffsetInside)
{
    // The rows start at {0,0,0}, {5,1,100} and {8,3,200}, and the total is {12,4,300}.
    Append(m_map, 0, {5, 1, 100});
    Append(m_map, 1, {3, 2, 100});
    Append(m_map, 2, {4, 1, 100});
    struct Case {
        CKvTextIndex key;
        int row; // -1: found nowhere
        CKvTextIndex remainder;
    };
    // A row's end is exclusive: chars 5 is already row 1, and chars 12 is nowhere. The remainder
    // is the key less the row's start in all three measures, so unused measures go negative:
    // {11,0,0} - {8,3,200} = {3,-3,-200}.
    const Case cases[] = {
        {{0, 0, 0}, 0, {0, 0, 0}},
        {{4, 0, 0}, 0, {4, 0, 0}},
        {{5, 0, 0}, 1, {0, -1, -100}},
        {{11, 0, 0}, 2, {3, -3, -200}},
        {{12, 0, 0}, -1, {}},
        {{0, 1, 0}, 1, {-5, 0, -100}},
        {{0, 3, 0}, 2, {-8, 0, -200}},
        {{0, 4, 0}, -1, {}},
        {{0, 0, 250}, 2, {-8, -3, 50}},
        {{0, 0, 300}, -1, {}},
        {{-1, 0, 0}, -1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.key.chars) + "," + std::to_string(c.key.lines) + ","
            + std::to_string(c.key.height));
        CKvTextIndex remainder;
        Holder* found = m_map.FindByKey(remainder, c.key);
        if (c.row < 0) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetValue()->id, c.row);
        EXPECT_EQ(remainder, c.remainder);
    }
}

TEST_F(SizeMapTest, AFullRootSplitsBelowItselfThreeToTwoOnAppendAndTwoToTwoBeforeTheFirst)
{
    struct Case {
        const char* what;
        bool beforeFirst;
        std::vector<int> order;
        int left;
        int right;
    };
    // Both cases expect three leaves on the left and two on the right: 0,1,2 and 3,4 for the
    // append, 4,0,1 and 2,3 for the insertion in front.
    const Case cases[] = {
        {"append a fifth row", false, {0, 1, 2, 3, 4}, 3, 2},
        {"insert before the first", true, {4, 0, 1, 2, 3}, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Map map;
        // Four rows fill the root, so the fifth forces the split. The root stays the same object
        // and gains two nodes as its children.
        for (int id = 0; id < 4; ++id)
            Append(map, id, {1, 1, 16});
        auto* row = new Row(4);
        if (c.beforeFirst)
            map.GetFirstLeaf()->InsertValueBefore(row, {1, 1, 16}, nullptr);
        else
            map.GetLastLeaf()->InsertValueAfter(row, {1, 1, 16}, nullptr);
        EXPECT_EQ(map.GetChildCount(), 2);
        EXPECT_EQ(LeavesOf(map.GetChild(0)), c.left);
        EXPECT_EQ(LeavesOf(map.GetChild(1)), c.right);
        EXPECT_EQ(Ids(Checker::Check(map)), c.order);
        // Five rows of {1,1,16} give {5,5,80}; the root's total has to survive the move of its
        // rows into new nodes.
        EXPECT_EQ(map.GetSize(), (CKvTextIndex {5, 5, 80}));
    }
}

TEST_F(SizeMapTest, RemovingRangesFreesExactlyTheirRows)
{
    struct Case {
        const char* what;
        int first;
        int last;
        std::vector<int> remaining;
    };
    // Ranges are half open, so 3 to 17 removes rows 3 through 16. Bounds outside the leaves are
    // clipped, and equal bounds remove nothing.
    const Case cases[] = {
        {"everything", 0, 20, {}},
        {"clipped to the leaves there are", -3, 99, {}},
        {"an empty range", 6, 6,
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"one row", 7, 8, {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"across subtrees", 3, 17, {0, 1, 2, 17, 18, 19}},
        {"the first rows", 0, 9, {9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"the last row", 19, 20,
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
        {"beyond the end", 20, 25,
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restarts the count so that a failed case does not spoil the ones after it.
        Row::live = 0;
        {
            // The inner scope destroys the map before the last check of the count, so its
            // destructor is tested for freeing the remaining rows and row 99.
            Map map;
            for (int id = 0; id < 20; ++id)
                Append(map, id, {2, 1, 10});
            map.RemoveRange(c.first, c.last);
            // Has to come before row 99 is appended, which adds one to the count.
            EXPECT_EQ(Row::live, int(c.remaining.size()));
            EXPECT_EQ(Ids(Checker::Check(map)), c.remaining);
            EXPECT_EQ(map.GetSize().chars, 2 * int(c.remaining.size()));
            Append(map, 99, {1, 1, 10}); // the map stays usable, even emptied
            EXPECT_EQ(Checker::Check(map).back()->GetValue()->id, 99);
        }
        EXPECT_EQ(Row::live, 0);
    }
}

TEST_F(SizeMapTest, TheZeroKeyAndTheLeafWalkPassAnEmptiedNode)
{
    // Eight appends split twice and leave nodes of 3, 3 and 2 rows: 0 to 2, 3 to 5, and 6 and 7.
    for (int id = 0; id < 8; ++id)
        Append(m_map, id, {2, 1, 10});
    ASSERT_EQ(LeavesOf(m_map.GetChild(0)), 3);

    m_map.RemoveRange(0, 3); // the whole first subtree: pruned
    CKvTextIndex remainder;
    Holder* first = m_map.FindByKey(remainder, {0, 0, 0});
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetValue()->id, 3);
    Checker::Check(m_map);

    // Holders deleted one by one leave their node empty in place.
    auto* subtree = static_cast<Map*>(m_map.GetChild(0));
    // Deleting a holder also takes it out of its node and frees its row, so the leaf count falls
    // and the loop ends.
    while (subtree->GetLeafCount() > 0)
        delete subtree->GetFirstLeaf();
    ASSERT_EQ(m_map.GetChild(0), subtree);
    ASSERT_EQ(m_map.GetChildCount(), 2);
    first = m_map.FindByKey(remainder, {0, 0, 0});
    ASSERT_NE(first, nullptr);
    // The emptied node still stands first, so the zero key and the walks in both directions have
    // to step over it to row 6. Rows 6 and 7 make up the remaining {4,2,20}.
    EXPECT_EQ(first->GetValue()->id, 6);
    EXPECT_EQ(m_map.GetFirstLeaf(), first);
    EXPECT_EQ(first->GetParent()->GetPrevLeaf(first), nullptr);
    EXPECT_EQ(m_map.GetSize(), (CKvTextIndex {4, 2, 20}));
    EXPECT_EQ(Row::live, 2);
}

TEST_F(SizeMapTest, DumpShowsTheTree)
{
    Append(m_map, 0, {5, 1, 16});
    Append(m_map, 1, {3, 2, 32});
    std::ostringstream out;
    m_map.Dump(out, 0);
    const std::string text = out.str();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The sizes add up to {8,3,48}.
    EXPECT_EQ(text.rfind("node[2,[8,3,48]](\n", 0), 0u) << text;
    EXPECT_NE(text.find("  holder[[5,1,16]]("), std::string::npos) << text;
    EXPECT_NE(text.find("  holder[[3,2,32]]("), std::string::npos) << text;
    // Two of the node's four child slots are unused and print as NULL.
    EXPECT_NE(text.find("  NULL  NULL)"), std::string::npos) << text;
}

// The randomised comparison with a plain vector of row sizes.
struct ModelRow {
    int id;
    CKvTextIndex size;
};

// States the lookup rule as a linear scan. The first row whose end lies beyond any positive
// component wins, and components of 0 are ignored. With rows {5,1,100} and {3,2,100}, chars 5 is
// not below the first end of 5 but is below 8, which gives index 1 and remainder {0,-1,-100}. A
// negative component finds nothing, and an all-zero key finds the first row even if that row is
// empty.
std::optional<std::pair<int, CKvTextIndex>> ScanFor(
    const std::vector<ModelRow>& rows, CKvTextIndex key)
{
    if (key.chars < 0 || key.lines < 0 || key.height < 0)
        return std::nullopt;
    const bool zero = key.chars == 0 && key.lines == 0 && key.height == 0;
    CKvTextIndex before;
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const CKvTextIndex end = before + rows[index].size;
        if (zero || (key.chars > 0 && key.chars < end.chars)
            || (key.lines > 0 && key.lines < end.lines)
            || (key.height > 0 && key.height < end.height))
            return std::pair {int(index), key - before};
        before = end;
    }
    return std::nullopt;
}

// Holds the tree and its vector model, which have to describe the same rows in the same order
// whenever a Step has finished.
class Differential {
public:
    explicit Differential(unsigned seed)
        : m_random(seed)
    {
    }

    void Step()
    {
        const int choice = Pick(0, 99);
        const int count = int(m_rows.size());
        // An empty map can only be appended to; this also keeps the branches below from drawing
        // from 0 to -1, which the distribution does not allow.
        if (count == 0 || choice < 10) {
            AppendRow();
        } else if (choice < 30) {
            const int after = Pick(0, count - 1);
            Row* row = NewRow();
            Row* at = *m_map.GetAt(after);
            // NewRow has just put the new size at the back of the model, so it has to be read
            // here, before Settle moves it.
            row->holder = at->holder->InsertValueAfter(row, m_rows.back().size, nullptr);
            Settle(after + 1);
        } else if (choice < 40) {
            Row* row = NewRow();
            row->holder = m_map.GetFirstLeaf()->InsertValueBefore(row, m_rows.back().size, nullptr);
            Settle(0);
        } else if (choice < 55) {
            InsertAtKey();
        } else if (choice < 70) {
            // Bounds may fall outside the rows to exercise clipping. With 10 rows, -2 to 12 clamps
            // to 0 to 10 and clears the model, while -2 to -1 clamps to an empty range.
            const int first = Pick(-2, count);
            const int last = Pick(first, count + 2);
            m_map.RemoveRange(first, last);
            const int from = std::clamp(first, 0, count);
            const int to = std::clamp(last, 0, count);
            if (from < to)
                m_rows.erase(m_rows.begin() + from, m_rows.begin() + to);
        } else if (choice < 72) {
            m_map.RemoveRange(0, count);
            m_rows.clear();
        } else {
            const int ordinal = Pick(0, count - 1);
            const CKvTextIndex size = RandomSize();
            Holder* holder = (*m_map.GetAt(ordinal))->holder;
            holder->SetSize(size);
            // The holder's own size has changed, and UpdateUpward then passes the change to the
            // nodes above it, whose totals steer the lookups in Compare.
            Holder::Base::UpdateUpward(holder);
            m_rows[ordinal].size = size;
        }
    }

    // Checks order, sizes, back pointers and the live count before trying keys. A failed assertion
    // only leaves this function, so the caller has to look at HasFailure.
    void Compare()
    {
        const std::vector<Holder*> holders = Checker::Check(m_map);
        ASSERT_EQ(holders.size(), m_rows.size());
        for (std::size_t index = 0; index < holders.size(); ++index) {
            ASSERT_EQ(holders[index]->GetValue()->id, m_rows[index].id) << "row " << index;
            ASSERT_EQ(holders[index]->GetSize(), m_rows[index].size) << "row " << index;
            ASSERT_EQ(holders[index]->GetValue()->holder, holders[index]);
        }
        ASSERT_EQ(Row::live, int(m_rows.size()));
        CKvTextIndex total;
        for (const ModelRow& row : m_rows)
            total = total + row.size;
        for (const CKvTextIndex& key : KeysToTry(total))
            CompareLookup(key);
    }

private:
    // Step and Compare both draw from the one generator, so a change in what either draws alters
    // the later edits for a given seed.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }

    // Zero components are common, so rows that are empty in one measure sit everywhere.
    CKvTextIndex RandomSize()
    {
        return {Pick(0, 3) == 0 ? 0 : Pick(1, 12), Pick(0, 3), Pick(0, 4) == 0 ? 0 : Pick(1, 40)};
    }

    // Adds to the model's end only. The caller inserts the row into the tree and, unless it
    // belongs last, calls Settle.
    Row* NewRow()
    {
        m_rows.push_back({m_nextId, RandomSize()});
        return new Row(m_nextId++);
    }

    // Moves the row NewRow added at the end of the model to its place.
    void Settle(int position)
    {
        const ModelRow row = m_rows.back();
        m_rows.pop_back();
        m_rows.insert(m_rows.begin() + position, row);
    }

    void AppendRow()
    {
        Row* row = NewRow();
        Holder* last = m_map.GetLastLeaf();
        row->holder = last ? last->InsertValueAfter(row, m_rows.back().size, nullptr)
                           : m_map.InsertValueBefore(row, m_rows.back().size, nullptr);
    }

    void InsertAtKey()
    {
        CKvTextIndex total;
        for (const ModelRow& row : m_rows)
            total = total + row.size;
        // Reaches two past the total, so some keys lie in no row.
        const CKvTextIndex key {Pick(0, total.chars + 2), 0, 0};
        // Has to be looked up before NewRow, or the scan would already see the new row.
        const auto found = ScanFor(m_rows, key);
        Row* row = NewRow();
        row->holder = m_map.InsertValueAt(key, m_rows.back().size, row);
        // The tree inserts after the row containing the key, or last when there is none. In the
        // second case the position is where NewRow left the row, so Settle changes nothing.
        Settle(found ? found->first + 1 : int(m_rows.size()) - 1);
    }

    std::vector<CKvTextIndex> KeysToTry(CKvTextIndex total)
    {
        std::vector<CKvTextIndex> keys {{0, 0, 0}, total, {total.chars, 0, 0}, {0, total.lines, 0},
            {0, 0, total.height}, {-1, 0, 0}};
        for (int sample = 0; sample < 6; ++sample) {
            keys.push_back({Pick(0, total.chars), 0, 0});
            keys.push_back({0, Pick(0, total.lines), 0});
            keys.push_back({0, 0, Pick(0, total.height)});
            // The first factor is 0 about half the time, so these keys measure by height alone or
            // by chars and height together, where whichever measure is passed first decides.
            keys.push_back({Pick(0, 1) * Pick(0, total.chars), 0, Pick(0, total.height)});
        }
        // Row boundaries, where an off-by-one would show.
        CKvTextIndex end;
        // Sums up to eight rows picked at random, with repeats possible, so a key may also land
        // inside a row or past the total.
        for (std::size_t index = 0; index < m_rows.size() && index < 8; ++index) {
            end = end + m_rows[Pick(0, int(m_rows.size()) - 1)].size;
            keys.push_back({end.chars, 0, 0});
        }
        CKvTextIndex boundary;
        for (const ModelRow& row : m_rows) {
            boundary = boundary + row.size;
            // Takes about one real row end in eight, which keeps the number of keys low as the
            // model grows.
            if (Pick(0, 7) == 0) {
                keys.push_back({boundary.chars, 0, 0});
                keys.push_back({0, boundary.lines, 0});
                keys.push_back({0, 0, boundary.height});
            }
        }
        return keys;
    }

    void CompareLookup(CKvTextIndex key)
    {
        const auto expected = ScanFor(m_rows, key);
        CKvTextIndex remainder;
        Holder* found = m_map.FindByKey(remainder, key);
        const std::string where = std::to_string(key.chars) + "," + std::to_string(key.lines) + ","
            + std::to_string(key.height);
        // When no row is expected only the null result is compared; the remainder is not looked
        // at.
        if (!expected) {
            EXPECT_EQ(found, nullptr) << "key " << where;
            return;
        }
        ASSERT_NE(found, nullptr) << "key " << where;
        EXPECT_EQ(found->GetValue()->id, m_rows[expected->first].id) << "key " << where;
        EXPECT_EQ(remainder, expected->second) << "key " << where;
    }

    std::mt19937 m_random;
    Map m_map;
    std::vector<ModelRow> m_rows;
    int m_nextId = 0;
};

// PDK_SIZEMAP_SOAK="seed" or "seed:steps" runs one chosen seed, for replaying a failure or a
// longer soak.
TEST_F(SizeMapTest, RandomEditsAgreeWithAPlainVector)
{
    std::vector<std::pair<unsigned, int>> runs {{1, 4000}, {2, 4000}, {17, 4000}, {2024, 4000}};
    if (const char* soak = std::getenv("PDK_SIZEMAP_SOAK")) {
        char* end = nullptr;
        const unsigned seed = unsigned(std::strtoul(soak, &end, 10));
        // Without a colon after the seed the run takes 4000 steps; "17:250" runs seed 17 for 250.
        const int steps = *end == ':' ? std::atoi(end + 1) : 4000;
        runs = {{seed, steps}};
    }
    for (const auto& [seed, steps] : runs) {
        // A fresh instance per seed; the previous one has freed its rows by now, as the live count
        // in Compare requires.
        Differential run(seed);
        for (int step = 0; step < steps; ++step) {
            run.Step();
            run.Compare();
            if (HasFailure()) {
                // Steps count from 0, so the replay asks for one more: a failure at step 249 needs
                // 250 steps to reach it.
                ADD_FAILURE() << "seed " << seed << " step " << step
                              << " (replay with PDK_SIZEMAP_SOAK=" << seed << ":" << step + 1
                              << ")";
                return;
            }
        }
    }
}

} // namespace
