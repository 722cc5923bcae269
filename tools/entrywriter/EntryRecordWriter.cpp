/*
 * Turns entries given as plain structures into packed records and builds a whole dictionary from
 * them. RecordWriter checks an entry against the limits of the format while it writes, and notes
 * the position, length and flags of each packed text. BuildEntryDictionary writes the title as
 * item 0 and the entries after it, then hands the items to LdBuild with a callback that scrambles
 * the noted fields. The presence of an optional text or list is stored in flag bytes written ahead
 * of the data, so flags and data must follow the same order.
 */
#include "tools/entrywriter/EntryRecordWriter.h"

#include "engine/files/DataFileFormat.h"
#include "tools/entrywriter/IdListWriter.h"
#include "tools/entrywriter/PackedField.h"

#include <memory>

namespace {

using WriteResult = Expected<EntryRecordBytes, std::string>;

// Writes one record. The bytes are appended as the checks go along, so a failed Write leaves a
// partial record, and Take is meant for after a successful one. The classes are held by reference
// and must outlive the writer.
class RecordWriter {
public:
    explicit RecordWriter(const EntryWriterClasses& classes)
        : m_classes(classes)
    {
        // Bits 0 and 1 of classFlags choose the class for a part's second and third field groups.
        // With classFlags 1, the second group uses secondClass and the third keyClass.
        m_thirdClass = (classes.classFlags & 1) ? classes.secondClass : classes.keyClass;
        m_fourthClass = (classes.classFlags & 2) ? classes.secondClass : classes.keyClass;
    }

    bool Write(const EntrySource& entry)
    {
        if (entry.parts.empty() || entry.parts.size() > kEntryMaxParts)
            return Fail("an entry has 1 to 4 parts");
        if (entry.groups.size() > kEntryGroupCountMask)
            return Fail("an entry has at most 4095 groups");
        if (entry.extra && *entry.extra > kEntryExtraMask)
            return Fail("the extra value is 0-7");
        // One 16-bit word holds the group count in its low bits, the part count less one above it,
        // and the flag for the extra byte. Two parts are therefore stored as 1, and zero parts
        // could not be expressed.
        auto head = static_cast<std::uint16_t>(entry.groups.size()
            | ((entry.parts.size() - 1) << kEntryPartCountShift)
            | (entry.extra ? kEntryHasExtra : 0));
        U16(head);
        if (entry.extra)
            U8(*entry.extra);
        // Fields of the parts are noted with group number 0; those of a group carry the group's
        // index, cut to the bits of the mask.
        m_fieldFlags = 0;
        for (const EntrySourcePart& part : entry.parts)
            if (!Part(part, PartFlags(part)))
                return false;
        for (std::size_t g = 0; g < entry.groups.size(); ++g) {
            m_fieldFlags = static_cast<unsigned>(g) & kFieldGroupFlagMask;
            if (!Group(entry.groups[g]))
                return false;
        }
        return true;
    }

    EntryRecordBytes Take() { return std::move(m_out); }
    const std::string& Error() const { return m_error; }

private:
    bool Fail(std::string why)
    {
        m_error = std::move(why);
        return false;
    }

    void U8(std::uint8_t value) { m_out.bytes.push_back(value); }

    void U16(std::uint16_t value)
    {
        U8(static_cast<std::uint8_t>(value));
        U8(static_cast<std::uint8_t>(value >> 8));
    }

    void U32(std::uint32_t value)
    {
        const std::size_t at = m_out.bytes.size();
        m_out.bytes.resize(at + 4);
        StoreLe32(m_out.bytes.data() + at, value);
    }

    void Field(const std::string& text, int initialClass, unsigned extraFlags = 0)
    {
        const std::vector<std::uint8_t> packed = PackField(text, initialClass);
        // The position is taken before the bytes are appended, so it is the field's start, counted
        // from the start of the record. The length is that of the packed form, not of the text.
        m_out.fields.push_back({static_cast<std::uint32_t>(m_out.bytes.size()),
            static_cast<std::uint32_t>(packed.size()), m_fieldFlags | extraFlags});
        m_out.bytes.insert(m_out.bytes.end(), packed.begin(), packed.end());
    }

    // Writes a mask byte, then the texts that are present. Bits count from the start of the group,
    // not of the array: with first 4 and texts 4 and 6 present, the mask is 1 + 4 = 5. A group can
    // have at most eight texts.
    template <std::size_t N>
    void FieldGroup(const std::array<std::optional<std::string>, N>& texts, std::size_t first,
        std::size_t count, int initialClass)
    {
        std::uint8_t mask = 0;
        for (std::size_t i = 0; i < count; ++i)
            if (texts[first + i])
                mask |= static_cast<std::uint8_t>(1u << i);
        U8(mask);
        for (std::size_t i = 0; i < count; ++i)
            if (texts[first + i])
                Field(*texts[first + i], initialClass);
    }

    bool IdList(const std::vector<std::uint32_t>& ids)
    {
        return AppendIdList(m_out.bytes, ids, m_error);
    }

    // Tests whether a text is set, not whether it has characters, so a set but empty text still
    // counts as present.
    static bool AnyOf(const EntrySourcePart& part, int first, int count)
    {
        for (int i = first; i < first + count; ++i)
            if (part.texts[static_cast<std::size_t>(i)])
                return true;
        return false;
    }

    static std::uint8_t PartFlags(const EntrySourcePart& part)
    {
        std::uint8_t flags = 0;
        if (AnyOf(part, 0, kHeadFieldCount))
            flags |= kPartHeadFields;
        if (AnyOf(part, kSecondFieldFirst, kSecondFieldCount))
            flags |= kPartSecondFields;
        if (AnyOf(part, kThirdFieldFirst, kThirdFieldCount))
            flags |= kPartThirdFields;
        if (part.ids[0] || part.ids[1] || part.value)
            flags |= kPartLists;
        return flags;
    }

    // The flags are written here and not in PartBody, because a group's sub-part shares its flag
    // byte with the group's own bits.
    bool Part(const EntrySourcePart& part, std::uint8_t flags)
    {
        U8(flags);
        return PartBody(part, flags);
    }

    bool PartBody(const EntrySourcePart& part, std::uint8_t flags)
    {
        if (flags & kPartHeadFields)
            FieldGroup(part.texts, 0, kHeadFieldCount, m_classes.keyClass);
        if (flags & kPartSecondFields)
            FieldGroup(part.texts, kSecondFieldFirst, kSecondFieldCount, m_thirdClass);
        if (flags & kPartThirdFields)
            FieldGroup(part.texts, kThirdFieldFirst, kThirdFieldCount, m_fourthClass);
        if ((flags & kPartLists) == 0)
            return true;
        U8(static_cast<std::uint8_t>((part.ids[0] ? kPartListFirstIds : 0)
            | (part.ids[1] ? kPartListSecondIds : 0) | (part.value ? kPartListValue : 0)));
        // The two id lists come first and the value last. AppendIdList puts its reason for a
        // failure in m_error, so false is simply passed on.
        for (const auto& ids : part.ids)
            if (ids && !IdList(*ids))
                return false;
        if (part.value)
            U32(*part.value);
        return true;
    }

    bool Translation(const EntrySourceTranslation& record, int blockClass)
    {
        if (record.pairs.size() > 255)
            return Fail("a translation record holds at most 255 pairs");
        // The count byte may be left out only for exactly one pair. No pairs, or two and more,
        // force it even when the source does not ask for it.
        const bool countByte = record.countByte || record.pairs.size() != 1;
        U8(static_cast<std::uint8_t>((countByte ? kTranslationHasCount : 0)
            | (record.fields[0] ? kTranslationFirstField : 0)
            | (record.fields[1] ? kTranslationSecondField : 0)));
        if (countByte)
            U8(static_cast<std::uint8_t>(record.pairs.size()));
        for (const auto& field : record.fields)
            if (field)
                Field(*field, blockClass);
        for (const auto& [first, second] : record.pairs) {
            // The two sides of a pair have fixed classes, whereas the record's own fields above
            // follow the class of the block.
            Field(first, m_classes.keyClass);
            Field(second, m_classes.secondClass);
        }
        return true;
    }

    bool Sense(const EntrySourceSense& block, bool second)
    {
        const int blockClass = second ? m_classes.secondClass : m_classes.keyClass;
        const bool fixed = m_classes.fixedListLength != 0;
        // The first field has two source forms, and fixedListLength decides which is allowed: a
        // list when it is not 0, a single text when it is 0. Filling the other form is refused, so
        // that no text is silently dropped.
        if (fixed ? block.fields[0].has_value() : !block.firstFieldList.empty())
            return Fail("the bit-0 field is a list exactly when header 131 is not 0");
        const bool hasFirst = fixed ? !block.firstFieldList.empty() : block.fields[0].has_value();
        std::uint8_t flags
            = (hasFirst ? kSenseFirstField : 0) | (block.fields[1] ? kSenseSecondField : 0);
        // Each sub-list has its own bit, with sub-list k at kSenseSubListShift + k. An empty
        // sub-list that is set still gets its bit.
        for (int k = 0; k < kSubListCount; ++k)
            if (block.subLists[k])
                flags |= static_cast<std::uint8_t>(1u << (kSenseSubListShift + k));
        U8(flags);
        if (hasFirst) {
            if (fixed) {
                // No count is stored for this list, so its length must equal the one in the
                // classes.
                if (block.firstFieldList.size() != m_classes.fixedListLength)
                    return Fail("the first field list holds as many texts as header 131 says");
                for (const std::string& text : block.firstFieldList)
                    Field(text, blockClass, kFieldFlagKeyB);
            } else {
                Field(*block.fields[0], blockClass, kFieldFlagKeyB);
            }
        }
        if (block.fields[1])
            Field(*block.fields[1], blockClass);
        for (int k = 0; k < kSubListCount; ++k) {
            if (!block.subLists[k])
                continue;
            const EntrySourceSubList& list = *block.subLists[k];
            // The kind depends on the block, the sub-list's index and the fixed length. It decides
            // whether records or texts follow and whether a count precedes them.
            const int kind = EntrySubListKind(second, k, m_classes.fixedListLength);
            if (kind == kSubListTranslations) {
                if (list.translations.size() > 255)
                    return Fail("a sub-list holds at most 255 records");
                U8(static_cast<std::uint8_t>(list.translations.size()));
                for (const EntrySourceTranslation& record : list.translations)
                    if (!Translation(record, blockClass))
                        return false;
                continue;
            }
            // A fixed list is written without a count, so a wrong number of texts would shift
            // everything after it.
            if (kind == kSubListFixed && list.texts.size() != m_classes.fixedListLength)
                return Fail("a fixed sub-list holds as many texts as header 131 says");
            if (kind == kSubListCounted) {
                if (list.texts.size() > 255)
                    return Fail("a sub-list holds at most 255 texts");
                U8(static_cast<std::uint8_t>(list.texts.size()));
            }
            for (const std::string& text : list.texts)
                Field(text, blockClass);
        }
        return true;
    }

    bool Group(const EntrySourceGroup& group)
    {
        const std::uint8_t subFlags = group.subPart ? PartFlags(*group.subPart) : 0;
        // A sub-part has no presence bit of its own. With no flags set it would look the same as a
        // group without one, so it is refused.
        if (group.subPart && subFlags == 0)
            return Fail("a sub-part stores at least one text or list");
        U8(static_cast<std::uint8_t>(subFlags | (group.senses[0] ? kGroupSenseFirst : 0)
            | (group.senses[1] ? kGroupSenseSecond : 0)
            | (group.relations[0] ? kGroupRelationFirst : 0)
            | (group.relations[1] ? kGroupRelationSecond : 0)));
        if (group.subPart && !PartBody(*group.subPart, subFlags))
            return false;
        // Both senses come before both relations. In each pair, index 0 uses the key class and
        // index 1 the second class.
        for (int b = 0; b < 2; ++b)
            if (group.senses[b] && !Sense(*group.senses[b], b == 1))
                return false;
        for (int b = 0; b < 2; ++b)
            if (group.relations[b])
                FieldGroup(*group.relations[b], 0, kRelationTextCount,
                    b == 1 ? m_classes.secondClass : m_classes.keyClass);
        return true;
    }

    const EntryWriterClasses& m_classes;
    int m_thirdClass = 0;
    int m_fourthClass = 0;
    unsigned m_fieldFlags = 0;
    EntryRecordBytes m_out;
    std::string m_error;
};

} // namespace

WriteResult WriteEntryRecord(const EntrySource& entry, const EntryWriterClasses& classes)
{
    RecordWriter writer(classes);
    if (!writer.Write(entry))
        return Unexpected(writer.Error());
    return writer.Take();
}

Expected<std::vector<std::uint8_t>, std::string> BuildEntryDictionary(const EntrySource& title,
    const std::vector<EntryDictionaryItem>& entries, LdBuildOptions options)
{
    // Filled by position, so the order must match the declaration of EntryWriterClasses.
    const EntryWriterClasses classes {
        options.keyClass, options.secondClass, options.fixedListLength, options.classFlags};
    // One item more than there are entries: item 0 is the title and item n is entries[n - 1]. With
    // 3 entries there are 4 items.
    std::vector<LdBuildItem> items(entries.size() + 1);
    std::vector<std::vector<ScrambledField>> fields(items.size());
    for (std::size_t n = 0; n < items.size(); ++n) {
        auto record = WriteEntryRecord(n == 0 ? title : entries[n - 1].entry, classes);
        if (!record)
            return Unexpected("entry " + std::to_string(n) + ": " + record.error());
        if (n > 0)
            items[n].headword = entries[n - 1].headword;
        items[n].data = std::move(record->bytes);
        // Stored under the same index as the item, because the callback below finds the fields by
        // item number.
        fields[n] = std::move(record->fields);
    }
    options.itemsWithoutKind = static_cast<std::uint32_t>(items.size());
    const std::string keyA = options.keyStringA;
    const std::string keyB = options.keyStringB;
    // The scrambling depends on the record's offset, which LdBuild passes in, so it is done from
    // this callback and not in the loop above. It replaces any sealItem set by the caller. The
    // lambda refers to local variables and may run only while LdBuild is running.
    options.sealItem = [&](std::uint32_t n, std::uint32_t offset, std::span<std::uint8_t> bytes) {
        ScrambleRecord(bytes, fields[n], keyA.empty() ? nullptr : keyA.c_str(),
            keyB.empty() ? nullptr : keyB.c_str(), offset);
    };
    return LdBuild(items, options);
}
