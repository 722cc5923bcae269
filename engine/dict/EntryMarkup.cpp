#include "engine/dict/EntryMarkup.h"

#include "engine/dict/DictDescription.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/FieldCodes.h"
#include "engine/dict/FieldReads.h"
#include "engine/dict/LimitExpr.h"
#include "engine/dict/ViewTemplates.h"
#include "engine/files/EntryRecord.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr char kCodeStart = 0x02;
constexpr char kMarkerSign = 0x01; // an item that begins with it and a letter carries a marker
constexpr int kVlnkFirstField = 15;
constexpr int kVlnkLastField = 25;
constexpr int kUserViewBase = 6;
constexpr std::size_t kNumberSize = 16;

constexpr char kCodeEnd = 0x05;
constexpr char kMarkOpen[] = "|C#";
constexpr char kMarkClose[] = "|C.";

using RecordPtr = EntryRecordPtr;

// Restores the engine's text mode when formatting ends.
class TextModeScope {
public:
    explicit TextModeScope(int mode)
        : m_saved(TextGetEncodingMode())
    {
        if (mode == kEncodingUpgradeOfPlain)
            TextUpgradeEncodingMode();
        else if (mode != 0)
            TextSetEncodingMode(mode);
    }
    ~TextModeScope() { TextSetEncodingMode(m_saved); }
    TextModeScope(const TextModeScope&) = delete;
    TextModeScope& operator=(const TextModeScope&) = delete;

private:
    int m_saved;
};

void Put(EntrOutput& state, char16_t ch)
{
    if (state.end - state.out > 1)
        *state.out++ = ch;
}

void Terminate(EntrOutput& state)
{
    if (state.out < state.end)
        *state.out = 0;
}

// An information marker: "|I", code 2, the key and value (engine text), code 5. Written as it
// stands: a value never goes through the value formatting of templates.
void PutMarker(EntrOutput& state, std::string_view keyAndValue)
{
    Put(state, kMarkupCode);
    Put(state, u'I');
    Put(state, kCodeStart);
    const std::string text(keyAndValue);
    for (const char* p = text.c_str(); *p;) {
        char16_t ch = 0;
        p = TextDecodeChar(p, ch);
        if (ch)
            Put(state, ch);
    }
    Put(state, kCodeEnd);
}

// A template written with an empty value: codes and literal text only.
void WriteCodes(EntrOutput& state, const char* templ)
{
    EntrExpandTemplate(0, state, templ, "", nullptr);
}

// The view's separator ("sep1" with 0, "sep2" with 1) written as WriteCodes writes its text, from
// its form compiled once for the view.
void WriteSeparator(EntrOutput& state, int which)
{
    if (const CompiledTemplate* separator = DictCompiledSeparator(state.view, which))
        EntrExpandCompiled(0, state, separator, "", nullptr);
}

// Expands a template with a value, counting it for the innermost group even when that group
// lies deeper than the tracked ones (a deeper group is transparent). Returns whether a value
// was written.
bool Expand(EntrOutput& state, int fieldId, const char* templ, const char* value,
    const char* second = nullptr)
{
    if (!templ || !value)
        return false;
    EntrExpandTemplate(fieldId, state, templ, value, second);
    if (state.groupDepth > kEntrMaxOptionalGroups)
        ++state.written[kEntrMaxOptionalGroups - 1];
    return true;
}

bool Expand(EntrOutput& state, int fieldId, const CompiledTemplate* templ, const char* value,
    const char* second = nullptr)
{
    if (!templ || !templ->source || !value)
        return false;
    EntrExpandCompiled(fieldId, state, templ, value, second);
    if (state.groupDepth > kEntrMaxOptionalGroups)
        ++state.written[kEntrMaxOptionalGroups - 1];
    return true;
}

void UncountInnermost(EntrOutput& state)
{
    const int depth = std::min(state.groupDepth, kEntrMaxOptionalGroups);
    if (depth > 0 && state.written[depth - 1] > 0)
        --state.written[depth - 1];
}

// The sense number: two characters with a blank for a leading zero; every digit from 100 on.
std::string SenseNumberText(int number)
{
    if (number >= 0 && number < 100) {
        const char text[] = {static_cast<char>(number >= 10 ? '0' + number / 10 : ' '),
            static_cast<char>('0' + number % 10), 0};
        return text;
    }
    char text[kNumberSize];
    std::snprintf(text, sizeof text, "%d", number);
    return text;
}

// The marker of a list item (code 1 and a letter at its start), 0 when it has none.
char ItemMarker(const char* item)
{
    return item && item[0] == kMarkerSign && item[1] ? item[1] : 0;
}

// Whether an item passes the 'F' filter of a limit text ("...F<letters>;...").
bool PassesFilter(const char* limit, const char* item)
{
    const char marker = ItemMarker(item);
    if (!limit || !marker)
        return true;
    const char* filter = std::strchr(limit, 'F');
    if (!filter)
        return true;
    for (const char* p = filter + 1; *p && *p != ';'; ++p) {
        if (*p == marker)
            return true;
    }
    return false;
}

// The texts that FormatEntry reads for one heading part or sub-item.
struct PartView {
    const EntryPart* part = nullptr;
    const EntrySenseBlock* senses[2] = {};
    const EntryRelationBlock* relations[2] = {};
    bool subItem = false;
    const EntryRecord* record = nullptr; // whose slots are read through EntrFieldText

    // The engine text of text `index` (a sub-item's name without its kind).
    const char* Text(int index) const
    {
        if (!part || index < 0 || index >= kPartTextCount)
            return nullptr;
        const char* text
            = record ? EntrFieldText(*record, part->texts[index]) : part->texts[index];
        if (index == 0 && text && subItem) {
            // A sub-item's name starts with its kind: "==" group, "@" derived, "#" phrase.
            if (text[0] == '=' && text[1] == '=')
                return text + 2;
            if (text[0] == '@' || text[0] == '#')
                return text + 1;
        }
        return text;
    }
};

PartView ViewOfPart(const EntryRecord& record, int part, char kind)
{
    PartView view;
    view.record = &record;
    if (kind == kPartKindHeading) {
        if (part >= 0 && static_cast<std::size_t>(part) < record.parts.size())
            view.part = &record.parts[part];
        return view;
    }
    if (part < 0 || static_cast<std::size_t>(part) >= record.groups.size())
        return view;
    const EntryGroup& group = record.groups[part];
    view.subItem = true;
    view.part = group.subPart.get();
    for (int block = 0; block < 2; ++block) {
        view.senses[block] = group.senses[block].get();
        view.relations[block] = group.relations[block].get();
    }
    return view;
}

// The limit texts of the list fields, with their fall-backs.
const char* ListLimit(const DictView* view, int code)
{
    if (!view)
        return nullptr;
    auto text
        = [](const std::optional<std::string>& value) { return value ? value->c_str() : nullptr; };
    const char* coll = view->rcoll ? text(view->rcoll) : text(view->rsamp);
    switch (code) {
    case 'c':
    case 'C':
        return coll;
    case 'x':
    case 'X':
        return text(view->rsamp);
    default:
        return view->ridis ? text(view->ridis) : coll;
    }
}

class EntryFormatter {
public:
    // `wideUnpackable`: TextWideUnpackable() in the state the entry is formatted in.
    EntryFormatter(EntrOutput& state, const EntryRecord& record, int part, int senseNumber,
        char kind, bool wideUnpackable = TextWideUnpackable())
        : m_state(state)
        , m_record(record)
        , m_part(ViewOfPart(record, part, kind))
        , m_senseNumber(senseNumber)
        , m_wide(wideUnpackable && !record.displayTexts.empty())
    {
        static constexpr const char*
            kNone[std::max({kPartTextCount, kSenseFieldCount, kRelationTextCount})]
            = {};
        m_texts[kFieldTextsOfPart] = m_part.part ? m_part.part->texts : kNone;
        for (int block = 0; block < 2; ++block) {
            m_texts[kFieldTextsOfSense + block]
                = m_part.senses[block] ? m_part.senses[block]->fields : kNone;
            m_texts[kFieldTextsOfRelation + block]
                = m_part.relations[block] ? m_part.relations[block]->texts : kNone;
        }
        const std::uint32_t position = static_cast<std::uint32_t>(
            kind == kPartKindHeading ? part : part + kSubItemNumberOffset);
        m_state.fieldPosition = (m_state.fieldPosition & ~kFieldPositionPartMask)
            | (position & kFieldPositionPartMask);
    }

    // Run over a compiled layout: the same walk without parsing its text again.
    void Run(const CompiledLayout& layout)
    {
        if (layout.interpreted) {
            Run(layout.source);
            return;
        }
        for (const LayoutStep& step : layout.steps) {
            if (step.kind == kLayoutStepText1) {
                // Most fields: one text of the record, most of them absent from the part.
                if (const char* value = m_texts[step.texts][step.index])
                    ExpandSlot(step.fieldId, step.templ, value);
                continue;
            }
            switch (step.kind) {
            case kLayoutStepText:
                m_state.out = EntrPutRun(
                    m_state.out, m_state.end, layout.chars.data() + step.at, step.length);
                break;
            case kLayoutStepByte: {
                char16_t ch = 0;
                TextDecodeChar(layout.source + step.at, ch);
                if (ch)
                    Put(m_state, ch);
                break;
            }
            case kLayoutStepOpenGroup:
                OpenGroup();
                break;
            case kLayoutStepCloseGroup:
                CloseGroup();
                break;
            case kLayoutStepMorphTable:
                Expand(m_state, 0, step.templ, "");
                break;
            default:
                if (!Empty(step.code))
                    Field(step.code, step.templ);
                break;
            }
        }
        Terminate(m_state);
    }

    void Run(const char* layout)
    {
        for (const char* p = layout; p && *p;) {
            if (*p != '%') {
                p = Literal(p);
                continue;
            }
            const unsigned char code = static_cast<unsigned char>(p[1]);
            if (code == 0)
                break;
            p += 2;
            if (code == '%')
                Put(m_state, u'%');
            else if (code == '[')
                OpenGroup();
            else if (code == ']')
                CloseGroup();
            else if (code == kFieldMorphTable)
                Expand(m_state, 0, DictCompiledFieldTemplate(m_state.view, code, *p ? *p++ : 0), "");
            else
                Field(code);
        }
        Terminate(m_state);
    }

private:
    const char* Literal(const char* p)
    {
        while (*p && *p != '%') {
            if (*p == '|') {
                Put(m_state, kMarkupCode);
                ++p;
                continue;
            }
            char16_t ch = 0;
            p = TextDecodeChar(p, ch);
            if (ch)
                Put(m_state, ch);
        }
        return p;
    }

    void OpenGroup()
    {
        ++m_state.groupDepth;
        if (m_state.groupDepth > kEntrMaxOptionalGroups)
            return;
        m_state.groupStart[m_state.groupDepth - 1] = m_state.out;
        m_state.written[m_state.groupDepth - 1] = 0;
    }

    void CloseGroup()
    {
        if (m_state.groupDepth == 0)
            return; // a "%]" without its "%[" closes nothing
        const int depth = m_state.groupDepth--;
        if (depth > kEntrMaxOptionalGroups)
            return;
        const std::uint32_t written = m_state.written[depth - 1];
        if (written == 0)
            m_state.out = m_state.groupStart[depth - 1];
        else if (depth > 1)
            m_state.written[depth - 2] += written; // what a nested group kept counts outside
    }

    const CompiledTemplate* Template(int code) const
    {
        return DictCompiledFieldTemplate(m_state.view, code);
    }

    void Field(int code) { Field(code, Template(code)); }

    // Kept in the layout walk: most of an entry's fields that are not a single text (lists,
    // sense numbers) come through here.
    [[gnu::always_inline]] void Field(int code, const CompiledTemplate* templ)
    {
        if (!templ)
            return;
        const FieldRead& read = kFieldReads[static_cast<unsigned char>(code)];
        switch (read.kind) {
        case kReadPartText:
            if (read.index == 0 && m_part.subItem)
                Expand(m_state, read.fieldId, templ, m_part.Text(read.index));
            else
                ExpandSlot(read.fieldId, templ,
                    m_part.part ? m_part.part->texts[read.index] : nullptr);
            return;
        case kReadSenseField: {
            const EntrySenseBlock* block = m_part.senses[read.block];
            ExpandSlot(read.fieldId, templ, block ? block->fields[read.index] : nullptr);
            return;
        }
        case kReadList:
            List(templ, read.block != 0, read.index, read.fieldId,
                read.limited ? ListLimit(m_state.view, code) : nullptr);
            return;
        case kReadPairs:
            Pairs(templ, read.index, read.fieldId, ListLimit(m_state.view, code));
            return;
        case kReadRelation: {
            const EntryRelationBlock* block = m_part.relations[read.block];
            ExpandSlot(read.fieldId, templ, block ? block->texts[read.index] : nullptr);
            return;
        }
        default:
            break;
        }
        if (code == kFieldNumb) {
            Number(templ);
        } else if (code == kFieldWfrq) {
            const char digit[2]
                = {m_record.extra ? static_cast<char>('0' + m_record.extra) : ' ', 0};
            const char16_t wide = static_cast<unsigned char>(digit[0]);
            if (!ExpandChars(0, templ, EntrCharsValue {std::u16string_view(&wide, 1)}))
                Expand(m_state, 0, templ, digit);
        } else if (code == kFieldMtab) {
            MorphTable(templ);
        } else if (code == kFieldWsnd) {
            const std::uint32_t* sounds = m_part.part ? m_part.part->ids[1] : nullptr;
            if (sounds && sounds[0])
                Expand(m_state, 0, templ, std::to_string(sounds[0] % 10000000).c_str());
        }
    }

    // Expands a field's template with record slots as its values: their display characters where
    // the record kept them and the template only writes its values, their engine text otherwise.
    // Returns whether a value was written. Kept in its callers: a shown entry calls it for
    // most of its fields.
    [[gnu::always_inline]] bool ExpandSlot(
        int fieldId, const CompiledTemplate* templ, const char* value, const char* second = nullptr)
    {
        if (!templ || !templ->source || !value)
            return false;
        if (templ->values == TemplateValues::Written && m_wide) {
            const EntryDisplayText* shown = EntrDisplayText(m_record, value);
            const EntryDisplayText* shownSecond
                = second ? EntrDisplayText(m_record, second) : nullptr;
            if (shown && !second && ExpandChars(fieldId, templ, CharsOf(*shown)))
                return true;
            if (shown && shownSecond) {
                const EntrCharsValue secondChars = CharsOf(*shownSecond);
                if (ExpandChars(fieldId, templ, CharsOf(*shown), &secondChars))
                    return true;
            }
        }
        return Expand(m_state, fieldId, templ, EntrFieldText(m_record, value),
            second ? EntrFieldText(m_record, second) : nullptr);
    }

    EntrCharsValue CharsOf(const EntryDisplayText& shown) const
    {
        return {std::u16string_view(EntrDisplayChars(m_record, shown), shown.length), shown.codes};
    }

    // Expands a field's template with values given as the characters that their engine text
    // reads as, where the template only writes its values; false, with
    // nothing written, where they have to be written from their engine text.
    [[gnu::always_inline]] bool ExpandChars(int fieldId, const CompiledTemplate* templ,
        const EntrCharsValue& value, const EntrCharsValue* second = nullptr)
    {
        if (!templ || !EntrExpandCompiledCharsInline(fieldId, m_state, *templ, value, second))
            return false;
        if (m_state.groupDepth > kEntrMaxOptionalGroups)
            ++m_state.written[kEntrMaxOptionalGroups - 1];
        return true;
    }

    // Whether the field of `code` has nothing to write in this part: the texts, lists and
    // relations it reads are absent (Field would write nothing). Codes of other kinds are never
    // taken as empty.
    bool Empty(int code) const
    {
        const FieldRead& read = kFieldReads[static_cast<unsigned char>(code)];
        switch (read.kind) {
        case kReadPartText:
            return !m_part.part || !m_part.part->texts[read.index];
        case kReadSenseField:
            return !m_part.senses[read.block] || !m_part.senses[read.block]->fields[read.index];
        case kReadList: {
            const EntrySenseBlock* block = m_part.senses[read.block];
            return !block || block->subLists[read.index].kind == 0
                || block->subLists[read.index].kind == kSubListTranslations;
        }
        case kReadPairs: {
            const EntrySenseBlock* block = m_part.senses[1];
            return !block || block->subLists[read.index].kind != kSubListTranslations;
        }
        case kReadRelation:
            return !m_part.relations[read.block]
                || !m_part.relations[read.block]->texts[read.index];
        default:
            return false;
        }
    }

    void Number(const CompiledTemplate* templ)
    {
        const char label
            = m_part.part ? EntrFieldFirstAscii(m_record, m_part.part->texts[1]) : char {0};
        if (label < '0' || label > '9' || m_senseNumber <= 0)
            return;
        const std::string number = SenseNumberText(m_senseNumber);
        char16_t chars[kNumberSize];
        const std::size_t length = std::min(number.size(), std::size(chars));
        std::copy_n(number.begin(), length, chars);
        if (ExpandChars(0, templ, EntrCharsValue {std::u16string_view(chars, length)})
            || Expand(m_state, 0, templ, number.c_str()))
            UncountInnermost(m_state);
    }

    void MorphTable(const CompiledTemplate* templ)
    {
        const bool allowed = m_state.view && (m_state.view->options & kDictOptionH);
        const char* headword = m_record.parts.empty()
            ? nullptr
            : EntrFieldText(m_record, m_record.parts[0].texts[0]);
        char property[kMorphTablePropertyMax + 1];
        if (EntrMorphTableProperty(allowed, m_part.Text(4), headword, property, sizeof property))
            Expand(m_state, 0, templ, property);
    }

    void SetItem(std::size_t item)
    {
        m_state.fieldPosition
            = (m_state.fieldPosition & ~(kFieldPositionItemMask << kFieldPositionItemShift))
            | ((static_cast<std::uint32_t>(item) & kFieldPositionItemMask)
                << kFieldPositionItemShift);
    }

    void List(const CompiledTemplate* templ, bool second, int subList, int fieldId, const char* limit)
    {
        const EntrySenseBlock* block = m_part.senses[second ? 1 : 0];
        if (!block)
            return;
        const EntrySubList& list = block->subLists[subList];
        if (list.kind == 0 || list.kind == kSubListTranslations)
            return;
        const std::size_t start = list.start;
        const std::size_t count = std::min<std::size_t>(list.count,
            m_record.subListStrings.size() > start ? m_record.subListStrings.size() - start : 0);
        const int shown
            = limit ? LimitExpr(limit, static_cast<int>(count), 0) : static_cast<int>(count);
        const std::uint32_t saved = m_state.fieldPosition;
        int written = 0;
        for (std::size_t i = 0; i < count && written < shown; ++i) {
            const char* item = m_record.subListStrings[start + i];
            if (limit && !PassesFilter(limit, EntrFieldText(m_record, item)))
                continue;
            SetItem(i);
            if (ExpandSlot(fieldId, templ, item))
                ++written;
        }
        m_state.fieldPosition = saved;
    }

    void Pairs(const CompiledTemplate* templ, int subList, int fieldId, const char* limit)
    {
        const EntrySenseBlock* block = m_part.senses[1];
        if (!block)
            return;
        const EntrySubList& list = block->subLists[subList];
        if (list.kind != kSubListTranslations)
            return;
        const std::size_t start = list.start;
        const std::size_t count = std::min<std::size_t>(list.count,
            m_record.translations.size() > start ? m_record.translations.size() - start : 0);
        const int shown
            = limit ? LimitExpr(limit, static_cast<int>(count), 0) : static_cast<int>(count);
        const std::uint32_t saved = m_state.fieldPosition;
        int written = 0;
        for (std::size_t i = 0; i < count && written < shown; ++i) {
            const EntryTranslation& item = m_record.translations[start + i];
            if (limit && !PassesFilter(limit, EntrFieldText(m_record, item.firstClass[0])))
                continue;
            SetItem(i);
            bool any = false;
            for (int pair = 0; pair < std::min<int>(item.count, kTranslationMaxPairs); ++pair)
                any = ExpandSlot(fieldId, templ, item.firstClass[pair], item.secondClass[pair])
                    || any;
            written += any ? 1 : 0;
        }
        m_state.fieldPosition = saved;
    }

    EntrOutput& m_state;
    const EntryRecord& m_record;
    PartView m_part;
    // The texts the fields of kLayoutStepText1 read (kFieldTexts...), none where the part has
    // no such block.
    const char* const* m_texts[kFieldTextsCount] = {};
    int m_senseNumber;
    // Display characters read as the text would be only in the state they were read in.
    bool m_wide;
};

const char* Layout(const DictView* view, int layout)
{
    return view && view->layouts[layout] ? view->layouts[layout]->c_str() : nullptr;
}

const char* Optional(const std::optional<std::string>& text)
{
    return text ? text->c_str() : nullptr;
}

void WriteInformationMarkers(
    EntrOutput& state, const DictionarySlot& slot, std::uint32_t id, const EntryRecord* record)
{
    const EntryIdParts parts = EntryIdDecode(id);
    PutMarker(state, (parts.direction ? "d=-" : "d=+") + std::to_string(parts.slot));
    const char* headword
        = record && !record->parts.empty() ? EntrFieldText(*record, record->parts[0].texts[0])
                                           : nullptr;
    if (headword && *headword) {
        char plain[kEntryHeadwordSize];
        EntrStripDisplayCodes(headword, plain, sizeof plain);
        PutMarker(state, std::string("e=") + plain);
    }
    if (slot.soundMedia)
        PutMarker(state, "w=1");
}

// The fixed fields of a user item (by their letters) and the description fields they show.
constexpr struct {
    char letter;
    const char* field;
} kUserItemFields[] = {{'e', "entr"}, {'f', "vfem"}, {'v', "vari"}, {'m', "morf"}, {'o', "form"},
    {'s', "styl"}, {'p', "pron"}, {'i', "rems"}};

// The field a user item's line shows by its first character (others show as "trans"), with
// its field id.
struct UserLineField {
    char first;
    int code;
    int fieldId;
};
constexpr UserLineField kUserDefaultLine {0, 'T', kIdTrans};
constexpr UserLineField kUserLineFields[] = {{'=', 'T', kIdTrans}, {'~', 'D', kIdDesc2},
    {'%', 'N', 3}, {'+', '+', 20}, {'-', '-', 22}, {'#', 'C', 7}, {'?', 'X', 9}};

bool NumberedUserLine(const std::string& text)
{
    return !text.empty() && (text[0] == '=' || text[0] == '~' || text[0] == '#');
}

// A user item: its fixed fields through the view's head layout ("vn_usr"'s when the view has
// none), then its lines in order, each through the template of its first character; with more
// than one line of translations, descriptions or collocations, each of those is numbered.
void FormatUserItem(EntrOutput& state, const DictionarySlot& slot, std::uint32_t number)
{
    const std::unique_ptr<UsrItemRecord> item = UsrReadItem(*slot.user, number, 0);
    if (!item)
        return;
    const DictView* usr = DictFindView(DictEngineDescription(), "vn_usr", false);
    const auto templateOf = [&](int code) {
        const char* templ = DictFindFieldTemplate(state.view, code);
        return templ ? templ : DictFindFieldTemplate(usr, code);
    };
    char headword[kEntryHeadwordSize] = {};
    UsrGetHeadword(*slot.user, number, headword, sizeof headword);

    // The fields as a heading part, so the layout writes them as it writes an entry's.
    EntryRecord fields;
    fields.partCount = 1;
    fields.parts.resize(1);
    for (std::size_t f = 0; f < std::size(kUserItemFields); ++f) {
        const std::string& value = item->fields[f];
        const int index = EntrFieldTextIndex(DictFieldCode(kUserItemFields[f].field));
        if (!value.empty())
            fields.parts[0].texts[index] = value.c_str();
    }
    if (!fields.parts[0].texts[0] && headword[0])
        fields.parts[0].texts[0] = headword; // no headword field: the item's own
    const char* head = Layout(state.view, kLayoutHead);
    FormatEntry(state, head ? head : Layout(usr, kLayoutHead), fields, 0, 0, kPartKindHeading);
    // The heading ends as an entry's does: the view's separator marks its end ("vn_usr"'s head
    // layout ends with the mark itself), so a window with a head view shows the heading there
    // and the lines below it.
    if (head)
        WriteSeparator(state, 0);

    const auto numbered = std::count_if(item->extras.begin(), item->extras.end(),
        [](const UsrExtraText& extra) { return NumberedUserLine(extra.text); });
    int lineNumber = 0;
    for (const UsrExtraText& extra : item->extras) {
        UserLineField field = kUserDefaultLine;
        for (const UserLineField& known : kUserLineFields) {
            if (!extra.text.empty() && extra.text[0] == known.first)
                field = known;
        }
        if (numbered > 1 && NumberedUserLine(extra.text))
            Expand(state, 0, templateOf(kFieldNumb), SenseNumberText(++lineNumber).c_str());
        const char* value = extra.text.c_str() + (field.first ? 1 : 0);
        const bool paired = field.first == '#' || field.first == '?';
        const char* templ = templateOf(field.code);
        if (!templ) {
            // Neither the view nor "vn_usr" shows this kind of line ("vn_usr" has no synonyms
            // or antonyms): it shows as a translation rather than not at all.
            templ = templateOf(kUserDefaultLine.code);
            field.fieldId = kUserDefaultLine.fieldId;
        }
        Expand(state, field.fieldId, templ, value, paired ? extra.value.c_str() : nullptr);
    }
}

constexpr std::size_t kKeptHitWords = 1024;
constexpr std::size_t kHitWordsSortedInPlace = 32; // more are sorted by std::sort

// The list that a formatting run collects its entry's hit words in, kept from run to run: once a
// few entries with hits were formatted, collecting them allocates nothing.
std::vector<EntrHitWord>& KeptHitWords()
{
    thread_local std::vector<EntrHitWord> kept;
    return kept;
}

// Gives the list of hit words a formatting run collected back to be kept, when it is not too
// large.
class HitWordsGivenBack {
public:
    explicit HitWordsGivenBack(EntrOutput& state)
        : m_state(state)
    {
    }
    ~HitWordsGivenBack()
    {
        if (m_state.hits.capacity() == 0 || m_state.hits.capacity() > kKeptHitWords)
            return;
        std::vector<EntrHitWord>& kept = KeptHitWords();
        if (m_state.hits.capacity() > kept.capacity()) {
            kept.swap(m_state.hits);
            kept.clear();
        }
    }
    HitWordsGivenBack(const HitWordsGivenBack&) = delete;
    HitWordsGivenBack& operator=(const HitWordsGivenBack&) = delete;

private:
    EntrOutput& m_state;
};

// A view's part layouts and separators as the parts of one entry are formatted through them: the
// view's templates and the text mode's reading of display characters found once, each layout's
// compiled form once.
class EntryLayouts {
public:
    explicit EntryLayouts(const DictView* view)
        : m_view(view)
        , m_made(DictGetViewTemplates(view))
    {
    }

    void Format(EntrOutput& state, int layout, const EntryRecord& record, int part,
        int senseNumber, char kind)
    {
        const char* text = Layout(m_view, layout);
        if (!text)
            return;
        if (!m_found[layout]) {
            m_compiled[layout] = m_made ? DictCurrentLayoutAt(*m_view, *m_made, layout) : nullptr;
            m_found[layout] = true;
        }
        if (const CompiledLayout* compiled = m_compiled[layout])
            EntryFormatter(state, record, part, senseNumber, kind, m_wide).Run(*compiled);
        else
            EntryFormatter(state, record, part, senseNumber, kind, m_wide).Run(text);
    }

    // WriteSeparator through the templates found; most separators are a literal run.
    void Separator(EntrOutput& state, int which) const
    {
        const CompiledTemplate* separator
            = m_made ? DictCurrentSeparator(*m_view, *m_made, which) : nullptr;
        if (separator && !EntrPutLiteralTemplate(state, *separator))
            EntrExpandCompiled(0, state, separator, "", nullptr);
    }

private:
    const DictView* m_view;
    const DictViewTemplates* m_made;
    const bool m_wide = TextWideUnpackable(); // the text mode stays while the entry is formatted
    const CompiledLayout* m_compiled[kLayoutCount] = {};
    bool m_found[kLayoutCount] = {};
};

// The heading parts and sub-items of an entry through the view.
void EntrFormatParts(EntrOutput& state, const LookupContext& context, const EntryRecord& record,
    const FormatRequest& request)
{
    const DictView* view = state.view;
    EntryLayouts layouts(view);
    if (request.flags & kFormatHeading) {
        const std::size_t parts = view && view->rsens
            ? std::min<std::size_t>(1, record.parts.size())
            : record.parts.size();
        const bool extra = Layout(view, kLayoutHdex) != nullptr;
        for (std::size_t part = 0; part < parts; ++part)
            layouts.Format(state, part == 0 || !extra ? kLayoutHead : kLayoutHdex, record,
                static_cast<int>(part), 0, kPartKindHeading);
        layouts.Separator(state, 0);
    }
    if (!(request.flags & kFormatSubItems))
        return;
    const char* rsens = view ? Optional(view->rsens) : nullptr;
    const std::size_t count = record.groups.size();
    auto nameOf = [&record](std::size_t g) -> const char* {
        const EntryPart* part = record.groups[g].subPart.get();
        const char* name = part ? EntrFieldText(record, part->texts[0]) : nullptr;
        return name ? name : "";
    };
    auto isHeading = [&nameOf](std::size_t g) {
        return std::strncmp(nameOf(g), "==", 2) == 0;
    };
    bool firstGroup = true;
    int senseNumber = 0;
    int senseLimit = 0;
    for (std::size_t g = 0; g < count; ++g) {
        const char* name = nameOf(g);
        const bool heading = isHeading(g);
        if (heading || g == 0) {
            senseNumber = 0;
            // The senses of the run that starts here, for the "rsens" filter.
            std::size_t run = 0;
            for (std::size_t next = heading ? g + 1 : g; next < count && !isHeading(next); ++next)
                run += *nameOf(next) ? 0 : 1;
            senseLimit = rsens ? LimitExpr(rsens, static_cast<int>(run), 0) : static_cast<int>(run);
        }
        const EntryPart* subPart = record.groups[g].subPart.get();
        const std::uint32_t itemMask = subPart ? subPart->value : 0;
        if (itemMask && context.groupMask && !(itemMask & context.groupMask))
            continue;
        const bool isSense = !heading && name[0] != '@' && name[0] != '#';
        if (isSense && ++senseNumber > senseLimit)
            continue;
        const bool marked
            = (request.flags & kFormatMarkSubItem) && request.subItem == static_cast<int>(g);
        if (marked)
            WriteCodes(state, kMarkOpen);
        if (heading) {
            if (!firstGroup)
                layouts.Separator(state, 1);
            firstGroup = false;
            layouts.Format(state, kLayoutGrps, record, static_cast<int>(g), 0, kPartKindGroup);
        } else if (name[0] == '@') {
            layouts.Format(state, kLayoutDeri, record, static_cast<int>(g), 0, kPartKindDerived);
        } else if (name[0] == '#') {
            layouts.Format(state, kLayoutPhrs, record, static_cast<int>(g), 0, kPartKindPhrase);
        } else {
            layouts.Format(
                state, kLayoutSens, record, static_cast<int>(g), senseNumber, kPartKindSense);
        }
        if (marked)
            WriteCodes(state, kMarkClose);
    }
}

// The view of the slot that a "vlnk" layout redirects the entry to; null when it does not.
const DictView* RedirectedView(
    const DictionarySlot& slot, const DictView* view, const EntryRecord& record)
{
    if (!view || !view->vlnk || view->vlnk->size() != 2 || (*view->vlnk)[0] != '%')
        return nullptr;
    const int code = static_cast<unsigned char>((*view->vlnk)[1]);
    if (code < kVlnkFirstField || code > kVlnkLastField || record.parts.empty())
        return nullptr;
    static constexpr int kTexts[] = {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    const char* text
        = EntrFieldText(record, record.parts[0].texts[kTexts[code - kVlnkFirstField]]);
    if (!text || text[0] < '0' || text[0] > '9')
        return nullptr;
    const DictView* target = slot.views[kUserViewBase + (text[0] - '0')];
    return target ? target : slot.views[1];
}

// The words of the entry that the context's full-text query hit. A hit names the field by its
// field id (its part code), the heading part or sub-item by its instance (sub-items from 4), the
// list item by its sub-index and the word by its position (from 1); a word of a pair's second
// text carries the field-position flag that the display sets while writing that text.
void CollectHits(EntrOutput& state, const LookupContext& context, std::uint32_t id)
{
    const FtxHit* hits = LookupEntryHits(context, id);
    if (!hits || context.hitCapacity == 0 || !hits[0].entry)
        return;
    if (state.hits.capacity() == 0) {
        state.hits.swap(KeptHitWords());
        state.hits.clear();
    }
    for (std::size_t i = 0; hits && i < context.hitCapacity && hits[i].entry; ++i) {
        const FtxHit& hit = hits[i];
        if (hit.entry != id || hit.position <= 0 || hit.instance < 0)
            continue;
        const std::uint32_t position
            = (static_cast<std::uint32_t>(hit.instance) & kFieldPositionPartMask)
            | ((hit.part & kFieldPositionFieldMask) << kFieldPositionFieldShift)
            | ((hit.subIndex & kFieldPositionItemMask) << kFieldPositionItemShift)
            | ((hit.flags & kFtxHitSecondText) ? kFieldPositionSecond : 0);
        const EntrHitWord word {position, static_cast<std::uint32_t>(hit.position)};
        state.hits.push_back(word);
        if (state.hits.size() > kHitWordsSortedInPlace)
            continue; // sorted below
        // An entry has a few hits, mostly in order already: each goes in front of the greater
        // ones as it comes.
        auto at = state.hits.end() - 1;
        for (; at != state.hits.begin() && word < at[-1]; --at)
            *at = at[-1];
        *at = word;
    }
    if (state.hits.size() > kHitWordsSortedInPlace)
        std::sort(state.hits.begin(), state.hits.end());
}

} // namespace

int EntrFieldTextIndex(int code)
{
    const FieldRead& read = kFieldReads[static_cast<unsigned char>(code)];
    return code >= 0 && code < 256 && read.kind == kReadPartText ? read.index : -1;
}

void EntrBeginOutput(
    EntrOutput& state, const LookupContext& context, char16_t* buffer, std::size_t size)
{
    // The state as a new one starts, its list of hit words kept for the words collected next;
    // the group marks are set as each group opens.
    state.out = buffer;
    state.end = buffer + size;
    state.fieldPosition = 0;
    state.wordCounter = 0;
    state.groupDepth = 0;
    state.hits.clear();
    state.listCodes = {};
    Terminate(state);
    if (context.flags & kContextMarkers)
        PutMarker(state, "v=");
}

void FormatEntry(EntrOutput& state, const char* layout, const EntryRecord& record, int part,
    int senseNumber, char kind)
{
    if (!layout)
        return;
    if (const CompiledLayout* compiled = DictCompiledLayout(state.view, layout))
        EntryFormatter(state, record, part, senseNumber, kind).Run(*compiled);
    else
        EntryFormatter(state, record, part, senseNumber, kind).Run(layout);
}

std::size_t EntrFormatView(LookupContext& context, const FormatRequest& request, std::uint32_t id,
    char16_t* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    const EntryIdParts parts = EntryIdDecode(id);
    DictionarySet* set = DictGetSet(context.setIndex);
    DictionarySlot* slot = EntryIdSlot(set, id);
    if (!(request.flags & kFormatDoNotRemember)) {
        context.lastId = id;
        if (slot && request.view != kDictCurrentView && request.view >= 0
            && request.view < kDictSlotViews)
            slot->currentView = static_cast<std::uint8_t>(request.view);
    }
    context.direction = static_cast<std::uint8_t>(parts.direction);
    if (!slot || parts.special)
        return 0;
    const TextModeScope textMode(request.textMode);
    EntrOutput state;
    const HitWordsGivenBack givenBack(state);
    if (parts.number == kEntryDictionaryItself) {
        const DictDescription& description = DictEngineDescription();
        state.view = DictFindView(description, "$title", false);
        if (!state.view)
            state.view = DictFindView(description, "vn_tit", false);
    } else {
        state.view = slot->views[static_cast<std::size_t>(DictSlotViewOf(*slot, request.view))];
        const bool userSlot = slot->kind == kSlotUser || slot->kind == kSlotUserRelations;
        if ((userSlot && !state.view) || (slot->kind == kSlotUser && state.view->name == "vn_def"))
            state.view = DictFindView(DictEngineDescription(), "vn_usr", false);
    }
    EntrBeginOutput(state, context, buffer, size);
    CollectHits(state, context, id);

    if (parts.number == kEntryDictionaryItself) {
        RecordPtr title(
            slot->data && slot->entryCount > 0 ? EntrRead(*slot->data, 0, kEntrReadAll) : nullptr);
        if (context.flags & kContextMarkers)
            WriteInformationMarkers(state, *slot, id, nullptr);
        const char* first = title && !title->parts.empty() ? title->parts[0].texts[0] : nullptr;
        if (first && first[0] == '?') {
            for (std::size_t g = 0; g < title->groups.size(); ++g) {
                const EntryPart* sub = title->groups[g].subPart.get();
                if (sub && sub->texts[0] && sub->texts[0][0] == '$')
                    continue;
                FormatEntry(state, Layout(state.view, kLayoutSens), *title, static_cast<int>(g), 0,
                    kPartKindSense);
            }
        } else {
            char name[kEntryHeadwordSize];
            GetEntryHeadword(context.setIndex, id, name, sizeof name, false);
            Expand(state, kIdEntr, DictFindFieldTemplate(state.view, kFieldPhrs), name);
        }
        Terminate(state);
        return static_cast<std::size_t>(state.out - buffer);
    }

    // An id that names no entry gives an empty text, without the marker written so far.
    const auto nothing = [buffer] {
        buffer[0] = 0;
        return std::size_t {0};
    };
    if (slot->kind == kSlotUser || slot->kind == kSlotUserRelations) {
        if (!EntryIdUserItem(*slot, parts.number))
            return nothing();
        if (context.flags & kContextMarkers)
            WriteInformationMarkers(state, *slot, id, nullptr);
        FormatUserItem(state, *slot, parts.number);
        Terminate(state);
        return static_cast<std::size_t>(state.out - buffer);
    }
    if (!EntryIdInRange(*slot, parts.number))
        return nothing();
    RecordPtr record(EntrRead(*slot->data, parts.number, kEntrReadDisplay));
    if (!record)
        return nothing();
    if (const DictView* redirected = RedirectedView(*slot, state.view, *record)) {
        // Restarted once: a view that redirects again is used as it stands.
        state.view = redirected;
        EntrBeginOutput(state, context, buffer, size);
        CollectHits(state, context, id);
    }
    if (context.flags & kContextMarkers)
        WriteInformationMarkers(state, *slot, id, record.get());
    EntrFormatParts(state, context, *record, request);
    Terminate(state);
    return static_cast<std::size_t>(state.out - buffer);
}

std::uint32_t EntrFormatListItem(
    LookupContext& context, std::uint32_t id, char16_t* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    DictionarySet* set = DictGetSet(context.setIndex);
    DictionarySlot* slot = EntryIdSlot(set, id);
    if (!slot)
        return 0;
    const EntryIdParts parts = EntryIdDecode(id);
    const DictDescription& description = DictEngineDescription();
    EntrOutput state;
    state.view = slot->views[0] ? slot->views[0] : DictFindView(description, "vn_lst", false);
    EntrBeginOutput(state, context, buffer, size);
    if (parts.special) {
        // The group label without the direction mark, which is written below.
        const std::uint8_t flags = context.flags;
        context.flags &= static_cast<std::uint8_t>(~kContextDirectionMark);
        char16_t label[32];
        EntrGetHeadwordText(context, id, label, std::size(label));
        context.flags = flags;
        std::string text;
        for (const char16_t* p = label; *p; ++p)
            text += static_cast<char>(*p); // digits, blanks and a hyphen
        const char* numb = DictFindFieldTemplate(state.view, kFieldNumb);
        Expand(state, 0, numb ? numb : "%s", text.c_str());
    } else if (parts.number == kEntryDictionaryItself) {
        char name[kEntryHeadwordSize];
        GetEntryHeadword(context.setIndex, id, name, sizeof name, false);
        Expand(state, kIdEntr, DictFindFieldTemplate(state.view, kFieldEntr), name);
    } else if (slot->kind == kSlotUser) {
        char headword[kEntryHeadwordSize];
        GetEntryHeadword(context.setIndex, id, headword, sizeof headword, false);
        if (headword[0])
            Expand(state, kIdEntr, DictFindFieldTemplate(state.view, kFieldEntr), headword);
    } else if (EntryIdInRange(*slot, parts.number)) {
        RecordPtr record(EntrRead(*slot->data, parts.number, kEntrReadHeading));
        if (record)
            FormatEntry(state, Layout(state.view, kLayoutHead), *record, 0, 0, kPartKindHeading);
    }
    if ((context.flags & kContextDirectionMark) && parts.direction != context.direction) {
        const char* mark = DictFindTemplate(state.view, kSectionEmph, '~');
        Expand(state, 0, mark ? mark : "%s", " ~");
    }
    Terminate(state);
    return slot->tag;
}

std::size_t FtxFormatHitEntry(
    LookupContext& context, std::uint32_t id, char16_t* buffer, std::size_t size, int textMode)
{
    if (!buffer || size == 0)
        return 0;
    buffer[0] = 0;
    LookupCompleteHits(context);
    const EntryIdParts parts = EntryIdDecode(id);
    const DictionarySlot* slot = EntryIdSlot(DictGetSet(context.setIndex), id);
    const std::uint32_t group = (id >> kEntrySpecialGroupShift) & kEntrySpecialGroupMask;
    if (!parts.special || !slot || !slot->data || !context.hits
        || group >= static_cast<std::uint32_t>(std::min(context.groupCount, kHitGroupMax)))
        return 0;
    const DictView* view = slot->views[kAggregatedView];
    if (!view || !view->aggr)
        return 0;
    context.lastId = id;
    const TextModeScope mode(textMode);
    EntrOutput state;
    const HitWordsGivenBack givenBack(state);
    state.view = view;
    EntrBeginOutput(state, context, buffer, size);
    const HitGroup& hits = context.groups[group];
    std::vector<std::pair<std::uint32_t, std::int16_t>> shown; // (entry, part) formatted
    RecordPtr record;
    std::uint32_t recordEntry = 0;
    for (std::size_t i = hits.firstHit;
         i <= hits.latestHit && i < context.hitCapacity && context.hits[i].entry; ++i) {
        // The hits the group gathered: aggregated fields of this dictionary, no sub-field.
        const FtxHit& hit = context.hits[i];
        const EntryIdParts at = EntryIdDecode(hit.entry);
        if (at.special || at.direction != parts.direction || at.slot != parts.slot || hit.subIndex
            || !FtxFieldCode(hit.part, slot) || hit.instance < 0
            || !EntryIdInRange(*slot, at.number))
            continue;
        const std::pair<std::uint32_t, std::int16_t> key {hit.entry, hit.instance};
        if (std::find(shown.begin(), shown.end(), key) != shown.end())
            continue; // a part with several hits is shown once
        shown.push_back(key);
        if (hit.entry != recordEntry) {
            record.reset(EntrRead(*slot->data, at.number, kEntrReadAll));
            recordEntry = hit.entry;
            state.hits.clear();
            CollectHits(state, context, hit.entry);
        }
        if (!record)
            continue;
        const bool heading = hit.instance < kSubItemNumberOffset;
        FormatEntry(state, view->aggr->c_str(), *record,
            heading ? hit.instance : hit.instance - kSubItemNumberOffset, 0,
            heading ? kPartKindHeading : kPartKindSense);
    }
    Terminate(state);
    return static_cast<std::size_t>(state.out - buffer);
}

namespace {

const EntrySenseBlock* RowBlock(const EntryRecord& record, int row, int part)
{
    if (row < 0 || static_cast<std::size_t>(row) >= record.groups.size() || part < 0 || part > 1)
        return nullptr;
    return record.groups[static_cast<std::size_t>(row)].senses[part].get();
}

// The field id of list `list` (1-5) of part `part`: "note1" 2, "note2" 3, ... "idis2" 11.
int ListFieldId(int part, int list)
{
    return 2 * list + part;
}

// Writes element `element` of the list (all elements with -1); translated elements each pair.
char16_t* ExpandListElements(EntrOutput& state, const EntryRecord& record, int row, int element,
    const char* templ, int part, int list, bool allPairs)
{
    const EntrySenseBlock* block = RowBlock(record, row, part);
    if (!block || !templ || list < 1 || list > kSubListCount - 1)
        return state.out;
    const EntrySubList& sub = block->subLists[list - 1];
    const bool translated = sub.kind == kSubListTranslations;
    const std::size_t available
        = translated ? record.translations.size() : record.subListStrings.size();
    const std::size_t start = sub.start;
    const std::size_t count = sub.kind == 0
        ? 0
        : std::min<std::size_t>(sub.count, available > start ? available - start : 0);
    const int fieldId = ListFieldId(part, list);
    const std::uint32_t saved = state.fieldPosition;
    for (std::size_t i = 0; i < count; ++i) {
        if (element >= 0 && i != static_cast<std::size_t>(element))
            continue;
        state.fieldPosition = (saved & ~(kFieldPositionItemMask << kFieldPositionItemShift))
            | ((static_cast<std::uint32_t>(i) & kFieldPositionItemMask) << kFieldPositionItemShift);
        if (!translated) {
            Expand(state, fieldId, templ, record.subListStrings[start + i]);
            continue;
        }
        const EntryTranslation& item = record.translations[start + i];
        const int pairs = allPairs ? std::min<int>(item.count, kTranslationMaxPairs)
                                   : std::min<int>(item.count, 1);
        for (int pair = 0; pair < pairs; ++pair)
            Expand(state, fieldId, templ, item.firstClass[pair], item.secondClass[pair]);
    }
    state.fieldPosition = saved;
    return state.out;
}

} // namespace

char16_t* EntrExpandFieldText(EntrOutput& state, const EntryRecord& record, int row, int element,
    const char* templ, int part, int list)
{
    if (element < 0)
        return state.out;
    return ExpandListElements(state, record, row, element, templ, part, list, false);
}

char16_t* EntrExpandFieldList(
    EntrOutput& state, const EntryRecord& record, int row, const char* templ, int part, int list)
{
    return ExpandListElements(state, record, row, -1, templ, part, list, true);
}

char16_t* EntrExpandHitFields(
    EntrOutput& state, std::string_view codes, const EntryRecord& record, int row, int attribute)
{
    // Code letter, part, list: the list fields of a row.
    static constexpr struct {
        char code;
        int part;
        int list;
        bool every;
    } kListCodes[] = {{'C', 1, 3, true}, {'X', 1, 4, true}, {'I', 1, 5, true}, {'N', 1, 1, false},
        {'U', 1, 2, false}, {'n', 0, 1, false}, {'u', 0, 2, false}, {'c', 0, 3, false},
        {'x', 0, 4, false}, {'i', 0, 5, false}};
    for (const char raw : codes) {
        const int code = static_cast<unsigned char>(raw);
        const char* templ = DictFindFieldTemplate(state.view, code == '#' ? 'X' : code);
        if (!templ)
            continue;
        if (code == kFieldEntr) {
            const char* headword = record.parts.empty() ? nullptr : record.parts[0].texts[0];
            if (headword && headword[0] == '*')
                ++headword;
            const std::uint32_t saved = state.fieldPosition;
            state.fieldPosition = 0;
            Expand(state, kIdEntr, templ, headword);
            state.fieldPosition = saved;
            continue;
        }
        if (code == '#') {
            const EntryPart* name = row >= 0 && static_cast<std::size_t>(row) < record.groups.size()
                ? record.groups[static_cast<std::size_t>(row)].subPart.get()
                : nullptr;
            const EntrySenseBlock* second = RowBlock(record, row, 1);
            const char* member
                = second ? (second->fields[0] ? second->fields[0] : second->fields[1]) : nullptr;
            Expand(state, 0, templ, name ? PartView {name, {}, {}, true}.Text(0) : nullptr, member);
            continue;
        }
        if (code == 'D' || code == 'd') {
            const EntrySenseBlock* block = RowBlock(record, row, code == 'D' ? 1 : 0);
            Expand(state, code == 'D' ? kIdDesc2 : kIdDesc1, templ,
                block ? block->fields[1] : nullptr);
            continue;
        }
        for (const auto& list : kListCodes) {
            if (list.code != code)
                continue;
            if (list.every)
                EntrExpandFieldList(state, record, row, templ, list.part, list.list);
            else
                EntrExpandFieldText(state, record, row, attribute, templ, list.part, list.list);
        }
    }
    Terminate(state);
    return state.out;
}
