#include "engine/doc/DocResults.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/ResultTabs.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/UserGroups.h"
#include "engine/files/EntryRecord.h"
#include "engine/files/UserDictFormat.h"
#include "engine/search/DictContext.h"
#include "engine/search/UserSlots.h"
#include "engine/search/WordSearch.h"
#include "engine/user/UserDictionary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

inline constexpr int kPosCurrentEntry = 1;
inline constexpr int kPosHasPrevious = 2;
inline constexpr int kPosStepBack = 3;
inline constexpr int kPosHasNext = 4;
inline constexpr int kPosStepForward = 5;
inline constexpr int kPosNoEntry = 7;
inline constexpr int kPosSlotKind = 8;
inline constexpr int kPosItemFlags = 9;
inline constexpr int kPosItemLive = 10;
inline constexpr int kPosDirection = 33;
inline constexpr int kPosSetDirection = 34;
inline constexpr int kPosFlipDirection = 35;
inline constexpr int kPosDisplay = 36;
inline constexpr int kPosSetDisplay = 37;
inline constexpr int kPosViews = 38;
inline constexpr int kPosEntryLists = 39;
inline constexpr int kPosSpecialCodes = 49;
inline constexpr int kPosFlagged = 49;
inline constexpr int kPosSpecial = 50;
inline constexpr int kPosHasUserGroups = 51;
inline constexpr int kPosSlotMask = 53;
inline constexpr int kPosStartBrowse = 54;
inline constexpr int kPosEndBrowse = 55;
inline constexpr std::uint32_t kItemFlagsShown = 0x3FFF;

using Record = EntryRecordPtr;

// The record of a dictionary-data entry; null for other slots and entries out of range.
Record DataRecord(const DictionarySlot* slot, std::uint32_t number)
{
    if (!slot || slot->kind != kSlotData || !slot->data || !EntryIdInRange(*slot, number))
        return nullptr;
    return Record(EntrRead(*slot->data, number, kEntrReadAll));
}

// The user item an id names; null for other slots and items out of range.
const UserItem* UserItemOf(const DictionarySlot* slot, std::uint32_t number)
{
    if (!slot || (slot->kind != kSlotUser && slot->kind != kSlotUserRelations) || !slot->user)
        return nullptr;
    return slot->user->Item(number);
}

// Bit 0: a part of the entry (heading part or sub-item) has a first id list; bit 1: a second.
std::int32_t EntryLists(const EntryRecord& record)
{
    std::int32_t lists = 0;
    const auto add = [&lists](const EntryPart& part) {
        lists |= (part.ids[0] ? 1 : 0) | (part.ids[1] ? 2 : 0);
    };
    for (const EntryPart& part : record.parts)
        add(part);
    for (const EntryGroup& group : record.groups) {
        if (group.subPart)
            add(*group.subPart);
    }
    return lists;
}

// The neighbour of an entry (`step` -1 or +1) in its dictionary's headword list, which the entry
// numbers follow (entry 0 of a dictionary is its title), or among a user dictionary's items; 0
// when there is none.
std::uint32_t Neighbour(const DictionarySlot* slot, const EntryIdParts& parts, int step)
{
    if (!slot || parts.number == kEntryDictionaryItself)
        return 0;
    std::uint32_t count = 0;
    if (slot->kind == kSlotData && slot->data)
        count = slot->entryCount;
    else if ((slot->kind == kSlotUser || slot->kind == kSlotUserRelations) && slot->user)
        count = slot->user->ItemCount() + 1; // items are numbered from 1
    const std::uint32_t target = parts.number + static_cast<std::uint32_t>(step);
    if (parts.number == 0 || parts.number >= count || target == 0 || target >= count)
        return 0;
    return EntryIdMake(parts.direction, parts.slot, target);
}

// Starts a browse of the first flagged dictionary: bit 0 of the search flags (both directions)
// is off while it runs, and the context moves to that dictionary's first entry.
std::int32_t StartBrowse(DictContext& context, const DictionarySet& set)
{
    const std::uint32_t first = DictFindFlaggedSlot(set, kDataHeaderFlagged);
    if (!first)
        return 0;
    if (!context.browsing) {
        context.browsing = true;
        context.browseSearchFlags = context.searchFlags;
        context.searchFlags &= ~kSearchBothDirections;
    }
    const EntryIdParts parts = EntryIdDecode(first);
    context.direction = static_cast<std::uint8_t>(parts.direction);
    context.currentEntry = first;
    return static_cast<std::int32_t>(first);
}

// Whether a user-relations slot holds a group other than "$Default" and "$History".
bool HasUserGroups(DictionarySet& set)
{
    for (int direction = 0; direction < 2; ++direction) {
        for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
            if (set.Slot(direction, slot)->kind != kSlotUserRelations)
                continue;
            const std::uint32_t count = UsrSlotItemCount(set, direction, slot);
            for (std::uint32_t item = 1; item <= count; ++item) {
                const std::string name = UsrSlotHeadword(set, direction, slot, item);
                if (!name.empty() && name != kDefaultGroup && name != kHistoryGroup)
                    return true;
            }
        }
    }
    return false;
}

// The flat tree of the entry for its section tabs: each record carries in its low byte the index
// of its group's tab among the entry's tabs (the tabs are listed as `DocTabsForOptions` lists the
// kind letters, in the order they first appear), which is the kind a tab lists; the groups of the
// tabs that list only the deeper levels are moved down to the first level they list, so an entry
// whose only relations are, say, its neighbours in the index still fills the index tab.
void RebuildTree(DocOptions& options, std::uint32_t id)
{
    options.related = ResultList {};
    options.tabLetters.clear();
    if (!id)
        return;
    ResultList& list = options.related;
    const ResultEmit sink = DocListSink(list, 0);
    std::vector<int> tabKinds;
    std::uint16_t tabIndex = 0;
    char group = 0;
    int lift = 0;
    DocBuildResultTree(options.context, options.relationPattern, id,
        [&](char event, std::u16string_view text, std::uint32_t item, int level, int flag,
            std::intptr_t parent) {
            if (event >= 'a' && event <= 'z') {
                if (options.tabLetters.find(event) == std::u16string::npos)
                    options.tabLetters += static_cast<char16_t>(event);
                const int kind = DocTabKindOfLetter(static_cast<char16_t>(event));
                auto at = std::find(tabKinds.begin(), tabKinds.end(), kind);
                if (at == tabKinds.end() && kind)
                    at = tabKinds.insert(tabKinds.end(), kind);
                tabIndex = static_cast<std::uint16_t>(at - tabKinds.begin());
                // A nested contents group keeps the lift of the tree it belongs to.
                if (event != group) {
                    group = event;
                    lift = kind && !(kind & kTabEveryLevel) ? std::max(0, kTabSectionLevel - level)
                                                            : 0;
                }
            }
            const std::size_t before = list.flags.size();
            const std::intptr_t handle = sink(event, text, item, level + lift, flag, parent);
            if (list.flags.size() > before)
                list.flags.back() = static_cast<std::uint16_t>(list.flags.back() | tabIndex);
            return handle;
        });
}

} // namespace

bool DocUpdateResults(DocOptions& options, unsigned flags, std::uint32_t id)
{
    bool rebuilt = false;
    if ((flags & kUpdateResultTree) && !options.relationPattern.empty()) {
        RebuildTree(options, id);
        rebuilt = true;
    }
    if ((flags & kUpdateCurrent) && EntryIdDecode(id).number != kEntryDictionaryItself)
        options.context.currentEntry = id;
    if ((flags & kUpdateHistory) && id != 0 && !EntryIdDecode(id).special)
        HistCommand(id, kHistAdd, options.context.rings[0]);
    return rebuilt;
}

bool OptSetRels(DocOptions& options, std::uint32_t mask)
{
    if (mask == options.relationsMask)
        return false;
    options.relationsMask = mask;
    options.relationPattern = DocRelationPattern(mask);
    if (options.context.currentEntry)
        RebuildTree(options, options.context.currentEntry);
    return true;
}

std::int32_t DocPosInfo(DictContext& context, int code, std::uint32_t argument)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set)
        return 0;
    const std::uint32_t id = argument ? argument : context.currentEntry;
    const EntryIdParts parts = EntryIdDecode(id);
    if (parts.special && code < kPosSpecialCodes)
        return 0;
    const DictionarySlot* slot = EntryIdSlot(set, id);
    const bool twoLanguages = std::strcmp(set->lang1, set->lang2) != 0;
    switch (code) {
    case kPosCurrentEntry:
        return static_cast<std::int32_t>(context.currentEntry);
    case kPosHasPrevious:
    case kPosHasNext:
        return Neighbour(slot, parts, code == kPosHasPrevious ? -1 : 1) ? 1 : 0;
    case kPosStepBack:
    case kPosStepForward: {
        const std::uint32_t next = Neighbour(slot, parts, code == kPosStepBack ? -1 : 1);
        if (next)
            context.currentEntry = next;
        return static_cast<std::int32_t>(next);
    }
    case kPosNoEntry:
        return parts.number == kEntryDictionaryItself ? 1 : 0;
    case kPosSlotKind:
        return slot ? slot->kind : 0;
    case kPosItemFlags: {
        if (const UserItem* item = UserItemOf(slot, parts.number))
            return item->flags & kItemFlagsShown;
        const Record record = DataRecord(slot, parts.number);
        return record && !record->parts.empty() ? static_cast<std::int32_t>(record->parts[0].value)
                                                : 0;
    }
    case kPosItemLive:
        if (const UserItem* item = UserItemOf(slot, parts.number))
            return (item->flags & kUserItemDeleted) ? 0 : 1;
        return slot && slot->kind == kSlotData ? 1 : 0;
    case kPosDirection:
        return context.direction;
    case kPosSetDirection:
        context.direction = argument != 0 ? 1 : 0;
        return context.direction;
    case kPosFlipDirection:
        if (twoLanguages)
            context.direction ^= 1;
        return context.direction;
    case kPosDisplay:
        return slot ? slot->display : 0;
    case kPosSetDisplay: {
        // The argument is the byte, so the current entry names the slot.
        DictionarySlot* target = EntryIdSlot(set, context.currentEntry);
        if (!target)
            return 0;
        target->display = static_cast<std::uint8_t>(argument);
        return target->display;
    }
    case kPosEntryLists: {
        const Record record = DataRecord(slot, parts.number);
        return record ? EntryLists(*record) : 0;
    }
    case kPosViews: {
        std::int32_t views = 0;
        for (int view = 0; slot && view < kDictSlotViews; ++view)
            views |= slot->views[view] ? (1 << view) : 0;
        return views;
    }
    case kPosFlagged:
        if (slot && (slot->kind == kSlotUser || slot->kind == kSlotUserRelations))
            return 1;
        return slot && slot->kind == kSlotData && (slot->headerFlags & kDataHeaderFlagged) ? 1 : 0;
    case kPosSpecial:
        return parts.special ? 1 : 0;
    case kPosHasUserGroups:
        return HasUserGroups(*set) ? 1 : 0;
    case kPosSlotMask: {
        // The set's slot masks are its slots of the current direction, a bit each (the bits the
        // headword searches read, 0 standing for all); with the argument's bits they become the
        // context's mask, so that a search restricted before covers the whole set again, and
        // slots the caller names are kept. Returns the new mask.
        std::uint32_t mask = argument;
        for (int s = 0; s < kDictSlotsPerDirection; ++s)
            if (const DictionarySlot* held = set->Slot(context.direction, s); held && held->kind)
                mask |= 1u << s;
        context.slotMask = mask;
        return static_cast<std::int32_t>(mask);
    }
    case kPosStartBrowse:
        return StartBrowse(context, *set);
    case kPosEndBrowse:
        if (context.browsing) {
            context.searchFlags = (context.searchFlags & ~kSearchBothDirections)
                | (context.browseSearchFlags & kSearchBothDirections);
            context.browsing = false;
        }
        return 1;
    default:
        return 0;
    }
}
