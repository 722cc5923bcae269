#pragma once
// Walks a size map and checks every structural promise: children packed from the front, parent
// pointers, each node's size and leaf count equal to its children's sums, no empty node below the
// root, and the ordinals, offsets and leaf links of every holder agreeing with the order of a
// plain walk. Returns the holders in order, so a test can compare them with its own model.

#include "toolkit/controls/CKvSizeMapNode.h"
#include "toolkit/controls/CKvTextIndex.h"

#include <gtest/gtest.h>

#include <vector>

namespace toolkittest {

template <class Value> class SizeMapChecker {
public:
    using Base = CKvSizeMapBase<CKvTextIndex, Value>;
    using Node = CKvSizeMapNode<CKvTextIndex, Value, 4>;
    using Holder = CKvSizeMapHolder<CKvTextIndex, Value>;

    // Failures are reported through gtest; the holders come back in left-to-right order.
    static std::vector<Holder*> Check(Node& root)
    {
        std::vector<Holder*> holders;
        EXPECT_EQ(root.GetParent(), nullptr);
        Walk(root, holders);
        CheckLeafLinks(root, holders);
        return holders;
    }

private:
    static void Walk(Node& node, std::vector<Holder*>& holders)
    {
        CKvTextIndex sum;
        int leaves = 0;
        bool ended = false;
        for (int index = 0; index < node.GetCapacity(); ++index) {
            Base* child = node.GetChild(index);
            if (!child) {
                ended = true;
                continue;
            }
            EXPECT_FALSE(ended) << "a gap before child " << index;
            EXPECT_EQ(child->GetParent(), &node) << "parent pointer of child " << index;
            if (auto* inner = dynamic_cast<Node*>(child)) {
                EXPECT_GT(inner->GetLeafCount(), 0) << "an empty node below the root";
                Walk(*inner, holders);
            } else {
                holders.push_back(static_cast<Holder*>(child));
            }
            sum = sum + child->GetSize();
            leaves += child->GetLeafCount();
        }
        EXPECT_EQ(node.GetSize(), sum);
        EXPECT_EQ(node.GetLeafCount(), leaves);
    }

    static void CheckLeafLinks(Node& root, const std::vector<Holder*>& holders)
    {
        EXPECT_EQ(root.GetFirstLeaf(), holders.empty() ? nullptr : holders.front());
        EXPECT_EQ(root.GetLastLeaf(), holders.empty() ? nullptr : holders.back());
        CKvTextIndex offset;
        for (std::size_t ordinal = 0; ordinal < holders.size(); ++ordinal) {
            Holder* holder = holders[ordinal];
            EXPECT_EQ(holder->GetOrdinal(nullptr, 0), int(ordinal));
            EXPECT_EQ(holder->GetOffsetOf(CKvTextIndex {}, nullptr, nullptr), offset);
            Value* value = root.GetAt(int(ordinal));
            EXPECT_TRUE(value && *value == holder->GetValue()) << "GetAt(" << ordinal << ")";
            Holder* next = holder->GetParent()->GetNextLeaf(holder);
            Holder* previous = holder->GetParent()->GetPrevLeaf(holder);
            EXPECT_EQ(next, ordinal + 1 < holders.size() ? holders[ordinal + 1] : nullptr);
            EXPECT_EQ(previous, ordinal > 0 ? holders[ordinal - 1] : nullptr);
            offset = offset + holder->GetSize();
        }
        EXPECT_EQ(root.GetAt(int(holders.size())), nullptr);
        EXPECT_EQ(root.GetAt(-1), nullptr);
    }
};

} // namespace toolkittest
