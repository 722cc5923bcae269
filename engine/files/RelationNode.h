#pragma once
// RelationNode: one item of a relations container (engine/files/RelationFormat.h) decoded into
// its nine id lists, with reference lists resolved and the word items of its last list read.
// Every list is bounded by the item's bytes: a list that runs past them ends there.

#include "engine/files/RelationFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

struct LdContainer;

struct RelationWordItem {
    std::uint8_t kind = 0;
    char word[kWordItemTextSize] = {};
    char translation[kWordItemTextSize] = {};
    std::unique_ptr<std::uint32_t[]> ids; // ends with 0; null when the item has none
};

struct RelationNode {
    // One list per flag bit in kRelationListBits order; each ends with 0, null when absent.
    std::unique_ptr<std::uint32_t[]> lists[kRelationListCount];
    std::vector<std::unique_ptr<RelationWordItem>> wordItems; // at most ten
};

// Reads item n; an unreadable item gives an empty node. Null only when memory runs out. Free
// with RelFreeNode.
RelationNode* RelReadNode(LdContainer& container, std::uint32_t n);
void RelFreeNode(RelationNode* node);

// Reads item (id & 0xFFFFFF) as a word item; an unreadable item gives an empty word item. Null
// only when memory runs out. Free with delete.
RelationWordItem* RelReadWordItem(LdContainer& container, std::uint32_t id);
