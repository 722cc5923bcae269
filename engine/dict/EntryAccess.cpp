/*
 * Turns entry ids into what is shown for them: headwords, lists of translation words, and the id
 * lists made from full-text hits. An id is decoded into direction, slot and number, and small
 * checks on the slot's kind and the number come before a container or user dictionary is read.
 * FtxCopyHits records hit groups in the lookup context and writes special ids that point at them;
 * EntrGetHeadwordText later reads the same groups to label those ids. A special id therefore fits
 * only the groups of the call that wrote it.
 */
#include "engine/dict/EntryAccess.h"

#include "engine/dict/DictionarySet.h"
#include "engine/files/EntryRecord.h"
#include "engine/files/LdContainer.h"
#include "engine/text/EngineText.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kCodeStart = 0x02;
constexpr char kCodeEnd = 0x05;
constexpr int kNameForm = 1; // the name before its '|' and short form
constexpr char kUserTranslationLine = '='; // a user item's line that holds translations

using RecordPtr = EntryRecordPtr;

// Cuts the text to fit and ends it with a zero. The size must be at least 1, or size - 1 would
// wrap round.
void CopyWide(const std::u16string& text, char16_t* buffer, std::size_t size)
{
    const std::size_t length = std::min(text.size(), size - 1);
    std::copy_n(text.begin(), length, buffer);
    buffer[length] = 0;
}

// Null gives an empty text, and a character that decodes to 0 adds nothing.
std::u16string ToWide(const char* text)
{
    std::u16string wide;
    for (const char* p = text; p && *p;) {
        char16_t ch = 0;
        p = TextDecodeChar(p, ch);
        if (ch)
            wide += ch;
    }
    return wide;
}

// A broad test: from 0xC0 on every code unit counts as a letter, so accented and non-Latin letters
// pass without a table.
bool IsLetter(char16_t ch)
{
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch >= 0xC0;
}

// Collects the words of translation texts into a NUL-separated list that keeps 64 characters
// of room free.
class TranslationList {
public:
    // Ends the list at once, so the buffer is a valid empty list even when nothing is added; the
    // size must be at least 1. A maxWords of 0 or less sets no limit.
    TranslationList(char16_t* buffer, std::size_t size, int maxWords)
        : m_buffer(buffer)
        , m_size(size)
        , m_maxWords(maxWords)
    {
        m_buffer[0] = 0;
    }

    int Count() const { return m_count; }
    bool Full() const
    {
        return (m_maxWords > 0 && m_count >= m_maxWords) || Room() < kTranslationListReserve;
    }

    // Splits one translation text at unescaped ',' ';' '/' outside brackets and code spans.
    void Split(std::u16string_view text)
    {
        // Each piece is gathered twice, without and with its bracketed text. "colo(u)r, hue" gives
        // "color" and "colour" at the comma, then "hue" at the end of the text.
        std::u16string word;
        std::u16string whole; // with the bracketed text, without the brackets
        bool bracketed = false;
        int depth = 0;
        auto finish = [&] {
            Add(word);
            if (bracketed)
                Add(whole);
            word.clear();
            whole.clear();
            bracketed = false;
            depth = 0;
        };
        for (std::size_t i = 0; i < text.size() && !Full(); ++i) {
            const char16_t ch = text[i];
            // The backslash is dropped and the separator kept as plain text; a backslash before
            // another character stays.
            if (ch == u'\\' && i + 1 < text.size()
                && (text[i + 1] == u',' || text[i + 1] == u';' || text[i + 1] == u'/')) {
                Append(word, whole, text[++i], depth);
                continue;
            }
            // Stops on the closing code, which the loop's own step then passes. A span that is
            // never closed swallows the rest of the text.
            if (ch == kCodeStart) {
                while (i + 1 < text.size() && text[i + 1] != kCodeEnd)
                    ++i;
                ++i;
                continue;
            }
            if (ch == u'(') {
                ++depth;
                bracketed = true;
                continue;
            }
            if (ch == u')') {
                // A stray closing bracket must not take the depth below 0, because separators
                // split only at exactly 0.
                depth = std::max(0, depth - 1);
                continue;
            }
            // Drops a colon together with the letters right after it: "Haus:n" becomes "Haus",
            // while the colon in "10:30" stays.
            if (ch == u':' && i + 1 < text.size() && IsLetter(text[i + 1])) {
                while (i + 1 < text.size() && IsLetter(text[i + 1]))
                    ++i;
                continue;
            }
            if (depth == 0 && (ch == u',' || ch == u';' || ch == u'/')) {
                finish();
                continue;
            }
            Append(word, whole, ch, depth);
        }
        // The last piece has no separator behind it. Add ignores an empty one, so a trailing comma
        // does no harm.
        finish();
    }

    // Walks the list word by word, each view ending at its NUL; the comparison is exact, case
    // included.
    bool Holds(std::u16string_view text) const
    {
        for (std::size_t at = 0; at < m_used;) {
            const std::u16string_view word(m_buffer + at);
            if (word == text)
                return true;
            at += word.size() + 1;
        }
        return false;
    }

private:
    std::size_t Room() const { return m_size - m_used; }

    static void Append(std::u16string& word, std::u16string& whole, char16_t ch, int depth)
    {
        // Leading spaces are dropped from the two texts separately: "(a) b" gives "a b" as whole
        // and "b" as word.
        if (!(ch == u' ' && whole.empty()))
            whole += ch;
        if (depth == 0 && !(ch == u' ' && word.empty()))
            word += ch;
    }

    void Add(std::u16string word)
    {
        while (!word.empty() && word.back() == u' ')
            word.pop_back();
        // Taking brackets out can leave two spaces together: "big (old) house" arrives as "big",
        // two spaces, "house", and is stored with one.
        std::u16string collapsed;
        for (char16_t ch : word) {
            if (!(ch == u' ' && !collapsed.empty() && collapsed.back() == u' '))
                collapsed += ch;
        }
        // The 2 stands for the NUL that ends the word and the one that ends the list.
        if (collapsed.empty() || Full() || Holds(collapsed) || collapsed.size() + 2 > Room())
            return;
        std::copy(collapsed.begin(), collapsed.end(), m_buffer + m_used);
        m_used += collapsed.size();
        m_buffer[m_used++] = 0;
        // This NUL closes the list but is not counted in m_used, so the next word overwrites it.
        m_buffer[m_used] = 0;
        ++m_count;
    }

    char16_t* m_buffer;
    std::size_t m_size;
    int m_maxWords;
    std::size_t m_used = 0;
    int m_count = 0;
};

// A hit with a sub index gets a digit character as its field, from the last decimal digit (12
// gives '2'); others keep their part number.
int HitField(const FtxHit& hit)
{
    return hit.subIndex ? '0' + (hit.subIndex % 10) : hit.part;
}

// The hits end at the first one with entry 0 or, without such an end mark, at the capacity.
std::size_t HitCount(const LookupContext& context)
{
    std::size_t count = 0;
    while (context.hits && count < context.hitCapacity && context.hits[count].entry != 0)
        ++count;
    return count;
}

} // namespace

// Null for id 0, a slot number out of range or an empty slot. The entry number is not checked
// here; EntryIdInRange and EntryIdUserItem do that by slot kind.
DictionarySlot* EntryIdSlot(DictionarySet* set, std::uint32_t id)
{
    if (!set || id == 0)
        return nullptr;
    const EntryIdParts parts = EntryIdDecode(id);
    DictionarySlot* slot = set->Slot(parts.direction, parts.slot);
    return slot && slot->kind ? slot : nullptr;
}

bool EntryIdInRange(const DictionarySlot& slot, std::uint32_t number)
{
    return slot.kind == kSlotData && slot.data && number < slot.entryCount;
}

// Returns the dictionary rather than the item, as the callers read from it by number. A deleted
// item counts as missing.
const UserDictionary* EntryIdUserItem(const DictionarySlot& slot, std::uint32_t number)
{
    if ((slot.kind != kSlotUser && slot.kind != kSlotUserRelations) || !slot.user)
        return nullptr;
    const UserItem* item = slot.user->Item(number);
    return item && !(item->flags & kUserItemDeleted) ? slot.user.get() : nullptr;
}

// Works in place, which is possible because no step writes more bytes than it has read. A start
// code goes together with the character after it and a following '.', while the text up to the end
// code stays: 0x02 "H.ab" 0x05 becomes "^ab", or "ab" with dropMarkers.
void EntrCleanHeadword(char* text, bool dropMarkers)
{
    if (!text)
        return;
    char* out = text;
    for (const char* in = text; *in;) {
        if (*in == kCodeStart) {
            ++in;
            if (*in == 'H') {
                if (!dropMarkers)
                    *out++ = '^';
                ++in;
            } else if (*in) {
                // The test keeps a start code at the very end of the text from stepping over the
                // terminator.
                ++in;
            }
            if (*in == '.')
                ++in;
            continue;
        }
        if (*in == kCodeEnd || (dropMarkers && *in == '*')) {
            ++in;
            continue;
        }
        *out++ = *in++;
    }
    *out = 0;
}

void GetEntryHeadword(
    int setIndex, std::uint32_t id, char* buffer, std::size_t size, bool dropMarkers)
{
    if (!buffer || size == 0)
        return;
    // Emptied before the checks, so each early return below leaves an empty headword.
    buffer[0] = 0;
    DictionarySet* set = DictGetSet(setIndex);
    DictionarySlot* slot = EntryIdSlot(set, id);
    const EntryIdParts parts = EntryIdDecode(id);
    if (!slot || parts.special)
        return;
    // This number stands for the dictionary as a whole, so its title in the user interface
    // language is given. It is tested before the range checks, which are for entries.
    if (parts.number == kEntryDictionaryItself) {
        if (!slot->title)
            return;
        char16_t name[kDictLanguageNameMax + 1];
        DictGetLanguageName(
            slot->title->names, set->config->uiLanguage, kNameForm, name, std::size(name));
        char* out = buffer;
        // Keeps the last byte for the terminator; the loop stops at the first character that makes
        // no progress.
        const char* end = buffer + size - 1;
        for (const char16_t* p = name; *p; ++p) {
            char* next = TextEncodeChar(out, *p, end);
            if (next == out)
                break;
            out = next;
        }
        *out = 0;
        return;
    }
    if (const UserDictionary* user = EntryIdUserItem(*slot, parts.number)) {
        UsrGetHeadword(*user, parts.number, buffer, size);
        return;
    }
    if (!EntryIdInRange(*slot, parts.number))
        return;
    // Only container headwords carry codes to clean here; those of user dictionaries are returned
    // above as they were read.
    EntrHeadword(*slot->data, parts.number, buffer, size);
    EntrCleanHeadword(buffer, dropMarkers);
}

// The slot's tag is returned even when no text is made, and 0 when the id has no slot. For the
// dictionary itself the buffer is left untouched.
std::uint32_t EntrGetHeadwordText(
    LookupContext& context, std::uint32_t id, char16_t* buffer, std::size_t size)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    DictionarySlot* slot = EntryIdSlot(set, id);
    const EntryIdParts parts = EntryIdDecode(id);
    const std::uint32_t tag = slot ? slot->tag : 0;
    if (!buffer || size == 0 || parts.number == kEntryDictionaryItself)
        return tag;
    std::u16string text;
    if (parts.special) {
        const std::uint32_t group = (id >> kEntrySpecialGroupShift) & kEntrySpecialGroupMask;
        // The group number comes out of the id, so it is checked against the groups now in the
        // context; an unknown group gives no label.
        if (group < static_cast<std::uint32_t>(std::min(context.groupCount, kHitGroupMax))) {
            const HitGroup& hits = context.groups[group];
            // Group numbers start at 1 within a slot. With a group size of S, group 2 holding 7
            // hits is labelled from S + 1 to S + 7.
            const int first = kHitGroupSize * (hits.number - 1) + 1;
            const int last = kHitGroupSize * (hits.number - 1) + hits.count;
            char label[32];
            std::snprintf(label, sizeof label, "%d - %d", first, last);
            text = ToWide(label);
        }
    } else {
        char headword[kEntryHeadwordSize];
        GetEntryHeadword(context.setIndex, id, headword, sizeof headword, false);
        text = ToWide(headword);
    }
    if ((context.flags & kContextDirectionMark) && parts.direction != context.direction)
        text += u" ~";
    CopyWide(text, buffer, size);
    return tag;
}

void EntrGetTranslationList(LookupContext& context, std::uint32_t id, char16_t* buffer,
    std::size_t size, int* count, int maxWords)
{
    if (count)
        *count = 0;
    if (!buffer || size == 0)
        return;
    // Built before the id is checked, so the returns below leave a valid empty list in the buffer.
    TranslationList list(buffer, size, maxWords);
    const EntryIdParts parts = EntryIdDecode(id);
    if (id == 0 || parts.number == kEntryDictionaryItself || parts.special)
        return;
    // A lasting effect on the context: EntrGetHeadwordText compares later ids with this direction
    // when it decides on the " ~" mark.
    context.direction = static_cast<std::uint8_t>(parts.direction);
    DictionarySlot* slot = EntryIdSlot(DictGetSet(context.setIndex), id);
    if (!slot)
        return;
    if (slot->kind == kSlotUser) {
        const UserDictionary* user = EntryIdUserItem(*slot, parts.number);
        const std::unique_ptr<UsrItemRecord> item
            = user ? UsrReadItem(*user, parts.number, 0) : nullptr;
        for (std::size_t line = 0; item && line < item->extras.size() && !list.Full(); ++line) {
            const std::string& text = item->extras[line].text;
            // The mark itself is skipped; lines that begin otherwise hold no translations.
            if (!text.empty() && text[0] == kUserTranslationLine)
                list.Split(ToWide(text.c_str() + 1));
        }
        if (count)
            *count = list.Count();
        return;
    }
    if (!EntryIdInRange(*slot, parts.number))
        return;
    RecordPtr record(EntrRead(*slot->data, parts.number, kEntrReadAllMarked));
    if (!record)
        return;
    for (const EntryGroup& group : record->groups) {
        if (list.Full())
            break;
        // A missing sub part and one with an empty first text count alike; groups whose sub part
        // has such a text are passed over.
        const char* name = group.subPart ? group.subPart->texts[0] : nullptr;
        const char* translation = group.senses[1] ? group.senses[1]->fields[0] : nullptr;
        if (translation && (!name || !*name))
            list.Split(ToWide(translation));
    }
    if (count)
        *count = list.Count();
}

// The text must match a listed word exactly, in the form Split and Add leave it: no brackets, no
// outer spaces. Like the list itself, the call changes the context's direction.
bool EntrHasTranslation(LookupContext& context, std::uint32_t id, const char16_t* text)
{
    if (!text)
        return false;
    std::vector<char16_t> buffer(4096);
    int count = 0;
    EntrGetTranslationList(context, id, buffer.data(), buffer.size(), &count);
    for (std::size_t at = 0; count-- > 0;) {
        const std::u16string_view word(buffer.data() + at);
        if (word == text)
            return true;
        // Steps over the word and its NUL.
        at += word.size() + 1;
    }
    return false;
}

// Maps field numbers to letters: 1 gives '#', 2 'n', 11 'I', 18 'd' and 19 'D'; others give 0.
// With a slot, the letter counts only if the slot's aggregated view contains '%' followed by it.
int FtxFieldCode(int fieldNumber, const DictionarySlot* slot)
{
    static constexpr char kLetters[] = "#nNuUcCxXiI";
    int letter = 0;
    if (fieldNumber >= 1 && fieldNumber <= 11)
        letter = kLetters[fieldNumber - 1];
    else if (fieldNumber == 18)
        letter = 'd';
    else if (fieldNumber == 19)
        letter = 'D';
    if (!slot || !letter)
        return letter;
    const DictView* view = slot->views[kAggregatedView];
    if (!view || !view->aggr)
        return 0;
    for (std::size_t i = 0; i + 1 < view->aggr->size(); ++i) {
        if ((*view->aggr)[i] == '%' && static_cast<unsigned char>((*view->aggr)[i + 1]) == letter)
            return letter;
    }
    return 0;
}

int FtxCopyHits(LookupContext& context, const std::int32_t* positions, std::uint32_t* ids,
    std::uint32_t* fields, std::size_t capacity)
{
    if (!ids || !fields || capacity == 0)
        return 0;
    // Has to come before the hits are counted, since that count is taken once and used for the
    // whole call.
    LookupCompleteHits(context);
    DictionarySet* set = DictGetSet(context.setIndex);
    const std::size_t hitCount = HitCount(context);
    std::size_t written = 0;
    auto write = [&](std::uint32_t id, std::uint32_t field) {
        // One place stays free for the closing zero: a capacity of 10 takes at most 9 ids.
        if (written + 1 >= capacity)
            return false;
        ids[written] = id;
        fields[written] = field;
        ++written;
        return true;
    };
    if (!positions) {
        std::uint32_t previous = 0;
        for (std::size_t i = 0; i < hitCount; ++i) {
            const FtxHit& hit = context.hits[i];
            // Without positions, fields that have a letter are left out, and only repeats directly
            // after each other are dropped.
            if (FtxFieldCode(hit.part) != 0 || hit.entry == previous)
                continue;
            if (!write(hit.entry, hit.part + kHitFieldPlain))
                break;
            previous = hit.entry;
        }
    } else {
        // The group table starts afresh, so special ids from an earlier call no longer match it.
        context.groupCount = 0;
        std::uint16_t slotGroup[2 * kDictSlotsPerDirection] = {}; // current group + 1 per slot
        std::uint16_t slotGroupNumber[2 * kDictSlotsPerDirection] = {};
        std::uint32_t lastWritten = 0;
        // The positions are pairs of a hit index and an id, ended by a negative index. The id is
        // written first, even when the index is past the hits; then follow the hits whose field
        // equals that of the indexed hit.
        for (const std::int32_t* pair = positions; pair[0] >= 0; pair += 2) {
            if (!write(static_cast<std::uint32_t>(pair[1]), kHitFieldPosition))
                break;
            if (static_cast<std::size_t>(pair[0]) >= hitCount)
                continue;
            const int field = HitField(context.hits[pair[0]]);
            const FtxHit* previous = nullptr;
            for (std::size_t i = 0; i < hitCount; ++i) {
                const FtxHit& hit = context.hits[i];
                if (HitField(hit) != field)
                    continue;
                const EntryIdParts parts = EntryIdDecode(hit.entry);
                DictionarySlot* slot = EntryIdSlot(set, hit.entry);
                // Hits with a sub index get no letter and so are never grouped; they are written
                // under their own ids.
                const int letter = slot && !hit.subIndex ? FtxFieldCode(hit.part, slot) : 0;
                const int slotIndex = parts.direction * kDictSlotsPerDirection + parts.slot;
                if (letter && parts.slot < kDictSlotsPerDirection) {
                    // The same place hit again updates the group's latest hit but not its count,
                    // so it also fits into a group that is already full.
                    const bool repeat = previous && previous->entry == hit.entry
                        && previous->instance == hit.instance && previous->part == hit.part
                        && previous->subIndex == hit.subIndex;
                    previous = &hit;
                    HitGroup* group = slotGroup[slotIndex]
                        ? &context.groups[slotGroup[slotIndex] - 1]
                        : nullptr;
                    if (group && (repeat || group->count < kHitGroupSize)) {
                        group->latestHit = static_cast<std::uint16_t>(i);
                        if (!repeat)
                            ++group->count;
                        continue;
                    }
                    if (context.groupCount < kHitGroupMax) {
                        HitGroup& fresh = context.groups[context.groupCount];
                        // The next distinct hit after a full group opens another with the slot's
                        // next number, which is what lets the label continue counting.
                        fresh = HitGroup {static_cast<std::uint16_t>(i),
                            static_cast<std::uint16_t>(i), ++slotGroupNumber[slotIndex], 1};
                        slotGroup[slotIndex] = static_cast<std::uint16_t>(++context.groupCount);
                        // Keeps the hit's direction and slot bits, so the tag and direction mark
                        // still work, and adds the group index that EntrGetHeadwordText takes out
                        // again.
                        const std::uint32_t special
                            = (hit.entry
                                  & (kEntrySecondDirection | (kEntrySlotMask << kEntrySlotShift)))
                            | kEntrySpecial
                            | (static_cast<std::uint32_t>(context.groupCount - 1)
                                << kEntrySpecialGroupShift)
                            | static_cast<std::uint32_t>(letter);
                        if (!write(special, static_cast<std::uint32_t>(letter) | kHitFieldExpanded))
                            break;
                        continue;
                    }
                    // The group table is full: the hit is written as its own id below.
                }
                // Compares with the last id written on its own; group ids in between do not reset
                // it.
                if (hit.entry == lastWritten)
                    continue;
                // The break leaves only the inner loop, but the next pair's write fails as well
                // and ends the outer one.
                if (!write(hit.entry, static_cast<std::uint32_t>(field) | kHitFieldExpanded))
                    break;
                lastWritten = hit.entry;
            }
        }
    }
    ids[written] = 0;
    fields[written] = 0;
    return static_cast<int>(written);
}
