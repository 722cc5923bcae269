#pragma once
// What the document shows as entry mark-up: a looked-up word's entry, an entry by id, help
// pages and tips of the language pack, and plain text lines.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

struct DictContext;
struct DictionarySlot;
struct ResultList;

inline constexpr int kQuickView = 2;
inline constexpr int kFullView = 3;
inline constexpr int kTipTries = 32;
inline constexpr unsigned kHelpRemember = 2;
inline constexpr std::size_t kContentsLineMax = 255;

// Looks the word up and formats its first result through the quick view. With `toggle` the
// lookup runs in the other direction (when the set has two languages). Returns the length.
std::size_t EntrLookupAndFormat(
    DictContext& context, std::u16string_view word, std::span<char16_t> out, bool toggle);
// An entry through the full view; a group of full-text hits (a special id) through the hit-group
// formatter. Returns the length.
std::size_t EntrFormatById(DictContext& context, std::uint32_t id, std::span<char16_t> out);

// Help item `item` of the current language pack through the view "$help"; empty without a pack,
// a help container or that view. Returns the length.
std::size_t DocFormatHelpPage(std::uint32_t item, std::span<char16_t> out);
// DocFormatHelpPage of `id`; with flag 2 a real id is added to the pack's help history.
std::size_t DocShowHelpEntry(std::uint32_t id, unsigned flags, std::span<char16_t> out);

// Tip `tipNumber` from the "tips" item of the current pack's help: the tips are its sub-items;
// tips in the tip history are passed over (at most 32 tries, then the history starts anew).
// Empty without tips. Returns the length.
std::size_t EntrFormatTip(std::span<char16_t> out, int tipNumber);
// The document's tip: with a flagged dictionary in the set (header flag 0x08), and bit 1 of the
// tip number set or no help loaded, its entry (n / 2) modulo its entry count (0 taken as 1)
// through its view; otherwise the help's tip as above. Returns the length.
std::size_t EntrFormatTip(DictContext& context, std::span<char16_t> out, int tipNumber);

// Plain text line by line through the view "lic" (a line template, an empty-line template);
// other view names give nothing. Returns the length.
std::size_t EntrFormatTextLines(
    const char* viewName, std::u16string_view text, std::span<char16_t> out);

// The contents of the current pack's help as a flat list: one line per sub-item of its
// "contents" item, its translation as the title (at most 255 characters) and as the id the help
// item of the topic of that number (the n-th line opens topic "#n"; 0 when there is none).
// Returns the number of lines; 0 without a pack, a help container or a contents item.
int DocFillHelpContents(ResultList& list);

// The text of the field `name` (a field name of the descriptions: "pron", "morf", "trans", ...) of
// entry `number` of a dictionary-data slot as UTF-16, cut to `out`: a heading field of the
// entry's first part, or "trans", "desc1", "desc2" of its first sub-item that has one. Returns
// the length; 0 for other slots, entries out of range and fields the entry lacks.
std::size_t EntrGetFieldText(
    const DictionarySlot& slot, std::uint32_t number, const char* name, std::span<char16_t> out);
