/*
 * Builds the text shown for a group of full-text hits. TessilFormatHitEntry decodes the id, takes
 * the slot's view and asks HitTemplateFor for a template fitted to the hit type; without one it
 * leaves the work to FtxFormatHitEntry. Otherwise it walks the group's hits, reads the records of
 * the entries concerned and lets ExpandHit append through the shared EntrOutput, whose out pointer
 * marks how far the buffer is filled.
 */
#include "comserver/server/HitEntry.h"

#include "engine/dict/DictDescription.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/TemplateExpansion.h"
#include "engine/files/EntryRecord.h"

#include <algorithm>
#include <string_view>

namespace {

// The code letters of the full-text fields that have one.
constexpr std::string_view kHitLetters = "#nNuUcCxXiIdD";
constexpr int kHitTemplateCode = '@';
constexpr int kEntryWindowView = 2;

// A type below 0x20 is a field number and is mapped by FtxFieldCode; a larger one must itself be
// one of the known letters. 0 means that the type has no letter.
int CodeOfType(std::uint32_t type)
{
    if (type < 0x20)
        return FtxFieldCode(int(type));
    return kHitLetters.find(char(type)) != std::string_view::npos ? int(type) : 0;
}

// Writes the template for one hit: literal runs as they stand, each field code through the
// view's template of that code for the row and attribute.
void ExpandHit(EntrOutput& state, const std::string& templ, const EntryRecord& record, int row,
    int attribute)
{
    const char* cursor = templ.c_str();
    while (cursor && *cursor) {
        int stop = kTemplateAtEnd;
        state.out = EntrParseTemplateText(&stop, state.out, state.end, cursor, true);
        if (stop == kTemplateAtCode) {
            // A code mark that ends the template has no letter to expand, and stepping two units
            // on would pass the terminator.
            if (!cursor[1])
                break;
            const char code = cursor[1];
            cursor += 2;
            state.out = EntrExpandHitFields(state, std::string_view(&code, 1), record, row, attribute);
        } else if (stop == kTemplateAtEnd) {
            break;
        } else {
            // Conditions do not apply to a hit: their marks are passed over.
            cursor += cursor[1] ? 2 : 1;
        }
    }
}

} // namespace

std::string HitTemplateFor(const DictView* view, std::uint32_t type)
{
    const char* templ = view ? DictFindTemplate(view, kSectionItem, kHitTemplateCode) : nullptr;
    if (!templ)
        return {};
    std::string copy(templ);
    const std::size_t at = copy.find('@');
    if (at == std::string::npos)
        return copy;
    // With the template "a@b", a type whose code is 'n' gives "anb" and a type without a code
    // gives "a".
    if (const int code = CodeOfType(type))
        copy[at] = char(code);
    else
        copy.resize(at);
    return copy;
}

std::size_t TessilFormatHitEntry(LookupContext& context, std::uint32_t id, std::span<char16_t> out)
{
    if (out.empty())
        return 0;
    // Terminated first, so the returns of 0 below leave an empty string.
    out[0] = 0;
    const EntryIdParts parts = EntryIdDecode(id);
    DictionarySlot* slot = EntryIdSlot(DictGetSet(context.setIndex), id);
    const std::uint32_t group = (id >> kEntrySpecialGroupShift) & kEntrySpecialGroupMask;
    if (!parts.special || !slot || !slot->data || !context.hits
        || group >= std::uint32_t(std::min(context.groupCount, kHitGroupMax)))
        return 0;
    const DictView* view
        = slot->views[DictGetSlotView(context.setIndex, parts.direction, parts.slot, kEntryWindowView)];
    if (!view)
        return 0;
    const std::uint32_t type = id & kEntrySpecialFieldMask;
    const std::string templ = HitTemplateFor(view, type);
    if (templ.empty())
        return FtxFormatHitEntry(context, id, out.data(), out.size(), 0);
    const int code = CodeOfType(type);
    context.lastId = id;

    EntrOutput state;
    state.view = view;
    EntrBeginOutput(state, context, out.data(), out.size());
    const HitGroup& hits = context.groups[group];
    EntryRecordPtr record;
    std::uint32_t recordEntry = 0;
    int lastRow = -1;
    int lastAttribute = -1;
    // latestHit is inclusive. The walk also ends at the table's capacity or at a zero entry, so
    // recordEntry's initial 0 matches no hit.
    for (std::size_t i = hits.firstHit;
         i <= hits.latestHit && i < context.hitCapacity && context.hits[i].entry; ++i) {
        const FtxHit& hit = context.hits[i];
        const EntryIdParts at = EntryIdDecode(hit.entry);
        // Types with a letter are compared by letter, so field numbers that share it count as one
        // type; the others need the exact number.
        const bool ofType = code ? FtxFieldCode(hit.part) == code : hit.part == type;
        if (at.special || at.direction != parts.direction || at.slot != parts.slot || !ofType
            || hit.instance < 0 || !EntryIdInRange(*slot, at.number))
            continue;
        const int row = hit.instance - kSubItemNumberOffset;
        const int attribute = hit.subIndex;
        // A change of entry reads a new record and skips the repeat test, since the same row
        // number in another entry is a different row.
        if (hit.entry != recordEntry) {
            record.reset(EntrRead(*slot->data, at.number, kEntrReadAll));
            recordEntry = hit.entry;
        } else if (row == lastRow && attribute == lastAttribute) {
            continue; // the same row and attribute as the hit before
        }
        lastRow = row;
        lastAttribute = attribute;
        if (record)
            ExpandHit(state, templ, *record, row, attribute);
    }
    if (state.out < state.end)
        *state.out = 0;
    return std::size_t(state.out - out.data());
}
