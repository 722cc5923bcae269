#pragma once
// Tags in entry mark-up: the attribute pairs of a data object (name "=" value, separated by ";"
// or ",", ended by the code 5), the link targets they name and the morphology queries they hold.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct DictContext;
struct TabFilter;
struct TableContext;

inline constexpr char16_t kTagStart = 2;
inline constexpr char16_t kTagEnd = 5;
inline constexpr std::size_t kTagPairsMax = 16;
inline constexpr std::size_t kTagNameMax = 31;
inline constexpr std::size_t kTagValueMax = 255;

// Attribute pairs, names and values as engine text (backslashes doubled).
struct EntryTag {
    std::vector<std::pair<std::string, std::string>> pairs;
};

// Reads the pairs of a tag from `text` (from its start, or from a leading code 2) to its end
// code 5, or to the end of the text (or a NUL) when the tag is not closed. A value beginning
// with a double quote runs to the next single one ("a, b" for "a, b", and "a ""b"", c" for
// a "b", c). At most 16 pairs; longer names and values are cut. Returns the position after
// the tag.
std::size_t EntrReadTag(std::u16string_view text, EntryTag& tag);
// The value of the first pair of that name, or null.
const char* EntrTagAttr(const EntryTag& tag, const char* name);

// The entry a link tag names: "num" an entry number of the current dictionary; else "dic" a
// dictionary ("+" or "-" and the slot, 0-31) of the set, standing for the dictionary itself; else
// "ent" a headword looked up in the current direction. 0 when it names nothing.
std::uint32_t DocResolveLinkTarget(const EntryTag& tag, DictContext& context);

// Runs the morphology query a tag holds on the morphology of `direction`: the inflection tabs of
// "wrd" into `out`, filtered by the other attributes' bits ("pos" the class flags a reading must
// have, "aux" kept, "ref" and "sep" the filter's options). The number of tabs; 0 without a set,
// a word or the morphology.
int MorfQueryFromTag(const EntryTag& tag, DictContext& context, int direction, TableContext& out);
// The filter of a morphology query's attributes, as MorfQueryFromTag hands it on.
TabFilter MorfFilterFromTag(const EntryTag& tag);

// The codes of morphology query attributes ("wrd" 1, "pos" 2, "aux" 3, "ref" 4, "sep" 5; others
// 0) and the bits of a value for its attribute code (0 when it has none).
int MorfAttrCode(const char* name);
std::uint32_t MorfAttrValueBits(int code, const char* value);
