/*
 * Decodes items of a relations container into id lists and word texts. ReadItem fetches an item's
 * bytes, and DecodeNode or RelReadWordItem walks them with a PackedFileCursor in flag order, so a
 * field is found only by reading those before it. RelReadNode builds on both: it decodes the node,
 * replaces reference lists by the lists they name, then reads the word items. Damaged input or
 * exhausted memory ends the decoding early but keeps what was already decoded.
 */
#include "engine/files/RelationNode.h"

#include "engine/files/LdContainer.h"
#include "engine/files/PackedFileCursor.h"

#include <algorithm>
#include <new>
#include <span>

namespace {

// Set on an id that another id follows; cleared before the id is stored.
constexpr std::uint32_t kIdMore = 0x80000000u;

struct ItemBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t length = 0;
};

ItemBytes ReadItem(LdContainer& container, std::uint32_t n)
{
    ItemBytes item;
    std::uint8_t kind = 0;
    item.data = LdReadEntry(n, container, &kind, &item.length);
    // A null item must carry length 0, so that the cursor built on it fails its first read and the
    // caller gets an empty result.
    if (!item.data)
        item.length = 0;
    return item;
}

// An id list: ids up to and including the first without bit 31, of which 2,048 are kept (bit 31
// cleared, ended by 0). A slot that already holds a list keeps it. False when the bytes end
// inside the list (what was read is kept).
bool TakeIdList(PackedFileCursor& cursor, std::unique_ptr<std::uint32_t[]>& slot)
{
    std::vector<std::uint32_t> ids;
    bool complete = false;
    std::uint32_t id = 0;
    while (cursor.ReadU32(id)) {
        // Ids past the limit are still read, so the cursor ends up behind the list and the next
        // list starts at the right place.
        if (ids.size() < kRelationMaxIds)
            ids.push_back(id & ~kIdMore);
        if ((id & kIdMore) == 0) {
            complete = true;
            break;
        }
    }
    if (!slot && !ids.empty()) {
        slot.reset(new (std::nothrow) std::uint32_t[ids.size() + 1]);
        if (slot) {
            std::copy(ids.begin(), ids.end(), slot.get());
            slot[ids.size()] = 0;
        }
    }
    return complete;
}

void DecodeNode(LdContainer& container, std::uint32_t n, RelationNode& node)
{
    const ItemBytes item = ReadItem(container, n);
    PackedFileCursor cursor(std::span<const std::uint8_t>(item.data.get(), item.length));
    std::uint16_t flags = 0;
    if (!cursor.ReadU16(flags))
        return;
    for (int slot = 0; slot < kRelationListCount; ++slot) {
        if ((flags & (1u << kRelationListBits[slot])) == 0)
            continue;
        // Where the next list starts is known only when this one was complete, so a cut list ends
        // the whole item.
        if (!TakeIdList(cursor, node.lists[slot]))
            return;
    }
}

} // namespace

RelationWordItem* RelReadWordItem(LdContainer& container, std::uint32_t id)
{
    auto word = std::unique_ptr<RelationWordItem>(new (std::nothrow) RelationWordItem);
    if (!word)
        return nullptr;
    try {
        const ItemBytes item = ReadItem(container, id & kRelationItemMask);
        PackedFileCursor cursor(std::span<const std::uint8_t>(item.data.get(), item.length));
        std::uint16_t flags = 0;
        if (!cursor.ReadU16(flags))
            return word.release();
        if ((flags & kWordItemHasKind) && !cursor.ReadU8(word->kind))
            return word.release();
        if (flags & kWordItemHasWord)
            cursor.UnpackText(
                word->word, word->word + sizeof(word->word), container.initialKeyClass);
        if (flags & kWordItemHasTranslation)
            cursor.UnpackText(word->translation, word->translation + sizeof(word->translation),
                container.secondClass);
        if (flags & kWordItemHasIds)
            TakeIdList(cursor, word->ids);
    } catch (const std::bad_alloc&) {
    }
    return word.release();
}

RelationNode* RelReadNode(LdContainer& container, std::uint32_t n)
{
    auto node = std::unique_ptr<RelationNode>(new (std::nothrow) RelationNode);
    if (!node)
        return nullptr;
    try {
        DecodeNode(container, n, *node);
        // A reference list is taken from the same list of the item it names, one level deep: a
        // list found there that is itself a reference is not followed (a ring of references
        // cannot loop).
        for (int slot = kRelationFirstReferenceSlot; slot <= kRelationLastReferenceSlot; ++slot) {
            auto& list = node->lists[slot];
            if (!list || (list[0] & kRelationReference) == 0)
                continue;
            RelationNode target;
            // An id of 0x40000005 names item 5. The list in the same slot of that item replaces
            // the reference, or leaves null when the item has none.
            DecodeNode(container, list[0] & kRelationItemMask, target);
            list = std::move(target.lists[slot]);
            if (list && (list[0] & kRelationReference))
                list.reset();
        }
        if (const std::uint32_t* ids = node->lists[kRelationWordSlot].get()) {
            // The stored list ends at its first 0, and the limit counts word items kept, not ids
            // tried.
            for (std::size_t i = 0; ids[i] != 0 && node->wordItems.size() < kRelationMaxWordItems;
                 ++i) {
                std::unique_ptr<RelationWordItem> word(RelReadWordItem(container, ids[i]));
                if (word)
                    node->wordItems.push_back(std::move(word));
            }
        }
    } catch (const std::bad_alloc&) {
    }
    return node.release();
}

void RelFreeNode(RelationNode* node)
{
    delete node;
}
