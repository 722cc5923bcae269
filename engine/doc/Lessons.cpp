/*
 * Supplies the vocabulary teacher with two kinds of list: the user's groups in one direction, and
 * the words behind chosen ids. Each chosen id is first tried as a group, whose stored lines a list
 * search turns into entries; other ids go through the related-groups emitter, of which just the
 * items are kept. Both ways end in one WordSink, so duplicates and the word limit are judged over
 * the whole list, not per lesson.
 */
#include "engine/doc/Lessons.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/OptionLetters.h"
#include "engine/doc/ResultTree.h"
#include "engine/doc/UserGroups.h"
#include "engine/doc/UserItems.h"
#include "engine/search/DictContext.h"
#include "engine/search/UserSlots.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace {

// The separators of a group's lines: "<" before a dictionary's short name, lines end at "\n".
constexpr char kGroupLineSeparators[] = "<:\n";

std::u16string HeadwordOf(const DictContext& context, std::uint32_t id)
{
    std::array<char, kEntryHeadwordSize> headword {};
    GetEntryHeadword(context.setIndex, id, headword.data(), headword.size(), true);
    std::array<char16_t, kEntryHeadwordSize> wide {};
    TextToWide(headword.data(), wide.data(), wide.data() + wide.size(), 0);
    return wide.data();
}

// Collects words for one call. The list's three arrays grow together, so one index describes the
// same word in each.
struct WordSink {
    DictContext& context;
    ResultList& list;
    std::set<std::uint32_t> seen;

    bool Full() const { return list.ids.size() >= std::size_t(kLessonWordsMax); }
    void Add(std::uint32_t id, std::u16string text)
    {
        // The insert comes last in the test, so neither id 0 nor a word beyond the limit enters
        // `seen`.
        if (id == 0 || Full() || !seen.insert(id).second)
            return;
        list.ids.push_back(id);
        list.flags.push_back(0);
        list.texts.push_back(std::move(text));
    }
};

// The entries a group's lines name; false when the id is no live group of a '#' slot.
bool AddGroupWords(DictionarySet& set, std::uint32_t id, WordSink& sink)
{
    const DictionarySlot* slot = EntryIdSlot(&set, id);
    if (!slot || slot->kind != kSlotUserRelations)
        return false;
    const EntryIdParts parts = EntryIdDecode(id);
    const std::string name = UsrSlotHeadword(set, parts.direction, parts.slot, parts.number);
    std::u16string lines;
    // Still true for a group without a name or text: the id was a group, and the caller must not
    // go on to treat it as an ordinary entry.
    if (name.empty() || !UsrSlotGroupText(set, parts.direction, parts.slot, name.c_str(), lines))
        return true;
    std::vector<std::uint32_t> ids;
    SearchListText(sink.context, kGroupLineSeparators, kSlotsAll, parts.direction, 0,
        sink.context.searchFlags, lines, ids);
    for (const std::uint32_t member : ids)
        sink.Add(member, HeadwordOf(sink.context, member));
    return true;
}

} // namespace

int DocListSubDictionaryItems(DictContext& context, int direction, ResultList& list)
{
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set || direction < 0 || direction > 1)
        return 0;
    const int previous = context.direction;
    // DocListUserGroups is given no direction of its own, so the context's is changed for the loop
    // and put back afterwards.
    context.direction = direction;
    int added = 0;
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot)
        added += DocListUserGroups(context, slot, list);
    context.direction = previous;
    return added;
}

std::uint32_t DocListSubDictionaries(DictContext& context, ResultList& list)
{
    list = ResultList {};
    DocListSubDictionaryItems(context, context.direction & 1, list);
    return OptGetFlags("OptTeac", kAlphabetTeac);
}

int DocListEntryTexts(DictContext& context, const std::uint32_t* ids, ResultList& list)
{
    list = ResultList {};
    DictionarySet* set = DictGetSet(context.setIndex);
    if (!set || !ids)
        return 0;
    WordSink sink {context, list, {}};
    for (; *ids && !sink.Full(); ++ids) {
        // A true result means the id is dealt with; ids without a slot are then skipped before the
        // emitter sees them.
        if (AddGroupWords(*set, *ids, sink) || !EntryIdSlot(set, *ids))
            continue;
        DocEmitRelatedGroups(context, *ids,
            [&sink](char event, std::u16string_view text, std::uint32_t id, int, int,
                std::intptr_t parent) -> std::intptr_t {
                if (event == kEmitItem)
                    sink.Add(id, std::u16string(text));
                // No tree is kept here, so one fixed handle serves for each title.
                return event == kEmitTitle ? 1 : parent;
            });
    }
    return static_cast<int>(list.ids.size());
}
