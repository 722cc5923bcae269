#include "engine/search/Keypad.h"

#include "engine/dict/DictionarySet.h"
#include "engine/morph/MorphAnalysis.h"
#include "engine/morph/MorphContext.h"
#include "engine/morph/MorphologyFile.h"
#include "engine/search/DictContext.h"
#include "engine/search/MorphologyWordIds.h"
#include "engine/text/TextEscape.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kKeyGroups[]
    = {"abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};
inline constexpr std::size_t kAccentedBaseLetter = 2;

struct KeyPair {
    char key;
    std::string replacement; // one letter, or an accented letter as its escape
};

// Splits where the engine's text reader splits, so an escape of any length (a backslash, a
// letter pair, a Unicode value, an accented letter) stays whole and none of its bytes is taken
// for a key letter.
std::vector<std::string> CharactersOf(std::string_view text)
{
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < text.size();) {
        const TextChar ch = TextReadChar(text.data() + at, text.size() - at);
        if (ch.length == 0)
            break;
        characters.emplace_back(text.substr(at, ch.length));
        at += ch.length;
    }
    return characters;
}

struct Expansion {
    MorphContext& context;
    const std::vector<std::string>& characters;
    const std::vector<KeyPair>& pairs;
    std::string word;
    int generated = 0;
};

bool Accepted(MorphContext& context, const std::string& word)
{
    MorphWork work;
    if (word.size() >= work.word.size())
        return false;
    std::memcpy(work.word.data(), word.c_str(), word.size() + 1);
    return AnalyseCodedWord(work, *context.morphology) > 0;
}

// Stops once the budget is spent: generating every combination of a long key word would not end.
void KeypadExpand(Expansion& e, std::size_t position)
{
    if (e.generated >= kKeypadExpansionsMax)
        return;
    if (position == e.characters.size()) {
        ++e.generated;
        if (Accepted(e.context, e.word) && e.context.output)
            e.context.output(e.word.c_str(), 0, e.context.outputValue);
        return;
    }
    const std::string& current = e.characters[position];
    const std::size_t mark = e.word.size();
    e.word += current;
    KeypadExpand(e, position + 1);
    e.word.resize(mark);
    for (const KeyPair& pair : e.pairs) {
        // The key letter is among its own group: skipping it keeps each expansion single.
        if (current.size() != 1 || pair.key != current[0] || pair.replacement == current)
            continue;
        e.word += pair.replacement;
        KeypadExpand(e, position + 1);
        e.word.resize(mark);
    }
}

} // namespace

int KeypadSearch(MorphContext& context, const char* keyWord, unsigned flags)
{
    if (!keyWord || !*keyWord || !context.morphology)
        return 0;
    const std::vector<std::string> characters = CharactersOf(keyWord);
    if (characters.size() > kKeypadWordMax)
        return 0;
    std::vector<KeyPair> pairs;
    if (flags & kKeypadAccents) {
        // Only an accented letter has a base letter to stand under; other escapes in the list
        // have no key.
        for (const std::string& letter : CharactersOf(context.morphology->letters)) {
            // An accented letter is a backslash, the accent mark and its base letter.
            if (TextReadChar(letter.data(), letter.size()).kind == TextCharKind::Accented)
                pairs.push_back({letter[kAccentedBaseLetter], letter});
        }
    }
    if (flags & kKeypadGroups) {
        for (const std::string_view group : kKeyGroups) {
            for (const char letter : group)
                pairs.push_back({group[0], std::string(1, letter)});
        }
    }
    const int savedMode = context.searchMode;
    context.searchMode = kMorphSearchNormal;
    Expansion expansion {context, characters, pairs, {}, 0};
    KeypadExpand(expansion, 0);
    context.searchMode = savedMode;
    return expansion.generated;
}

void KeypadFindIds(DictContext& context, const char* keyWord, unsigned flags,
    std::vector<std::uint32_t>& ids, std::size_t capacity)
{
    if (DictionarySet* set = DictGetSet(context.setIndex))
        MorphologyWordIds(
            context, *set, [&](MorphContext& morph) { KeypadSearch(morph, keyWord, flags); }, ids,
            capacity);
}
