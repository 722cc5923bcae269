#pragma once
// The result tree of an entry: groups of related entries that a relation pattern asks for, as
// events to an emit callback, and the flat list that the list and tree components show.
//
// One group is emitted as: the group's kind letter (no text), "." the title (its handle is the
// parent of the group's items), " " per item (headword and id), then "+" (starts expanded) or
// "-" (collapsed). The flag character after a kind letter in the pattern decides: "*" expanded,
// "+" expanded when the group holds fewer than 5 items, anything else collapsed. "|" moves later
// groups a level deeper when the level before emitted anything.
//
// Kind letters and the lists of the entry's relation node (engine/files/RelationNode.h): s, a,
// f, c, p, e, m, g take the lists of bits 0, 1, 4, 5, 6, 7, 8, 9 in that order; t one group per
// word item, titled by its word; n the neighbours in the index; o the result's user-dictionary
// entries; u its user relation groups; z the slot's contents tree (children in each node's first
// list, from item 0).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct DictContext;
struct LdContainer;

inline constexpr char kEmitTitle = '.';
inline constexpr char kEmitItem = ' ';
inline constexpr char kEmitExpanded = '+';
inline constexpr char kEmitCollapsed = '-';
inline constexpr int kContentsDepthMax = 16;
inline constexpr int kNeighboursBefore = 8;
inline constexpr int kNeighboursAfter = 16;

// Flag word of a flat list item.
inline constexpr std::uint16_t kListLevelShift = 8;
inline constexpr int kListLevelMax = 15; // bits 8-11
inline constexpr std::uint16_t kListGroupTitle = 0x1000;
inline constexpr std::uint16_t kListStartsExpanded = 0x2000;

// (event, text, entry id, level, flag, parent handle) -> handle.
using ResultEmit = std::function<std::intptr_t(char event, std::u16string_view text,
    std::uint32_t id, int level, int flag, std::intptr_t parent)>;

struct ResultList {
    std::vector<std::uint32_t> ids;
    std::vector<std::uint16_t> flags;
    std::vector<std::u16string> texts;
};

// One group of ids under `title`; with `direction` and `slot` not negative they replace the ids'
// own. Returns the number of items emitted.
int DocEmitIdGroup(DictContext& context, const std::uint32_t* ids, char kind,
    std::u16string_view title, int level, char flag, const ResultEmit& emit, int direction = -1,
    int slot = -1);
// The entries from 8 before the id's number (at least 1) to 16 after it, within its slot.
int DocEmitNeighbours(DictContext& context, std::uint32_t id, std::u16string_view title, int level,
    char flag, const ResultEmit& emit);
// The contents tree under `ids`: a node with children is a group whose children follow a level
// deeper; "+" follows the node that holds `current`. Bounded by depth and by the nodes seen, so
// a damaged tree with a cycle ends.
int DocEmitRelationTree(DictContext& context, LdContainer& relations, int direction, int slot,
    const std::uint32_t* ids, std::uint32_t current, int level, const ResultEmit& emit);
// The whole tree of `id` for `pattern`.
int DocBuildResultTree(
    DictContext& context, std::string_view pattern, std::uint32_t id, const ResultEmit& emit);

// The groups related to one id: its dictionary relations ("t0*": a group per word item of its
// relation node) and its user relation group ("u0*"), each starting collapsed. Returns the number
// of items emitted.
int DocEmitRelatedGroups(DictContext& context, std::uint32_t id, const ResultEmit& emit);

// An emit callback that appends to a flat list (`value` is the low byte of every flag word), and
// the whole tree of an id as a flat list. Returns the number of items.
ResultEmit DocListSink(ResultList& list, std::uint8_t value);
int DocListResults(
    DictContext& context, std::string_view pattern, std::uint32_t id, ResultList& list);
