#pragma once
// Word search across the slots of the open dictionary set: a query word's entry ids in the
// headword indexes of one direction or both, in dictionary data and user dictionaries, through
// the word's variants, in each slot's full-text word index when asked, and the small operations
// over the slots of a set. Results are EntryId lists (engine/search/IdList.h).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct DictContext;
struct DictionarySet;
struct LdContainer;

// The longest word looked up: a whole query (long headwords, phrases above all, are found as
// typed); a longer word finds nothing.
inline constexpr std::size_t kSearchWordMax = 254;
inline constexpr std::size_t kWordAtTextMax = 384;
inline constexpr std::size_t kListWordMax = 123;

// Slot ranges of SlotsFindWord.
inline constexpr int kSlotsAll = 0;
inline constexpr int kSlotsFirst = 1;
inline constexpr int kSlotsStart = 2;
inline constexpr int kSlotsStartThenAll = 3;
inline constexpr int kSearchEachWord = 0x10; // DictSearchWord: also every word of a phrase
// DictSearchWord: a plain query's full-text hits may be worked out when they are read (callers
// that read them through LookupEntryHits, LookupCompleteHits or FtxCompleteHits).
inline constexpr int kSearchDeferFullText = 0x20;

// The index lookup options of the context's search flags, for the word and for its variants.
std::uint32_t FindOptionsOfSearchFlags(std::uint32_t searchFlags);
std::uint32_t VariantOptionsOfSearchFlags(std::uint32_t searchFlags);

// The ids of `word` (engine text) in one slot: '*' through its index (`container`; at most 64,
// each raised by `numberOffset`), '+' through the user dictionary. New ids are appended up to
// `limit`. Returns how many the slot found.
int SlotFindWord(char kind, DictionarySet& set, LdContainer* container, int direction, int slot,
    std::uint32_t options, const char* word, std::vector<std::uint32_t>& out, std::size_t limit,
    std::uint32_t numberOffset);

// The ids of `word` (engine text) in the slots of one direction that the mode chooses: 0 every
// slot, 1 slot 0 (only when `startSlot` is 0), 2 the start slot, 3 the start slot and, when it
// finds nothing, every slot up to the first that finds something. Returns the number of ids
// appended.
int SlotsFindWord(DictContext& context, int mode, int direction, int startSlot, const char* word,
    std::vector<std::uint32_t>& out, std::size_t limit = 256);

// Looks a query up in the context's direction, and in the other when both are searched. The
// result lists the direction that found ids first; when only the other direction found some,
// the context switches to it. Returns the number of ids, plus 1 when a full-text evaluation
// produced hits. With kSearchDeferFullText a plain query's hit list may be left pending
// (FtxDeferEvaluation): the direction, the return value and the marks are the same.
int DictSearchWord(
    DictContext& context, std::u16string_view query, int mode, std::vector<std::uint32_t>& out);
// The same for a query already converted to engine text (cut here to the query's length).
int DictSearchEngineText(
    DictContext& context, const std::string& query, int mode, std::vector<std::uint32_t>& out);
// The word at `position` of `text` with that many words before and after it, searched in mode 0.
int DictSearchWordAtWith(DictContext& context, std::u16string_view text, std::size_t position,
    int wordsBefore, int wordsAfter, std::vector<std::uint32_t>& out);
// Tries the word at a position alone and with its neighbours, in a fixed order, until one finds.
int DictSearchWordAt(DictContext& context, std::u16string_view text, std::size_t position,
    std::vector<std::uint32_t>& out);
// The ids of a word in one slot, without options or variants.
int SlotSearchOne(DictContext& context, std::u16string_view word, int direction, int slot,
    std::vector<std::uint32_t>& out);

// Appends the ids of each word of a token list (operators other than "N" and "_" skipped) found
// in slots that the first `held` ids of `out` do not come from. Returns the new count.
int SearchEachWord(DictContext& context, int mode, int direction, const char* tokens,
    std::vector<std::uint32_t>& out, std::size_t held);

// The ids of every item of a list text: items end at `separators[1]` or any of the further
// ends from `separators[2]` on; `separators[0]` introduces the dictionary name of the item. An
// item with a name alone makes that dictionary the default of the items after it. Mode 3 takes
// each item's own dictionary, mode 2 skips items of other dictionaries. At most 992 ids.
int SearchListText(DictContext& context, const char* separators, int mode, int direction, int slot,
    std::uint32_t searchFlags, std::u16string_view text, std::vector<std::uint32_t>& out);

// The first slot (direction 0 before 1) of that name: true with its direction and slot.
bool DictFindSlotByName(const DictionarySet& set, const char* name, int& direction, int& slot);
// The id of entry 1 of the first dictionary-data slot (direction 0 before 1) whose container's
// header flag word shares a bit with `mask`; 0 when there is none.
std::uint32_t DictFindFlaggedSlot(const DictionarySet& set, std::uint16_t mask);
// One id per loaded slot of the current direction (user relations left out) that stands for
// the dictionary itself.
void DictListSlotIds(const DictContext& context, std::vector<std::uint32_t>& out);
