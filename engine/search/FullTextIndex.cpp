#include "engine/search/FullTextIndex.h"

#include "engine/dict/DictionarySet.h"
#include "engine/files/FtxFormat.h"
#include "engine/files/LdContainer.h"
#include "engine/search/DictContext.h"

#include <cstring>
#include <string>

namespace {

std::uint32_t Field(std::uint32_t word, unsigned shift, unsigned bits)
{
    return bits == 0 ? 0 : (word >> shift) & ((1u << bits) - 1);
}

} // namespace

void FtxDecodePostings(std::span<const std::uint32_t> words, std::uint16_t header196,
    const FtxDecodeTarget& target, std::vector<FtxHit>& out)
{
    const FtxWidths3 widths = FtxWidthsOf(header196);
    bool other = false;
    for (std::size_t i = 0; i + 1 < words.size() && words[i] != 0; i += 2) {
        const std::uint32_t a = words[i];
        const std::uint32_t b = words[i + 1];
        other = other || (a & kFtxOtherDirection) != 0;
        const std::uint32_t number = a & kFtxEntryMask;
        const std::uint32_t count = other ? target.counterpartCount : target.entryCount;
        if (number == 0 || number >= count || (other && target.counterpartSlot < 0))
            continue;
        FtxHit hit;
        hit.entry = EntryIdMake(other ? 1 - target.direction : target.direction,
            other ? target.counterpartSlot : target.slot, number);
        hit.part = static_cast<std::uint8_t>((a >> kFtxPartShift) & kFtxPartMask);
        hit.partClass = static_cast<std::uint8_t>((a >> kFtxClassShift) & kFtxClassMask);
        hit.instance = static_cast<std::int16_t>(Field(b, 0, widths.instance));
        hit.subIndex = static_cast<std::uint8_t>(Field(b, widths.instance, widths.subIndex));
        hit.position = static_cast<std::int16_t>(
            Field(b, widths.instance + widths.subIndex, widths.position));
        hit.flags = static_cast<std::uint8_t>(((b >> kFtxFlagShift) & kFtxFlagMask)
            | ((a & kFtxOtherDirection) ? kFtxHitOtherDirection : 0));
        if (hit.part == 0) {
            hit.part = hit.subIndex;
            hit.subIndex = 0;
        }
        out.push_back(hit);
    }
}

void FtxFilterHits(const DictContext& context, std::vector<FtxHit>& hits)
{
    const std::uint8_t kinds = (context.searchFlags & kSearchMorphology) ? 2 : 1;
    std::erase_if(hits, [&](const FtxHit& hit) {
        const std::uint8_t kind = hit.flags & kFtxHitKindMask;
        if (kind != 0 && (kind & kinds) == 0)
            return true;
        return context.partMask != 0
            && (context.partMask & (1u << FtxPartCategory(hit.part, hit.partClass))) == 0;
    });
}

int FtxCounterpartSlot(const DictionarySet& set, int direction, int slot)
{
    if (direction < 0 || direction > 1 || slot < 0 || slot >= kDictSlotsPerDirection)
        return -1;
    const DictionarySlot* own = &set.slots[direction * kDictSlotsPerDirection + slot];
    if (!own->kind)
        return -1;
    const std::string name(own->name, strnlen(own->name, sizeof(own->name)));
    const std::size_t underscore = name.rfind('_');
    const std::size_t start = underscore == std::string::npos ? 0 : underscore + 1;
    const std::string codes = name.substr(start);
    std::string reversed;
    if (codes.size() >= 5 && codes[2] == '-' && (codes.size() == 5 || codes[5] == '-'))
        reversed = codes.substr(3, 2) + "-" + codes.substr(0, 2) + codes.substr(5);
    else if (codes.size() >= 4 && codes.find('-') > 3)
        reversed = codes.substr(2, 2) + codes.substr(0, 2) + codes.substr(4);
    else
        return -1;
    reversed = name.substr(0, start) + reversed;
    for (int s = 0; s < kDictSlotsPerDirection; ++s) {
        const DictionarySlot* candidate = &set.slots[(1 - direction) * kDictSlotsPerDirection + s];
        if (candidate->kind
            && reversed
                == std::string(candidate->name, strnlen(candidate->name, sizeof(candidate->name))))
            return s;
    }
    return -1;
}

std::vector<FtxHit> FtxReadHits(
    DictionarySet& set, const DictContext& context, std::span<const std::uint32_t> ids)
{
    std::vector<FtxHit> hits;
    std::size_t lists = 0;
    for (const std::uint32_t id : ids) {
        if (lists == kFtxListsPerRead)
            break;
        const EntryIdParts parts = EntryIdDecode(id);
        if (parts.special || parts.slot >= kDictSlotsPerDirection)
            continue;
        DictionarySlot* slot = set.Slot(parts.direction, parts.slot);
        if (!slot || !slot->fullText || parts.number == 0)
            continue;
        std::vector<FtxHit> list;
        if (parts.number < slot->entryCount) {
            FtxHit head;
            head.entry = id;
            head.part = kFtxPartHeadword;
            list.push_back(head);
        }
        FtxDecodeTarget target;
        target.direction = parts.direction;
        target.slot = parts.slot;
        target.entryCount = slot->entryCount;
        target.counterpartSlot = FtxCounterpartSlot(set, parts.direction, parts.slot);
        if (const DictionarySlot* counterpart = target.counterpartSlot >= 0
                ? set.Slot(1 - parts.direction, target.counterpartSlot)
                : nullptr)
            target.counterpartCount = counterpart->entryCount;
        const std::vector<std::uint32_t> words = FtxReadPostingList(*slot->fullText, parts.number);
        FtxDecodePostings(words, slot->fullText->header196, target, list);
        FtxFilterHits(context, list);
        if (list.empty())
            continue;
        ++lists;
        hits.insert(hits.end(), list.begin(), list.end());
    }
    return hits;
}
