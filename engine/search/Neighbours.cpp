/*
 * Finds headwords close to a word by asking the container for the nearest index place and walking
 * forward from there. Headwords and the word are brought to the same folded form before they are
 * compared, so capitals, accents, hyphens and blanks do not matter. Item numbers are local to a
 * slot and become entry ids only when they are appended. The scans rely on the index order: they
 * look at a short run of items and never at the whole slot.
 */
#include "engine/search/Neighbours.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/files/LdContainer.h"
#include "engine/search/DictContext.h"
#include "engine/search/IdList.h"
#include "engine/search/WordSearch.h"
#include "engine/text/Collation.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

inline constexpr std::size_t kFoldUnits = 256;

// Null for an empty slot, a user dictionary or a data slot without its container, so callers can
// use `data` unchecked.
DictionarySlot* DataSlot(DictContext& context, int direction, int slot)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    DictionarySlot* entry = set ? set->Slot(direction, slot) : nullptr;
    return entry && entry->kind == kSlotData && entry->data ? entry : nullptr;
}

// The item at or before the word's nearest headword to start a scan from; 0 when none.
std::uint32_t ScanStart(DictionarySlot& slot, const char* word, bool stepBackAboveOne)
{
    std::uint32_t item = 0;
    if (!LdFindNearest(word, *slot.data, item))
        return 0;
    // With the flag, place 5 starts at 4 but place 1 stays at 1; without it, place 1 starts at 0.
    if (stepBackAboveOne ? item > 1 : item > 0)
        --item;
    return item;
}

std::u16string FoldedHeadword(DictContext& context, int direction, int slot, std::uint32_t item)
{
    std::array<char, kEntryHeadwordSize> headword {};
    GetEntryHeadword(context.setIndex, EntryIdMake(direction, slot, item), headword.data(),
        headword.size(), true);
    return PrefixFold(headword.data());
}

} // namespace

std::u16string PrefixFold(const char* text)
{
    std::array<char16_t, kFoldUnits> base {};
    // The size is given in bytes: 512 for the 256 units.
    TextToBaseLetters(sizeof base, text ? text : "", base.data());
    std::u16string folded;
    for (const char16_t c : base) {
        if (c == 0)
            break;
        if (c == u'-' || c == u' ')
            continue;
        // The cast to unsigned char keeps a letter above 0x7F in one byte; where char is signed,
        // 0xE9 would otherwise widen to 0xFFE9.
        folded += c < 256 ? static_cast<unsigned char>(FoldEngineChar(static_cast<char>(c))) : c;
    }
    return folded;
}

int PrefixNeighbours(DictContext& context, int direction, int slot, const char* word,
    std::vector<std::uint32_t>& out)
{
    DictionarySlot* entry = DataSlot(context, direction, slot);
    if (!entry || !word)
        return 0;
    const std::u16string prefix = PrefixFold(word);
    int added = 0;
    int misses = 0;
    // The limit of 20 counts ids added by this call, not the length of `out`, which may hold ids
    // already.
    for (std::uint32_t item = ScanStart(*entry, word, true); item < entry->entryCount
         && added < static_cast<int>(kPrefixNeighboursMax) && misses < kPrefixMissesMax;
         ++item) {
        if (FoldedHeadword(context, direction, slot, item).starts_with(prefix)) {
            // A match that is already in the list is not counted, but it still ends the run of
            // misses.
            added += IdListAppend(out, EntryIdMake(direction, slot, item), kWordSearchIds) ? 1 : 0;
            misses = 0;
        } else {
            ++misses;
        }
    }
    return added;
}

int NearListByPrefix(
    DictContext& context, std::u16string_view word, std::vector<std::uint32_t>& out)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set)
        return 0;
    const int direction = context.direction ? 1 : 0;
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
        const DictionarySlot* entry = set->Slot(direction, slot);
        const bool allowed = context.slotMask == 0 || (context.slotMask & (1u << slot));
        // A mask of 0 allows every slot; otherwise bit n stands for slot n, so 0x4 allows slot 2
        // alone.
        if (!entry->kind || !allowed || (entry->kind == kSlotData && !entry->data))
            continue;
        // The first usable slot decides the result: a user dictionary there ends the search, and a
        // data slot returns below even when it finds nothing.
        if (entry->kind != kSlotData)
            return 0;
        const std::string text = EngineTextFromWide(word, kSearchWordMax);
        const int found = PrefixNeighbours(context, direction, slot, text.c_str(), out);
        if (found > 0)
            return found;
        // The second try changes the word that the index is asked for, and so the place where the
        // scan starts.
        std::array<char16_t, kFoldUnits> base {};
        TextToBaseLetters(sizeof base, text.c_str(), base.data());
        const std::string plain = EngineTextFromWide(base.data(), kSearchWordMax);
        return PrefixNeighbours(context, direction, slot, plain.c_str(), out);
    }
    return 0;
}

int FirstLetterNeighbours(DictContext& context, int direction, int slot, const char* word,
    std::vector<std::uint32_t>& out, std::size_t limit)
{
    DictionarySlot* entry = DataSlot(context, direction, slot);
    if (!entry || !word)
        return 0;
    const std::u16string folded = PrefixFold(word);
    // Without this, a word of hyphens or blanks alone would leave no first letter to compare.
    if (folded.empty())
        return 0;
    int added = 0;
    const std::uint32_t start = ScanStart(*entry, word, false);
    // Counts places looked at, not matches; other first letters in between do not end the scan.
    for (std::uint32_t item = start;
         item < entry->entryCount && item < start + kFirstLetterPositions; ++item) {
        const std::u16string headword = FoldedHeadword(context, direction, slot, item);
        if (!headword.empty() && headword[0] == folded[0])
            added += IdListAppend(out, EntryIdMake(direction, slot, item), limit) ? 1 : 0;
    }
    return added;
}

std::uint32_t NearestHeadword(DictContext& context, int direction, int slot, const char* word)
{
    DictionarySlot* entry = DataSlot(context, direction, slot);
    std::uint32_t item = 0;
    // Item 0 counts as no headword here, so a slot needs at least 2 entries. The test also keeps
    // `entryCount - 1` below from wrapping.
    if (!entry || !word || entry->entryCount < 2 || !LdFindNearest(word, *entry->data, item))
        return 0;
    // A damaged index may name an item past the entries; its last headword is the nearest then.
    item = std::min<std::uint32_t>(item, entry->entryCount - 1);
    return item == 0 ? 0 : EntryIdMake(direction, slot, item);
}
