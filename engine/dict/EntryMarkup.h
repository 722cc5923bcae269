#pragma once
// Entry formatting: an entry id turned into the entry mark-up that the entry display paints,
// driven by one of the slot's views: its part layouts choose the fields and their order, its
// templates wrap each field's value (engine/dict/TemplateExpansion.h).
//
// A view's "vlnk" redirect is followed at most once, optional groups nest up to a fixed depth
// (deeper "%[" and their "%]" change nothing), and the output never passes its buffer.

#include "engine/dict/TemplateExpansion.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

struct EntryRecord;
struct LookupContext;

// Request flags.
inline constexpr std::uint32_t kFormatHeading = 0x1;
inline constexpr std::uint32_t kFormatSubItems = 0x2;
inline constexpr std::uint32_t kFormatMarkSubItem = 0x8;
inline constexpr std::uint32_t kFormatDoNotRemember = 0x80;

// Part kinds of FormatEntry.
inline constexpr char kPartKindHeading = '1';
inline constexpr char kPartKindGroup = '2';
inline constexpr char kPartKindDerived = '3';
inline constexpr char kPartKindPhrase = '4';
inline constexpr char kPartKindSense = '5';

inline constexpr int kSubItemNumberOffset = 4; // sub-items count from 4 in the field position

struct FormatRequest {
    std::uint32_t flags = kFormatHeading | kFormatSubItems;
    int view = 30; // 30: the slot's current view
    int textMode = 0; // 0 keeps the engine's text mode; 9 turns mode 1 into 2
    int subItem = 0; // with kFormatMarkSubItem
};

// The text slot of a part that a heading field code ("entr" .. "equi", "phrs") shows; -1 for
// other codes.
int EntrFieldTextIndex(int code);

// Formats the entry `id` into `buffer` (`size` characters with the terminator). Returns the
// length written; an id that names nothing gives an empty text.
std::size_t EntrFormatView(LookupContext& context, const FormatRequest& request, std::uint32_t id,
    char16_t* buffer, std::size_t size);

// A group of full-text hits (a special id that FtxCopyHits wrote): each part (heading part or
// sub-item) of the group's entries that holds one of its hits, once, in hit order, through the
// "aggr" layout of the slot's view 3 with the hit words marked; `textMode` as in FormatRequest.
// The context remembers the id as the one formatted last.
// Returns the length; an id that names no group, or a slot without that layout, gives nothing.
std::size_t FtxFormatHitEntry(
    LookupContext& context, std::uint32_t id, char16_t* buffer, std::size_t size, int textMode);

// The fields of one row of an entry (sub-item `row`) that a full-text hit lies in, written
// through field templates. A row has a first (part 0) and a second (part 1) sense block, each with
// numbered lists 1 to 5 (first-part lists 1 "note1", 2 "user1", 3 "coll1", 4 "samp1", 5 "idis1";
// second-part lists the same with "2"). An element of a list of translated pairs is written with
// its first pair's second text. Each returns the new output position; a missing row, block,
// list, element or template writes nothing.
//
// One element of list `list` of part `part` of the row.
char16_t* EntrExpandFieldText(EntrOutput& state, const EntryRecord& record, int row, int element,
    const char* templ, int part, int list);
// Every element of that list, each pair of a translated element with its own second text.
char16_t* EntrExpandFieldList(
    EntrOutput& state, const EntryRecord& record, int row, const char* templ, int part, int list);
// Walks the field codes of a hit part, each through the view's template for that code: 11 the
// entry's headword (without a leading "*"; field position reset meanwhile); "#" the row's name in
// style "X" with the first (else the second) member of its second part as second text; "C", "X",
// "I" every element of list 3, 4, 5 of the second part; "N", "U" the element `attribute` of
// list 1, 2 of the second part; "n", "u", "c", "x", "i" the element `attribute` of list 1 to 5
// of the first part; "D", "d" the second member of the second or first part. Other codes write
// nothing.
char16_t* EntrExpandHitFields(
    EntrOutput& state, std::string_view codes, const EntryRecord& record, int row, int attribute);

// The list line of an id through the slot's view 0 ("vn_lst" when it has none). Returns the
// slot's tag.
std::uint32_t EntrFormatListItem(
    LookupContext& context, std::uint32_t id, char16_t* buffer, std::size_t size);

// Expands one layout for heading part `part` (kind '1') or sub-item `part` (other kinds) of the
// record; `senseNumber` feeds the "numb" field.
void FormatEntry(EntrOutput& state, const char* layout, const EntryRecord& record, int part,
    int senseNumber, char kind);

// Resets the output state over `buffer` (its view kept) and writes the entry marker when the
// context asks for markers.
void EntrBeginOutput(
    EntrOutput& state, const LookupContext& context, char16_t* buffer, std::size_t size);
