/*
 * Fetches one media item of an entry: the entry's id leads to its slot, the slot and `source` to a
 * container, and the container to the item by name or number. The language query beside it widens
 * the set's language code through TextAsciiToWide.
 */
#include "engine/doc/MediaAccess.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/files/LdContainer.h"
#include "engine/search/DictContext.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

LdContainer* SourceContainer(DictionarySet& set, const DictionarySlot& slot, int source)
{
    const auto media = [&set](std::uint8_t index) -> LdContainer* {
        // Index 0 means that the slot has no such media; the bound is tested before the table is
        // read.
        if (index == 0 || index >= kDictMediaTableSize || !set.media[index])
            return nullptr;
        return set.media[index]->container.get();
    };
    switch (source) {
    case kMediaOwnContainer:
        return slot.data.get();
    case kMediaPictures:
        return media(slot.pictureMedia);
    case kMediaSounds:
        return media(slot.soundMedia);
    default:
        return nullptr;
    }
}

} // namespace

int DictReadMediaItem(DictContext& context, std::uint32_t id, const char* name,
    std::uint32_t number, std::span<std::uint8_t> out, int source, std::size_t* length)
{
    if (length)
        *length = 0;
    DictionarySet* set = DictGetSet(context.setIndex);
    const DictionarySlot* slot = EntryIdSlot(set, id);
    LdContainer* container = slot ? SourceContainer(*set, *slot, source) : nullptr;
    if (!container || (out.empty() && !length))
        return 0;
    // A name takes precedence: its first match replaces the `number` passed in.
    if (name) {
        std::array<std::uint32_t, kLdMaxItemsFound> items {};
        if (LdFindEntry(name, *container, 0, items, nullptr) <= 0)
            return 0;
        number = items[0];
    }
    std::uint8_t kind = 0;
    std::size_t itemLength = 0;
    // Read whole, then cut to the caller's buffer: a large item is still typed by its first byte.
    const std::unique_ptr<std::uint8_t[]> item(LdReadEntry(number, *container, &kind, &itemLength));
    // An empty item counts as missing, since its type would be its first byte.
    if (!item || itemLength == 0)
        return 0;
    if (length)
        *length = itemLength;
    // A 10-byte item read into 4 bytes copies 4 while `length` says 10.
    std::copy_n(item.get(), std::min(itemLength, out.size()), out.data());
    return item[0];
}

char16_t* TextAsciiToWide(std::span<char16_t> out, const char* text)
{
    if (out.empty())
        return nullptr;
    std::size_t at = 0;
    // One place stays free for the terminator, so room for 4 takes 3 characters. The unsigned cast
    // keeps a byte such as 0xE9 at 0x00E9 instead of extending its sign.
    for (const char* p = text ? text : ""; *p && at + 1 < out.size(); ++p)
        out[at++] = static_cast<unsigned char>(*p);
    out[at] = 0;
    return out.data() + at;
}

void DictGetSourceLang(const DictContext& context, std::span<char16_t> out)
{
    const DictionarySet* set = DictGetSet(context.setIndex);
    TextAsciiToWide(out, set ? (context.direction ? set->lang2 : set->lang1) : "");
}
