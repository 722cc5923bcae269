/*
 * Serialises relation items and word items to bytes and packs finished items into a container.
 * Both item writers emit a 16-bit flag word telling which optional parts are present, then those
 * parts in a fixed order, so the flags and the order of the appends must stay in step. An id list
 * that cannot be encoded makes the whole item fail with the list writer's message.
 */
#include "tools/relwriter/RelationWriter.h"

#include "engine/files/DataFileFormat.h"
#include "tools/entrywriter/IdListWriter.h"
#include "tools/entrywriter/PackedField.h"

namespace {

constexpr std::uint8_t kRelationItemKind = 1;

using Bytes = std::vector<std::uint8_t>;

void AppendU16(Bytes& out, std::uint16_t value)
{
    // Low byte first: 0x1234 is stored as 34 12.
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void AppendText(Bytes& out, const std::string& text, int initialClass)
{
    const Bytes packed = PackField(text, initialClass);
    out.insert(out.end(), packed.begin(), packed.end());
}

} // namespace

Expected<Bytes, std::string> WriteRelationItem(const RelationSourceItem& item)
{
    std::uint16_t flags = 0;
    // The test is on the optional, not on the list's size, so an empty list that is present still
    // sets its bit.
    for (int slot = 0; slot < kRelationListCount; ++slot)
        if (item.lists[slot])
            flags |= static_cast<std::uint16_t>(1u << kRelationListBits[slot]);
    Bytes out;
    AppendU16(out, flags);
    std::string error;
    for (const auto& list : item.lists)
        if (list && !AppendIdList(out, *list, error))
            return Unexpected(error);
    return out;
}

Expected<Bytes, std::string> WriteWordItem(
    const WordSourceItem& item, int keyClass, int secondClass)
{
    Bytes out;
    AppendU16(out,
        static_cast<std::uint16_t>((item.kind ? kWordItemHasKind : 0)
            | (item.word ? kWordItemHasWord : 0) | (item.translation ? kWordItemHasTranslation : 0)
            | (item.ids ? kWordItemHasIds : 0)));
    if (item.kind)
        out.push_back(*item.kind);
    if (item.word)
        AppendText(out, *item.word, keyClass);
    if (item.translation)
        AppendText(out, *item.translation, secondClass);
    std::string error;
    if (item.ids && !AppendIdList(out, *item.ids, error))
        return Unexpected(error);
    return out;
}

Expected<Bytes, std::string> BuildRelationContainer(
    const std::vector<Bytes>& items, LdBuildOptions options)
{
    std::vector<LdBuildItem> built(items.size());
    for (std::size_t n = 0; n < items.size(); ++n)
        built[n].data = items[n];
    // These two settings replace whatever the caller put there; options is a copy, so the caller's
    // own object is unchanged.
    options.defaultKind = kRelationItemKind;
    options.itemsWithoutKind = static_cast<std::uint32_t>(items.size());
    return LdBuild(built, options);
}
