/*
 * Translates between the field names of descriptions and their one-byte codes from a single table
 * fixed at compile time. Name to code compares packed numbers in a second table, whose index i
 * belongs to row i of the first; code to name walks the first table directly. A new field needs
 * only a row there, since the packed table is built from it.
 */
#include "engine/dict/FieldCodes.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {

struct FieldName {
    std::string_view name;
    int code;
};

// A name of up to kPackedChars characters as one number (its length, then its characters), so
// that a lookup compares one number a field instead of the names' characters.
constexpr std::size_t kPackedChars = 7;
// Byte 0 takes the length and byte i + 1 takes character i, so "hit" becomes 0x74696803. The
// loop's second bound matters: an eighth character would need a shift by 64, which is undefined.
constexpr std::uint64_t PackedName(std::string_view name)
{
    std::uint64_t packed = name.size();
    for (std::size_t i = 0; i < name.size() && i < kPackedChars; ++i)
        packed |= std::uint64_t {static_cast<unsigned char>(name[i])} << (8 * (i + 1));
    return packed;
}

constexpr FieldName kFieldNames[] = {
    {"entr", 0x0B},
    {"labl", 0x0C},
    {"vfem", 0x0D},
    {"vari", 0x0E},
    {"morf", 0x0F},
    {"form", 0x10},
    {"styl", 0x11},
    {"cntx", 0x12},
    {"orig", 0x13},
    {"prag", 0x14},
    {"geni", 0x15},
    {"plus", 0x16},
    {"rems", 0x17},
    {"hyph", 0x18},
    {"segm", 0x19},
    {"freq", 0x1A},
    {"pron", 0x1B},
    {"equi", 0x1C},
    {"numb", kFieldNumb},
    {"wfrq", kFieldWfrq},
    {"mtab", kFieldMtab},
    {"wsnd", kFieldWsnd},
    {"phrs", kFieldPhrs},
    {"trans", 'T'},
    {"desc1", 'd'},
    {"desc2", 'D'},
    {"note1", 'n'},
    {"note2", 'N'},
    {"user1", 'u'},
    {"user2", 'U'},
    {"coll1", 'c'},
    {"coll2", 'C'},
    {"samp1", 'x'},
    {"samp2", 'X'},
    {"idis1", 'i'},
    {"idis2", 'I'},
    {"spec1", 's'},
    {"spec2", 'S'},
    {"back1", 'b'},
    {"back2", 'B'},
    {"link1", 'l'},
    {"link2", 'L'},
    {"syns1", '+'},
    {"ants1", '-'},
    {"hype1", '^'},
    {"hypo1", ':'},
    {"hit", '@'},
    {"/H", '1'},
    {"/G", '2'},
    {"/D", '3'},
    {"/P", '4'},
};

constexpr std::size_t kFieldCount = sizeof kFieldNames / sizeof kFieldNames[0];

constexpr std::array<std::uint64_t, kFieldCount> kPackedNames = [] {
    std::array<std::uint64_t, kFieldCount> packed {};
    for (std::size_t i = 0; i < kFieldCount; ++i)
        packed[i] = PackedName(kFieldNames[i].name);
    return packed;
}();

// A longer row could never be found by name, because DictFieldCode turns such names away before
// comparing.
constexpr bool NamesFitPacked()
{
    for (const FieldName& field : kFieldNames)
        if (field.name.size() > kPackedChars)
            return false;
    return true;
}
static_assert(NamesFitPacked(), "every field name fits its packed form");

} // namespace

int DictFieldCode(std::string_view name)
{
    if (name.size() > kPackedChars)
        return -1;
    const std::uint64_t packed = PackedName(name);
    for (std::size_t i = 0; i < kFieldCount; ++i)
        if (kPackedNames[i] == packed)
            return kFieldNames[i].code;
    return -1;
}

// The view points at a string literal, so it stays valid for the whole run. kFieldMorphTable has
// no row and gives an empty view.
std::string_view DictFieldName(int code)
{
    for (const FieldName& field : kFieldNames)
        if (code == field.code)
            return field.name;
    return {};
}
