/*
 * Builds a container of 32 items, writes it to a temporary file, opens it and checks what
 * RelReadNode makes of whole, cut and missing items. SampleItems feeds both the fixture, which
 * stores the items as they are, and the random test, which breaks a fresh copy in each round. The
 * tests address items by number, so moving one in SampleItems means changing the references
 * between items and the numbers in the tests.
 */
#include "engine/files/RelationNode.h"

#include "engine/files/LdContainer.h"
#include "engine/files/LdFormat.h"
#include "tests/support/TempDir.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/relwriter/RelationWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Ids = std::vector<std::uint32_t>;

struct NodeDeleter {
    void operator()(RelationNode* node) const { RelFreeNode(node); }
};
using NodePtr = std::unique_ptr<RelationNode, NodeDeleter>;

// Copies ids up to the zero that ends the array, so {5, 6, 0} gives {5, 6}. A null list also gives
// an empty vector; tests that must see the difference compare with nullptr.
Ids ListOf(const std::unique_ptr<std::uint32_t[]>& list)
{
    Ids ids;
    for (const std::uint32_t* id = list.get(); id && *id != 0; ++id)
        ids.push_back(*id);
    return ids;
}

Bytes Relation(const RelationSourceItem& item)
{
    auto bytes = WriteRelationItem(item);
    // EXPECT, because ASSERT cannot be used in a function that returns a value; the empty bytes
    // keep the items after this one at their numbers.
    EXPECT_TRUE(bytes.has_value());
    return bytes ? *bytes : Bytes {};
}

constexpr std::uint32_t kFirstWordItem = 20;
// Has to be at least kRelationMaxWordItems, since the decoding test expects item 1 to fill a node
// up to that limit.
constexpr std::uint32_t kWordItems = 12;

// Item 0: flags 0. Item 1: every list, a 3,000-id list in slot 1, references in slots 5 and 6
// (to item 2, which has the list, and to item 0, which has not), twelve word items. Items 3 and 4
// reference each other. Item 5 is cut inside its first list.
std::vector<Bytes> SampleItems()
{
    std::vector<Bytes> items(kFirstWordItem + kWordItems);
    items[0] = Relation({});
    RelationSourceItem full;
    full.lists[0] = Ids {1};
    Ids many(3000);
    // Ids count from 1 because 0 would end the list; each id is then its position, so the last one
    // kept shows where the list was cut.
    for (std::size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<std::uint32_t>(i + 1);
    full.lists[1] = many;
    full.lists[2] = Ids {5, 6};
    full.lists[3] = Ids {7};
    full.lists[4] = Ids {8, 9, 10};
    // A reference names an item and the slot stays the same: slot 5 here takes slot 5 of item 2,
    // which is {100, 101}.
    full.lists[5] = Ids {kRelationReference | 2};
    full.lists[6] = Ids {kRelationReference | 0};
    full.lists[7] = Ids {11, 12};
    Ids words;
    for (std::uint32_t i = 0; i < kWordItems; ++i)
        words.push_back(kFirstWordItem + i);
    full.lists[8] = words;
    items[1] = Relation(full);
    RelationSourceItem target;
    target.lists[5] = Ids {100, 101};
    items[2] = Relation(target);
    RelationSourceItem ringA;
    ringA.lists[5] = Ids {kRelationReference | 4};
    items[3] = Relation(ringA);
    RelationSourceItem ringB;
    ringB.lists[5] = Ids {kRelationReference | 3};
    items[4] = Relation(ringB);
    items[5] = {0x01, 0x00, 0x07, 0x00, 0x00, 0x80, 0x08};
    for (std::size_t n = 6; n < kFirstWordItem; ++n)
        items[n] = Relation({});
    for (std::uint32_t i = 0; i < kWordItems; ++i) {
        WordSourceItem word;
        word.kind = static_cast<std::uint8_t>(i + 1);
        word.word = i == 0 ? std::string(300, 'w') : "word" + std::to_string(i);
        word.translation = "Wort" + std::to_string(i);
        // Even word items carry ids, {1, 2} for the first; the odd ones leave the list out, and
        // the second must read back as null.
        if (i % 2 == 0)
            word.ids = Ids {i + 1, i + 2};
        auto bytes = WriteWordItem(word, 0, 0);
        EXPECT_TRUE(bytes.has_value());
        items[kFirstWordItem + i] = bytes ? *bytes : Bytes {};
    }
    return items;
}

class RelationNodeTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto bytes = BuildRelationContainer(SampleItems(), {});
        ASSERT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error());
        ASSERT_TRUE(WriteWholeFile(m_dir.WideFile("sample.rel"), *bytes));
        ASSERT_EQ(LdOpen(m_container, m_dir.File("sample.rel").c_str(),
                      kLdOpenDirectTable | kLdOpenOffsetsInMemory),
            0);
    }

    // Declared before the container, so destroyed after it: the directory outlives the container
    // opened on its file.
    testsupport::TempDir m_dir;
    LdContainer m_container;
};

TEST_F(RelationNodeTest, DecodesListsReferencesAndWordItems)
{
    NodePtr empty(RelReadNode(m_container, 0));
    ASSERT_NE(empty, nullptr);
    for (const auto& list : empty->lists)
        EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(empty->wordItems.empty());

    NodePtr node(RelReadNode(m_container, 1));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(ListOf(node->lists[0]), Ids {1});
    const Ids many = ListOf(node->lists[1]);
    ASSERT_EQ(many.size(), kRelationMaxIds);
    EXPECT_EQ(many.back(), kRelationMaxIds);
    EXPECT_EQ(ListOf(node->lists[2]), (Ids {5, 6})) << "the lists after a long one start right";
    EXPECT_EQ(ListOf(node->lists[3]), Ids {7});
    EXPECT_EQ(ListOf(node->lists[4]), (Ids {8, 9, 10}));
    EXPECT_EQ(ListOf(node->lists[5]), (Ids {100, 101})) << "taken from the item it names";
    EXPECT_EQ(node->lists[6], nullptr) << "the named item lacks that list";
    EXPECT_EQ(ListOf(node->lists[7]), (Ids {11, 12}));
    // ASSERT, since the lines below index the vector; the last of them needs a limit of at least
    // ten.
    ASSERT_EQ(node->wordItems.size(), kRelationMaxWordItems);
    const RelationWordItem& first = *node->wordItems[0];
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(std::string(first.word), std::string(kWordItemTextSize - 1, 'w'));
    EXPECT_STREQ(first.translation, "Wort0");
    EXPECT_EQ(ListOf(first.ids), (Ids {1, 2}));
    const RelationWordItem& second = *node->wordItems[1];
    EXPECT_STREQ(second.word, "word1");
    EXPECT_EQ(second.ids, nullptr);
    EXPECT_STREQ(node->wordItems[9]->word, "word9");
}

TEST_F(RelationNodeTest, DamageGivesEmptyListsNotLoops)
{
    // Item 3 names item 4, whose slot 5 names item 3 again; the slot must stay null instead of
    // going round.
    NodePtr ring(RelReadNode(m_container, 3));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->lists[5], nullptr) << "a reference to a reference is not followed";
    NodePtr cut(RelReadNode(m_container, 5));
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(ListOf(cut->lists[0]), Ids {7}) << "the list ends where the item ends";
    NodePtr missing(RelReadNode(m_container, 999));
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->lists[0], nullptr);
    std::unique_ptr<RelationWordItem> word(RelReadWordItem(m_container, 0xFF000000u | 999));
    ASSERT_NE(word, nullptr);
    EXPECT_STREQ(word->word, "");
}

TEST(RelationNode, RandomDamageIsContained)
{
    testsupport::TempDir dir;
    std::mt19937 random(77);
    const std::vector<Bytes> good = SampleItems();
    for (int round = 0; round < 20; ++round) {
        std::vector<Bytes> items = good;
        for (int i = 0; i < 40; ++i) {
            Bytes& item = items[random() % items.size()];
            if (item.empty())
                continue;
            item[random() % item.size()] = static_cast<std::uint8_t>(random());
            // Takes off 0 to 2 bytes but never the last one: a size of 2 gives random() % 2, a
            // size of 1 gives 0.
            item.resize(item.size() - random() % std::min<std::size_t>(item.size(), 3));
        }
        auto bytes = BuildRelationContainer(items, {});
        ASSERT_TRUE(bytes.has_value());
        const std::string name = "d" + std::to_string(round) + ".rel";
        ASSERT_TRUE(WriteWholeFile(dir.WideFile(name), *bytes));
        LdContainer container;
        ASSERT_EQ(LdOpen(container, dir.File(name).c_str(), kLdOpenDirectTable), 0);
        // Reads every item as a node, the word items from 20 on included, so the decoder also
        // meets bytes that were not written as a relation item.
        for (std::uint32_t n = 0; n < items.size(); ++n) {
            NodePtr node(RelReadNode(container, n));
            ASSERT_NE(node, nullptr);
            EXPECT_LE(node->wordItems.size(), kRelationMaxWordItems);
        }
    }
}

} // namespace
