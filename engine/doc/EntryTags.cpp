/*
 * Parses the attribute pairs of a mark-up tag and acts on them, either as a link to an entry or as
 * a morphology query. EntrReadTag fills an EntryTag, and the other functions look their attributes
 * up in it by exact name. Link resolution starts from the entry the context stands on, so the same
 * tag can lead to different entries in different contexts. Queries are turned into a TabFilter
 * through two small tables and handed to MorphWordTabs together with the word.
 */
#include "engine/doc/EntryTags.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/morph/MorphTables.h"
#include "engine/search/DictContext.h"
#include "engine/search/MorphologySearch.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"

#include <array>
#include <charconv>
#include <cstring>

namespace {

struct AttributeValue {
    int code;
    const char* value;
    std::uint32_t bits;
};

constexpr int kMorfAttrPartOfSpeech = 2;
constexpr int kMorfAttrAuxiliary = 3;
// The position in this table plus one is the attribute's code, and kMorfValues and the two
// constants above use those codes. Reordering the names would therefore attach the values to the
// wrong attributes.
constexpr std::array<const char*, 5> kMorfAttributes {"wrd", "pos", "aux", "ref", "sep"};
constexpr std::array<AttributeValue, 11> kMorfValues {{
    {2, "m", 2},
    {2, "f", 4},
    {2, "n", 8},
    {3, "a", 1},
    {3, "e", 2},
    {3, "ae", 3},
    {3, "ea", 4},
    {4, "1", 16},
    {4, "0", 32},
    {5, "1", 64},
    {5, "0", 128},
}};

bool IsEnd(char16_t c)
{
    return c == 0 || c == kTagEnd;
}

// The slot and direction of the entry the context stands on.
EntryIdParts CurrentPlace(const DictContext& context)
{
    // Without a current entry the last id serves. When both are zero the id carries no direction,
    // so the context's own is taken.
    const std::uint32_t current = context.currentEntry ? context.currentEntry : context.lastId;
    EntryIdParts parts = EntryIdDecode(current);
    if (!current)
        parts.direction = context.direction;
    return parts;
}

} // namespace

// Each round reads one name, an optional value and one separator, so stray separators are passed
// over and a pair without a name is dropped. For num=12;x="a;b" the pairs are num with 12 and x
// with a;b, since a separator inside quotes belongs to the value. The end code and NUL stop the
// reading even inside quotes.
std::size_t EntrReadTag(std::u16string_view text, EntryTag& tag)
{
    tag.pairs.clear();
    std::size_t at = !text.empty() && text[0] == kTagStart ? 1 : 0;
    while (at < text.size() && !IsEnd(text[at])) {
        std::u16string name;
        std::u16string value;
        while (at < text.size() && !IsEnd(text[at]) && text[at] != u'=' && text[at] != u';'
            && text[at] != u',')
            name += text[at++];
        if (at < text.size() && text[at] == u'=') {
            ++at;
            const bool quoted = at < text.size() && text[at] == u'"';
            at += quoted ? 1 : 0;
            while (at < text.size() && !IsEnd(text[at])) {
                if (quoted && text[at] == u'"') {
                    // Inside quotes a doubled quote stands for one.
                    if (at + 1 >= text.size() || text[at + 1] != u'"')
                        break;
                    // Steps onto the second quote of the doubled pair, which the append below then
                    // copies as a single one.
                    ++at;
                } else if (!quoted && (text[at] == u';' || text[at] == u',')) {
                    break;
                }
                value += text[at++];
            }
            if (quoted && at < text.size() && text[at] == u'"')
                ++at;
        }
        if (at < text.size() && (text[at] == u';' || text[at] == u','))
            ++at;
        // Pairs past the maximum are still parsed, just not stored, so the returned position is
        // right for a tag of any length.
        if (!name.empty() && tag.pairs.size() < kTagPairsMax)
            tag.pairs.emplace_back(
                EngineTextFromWide(name, kTagNameMax), EngineTextFromWide(value, kTagValueMax));
    }
    if (at < text.size() && text[at] == kTagEnd)
        ++at;
    return at;
}

// The pointer leads into the tag's own string, so it holds only while the tag lives and its pairs
// are unchanged.
const char* EntrTagAttr(const EntryTag& tag, const char* name)
{
    for (const auto& [key, value] : tag.pairs) {
        if (name && key == name)
            return value.c_str();
    }
    return nullptr;
}

// The first attribute present decides: a "num" that is malformed or out of range gives 0 even when
// the tag also holds "dic" or "ent".
std::uint32_t DocResolveLinkTarget(const EntryTag& tag, DictContext& context)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set)
        return 0;
    const EntryIdParts current = CurrentPlace(context);
    if (const char* number = EntrTagAttr(tag, "num")) {
        std::uint32_t value = 0;
        const char* end = number + std::strlen(number);
        const std::uint32_t id = EntryIdMake(current.direction, current.slot, 0);
        DictionarySlot* slot = EntryIdSlot(set, id);
        if (std::from_chars(number, end, value).ec != std::errc() || !slot
            || !EntryIdInRange(*slot, value))
            return 0;
        return EntryIdMake(current.direction, current.slot, value);
    }
    if (const char* dictionary = EntrTagAttr(tag, "dic")) {
        int direction = current.direction;
        // The sign picks the direction and is stripped before the number is read, as from_chars
        // takes no plus sign. "-3" means slot 3 of direction 1, "+3" slot 3 of direction 0, and
        // "3" slot 3 of the current entry's direction. "--3" still leaves -3, which the range test
        // refuses.
        if (*dictionary == '+' || *dictionary == '-')
            direction = *dictionary++ == '-' ? 1 : 0;
        int slotNumber = 0;
        const char* end = dictionary + std::strlen(dictionary);
        if (std::from_chars(dictionary, end, slotNumber).ec != std::errc() || slotNumber < 0
            || slotNumber >= kDictSlotsPerDirection)
            return 0;
        const DictionarySlot* slot = set->Slot(direction, slotNumber);
        return slot && slot->kind ? EntryIdMake(direction, slotNumber, kEntryDictionaryItself) : 0;
    }
    if (const char* headword = EntrTagAttr(tag, "ent")) {
        std::vector<std::uint32_t> ids;
        // Searches in the context's direction, not in that of the current entry as the two cases
        // above do, and takes the first of several matches.
        SlotsFindWord(context, kSlotsAll, context.direction ? 1 : 0, 0, headword, ids);
        return ids.empty() ? 0 : ids.front();
    }
    return 0;
}

int MorfQueryFromTag(const EntryTag& tag, DictContext& context, int direction, TableContext& out)
{
    const char* word = EntrTagAttr(tag, "wrd");
    if (!DictGetSet(context.setIndex) || !word || !*word)
        return 0;
    const TabFilter filter = MorfFilterFromTag(tag);
    return MorphWordTabs(context, direction ? 1 : 0, word, &filter, out);
}

TabFilter MorfFilterFromTag(const EntryTag& tag)
{
    // Each attribute keeps its own field: the values of "pos" and "aux" share bits.
    TabFilter filter;
    // Repeated "pos" values add up, so "m" and "f" give 2 | 4 = 6, while the last "aux" replaces
    // earlier ones. "ref" 1 with "sep" 0 gives options 16 | 128 = 144. "wrd" and unknown names
    // have no value bits and change nothing.
    for (const auto& [name, value] : tag.pairs) {
        const int code = MorfAttrCode(name.c_str());
        // The largest value in the table is 128, so the cast to eight bits loses nothing; a larger
        // one would be cut here.
        const auto bits = static_cast<std::uint8_t>(MorfAttrValueBits(code, value.c_str()));
        if (code == kMorfAttrPartOfSpeech)
            filter.classMask |= bits;
        else if (code == kMorfAttrAuxiliary)
            filter.third = bits;
        else
            filter.options |= bits;
    }
    return filter;
}

int MorfAttrCode(const char* name)
{
    for (std::size_t i = 0; i < kMorfAttributes.size(); ++i) {
        if (name && std::strcmp(name, kMorfAttributes[i]) == 0)
            return static_cast<int>(i) + 1;
    }
    return 0;
}

std::uint32_t MorfAttrValueBits(int code, const char* value)
{
    for (const AttributeValue& entry : kMorfValues) {
        if (entry.code == code && value && std::strcmp(entry.value, value) == 0)
            return entry.bits;
    }
    return 0;
}
