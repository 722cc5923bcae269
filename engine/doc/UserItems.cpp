/*
 * Resolves entry ids to user dictionaries and runs the listing, editing, deleting and saving of
 * their items. Calls on one item go through ItemOf, which turns an id back into a dictionary and a
 * number; calls on a slot kind go through EachUserSlot. Item numbers run from 1 to ItemCount(),
 * and items marked deleted stay within that range, so the listings test the flag themselves. The
 * context's merged indexes are derived from the items and rebuilt only on a save with merging on
 * or a change of merge options, so an edit alone does not reach them.
 */
#include "engine/doc/UserItems.h"

#include "engine/dict/DictionarySet.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/UserGroups.h"
#include "engine/search/DictContext.h"
#include "engine/search/UserSlots.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace {

// '%' slots are loaded as '+'.
bool SlotOfKind(const DictionarySlot& slot, char kind)
{
    // Also requires a loaded dictionary, so callers may dereference slot.user once this is true.
    return slot.user && slot.kind == (kind == kSlotUserAsPlus ? kSlotUser : kind);
}

// The user dictionaries of kind `kind` in the context's direction, with their slot numbers.
template <typename Visit> void EachUserSlot(DictContext& context, char kind, Visit visit)
{
    // Without a set nothing is visited, and callers return what they held before the walk: 0, an
    // empty list, or true from UsrSaveOrReload.
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set)
        return;
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
        DictionarySlot& found = *set->Slot(context.direction, slot);
        // A visitor that returns false ends the walk over the remaining slots, not just its own
        // slot.
        if (SlotOfKind(found, kind) && !visit(slot, *found.user))
            return;
    }
}

// The user dictionary and item number an id names; null when it names no item.
UserDictionary* ItemOf(DictContext& context, std::uint32_t id, std::uint32_t& number)
{
    DictionarySlot* slot = EntryIdSlot(DictGetSet(context.setIndex), id);
    number = EntryIdDecode(id).number;
    // Items marked deleted still resolve here; a caller that must pass over them tests
    // kUserItemDeleted itself. The number is written even when the result is null.
    if (!slot || !slot->user || (id & kEntrySpecial) || !slot->user->Item(number))
        return nullptr;
    return slot->user.get();
}

// Pairs the entries that `text` resolves to with `value`.
void AddResolved(DictContext& context, int direction, const char* separators,
    std::u16string_view text, std::uint32_t value)
{
    std::vector<std::uint32_t> ids;
    SearchListText(context, separators, kSlotsAll, direction, 0, context.searchFlags, text, ids);
    // The index receives a bare pointer, so the closing 0 marks the end; it also keeps the array
    // non-empty when the text resolves to nothing.
    ids.push_back(0);
    IdPairIndexAdd(context.merged[direction & 1], ids.data(), value);
}

} // namespace

std::size_t DocListItemTree(DictContext& context, const std::uint32_t* ids, ResultList& list,
    int level, std::span<char16_t> buffer)
{
    std::size_t end = 0;
    // Appends one text and its list item; false, with nothing written, once the text would
    // leave too little of the buffer.
    const auto add = [&](std::u16string_view text, std::uint32_t id, int depth,
                         std::uint16_t extra) {
        // The first test keeps the unsigned subtraction in the second from wrapping. With a buffer
        // of 100 and a reserve of 32, 68 characters are usable: at the start a text of 67 plus its
        // NUL fits, one of 68 is refused.
        if (buffer.size() < kItemTreeBufferReserve
            || text.size() + 1 > buffer.size() - kItemTreeBufferReserve - end)
            return false;
        std::copy(text.begin(), text.end(), buffer.begin() + static_cast<std::ptrdiff_t>(end));
        end += text.size();
        buffer[end++] = u'\0';
        // The three vectors are parallel: each accepted text adds one element to each, so their
        // indexes stay in step.
        list.ids.push_back(id);
        list.flags.push_back(static_cast<std::uint16_t>(
            (std::clamp(depth, 0, kListLevelMax) << kListLevelShift) | extra));
        list.texts.emplace_back(text);
        return true;
    };
    std::array<char, kUsrHeadwordTextSize> name {};
    std::array<char16_t, kUsrHeadwordTextSize> wide {};
    for (; ids && *ids; ++ids) {
        std::uint32_t number = 0;
        const UserDictionary* user = ItemOf(context, *ids, number);
        // An item that cannot be shown is passed over, while a full buffer ends the whole listing.
        if (!user || (user->Item(number)->flags & kUserItemDeleted)
            || !UsrGetHeadword(*user, number, name.data(), name.size()))
            continue;
        TextToWide(name.data(), wide.data(), wide.data() + wide.size(), 0);
        std::u16string lines;
        UsrGetItemText(*user, number, nullptr, nullptr, &lines, kUsrItemLinesSize);
        if (!add(wide.data(), *ids, level, lines.empty() ? 0 : kListGroupTitle))
            break;
        // For "a\r\nb" the first pass cuts at 1 and moves start to 3; the second finds no break,
        // cuts at 4 and moves start to 6, which ends the loop. A closing line break adds no empty
        // text, but an empty line between two others does.
        for (std::size_t start = 0; start < lines.size();) {
            const std::size_t stop = lines.find(u"\r\n", start);
            const std::size_t cut = stop == std::u16string::npos ? lines.size() : stop;
            // Leaves the function, not just this loop, as a shorter text of a later item could
            // still fit and would then follow a gap. The headword and the lines already added stay
            // in the list.
            if (!add(std::u16string_view(lines).substr(start, cut - start), *ids, level + 1, 0))
                return end;
            start = cut + 2;
        }
    }
    return end;
}

std::size_t UsrGetHeadwordText(DictContext& context, std::uint32_t id, std::span<char16_t> out)
{
    if (out.empty())
        return 0;
    // Terminates the output before the lookup, so a failed call leaves an empty string.
    out[0] = 0;
    std::uint32_t number = 0;
    const UserDictionary* user = ItemOf(context, id, number);
    std::array<char, kUsrHeadwordTextSize> text {};
    if (!user || !UsrGetHeadword(*user, number, text.data(), text.size()))
        return 0;
    const char16_t* end
        = TextToWide(text.data(), out.data(), out.data() + out.size(), kTextToWideReturnEnd);
    return static_cast<std::size_t>(end - out.data());
}

std::size_t UsrListAllItems(DictContext& context, char kind, std::vector<std::uint32_t>& ids)
{
    ids.clear();
    EachUserSlot(context, kind, [&](int slot, UserDictionary& user) {
        // The save comes before the items are counted, so the ids describe the dictionary as it
        // stands afterwards.
        SaveUserDictionary(user, true);
        for (std::uint32_t number = 1; number <= user.ItemCount(); ++number) {
            // The ids of all visited dictionaries share this limit, and deleted items do not count
            // towards it.
            if (ids.size() == kUsrListedItemsMax)
                return false;
            if (!(user.Item(number)->flags & kUserItemDeleted))
                ids.push_back(EntryIdMake(context.direction, slot, number));
        }
        return true;
    });
    return ids.size();
}

std::uint32_t UsrAddItem(DictContext& context, char kind)
{
    std::uint32_t id = 0;
    EachUserSlot(context, kind, [&](int slot, UserDictionary& user) {
        const std::uint32_t number = UsrAppendItem(user, "", {});
        if (number)
            id = EntryIdMake(context.direction, slot, number);
        // Stops after the first dictionary whatever the outcome: if it refuses the item, no other
        // one is tried and the id stays 0.
        return false;
    });
    return id;
}

bool UsrSetItemText(DictContext& context, std::uint32_t id, std::u16string_view headword,
    const char* letters, const std::u16string& fieldTexts, const std::u16string& lines)
{
    std::uint32_t number = 0;
    UserDictionary* user = ItemOf(context, id, number);
    if (!user)
        return false;
    // One character less than the buffer size leaves room for the terminating zero when the
    // headword is read back. An empty result is passed on as null, which keeps the present
    // headword.
    const std::string name = EngineTextFromWide(headword, kUsrHeadwordTextSize - 1);
    return UsrStoreItem(
        *user, number, name.empty() ? nullptr : name.c_str(), letters, fieldTexts, lines);
}

bool UsrGetItemTexts(DictContext& context, std::uint32_t id, std::string* letters,
    std::u16string* fieldTexts, std::u16string* lines)
{
    std::uint32_t number = 0;
    const UserDictionary* user = ItemOf(context, id, number);
    if (!user)
        return false;
    // Asked without the letters the answer is 1 for a readable item (with them it counts them).
    std::string read;
    // An item without fields gives 0 on the first call although it exists, so the second call
    // decides. That one passes no outputs and leaves the texts already fetched alone.
    if (UsrGetItemText(*user, number, &read, fieldTexts, lines, kUsrItemLinesSize) == 0
        && UsrGetItemText(*user, number, nullptr, nullptr, nullptr, 0) == 0)
        return false;
    if (letters)
        *letters = std::move(read);
    return true;
}

bool UsrMarkDeleted(std::uint32_t id, DictContext& context)
{
    std::uint32_t number = 0;
    UserDictionary* user = ItemOf(context, id, number);
    return user && UsrMarkItemDeleted(*user, number);
}

bool UsrSaveOrReload(DictContext& context, char kind, bool save)
{
    bool saved = true;
    EachUserSlot(context, kind, [&](int, UserDictionary& user) {
        if (save) {
            // The save stands left of && so that it runs for each dictionary even after an earlier
            // one failed; swapped, the first failure would skip the rest.
            saved = SaveUserDictionary(user, true) && saved;
        } else {
            UsrReadFile(user);
        }
        return true;
    });
    // Runs even when a save failed, as the index is built from the items in memory, not from the
    // files.
    if (save && context.mergeOptions)
        UsrBuildMergedIndex(context, context.direction);
    return saved;
}

std::vector<std::string> UsrReadOnlyFiles(DictContext& context, char kind)
{
    std::vector<std::string> names;
    EachUserSlot(context, kind, [&](int, UserDictionary& user) {
        if (user.readOnly)
            names.push_back(user.fileName);
        return true;
    });
    return names;
}

int DocListUserGroups(DictContext& context, int slot, ResultList& list)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    DictionarySlot* found = set ? set->Slot(context.direction, slot) : nullptr;
    // The slot number comes from the caller, so its kind is checked before the dictionary is used.
    if (!found || !SlotOfKind(*found, kSlotUserRelations))
        return 0;
    const UserDictionary& user = *found->user;
    int listed = 0;
    std::array<char, kUsrHeadwordTextSize> name {};
    std::array<char16_t, kUsrHeadwordTextSize> wide {};
    for (std::uint32_t number = 1; number <= user.ItemCount(); ++number) {
        // The headword must be read before the comparisons, since `name` still holds the previous
        // item's text. The views are made from the pointer so that they end at the zero instead of
        // spanning the whole array.
        if ((user.Item(number)->flags & kUserItemDeleted)
            || !UsrGetHeadword(user, number, name.data(), name.size())
            || std::string_view(name.data()) == kDefaultGroup
            || std::string_view(name.data()) == kHistoryGroup)
            continue;
        TextToWide(name.data(), wide.data(), wide.data() + wide.size(), 0);
        list.ids.push_back(EntryIdMake(context.direction, slot, number));
        list.flags.push_back(0);
        list.texts.emplace_back(wide.data());
        ++listed;
    }
    return listed;
}

void UsrBuildMergedIndex(DictContext& context, int direction)
{
    IdPairIndex& index = context.merged[direction & 1];
    // Cleared before the set is looked up, so a context without a set ends up with an empty index,
    // not an outdated one.
    index.pairs.clear();
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set)
        return;
    std::array<char, kUsrHeadwordTextSize> name {};
    std::array<char16_t, kUsrHeadwordTextSize> wide {};
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
        const DictionarySlot& found = *set->Slot(direction, slot);
        // A slot has one kind, so at most one of the two flags is true. With no merge options both
        // are false for each slot and the index stays empty.
        const bool groups
            = SlotOfKind(found, kSlotUserRelations) && (context.mergeOptions & kMergeUserGroups);
        const bool items = SlotOfKind(found, kSlotUser) && (context.mergeOptions & kMergeUserItems);
        if (!groups && !items)
            continue;
        const UserDictionary& user = *found.user;
        for (std::uint32_t number = 1; number <= user.ItemCount(); ++number) {
            if (user.Item(number)->flags & kUserItemDeleted)
                continue;
            const std::uint32_t id = EntryIdMake(direction, slot, number);
            if (groups) {
                std::u16string lines;
                // A group is resolved through its lines, hence the newline among the separators;
                // its name plays no part.
                if (UsrGetItemText(user, number, nullptr, nullptr, &lines, kUserItemDataMax))
                    AddResolved(context, direction, "<:\n", lines, id);
                continue;
            }
            UsrGetHeadword(user, number, name.data(), name.size());
            // A single word adds nothing: "cat" is skipped, while "ice-cream" is split at the "-"
            // and the entries found are paired with this item's id.
            if (std::string_view(name.data()).find_first_of(" -") == std::string_view::npos)
                continue;
            TextToWide(name.data(), wide.data(), wide.data() + wide.size(), 0);
            AddResolved(context, direction, "< -", wide.data(), id);
        }
    }
    // Pairs arrive in slot and item order, so one sort after the last of them is enough.
    IdPairIndexSort(index);
}

void UsrSetMergeOptions(DictContext& context, std::string_view letters)
{
    // The letters replace the former options instead of adding to them; a string with neither
    // letter turns merging off, and the rebuilds below then empty both indexes.
    context.mergeOptions = 0;
    if (letters.find('o') != std::string_view::npos)
        context.mergeOptions |= kMergeUserItems;
    if (letters.find('u') != std::string_view::npos)
        context.mergeOptions |= kMergeUserGroups;
    UsrBuildMergedIndex(context, 0);
    UsrBuildMergedIndex(context, 1);
}
