/*
 * Lets a search report words through a callback and turns them into entry ids in a second step.
 * The words are gathered in a local list while the search runs, and the slots are searched only
 * after it has returned.
 */
#include "engine/search/MorphologyWordIds.h"

#include "engine/dict/DictionarySet.h"
#include "engine/morph/MorphContext.h"
#include "engine/search/DictContext.h"
#include "engine/search/WordSearch.h"

#include <string>

void MorphologyWordIds(DictContext& context, DictionarySet& set,
    const std::function<void(MorphContext&)>& search, std::vector<std::uint32_t>& ids,
    std::size_t capacity)
{
    const int direction = context.direction ? 1 : 0;
    if (!set.morphology[direction].file)
        return;
    MorphContext morph;
    morph.morphology = set.morphology[direction].file.get();
    morph.paradigm = set.morphology[direction].paradigms.get();
    std::vector<std::string> words;
    morph.output = [](const char* text, std::uint32_t, void* value) {
        static_cast<std::vector<std::string>*>(value)->emplace_back(text);
    };
    // The callback captures nothing and gets the list back through its `value` argument.
    morph.outputValue = &words;
    search(morph);
    for (const std::string& word : words)
        SlotsFindWord(context, kSlotsAll, direction, 0, word.c_str(), ids, capacity);
}
