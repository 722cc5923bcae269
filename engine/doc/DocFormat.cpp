/*
 * Produces entry mark-up by running dictionary entries, help pages, tips and plain lines through
 * the templates of a view. Help and text lines set up an output state over the caller's buffer
 * with Begin, append to it, and end with Finish, which terminates the text and measures it.
 * Dictionary entries go through EntrFormatView with a request instead. The help functions share
 * the current language pack: its help container, its views and its histories of pages and tips.
 * The formatting functions empty the buffer before they look anything up, so a failed lookup
 * leaves an empty string and the length 0.
 */
#include "engine/doc/DocFormat.h"

#include "engine/dict/DictDescription.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/FieldCodes.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/doc/ResultTree.h"
#include "engine/files/EntryRecord.h"
#include "engine/files/LdContainer.h"
#include "engine/search/DictContext.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

inline constexpr int kLineTemplate = 108;
inline constexpr int kEmptyLineTemplate = 112;
inline constexpr char kTextLinesView[] = "lic";
inline constexpr char kHelpView[] = "$help";
inline constexpr char kTipsItem[] = "tips";
inline constexpr char kContentsItem[] = "contents";
inline constexpr int kTipFromDictionary = 2; // bit of the tip number

using Record = EntryRecordPtr;

// The length is the distance the output position has moved from the start of the buffer; the
// terminator is not counted.
std::size_t Finish(EntrOutput& state, std::span<char16_t> out)
{
    *state.out = 0;
    return static_cast<std::size_t>(state.out - out.data());
}

// A null view is an accepted argument, so callers pass the result of a view lookup straight in. On
// false the output position has not been set up, and the caller must return without calling
// Finish.
bool Begin(EntrOutput& state, const DictView* view, std::span<char16_t> out)
{
    if (out.empty())
        return false;
    out[0] = 0;
    if (!view)
        return false;
    state.view = view;
    const LookupContext plain;
    EntrBeginOutput(state, plain, out.data(), out.size());
    return true;
}

// The pointer goes into the view's own string and holds only while that layout is unchanged; null
// means the view has no such layout.
const char* LayoutOf(const DictView* view, int layout)
{
    const auto& text = view->layouts[layout];
    return text ? text->c_str() : nullptr;
}

// A pack whose help container did not open counts as no pack, so the callers need a single null
// test for both cases.
LanguagePack* HelpPack()
{
    LanguagePack* pack = DocLanguagePack(DocCurrentLanguage());
    return pack && pack->help.errorCode == kLdOpenOk ? pack : nullptr;
}

// The help item of that key, read whole; null when it is missing.
Record HelpItem(LanguagePack& pack, const char* key)
{
    std::array<std::uint32_t, kLdMaxItemsFound> items {};
    // Of several items found under the key the first is used; zero and negative results both count
    // as missing.
    if (LdFindEntry(key, pack.help, 0, items, nullptr) <= 0)
        return nullptr;
    return Record(EntrRead(pack.help, items[0], kEntrReadAll));
}

const DictView* HelpView(const LanguagePack* pack)
{
    return pack ? DictFindView(pack->views, kHelpView, false) : nullptr;
}

// The heading parts through the head layout, then every sub-item through the sense layout.
void FormatRecord(EntrOutput& state, const EntryRecord& record)
{
    // The number passed is a part index in this loop and a sub-item index in the next; the kind
    // given last tells FormatEntry which of the two it is.
    for (int part = 0; part < record.partCount; ++part)
        FormatEntry(state, LayoutOf(state.view, kLayoutHead), record, part, 0, kPartKindHeading);
    for (std::size_t group = 0; group < record.groups.size(); ++group)
        FormatEntry(state, LayoutOf(state.view, kLayoutSens), record, static_cast<int>(group), 0,
            kPartKindSense);
}

// Built on the first call and shared from then on. Both templates are put in here, so the searches
// in EntrFormatTextLines look for the same section and codes that this view is filled with.
const DictView& TextLinesView()
{
    static const DictView view = [] {
        DictView made;
        made.name = kTextLinesView;
        // The key holds the section in its high byte and the template code in its low byte.
        made.templates.push_back(
            {static_cast<std::uint16_t>((kSectionItem << 8) | kLineTemplate), "|d1%s|n1"});
        made.templates.push_back(
            {static_cast<std::uint16_t>((kSectionItem << 8) | kEmptyLineTemplate), "|n1"});
        return made;
    }();
    return view;
}

} // namespace

std::size_t EntrLookupAndFormat(
    DictContext& context, std::u16string_view word, std::span<char16_t> out, bool toggle)
{
    if (out.empty())
        return 0;
    out[0] = 0;
    const DictionarySet* set = DictGetSet(context.setIndex);
    // In a set with the same language on both sides the toggle is ignored.
    const bool flip = toggle && set && std::strcmp(set->lang1, set->lang2) != 0;
    const std::uint8_t direction = context.direction;
    // Swaps directions 0 and 1. The old value is put back only after the formatting, so the search
    // and the view both work with the swapped direction.
    if (flip)
        context.direction ^= 1;
    std::vector<std::uint32_t> ids;
    DictSearchWord(context, word, kSearchDeferFullText, ids);
    std::size_t length = 0;
    if (!ids.empty()) {
        FormatRequest request;
        request.view = kQuickView;
        length = EntrFormatView(context, request, ids.front(), out.data(), out.size());
    }
    if (flip)
        context.direction = direction; // the toggle holds for this lookup only
    return length;
}

std::size_t EntrFormatById(DictContext& context, std::uint32_t id, std::span<char16_t> out)
{
    if (out.empty())
        return 0;
    out[0] = 0;
    if (EntryIdDecode(id).special)
        return FtxFormatHitEntry(context, id, out.data(), out.size(), 0);
    FormatRequest request;
    request.view = kFullView;
    return EntrFormatView(context, request, id, out.data(), out.size());
}

std::size_t DocFormatHelpPage(std::uint32_t item, std::span<char16_t> out)
{
    EntrOutput state;
    LanguagePack* pack = HelpPack();
    if (!Begin(state, HelpView(pack), out))
        return 0;
    // The pack is not null here: HelpView gives no view for a null pack, and Begin has then
    // already failed. An item that cannot be read ends as an empty page through Finish.
    const Record record(EntrRead(pack->help, item, kEntrReadAll));
    if (record)
        FormatRecord(state, *record);
    return Finish(state, out);
}

std::size_t DocShowHelpEntry(std::uint32_t id, unsigned flags, std::span<char16_t> out)
{
    const std::size_t length = DocFormatHelpPage(id, out);
    LanguagePack* pack = HelpPack();
    // The flag is tested as a bit, so others may be set beside it. Id 0 and special ids never
    // enter the history.
    if ((flags & kHelpRemember) && pack && id != 0 && !EntryIdDecode(id).special)
        HistCommand(id, kHistAdd, pack->helpHistory);
    return length;
}

std::size_t EntrFormatTip(std::span<char16_t> out, int tipNumber)
{
    EntrOutput state;
    LanguagePack* pack = HelpPack();
    if (!Begin(state, HelpView(pack), out))
        return 0;
    const Record record = HelpItem(*pack, kTipsItem);
    if (!record || record->groups.empty())
        return 0; // a tips item without tips
    const std::uint32_t count = static_cast<std::uint32_t>(record->groups.size());
    // The unsigned conversion keeps the index in range for a negative number too. With 5 tips,
    // number 12 gives index 2, which the history holds as 3.
    std::uint32_t candidate = static_cast<std::uint32_t>(tipNumber) % count;
    // Steps to the next tip, wrapping at the end, while the current one is in the history. If all
    // of 5 tips are there and the start is index 2, the 32nd try stands at (2 + 31) % 5 = 3; the
    // history is then emptied and that tip is shown.
    for (int tries = 1;; ++tries) {
        // The history holds tip numbers from 1: 0 marks an empty place.
        if (!HistCommand(candidate + 1, kHistContains, pack->tipHistory))
            break;
        if (tries == kTipTries) {
            HistCommand(0, kHistReset, pack->tipHistory);
            break;
        }
        candidate = (candidate + 1) % count;
    }
    // Added after a possible reset, so the tip shown is the first one in the new history.
    HistCommand(candidate + 1, kHistAdd, pack->tipHistory);
    FormatEntry(state, LayoutOf(state.view, kLayoutSens), *record, static_cast<int>(candidate), 0,
        kPartKindSense);
    return Finish(state, out);
}

std::size_t EntrFormatTip(DictContext& context, std::span<char16_t> out, int tipNumber)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    const std::uint32_t first = set ? DictFindFlaggedSlot(*set, kDataHeaderFlagged) : 0;
    const DictionarySlot* slot = EntryIdSlot(set, first);
    if (slot && slot->entryCount > 1 && ((tipNumber & kTipFromDictionary) || !HelpPack())) {
        // Halving drops bit 0 of the tip number. With 5 entries, tip 7 gives 3 % 5 = entry 3,
        // while tip 10 gives 5 % 5 = 0, which is replaced by 1 because entry numbers start at 1.
        std::uint32_t number = (static_cast<std::uint32_t>(tipNumber) / 2) % slot->entryCount;
        const EntryIdParts parts = EntryIdDecode(first);
        FormatRequest request;
        request.flags |= kFormatDoNotRemember;
        return EntrFormatView(context, request,
            EntryIdMake(parts.direction, parts.slot, number ? number : 1), out.data(), out.size());
    }
    return EntrFormatTip(out, tipNumber);
}

std::size_t EntrFormatTextLines(
    const char* viewName, std::u16string_view text, std::span<char16_t> out)
{
    EntrOutput state;
    const bool known = viewName && std::strcmp(viewName, kTextLinesView) == 0;
    // An unknown view name is turned into a null view, so Begin empties the buffer and refuses it.
    if (!Begin(state, known ? &TextLinesView() : nullptr, out))
        return 0;
    const char* lineTemplate = DictFindTemplate(state.view, kSectionItem, kLineTemplate);
    const char* emptyTemplate = DictFindTemplate(state.view, kSectionItem, kEmptyLineTemplate);
    while (!text.empty()) {
        // The last line may lack a line feed; find then gives npos, which is cut to the rest of
        // the text.
        const std::size_t end = std::min(text.find(u'\n'), text.size());
        std::u16string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == u'\r')
            line.remove_suffix(1);
        const std::string value = EngineTextFromWide(line, out.size() * 8);
        if (value.empty())
            EntrExpandTemplate(0, state, emptyTemplate, "", nullptr);
        else
            EntrExpandTemplate(0, state, lineTemplate, value.c_str(), nullptr);
        // "a\r\n\nb" gives the line "a", an empty line and "b". The line feed is removed with its
        // line, so one at the very end adds no further empty line; the limit covers a last line
        // without one.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return Finish(state, out);
}

int DocFillHelpContents(ResultList& list)
{
    // Emptied before the pack is looked up, so no old lines stay when there is no contents item.
    list = ResultList {};
    LanguagePack* pack = HelpPack();
    const Record record = pack ? HelpItem(*pack, kContentsItem) : nullptr;
    if (!record)
        return 0;
    for (std::size_t line = 0; line < record->groups.size(); ++line) {
        const EntrySenseBlock* sense = record->groups[line].senses[1].get();
        // The last character of the cleared array is never offered to the conversion and remains
        // as the terminator.
        std::array<char16_t, kContentsLineMax + 1> title {};
        TextToWide(sense && sense->fields[0] ? sense->fields[0] : "", title.data(),
            title.data() + title.size() - 1, 0);
        // Lines count from 0 and topics from 1. A sub-item without a title still gets a line with
        // an empty text, which keeps the numbering in step, and the three lists grow together so
        // that one index serves them all.
        list.ids.push_back(DocFindHelpTopic(static_cast<int>(line + 1)));
        list.flags.push_back(0);
        list.texts.emplace_back(title.data());
    }
    return static_cast<int>(list.ids.size());
}

std::size_t EntrGetFieldText(
    const DictionarySlot& slot, std::uint32_t number, const char* name, std::span<char16_t> out)
{
    if (out.empty())
        return 0;
    out[0] = 0;
    if (slot.kind != kSlotData || !slot.data || !name || !EntryIdInRange(slot, number))
        return 0;
    // The field texts found below point into this record, so it has to live until the conversion
    // at the end.
    const Record record(EntrRead(*slot.data, number, kEntrReadAll));
    if (!record)
        return 0;
    const int code = DictFieldCode(name);
    const int index = EntrFieldTextIndex(code);
    const char* text = nullptr;
    // A heading field of an entry without parts falls to the other branch, where the loop's test
    // of the code leaves the text null.
    if (index >= 0 && !record->parts.empty()) {
        text = record->parts[0].texts[index];
    } else {
        // The sense fields: the first sub-item that has the field.
        const int block = code == 'd' ? 0 : 1;
        // Together with the block this maps 'T' to block 1, field 0, 'D' to block 1, field 1, and
        // 'd' to block 0, field 1.
        const int field = code == 'T' ? 0 : 1;
        for (std::size_t g = 0;
             !text && (code == 'T' || code == 'd' || code == 'D') && g < record->groups.size();
             ++g) {
            const EntrySenseBlock* sense = record->groups[g].senses[block].get();
            text = sense ? sense->fields[field] : nullptr;
        }
    }
    if (!text)
        return 0;
    const char16_t* end
        = TextToWide(text, out.data(), out.data() + out.size(), kTextToWideReturnEnd);
    return static_cast<std::size_t>(end - out.data());
}
