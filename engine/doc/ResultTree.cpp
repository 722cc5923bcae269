/*
 * Turns an entry into a stream of events for a result view. DocBuildResultTree walks a pattern of
 * kind letters and flags, gathers the entries of each kind and passes them to an emit callback.
 * Every kind but the contents tree goes through EmitGroup; the contents recurse in EmitTree.
 * Whatever the callback returns for a title comes back as the parent of the events below it, so
 * the callback alone decides what a handle is. DocListSink is such a callback and stores the rows
 * in parallel arrays. The kinds 'o' and 'u' read the context's results, which have to be filled
 * before the walk.
 */
#include "engine/doc/ResultTree.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/UserGroups.h"
#include "engine/files/LdContainer.h"
#include "engine/files/RelationNode.h"
#include "engine/search/DictContext.h"
#include "engine/search/UserSlots.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <set>

namespace {

inline constexpr std::size_t kSmallGroup = 5;
inline constexpr int kTitleNeighbours = 9;
inline constexpr int kTitleUserEntries = 10;
inline constexpr int kUserGroupEntriesMin = 3; // a group shows with more than 2 entries

struct ListKind {
    char letter;
    int list; // index into RelationNode::lists
    int title; // place in the slot's title table
};
// The list index and the title place are separate numberings and must not be derived from each
// other: 'f' reads list 2 but takes title 4.
constexpr std::array<ListKind, 8> kListKinds {{
    {'s', 0, 0},
    {'a', 1, 1},
    {'f', 2, 4},
    {'c', 3, 5},
    {'p', 4, 6},
    {'e', 5, 7},
    {'m', 6, 8},
    {'g', 7, 11},
}};

// Nodes from RelReadNode are given back through RelFreeNode; a null node never reaches this
// deleter.
struct NodeDeleter {
    void operator()(RelationNode* node) const { RelFreeNode(node); }
};
using Node = std::unique_ptr<RelationNode, NodeDeleter>;

std::u16string Wide(const char* text)
{
    std::array<char16_t, kEntryHeadwordSize> wide {};
    TextToWide(text ? text : "", wide.data(), wide.data() + wide.size(), 0);
    return wide.data();
}

std::u16string HeadwordOf(const DictContext& context, std::uint32_t id)
{
    std::array<char, kEntryHeadwordSize> headword {};
    GetEntryHeadword(context.setIndex, id, headword.data(), headword.size(), true);
    return Wide(headword.data());
}

struct Item {
    std::u16string text;
    std::uint32_t id;
};

// The title has to be emitted before the items and the closing event, because its handle is their
// parent. An empty group emits nothing at all, not even its kind, and the result counts the items
// without the title.
int EmitGroup(char kind, std::u16string_view title, const std::vector<Item>& items, int level,
    char flag, const ResultEmit& emit)
{
    if (items.empty())
        return 0;
    emit(kind, {}, 0, level, 0, 0);
    const std::intptr_t parent = emit(kEmitTitle, title, 0, level, 0, 0);
    for (const Item& item : items)
        emit(kEmitItem, item.text, item.id, level + 1, 0, parent);
    // '*' opens the group at any size and '+' only a small one: 4 items start open, 5 closed. Any
    // other flag leaves it closed.
    const bool expanded = flag == '*' || (flag == '+' && items.size() < kSmallGroup);
    emit(expanded ? kEmitExpanded : kEmitCollapsed, {}, 0, level, 0, parent);
    return static_cast<int>(items.size());
}

std::u16string Title(const DictionarySlot* slot, int place)
{
    // An empty title is the sign on which TitleOrDictionary falls back to the dictionary's name.
    if (!slot || !slot->classes || place < 0 || place >= kDictRelationClasses)
        return {};
    return Wide(slot->classes->names[place].c_str());
}

// An entry of a dictionary's own list: neither a special id nor the dictionary itself.
bool IsListedEntry(const EntryIdParts& parts)
{
    return !parts.special && parts.number != kEntryDictionaryItself;
}

// The title of a group from the slot's title table; a slot without one (a user dictionary, a
// dictionary without a relations file) names the group after the dictionary that holds `id`.
std::u16string TitleOrDictionary(
    DictContext& context, const DictionarySlot* slot, int place, std::uint32_t id)
{
    std::u16string title = Title(slot, place);
    if (title.empty()) {
        const EntryIdParts parts = EntryIdDecode(id);
        // Direction and slot are kept and only the number is exchanged, which gives the id whose
        // headword names the dictionary.
        title
            = HeadwordOf(context, EntryIdMake(parts.direction, parts.slot, kEntryDictionaryItself));
    }
    return title;
}

int EmitUserEntries(DictContext& context, DictionarySet& set, const DictionarySlot* shown,
    int level, char flag, const ResultEmit& emit)
{
    std::vector<Item> items;
    for (const std::uint32_t id : context.results) {
        // The entries a user wrote, not a user dictionary's own entry (the results list the
        // set's dictionaries after the dictionaries' list).
        if (!IsListedEntry(EntryIdDecode(id)))
            continue;
        const DictionarySlot* slot = EntryIdSlot(&set, id);
        if (slot && slot->kind == kSlotUser)
            items.push_back({HeadwordOf(context, id), id});
    }
    if (items.empty())
        return 0;
    // All user entries share one group, even from several user dictionaries; without a title of
    // its own it is named after the dictionary of the first entry.
    return EmitGroup('o', TitleOrDictionary(context, shown, kTitleUserEntries, items.front().id),
        items, level, flag, emit);
}

// The user's relation groups of the result: each distinct group other than "$Default" and
// "$History" whose lines resolve to more than 2 entries.
int EmitUserGroups(
    DictContext& context, DictionarySet& set, int level, char flag, const ResultEmit& emit)
{
    int emitted = 0;
    std::set<std::uint32_t> seen;
    // Walks a copy, because the context is handed to a search inside the loop and the iteration
    // must not depend on its results staying unchanged.
    for (const std::uint32_t id : std::vector<std::uint32_t>(context.results)) {
        const DictionarySlot* slot = EntryIdSlot(&set, id);
        if (!slot || slot->kind != kSlotUserRelations || !seen.insert(id).second)
            continue;
        const EntryIdParts parts = EntryIdDecode(id);
        const std::string name = UsrSlotHeadword(set, parts.direction, parts.slot, parts.number);
        std::u16string lines;
        if (name == kDefaultGroup || name == kHistoryGroup
            || !UsrSlotGroupText(set, parts.direction, parts.slot, name.c_str(), lines))
            continue;
        std::vector<std::uint32_t> ids;
        SearchListText(
            context, "<:\n", kSlotsAll, parts.direction, 0, context.searchFlags, lines, ids);
        // Counted after the lines are resolved, so a group with many lines but only 2 entries
        // found is left out.
        if (ids.size() < kUserGroupEntriesMin)
            continue;
        std::vector<Item> items;
        for (const std::uint32_t member : ids)
            items.push_back({HeadwordOf(context, member), member});
        emitted += EmitGroup('u', Wide(name.c_str()), items, level, flag, emit);
    }
    return emitted;
}

// Walks the contents depth first. `seen` is shared by the whole recursion, so a number is emitted
// once, at the first place it is met. With 5 leading to 6 and 7, and 7 back to 5, the rows are
// title 5, item 6 and item 7. The result counts titles as well as items.
int EmitTree(DictContext& context, LdContainer& relations, int direction, int slot,
    const std::uint32_t* ids, std::uint32_t current, int level, const ResultEmit& emit,
    std::set<std::uint32_t>& seen, std::intptr_t parent)
{
    int emitted = 0;
    for (const std::uint32_t* p = ids; p && *p; ++p) {
        const std::uint32_t number = *p & kEntryNumberMask;
        if (!seen.insert(number).second)
            continue; // a node met before: a damaged tree that loops
        const std::uint32_t id = EntryIdMake(direction, slot, number);
        const Node node(RelReadNode(relations, number));
        const std::uint32_t* children = node ? node->lists[0].get() : nullptr;
        bool unseenChild = false;
        // A node becomes a title only if some child is still unseen; otherwise it would be a
        // branch with no rows beneath it.
        for (const std::uint32_t* child = children; child && *child && !unseenChild; ++child)
            unseenChild = !seen.contains(*child & kEntryNumberMask);
        const std::u16string text = HeadwordOf(context, id);
        // At the last allowed level a node with children comes out as a plain item, which ends the
        // recursion.
        if (unseenChild && level + 1 < kContentsDepthMax) {
            emit('z', {}, 0, level, 0, parent);
            const std::intptr_t handle = emit(kEmitTitle, text, id, level, 0, parent);
            emitted += 1
                + EmitTree(context, relations, direction, slot, children, current, level + 1, emit,
                    seen, handle);
            // Branches close as collapsed, with their own handle as parent, since the contents
            // tree takes no flag.
            emit(kEmitCollapsed, {}, 0, level, 0, handle);
        } else {
            emit(kEmitItem, text, id, level, 0, parent);
            ++emitted;
        }
        // Marks the place of the current entry. The event carries the parent that holds the row,
        // so DocListSink opens the title directly above it; at the top that parent is 0 and
        // nothing is opened.
        if (id == current)
            emit(kEmitExpanded, {}, id, level, 0, parent);
    }
    return emitted;
}

} // namespace

int DocEmitIdGroup(DictContext& context, const std::uint32_t* ids, char kind,
    std::u16string_view title, int level, char flag, const ResultEmit& emit, int direction,
    int slot)
{
    std::vector<Item> items;
    for (const std::uint32_t* p = ids; p && *p; ++p) {
        std::uint32_t id = *p;
        // Given both a direction and a slot, only the number of each id is used and the rest is
        // rebuilt, as a node's lists refer to entries of the node's own dictionary. With either
        // one negative the ids are taken as complete.
        if (direction >= 0 && slot >= 0)
            id = EntryIdMake(direction, slot, EntryIdDecode(id).number);
        items.push_back({HeadwordOf(context, id), id});
    }
    return EmitGroup(kind, title, items, level, flag, emit);
}

int DocEmitNeighbours(DictContext& context, std::uint32_t id, std::u16string_view title, int level,
    char flag, const ResultEmit& emit)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    const DictionarySlot* slot = EntryIdSlot(set, id);
    const EntryIdParts parts = EntryIdDecode(id);
    if (!slot || !IsListedEntry(parts))
        return 0;
    // `end` is exclusive. A user slot asks for its present item count instead; its entries are
    // numbered from 1, hence the added 1.
    std::uint32_t end = slot->entryCount;
    if (slot->kind == kSlotUser) {
        end = UsrSlotItemCount(*set, parts.direction, parts.slot) + 1;
    }
    // Compared before subtracting, so an entry near the start begins the window at 1 instead of
    // going below it.
    const std::uint32_t first
        = parts.number > kNeighboursBefore ? parts.number - kNeighboursBefore : 1;
    const std::uint32_t last = std::min<std::uint32_t>(parts.number + kNeighboursAfter, end);
    std::vector<Item> items;
    // The window holds the entry itself too, and stops one short of `last`.
    for (std::uint32_t number = first; number < last; ++number) {
        const std::uint32_t neighbour = EntryIdMake(parts.direction, parts.slot, number);
        items.push_back({HeadwordOf(context, neighbour), neighbour});
    }
    return EmitGroup('n', title, items, level, flag, emit);
}

int DocEmitRelationTree(DictContext& context, LdContainer& relations, int direction, int slot,
    const std::uint32_t* ids, std::uint32_t current, int level, const ResultEmit& emit)
{
    std::set<std::uint32_t> seen;
    return EmitTree(context, relations, direction, slot, ids, current, level, emit, seen, 0);
}

int DocBuildResultTree(
    DictContext& context, std::string_view pattern, std::uint32_t id, const ResultEmit& emit)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    DictionarySlot* slot = EntryIdSlot(set, id);
    if (!slot)
        return 0;
    const EntryIdParts parts = EntryIdDecode(id);
    const bool readable = slot->relations && IsListedEntry(parts);
    // Read once and shared by the list kinds and 't'. It stays null for a special id, the
    // dictionary itself or a slot without relations, and those kinds then emit nothing, while 'o',
    // 'u' and 'z' do not depend on it.
    const Node node(readable ? RelReadNode(*slot->relations, parts.number) : nullptr);
    int level = 0;
    int emitted = 0;
    int emittedAtLevel = 0;
    for (std::size_t at = 0; at < pattern.size();) {
        const char kind = pattern[at];
        if (kind == '|') {
            // A section that emitted nothing does not push the next one deeper. In "s*|a+|c0" with
            // no 's' entries but some for 'a', 'a' stays at level 0 and 'c' goes to level 1.
            if (emittedAtLevel > 0)
                ++level;
            emittedAtLevel = 0;
            ++at;
            continue;
        }
        // A kind takes two characters where '|' takes one. A kind at the very end has flag 0, so
        // its group starts closed.
        const char flag = at + 1 < pattern.size() ? pattern[at + 1] : 0;
        at += 2;
        int count = 0;
        const auto listKind = std::find_if(kListKinds.begin(), kListKinds.end(),
            [kind](const ListKind& k) { return k.letter == kind; });
        if (listKind != kListKinds.end()) {
            if (node)
                count = DocEmitIdGroup(context, node->lists[listKind->list].get(), kind,
                    Title(slot, listKind->title), level, flag, emit, parts.direction, parts.slot);
        } else if (kind == 'n') {
            count = DocEmitNeighbours(context, id,
                TitleOrDictionary(context, slot, kTitleNeighbours, id), level, flag, emit);
        } else if (kind == 'o') {
            count = EmitUserEntries(context, *set, slot, level, flag, emit);
        } else if (kind == 't' && node) {
            // Each word item forms a group of its own, titled with the word, so one 't' can emit
            // several groups.
            for (const auto& word : node->wordItems)
                count += DocEmitIdGroup(context, word->ids.get(), kind, Wide(word->word), level,
                    flag, emit, parts.direction, parts.slot);
        } else if (kind == 'u') {
            count = EmitUserGroups(context, *set, level, flag, emit);
        } else if (kind == 'z' && slot->relations) {
            // Node 0 is the root: it is not shown, and its first list holds the top rows of the
            // contents.
            const Node root(RelReadNode(*slot->relations, 0));
            // The kind first, so a tree whose first node is a leaf is still known as contents.
            if (root && root->lists[0] && root->lists[0][0]) {
                emit('z', {}, 0, level, 0, 0);
                count = DocEmitRelationTree(context, *slot->relations, parts.direction, parts.slot,
                    root->lists[0].get(), id, level, emit);
            }
        }
        emitted += count;
        emittedAtLevel += count;
    }
    return emitted;
}

int DocEmitRelatedGroups(DictContext& context, std::uint32_t id, const ResultEmit& emit)
{
    // Each piece is a kind letter and a flag: "0" is neither "*" nor "+", so both groups start
    // collapsed; the "*" that ends a piece names no kind and emits nothing.
    static constexpr std::string_view kDictionaryRelations = "t0*";
    static constexpr std::string_view kUserRelations = "u0*";
    const int dictionary = DocBuildResultTree(context, kDictionaryRelations, id, emit);
    // The user group piece reads the groups of the context's results: here the id's alone.
    std::vector<std::uint32_t> results = {id};
    // After this swap `results` holds the caller's list, and the second swap puts it back without
    // copying. The dictionary's groups are built before it, while the context is still untouched.
    context.results.swap(results);
    const int user = DocBuildResultTree(context, kUserRelations, id, emit);
    context.results.swap(results);
    return dictionary + user;
}

// The returned callback refers to `list`, which has to outlive it. A row's handle is its position
// counted from 1, which leaves 0 free to mean no parent.
ResultEmit DocListSink(ResultList& list, std::uint8_t value)
{
    return [&list, value](char event, std::u16string_view text, std::uint32_t id, int level, int,
               std::intptr_t parent) -> std::intptr_t {
        // The level is held within 0 to 15 before it is shifted in, so a row at level 20 is stored
        // as 15.
        const auto levelBits
            = static_cast<std::uint16_t>((std::clamp(level, 0, 15)) << kListLevelShift);
        if (event == kEmitTitle || event == kEmitItem) {
            list.ids.push_back(id);
            list.flags.push_back(static_cast<std::uint16_t>(
                value | levelBits | (event == kEmitTitle ? kListGroupTitle : 0)));
            list.texts.emplace_back(text);
            return static_cast<std::intptr_t>(list.ids.size());
        }
        // Handle 3 stands for index 2, hence the 1 taken off. Collapsed events need no action,
        // because a title is stored without the expanded mark.
        if (event == kEmitExpanded && parent > 0
            && static_cast<std::size_t>(parent) <= list.flags.size())
            list.flags[static_cast<std::size_t>(parent) - 1] |= kListStartsExpanded;
        return parent;
    };
}

int DocListResults(
    DictContext& context, std::string_view pattern, std::uint32_t id, ResultList& list)
{
    list = ResultList {};
    DocBuildResultTree(context, pattern, id, DocListSink(list, 0));
    // Counts the stored rows, group titles included, so it can exceed the number
    // DocBuildResultTree returns.
    return static_cast<int>(list.ids.size());
}
