/*
 * Picks hits out of the context's zero-terminated hit list and formats the entries they name as
 * related entries. FtxFindSlotHits finds where a dictionary's hits begin, FtxCollectHits filters
 * from there on, and EntrFormatRelations gathers the results kind by kind before formatting. The
 * order of gathering is the order of display, and it also decides which hit stands for an entry
 * that has several. The collected pointers lead into the hit list, so that list must stay
 * unchanged while they are in use.
 */
#include "engine/doc/HitDisplay.h"

#include "engine/dict/DictDescription.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/files/FtxFormat.h"
#include "engine/search/DictContext.h"

#include <algorithm>

namespace {

inline constexpr int kRelationTemplate = 88;
inline constexpr std::size_t kRelatedHitsMax = 256;

bool InDictionary(const FtxHit& hit, int direction, int slot)
{
    const EntryIdParts parts = EntryIdDecode(hit.entry);
    // Special ids are refused, as they do not stand for an ordinary entry of the slot.
    return !parts.special && parts.direction == direction && parts.slot == slot;
}

} // namespace

const FtxHit* FtxFindSlotHits(const FtxHit* hits, int direction, int slot)
{
    for (const FtxHit* hit = hits; hit && hit->entry; ++hit) {
        if (InDictionary(*hit, direction, slot))
            return hit;
    }
    return nullptr;
}

std::vector<const FtxHit*> FtxCollectHits(
    const FtxHit* hits, int direction, int slot, int part, std::uint32_t current, std::size_t limit)
{
    std::vector<const FtxHit*> found;
    for (const FtxHit* hit = FtxFindSlotHits(hits, direction, slot);
         hit && hit->entry && found.size() < limit; ++hit) {
        // The sign is tested before the cast, since a negative instance would turn into a huge
        // unsigned number and pass as a sub-item.
        if (InDictionary(*hit, direction, slot) && hit->instance >= 0
            && static_cast<std::uint32_t>(hit->instance) >= kFtxSubItemInstance && hit->part == part
            && hit->entry != current)
            found.push_back(hit);
    }
    return found;
}

std::size_t EntrFormatRelations(
    DictContext& context, std::span<char16_t> out, std::uint32_t id, bool otherDirection)
{
    if (out.empty())
        return 0;
    out[0] = 0;
    LookupCompleteHits(context);
    DictionarySet* set = DictGetSet(context.setIndex);
    const DictionarySlot* slot = EntryIdSlot(set, id);
    if (!slot || !context.hits)
        return 0;
    const EntryIdParts parts = EntryIdDecode(id);
    const int viewNumber = DictGetSlotView(context.setIndex, parts.direction, parts.slot, 30);
    const DictView* view = slot->views[viewNumber];

    std::vector<const FtxHit*> related;
    // In the id's own direction only its own dictionary is searched, in the other direction every
    // slot. The limit passed on is what remains of kRelatedHitsMax; no call returns more than
    // that, so the subtraction cannot fall below zero, and once it reaches 0 further calls add
    // nothing.
    const auto collect = [&](int direction, std::initializer_list<int> kinds) {
        for (const int kind : kinds) {
            for (int s = 0; s < kDictSlotsPerDirection; ++s) {
                if (direction == parts.direction && s != parts.slot)
                    continue;
                const auto hits = FtxCollectHits(
                    context.hits, direction, s, kind, id, kRelatedHitsMax - related.size());
                related.insert(related.end(), hits.begin(), hits.end());
            }
        }
    };
    if (DictFindTemplate(view, kSectionItem, kRelationTemplate))
        collect(parts.direction, {kFtxPartHeadword});
    collect(parts.direction, {kFtxPartCollocation2, kFtxPartExample2, kFtxPartIdiom2});
    if (otherDirection)
        collect(1 - parts.direction, {kFtxPartCollocation2, kFtxPartExample2, kFtxPartIdiom2});
    // The first texts are a fallback: a single hit from the steps above, headword hits included,
    // is enough to leave them out.
    if (related.empty())
        collect(parts.direction, {kFtxPartCollocation1, kFtxPartExample1, kFtxPartIdiom1});

    std::size_t length = 0;
    std::vector<std::uint32_t> shown;
    for (const FtxHit* hit : related) {
        // Later hits of an entry already shown are skipped, so the sub-item marked is that of its
        // first hit. Repeats still count towards kRelatedHitsMax, which is applied before this
        // loop.
        if (std::find(shown.begin(), shown.end(), hit->entry) != shown.end())
            continue;
        shown.push_back(hit->entry);
        FormatRequest request;
        request.flags |= kFormatMarkSubItem | kFormatDoNotRemember;
        // Sub-items are counted from 0 here, so a hit whose instance equals kFtxSubItemInstance
        // marks the first. FtxCollectHits has refused lower instances, which keeps the number from
        // being negative.
        request.subItem = hit->instance - static_cast<int>(kFtxSubItemInstance);
        const std::uint8_t direction = context.direction;
        length += EntrFormatView(
            context, request, hit->entry, out.data() + length, out.size() - length);
        context.direction = direction; // formatting follows each entry's direction
        // Stops when there is no room for more than the terminator.
        if (length + 1 >= out.size())
            break;
    }
    return length;
}
