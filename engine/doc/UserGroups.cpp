/*
 * Records a word as one line of a named group in a user-relations slot. The line is built and cut
 * as engine text, then widened, because the group's text is compared and stored in UTF-16. The
 * updated group text is worked out in full before anything is stored, and an unchanged text means
 * the line was already there, so the store is skipped.
 */
#include "engine/doc/UserGroups.h"

#include "engine/dict/DictionarySet.h"
#include "engine/search/DictContext.h"
#include "engine/search/IdList.h"
#include "engine/search/UserSlots.h"
#include "engine/text/EngineText.h"

#include <array>
#include <vector>

namespace {

// Splits without copying: the views point into the caller's text and keep their line feeds.
// "a\r\nb" gives "a\r\n" and "b"; no view is empty, which the call to back() in UsrGroupWithLine
// relies on.
std::vector<std::u16string_view> LinesOf(std::u16string_view lines)
{
    std::vector<std::u16string_view> result;
    while (!lines.empty()) {
        const std::size_t end = lines.find(u'\n');
        const std::size_t length = end == std::u16string_view::npos ? lines.size() : end + 1;
        result.push_back(lines.substr(0, length));
        lines.remove_prefix(length);
    }
    return result;
}

} // namespace

bool UsrLineEquals(std::u16string_view line, std::u16string_view other)
{
    const auto upToLineFeed = [](std::u16string_view text) {
        const std::size_t end = text.find(u'\n');
        return end == std::u16string_view::npos ? text : text.substr(0, end + 1);
    };
    return upToLineFeed(line) == upToLineFeed(other);
}

std::u16string UsrGroupWithLine(std::u16string_view lines, std::u16string_view line)
{
    std::vector<std::u16string_view> kept = LinesOf(lines);
    for (const std::u16string_view existing : kept) {
        // A repeated line keeps its old place, and the group is not shortened in this case.
        if (UsrLineEquals(existing, line))
            return std::u16string(lines);
    }
    // With 53 lines the first 3 go; the new line then becomes the 51st.
    if (kept.size() > static_cast<std::size_t>(kGroupLinesKept))
        kept.erase(kept.begin(), kept.end() - kGroupLinesKept);
    std::u16string result;
    for (const std::u16string_view existing : kept) {
        result += existing;
        if (existing.back() != u'\n')
            result += u"\r\n"; // a last line without its end gets one before the new line
    }
    result += line;
    return result;
}

bool UsrAddWord(const char* group, DictContext& context, int mode, std::u16string_view word,
    bool withDictionary)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set || !group)
        return false;
    // Mode 0 gives the current entry's own direction and mode 1 the other one; the mask keeps the
    // result at 0 or 1. The context mode is tested first because its value 3 is odd and would
    // otherwise act like mode 1.
    const int direction = mode == kModeContextDirection
        ? (context.direction ? 1 : 0)
        : ((mode ^ EntryIdDecode(context.currentEntry).direction) & 1);
    int slot = 0;
    // The count is tested before the slot is read, so the search stops at the direction's last
    // slot.
    while (slot < kDictSlotsPerDirection && set->Slot(direction, slot)->kind != kSlotUserRelations)
        ++slot;
    if (slot == kDictSlotsPerDirection)
        return false;
    // The word is cut so that the line's end always fits: a line never runs into the next one.
    const std::size_t room = kGroupLineMax - 3;
    std::string text = EngineTextFromWide(word, std::min(kGroupWordMax, room));
    const DictionarySlot* source = EntryIdSlot(set, context.currentEntry);
    if (word.empty()) {
        std::array<char, kEntryHeadwordSize> headword {};
        GetEntryHeadword(context.setIndex, context.currentEntry, headword.data(),
            std::min(headword.size(), kGroupWordMax + 3), true);
        text = headword.data();
    }
    // "bank^2" becomes "bank". This comes before the dictionary name is added, while the mark is
    // still at the end; a text of just "^1" becomes empty and is refused below.
    if (text.size() >= 2 && text[text.size() - 2] == '^' && text.back() >= '1'
        && text.back() <= '9')
        text.resize(text.size() - 2);
    if (text.empty())
        return false;
    if (word.empty() && withDictionary && source)
        text = text + "<" + source->name;
    const char* cut = text.c_str();
    // The limit is 140 - 3 = 137 bytes and is checked again here because the added dictionary name
    // can exceed it.
    while (*cut && static_cast<std::size_t>(TextNextChar(cut) - text.c_str()) <= room)
        cut = TextNextChar(cut); // whole characters only: an escape is never cut in half
    text.resize(static_cast<std::size_t>(cut - text.c_str()));
    std::array<char16_t, kGroupLineMax> wide {};
    TextToWide(text.c_str(), wide.data(), wide.data() + wide.size() - 2, 0);
    const std::u16string line = std::u16string(wide.data()) + u"\r\n";
    std::u16string lines;
    // A group that cannot be read counts as empty, so the first word starts it.
    if (!UsrSlotGroupText(*set, direction, slot, group, lines))
        lines.clear();
    const std::u16string updated = UsrGroupWithLine(lines, line);
    if (updated == lines)
        return false;
    return UsrSlotStoreGroup(*set, direction, slot, group, updated);
}
