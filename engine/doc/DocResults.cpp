#include "engine/doc/DocResults.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/UserGroups.h"
#include "engine/search/SearchHooks.h"

#include <cstring>
#include <string>

namespace {

inline constexpr int kPosCurrentEntry = 1;
inline constexpr int kPosNoEntry = 7;
inline constexpr int kPosSlotKind = 8;
inline constexpr int kPosItemLive = 10;
inline constexpr int kPosDirection = 33;
inline constexpr int kPosSetDirection = 34;
inline constexpr int kPosFlipDirection = 35;
inline constexpr int kPosViews = 38;
inline constexpr int kPosSpecialCodes = 49;
inline constexpr int kPosSpecial = 50;
inline constexpr int kPosHasUserGroups = 51;

// Whether a user-relations slot holds a group other than "$Default" and "$History".
bool HasUserGroups(DictionarySet& set)
{
    const SearchHooks& hooks = EngineSearchHooks();
    if (!hooks.userItemCount || !hooks.userHeadword)
        return false;
    for (int direction = 0; direction < 2; ++direction) {
        for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
            if (set.Slot(direction, slot)->kind != kSlotUserRelations)
                continue;
            const std::uint32_t count = hooks.userItemCount(set, direction, slot);
            for (std::uint32_t item = 1; item <= count; ++item) {
                const std::string name = hooks.userHeadword(set, direction, slot, item);
                if (name != kDefaultGroup && name != kHistoryGroup)
                    return true;
            }
        }
    }
    return false;
}

void RebuildTree(DocOptions& options, std::uint32_t id)
{
    options.related = ResultList {};
    options.tabLetters.clear();
    if (!id)
        return;
    const ResultEmit sink = DocListSink(options.related, 0);
    DocBuildResultTree(options.context, options.relationPattern, id,
        [&](char event, std::u16string_view text, std::uint32_t item, int level, int flag,
            std::intptr_t parent) {
            const bool kind = event >= 'a' && event <= 'z';
            if (kind && options.tabLetters.find(event) == std::u16string::npos)
                options.tabLetters += static_cast<char16_t>(event);
            return sink(event, text, item, level, flag, parent);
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
    case kPosNoEntry:
        return parts.number == kEntryDictionaryItself ? 1 : 0;
    case kPosSlotKind:
        return slot ? slot->kind : 0;
    case kPosItemLive:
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
    case kPosViews: {
        std::int32_t views = 0;
        for (int view = 0; slot && view < kDictSlotViews; ++view)
            views |= slot->views[view] ? (1 << view) : 0;
        return views;
    }
    case kPosSpecial:
        return parts.special ? 1 : 0;
    case kPosHasUserGroups:
        return HasUserGroups(*set) ? 1 : 0;
    default:
        return 0;
    }
}
