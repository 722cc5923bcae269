#pragma once
// The large dictionary of the engine benchmarks: the FreeDict English-German conversion
// (freedict/data/en-de-freedict1..3.*, built by the target make_freedict_data), a set of its
// own in its own program folder. The benchmarks skip when it is absent.

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace benchdata {

// Opens the document over the FreeDict data folder when `file` (a name in it) exists.
inline bool OpenLargeDocument(DocOptions& options, const std::string& file)
{
    const std::string data = PDK_FREEDICT_DATA_FOLDER;
    if (!std::filesystem::exists(data + "/" + file))
        return false;
    const std::string exe = data.substr(0, data.rfind('/')) + "/Pandrik";
    DocConfigCreate(31, {}, std::u16string(exe.begin(), exe.end()));
    OptLoadSettings(options);
    return DocOpenDictionaries(options, nullptr, nullptr);
}

inline void CloseLargeDocument(DocOptions& options)
{
    DocCloseDictionaries(options);
    DocConfigFree();
}

// The slot of the current direction that holds the most entries: the large dictionary.
inline int LargestSlot(const DictContext& context)
{
    const DictionarySet* set = DictGetSet(context.setIndex);
    int largest = 0;
    for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
        if (set->slots[slot].entryCount > set->slots[largest].entryCount)
            largest = slot;
    }
    return largest;
}

// Up to `count` headwords (engine text) of the largest slot, spread over the whole dictionary.
inline std::vector<std::string> SpreadHeadwords(const DictContext& context, std::size_t count)
{
    const int slot = LargestSlot(context);
    const std::uint32_t entries = DictGetSet(context.setIndex)->slots[slot].entryCount;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < count && entries > 1; ++i) {
        char headword[kEntryHeadwordSize];
        GetEntryHeadword(context.setIndex,
            EntryIdMake(0, slot, 1 + static_cast<std::uint32_t>(i * 7919u % (entries - 1))),
            headword, sizeof headword, true);
        words.emplace_back(headword);
    }
    return words;
}

// Every headword (engine text) of the largest slot, in entry order.
inline std::vector<std::string> AllHeadwords(const DictContext& context)
{
    const int slot = LargestSlot(context);
    const std::uint32_t entries = DictGetSet(context.setIndex)->slots[slot].entryCount;
    std::vector<std::string> words;
    words.reserve(entries);
    for (std::uint32_t number = 1; number < entries; ++number) {
        char headword[kEntryHeadwordSize];
        GetEntryHeadword(
            context.setIndex, EntryIdMake(0, slot, number), headword, sizeof headword, true);
        words.emplace_back(headword);
    }
    return words;
}

inline std::u16string Wide(const std::string& engineText)
{
    std::u16string wide;
    for (const char c : engineText)
        wide += static_cast<unsigned char>(c);
    return wide;
}

} // namespace benchdata
