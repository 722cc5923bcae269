#pragma once
// Tree nodes are opaque pointer-sized handles that only their model dereferences; nullptr is no
// node. Three values are reserved and never real nodes: they are compared, never dereferenced.

#include <cstdint>

struct KvTreeNodeHandle;
using KvTreeNode = KvTreeNodeHandle*;

// The root, wherever a node is expected for navigation or as a parent.
inline const KvTreeNode kTreeNodeRoot = reinterpret_cast<KvTreeNode>(std::uintptr_t {0xFFFF0000});
// As the "after" of an insertion: the first place among the siblings.
inline const KvTreeNode kTreeNodeFirst = reinterpret_cast<KvTreeNode>(std::uintptr_t {0xFFFF0001});
// As the "after" of an insertion: the last place among the siblings.
inline const KvTreeNode kTreeNodeLast = reinterpret_cast<KvTreeNode>(std::uintptr_t {0xFFFF0002});
