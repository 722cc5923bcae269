#pragma once
// The searches that live in other parts of the engine (morphology, similar words, user
// dictionaries) reach the word search and the document layer through these hooks. The morphology
// and the user dictionaries answer theirs from the start (and again after a reset); every other
// hook starts empty and answers "none", so lookups run on the dictionary indexes alone until its
// part registers itself.

#include <cstdint>
#include <string>
#include <vector>

struct DictContext;
struct DictionarySet;
struct TabFilter;
struct TableContext;

struct CitationForm {
    std::string text; // engine text
    int kind = 1; // the citation-form option that made it (1-3)
};

struct SearchHooks {
    // Morphology. The citation forms of a word for the query expansion, and of each lemma of a
    // phrase (with the option that made each form).
    std::vector<std::string> (*expandQueryWords)(
        DictionarySet& set, int direction, const char* word)
        = nullptr;
    std::vector<CitationForm> (*phraseCitationForms)(
        DictionarySet& set, int direction, const char* phrase)
        = nullptr;
    // A morphology query of an entry's tag: the inflection tabs of the word that pass the filter
    // its attributes make, into the caller's table context; the number of tabs.
    int (*morphologyQuery)(DictContext& context, int direction, const char* word,
        const TabFilter* filter, TableContext& out)
        = nullptr;
    // The base forms and compound parts of a word.
    std::vector<std::string> (*baseForms)(DictionarySet& set, int direction, const char* word)
        = nullptr;

    // Similar words: suggestions (kind 2).
    std::vector<std::uint32_t> (*similarWords)(
        DictContext& context, DictionarySet& set, const char* word, int kind)
        = nullptr;

    // User dictionaries: the item number of a word (0: none), the number of items, the headword
    // of an item (engine text; empty for a deleted item), of the user dictionary of a slot.
    std::uint32_t (*userFindItem)(DictionarySet& set, int direction, int slot, const char* word)
        = nullptr;
    std::uint32_t (*userItemCount)(DictionarySet& set, int direction, int slot) = nullptr;
    std::string (*userHeadword)(DictionarySet& set, int direction, int slot, std::uint32_t item)
        = nullptr;
    // User relation groups: the lines of a group of a '#' slot (false when the group does not
    // exist), and storing a group's lines (appending the group when it does not exist).
    bool (*userGroupText)(
        DictionarySet& set, int direction, int slot, const char* group, std::u16string& lines)
        = nullptr;
    bool (*userStoreGroup)(
        DictionarySet& set, int direction, int slot, const char* group, const std::u16string& lines)
        = nullptr;
    // Saves the changed user dictionaries of a set; false when one could not be saved.
    bool (*userSaveAll)(DictionarySet& set) = nullptr;
};

// The engine's hooks; a test reset puts them back to their start.
SearchHooks& EngineSearchHooks();
