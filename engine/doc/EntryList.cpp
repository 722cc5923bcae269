/*
 * Turns the first flagged dictionary of the context's set into a flat list of headwords and ids.
 * The browse commands of DocPosInfo supply the first entry id, and the ids after it are made by
 * counting up rather than by asking for each next entry. Switching off ends the browse and leaves
 * the list empty, as does each early return.
 */
#include "engine/doc/EntryList.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/DocResults.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kPosStartBrowse = 54;
constexpr int kPosEndBrowse = 55;
constexpr std::size_t kHeadwordMax = 256;

} // namespace

int DocFillEntryList(DictContext& context, bool on, ResultList& list)
{
    list = ResultList {};
    if (!on) {
        DocPosInfo(context, kPosEndBrowse, 0);
        return 0;
    }
    const auto first = static_cast<std::uint32_t>(DocPosInfo(context, kPosStartBrowse, 0));
    if (!first)
        return 0;
    DictionarySlot* slot = EntryIdSlot(DictGetSet(context.setIndex), first);
    if (!slot)
        return 0;
    // With an entryCount of 5 and a first number of 1, count is 4 and the ids run from 1 to 4. A
    // first number at or past entryCount gives 0 instead of wrapping round in the unsigned
    // subtraction.
    const EntryIdParts parts = EntryIdDecode(first);
    // Entries are numbered from 1 up to the count, exclusive.
    const std::size_t count = std::min<std::size_t>(
        slot->entryCount > parts.number ? slot->entryCount - parts.number : 0, kEntryListMax);
    std::array<char16_t, kHeadwordMax> headword {};
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t id = EntryIdMake(
            parts.direction, parts.slot, parts.number + static_cast<std::uint32_t>(i));
        // The buffer is shared by all rounds, so it is emptied first: an entry that yields no text
        // must not repeat the headword before it.
        headword[0] = 0;
        EntrGetHeadwordText(context, id, headword.data(), headword.size());
        list.ids.push_back(id);
        list.flags.push_back(0);
        list.texts.emplace_back(headword.data());
    }
    return static_cast<int>(list.ids.size());
}
