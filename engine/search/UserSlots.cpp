/*
 * Answers item and group requests on a slot's user dictionary by finding that dictionary first and
 * then handing the work to the user-dictionary functions. Lookups give item number 0 for "none",
 * and the group functions build on that: a group is an item whose headword is the group's name and
 * whose text is its lines. Edits change the dictionary in memory; writing to disk is left to the
 * save over the whole set.
 */
#include "engine/search/UserSlots.h"

#include "engine/dict/DictionarySet.h"
#include "engine/files/UserDictFormat.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"

#include <array>

namespace {

// Null both for a slot that the set does not give and for one without a user dictionary, so
// callers need a single test. The slot keeps ownership.
UserDictionary* SlotUser(DictionarySet& set, int direction, int slot)
{
    DictionarySlot* found = set.Slot(direction, slot);
    return found ? found->user.get() : nullptr;
}

} // namespace

std::uint32_t UsrSlotFindItem(DictionarySet& set, int direction, int slot, const char* word)
{
    const UserDictionary* user = SlotUser(set, direction, slot);
    return user && word ? UsrFindItem(*user, word) : 0;
}

std::uint32_t UsrSlotItemCount(DictionarySet& set, int direction, int slot)
{
    const UserDictionary* user = SlotUser(set, direction, slot);
    return user ? user->ItemCount() : 0;
}

std::string UsrSlotHeadword(DictionarySet& set, int direction, int slot, std::uint32_t item)
{
    const UserDictionary* user = SlotUser(set, direction, slot);
    std::array<char, kUsrHeadwordTextSize> text {};
    // The null test must come before the flags are read.
    if (!user || !user->Item(item) || (user->Item(item)->flags & kUserItemDeleted)
        || !UsrGetHeadword(*user, item, text.data(), text.size()))
        return {};
    return text.data();
}

// A group's whole content: the data of an item never passes kUserItemDataMax, so no line of it
// is left behind.
bool UsrSlotGroupText(
    DictionarySet& set, int direction, int slot, const char* group, std::u16string& lines)
{
    const UserDictionary* user = SlotUser(set, direction, slot);
    const std::uint32_t item = user && group ? UsrFindItem(*user, group) : 0;
    // With item 0 the read is skipped, leaving `lines` as the caller passed it.
    return item && UsrGetItemText(*user, item, nullptr, nullptr, &lines, kUserItemDataMax) != 0;
}

bool UsrSlotStoreGroup(
    DictionarySet& set, int direction, int slot, const char* group, const std::u16string& lines)
{
    UserDictionary* user = SlotUser(set, direction, slot);
    if (!user || !group || user->readOnly)
        return false;
    std::uint32_t item = UsrFindItem(*user, group);
    // Remembered so that a failed store removes only a group made by this call, never one that
    // existed before.
    const bool appended = item == 0;
    if (appended)
        item = UsrAppendItem(*user, group, {});
    if (!item)
        return false;
    if (UsrStoreItem(*user, item, nullptr, nullptr, {}, lines))
        return true;
    if (appended)
        UsrMarkItemDeleted(*user, item); // a group whose lines do not fit is not left empty
    return false;
}

bool UsrSaveSetDictionaries(DictionarySet& set)
{
    bool saved = true;
    for (DictionarySlot& slot : set.slots) {
        // A failed save does not end the loop: the remaining dictionaries are still tried.
        if (slot.user && !SaveUserDictionary(*slot.user, true))
            saved = false;
    }
    return saved;
}
