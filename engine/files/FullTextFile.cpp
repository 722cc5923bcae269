/*
 * Takes three things from a full-text index: the field widths packed in a header word, one posting
 * list as raw words, and the mask of categories the index holds. FtxReadPostingList and
 * FtxIndexClasses work on a container the caller has opened, while FtxReadIndexClasses opens the
 * file itself just to read its header. The numbers FtxPartCategory returns are bit positions in
 * those masks.
 */
#include "engine/files/FullTextFile.h"

#include "engine/files/DataFile.h"
#include "engine/files/DataFileFormat.h"
#include "engine/files/FtxFormat.h"
#include "engine/files/LdContainer.h"
#include "platform/base/Handle.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

inline constexpr std::size_t kSpareWords = 2; // so a pair's B word never lies past the buffer

struct CategoryRange {
    std::uint8_t first;
    std::uint8_t last;
    std::uint8_t category;
};
// No two ranges overlap, so their order does not affect the lookup. Parts in a gap, such as 14 or
// 17, match no row.
constexpr std::array<CategoryRange, 16> kCategories {{
    {1, 1, 0},
    {2, 3, 3},
    {4, 5, 4},
    {6, 6, 5},
    {7, 7, 6},
    {8, 8, 7},
    {10, 10, 7},
    {9, 9, 8},
    {11, 11, 8},
    {12, 13, 9},
    {16, 16, 1},
    {18, 19, 2},
    {20, 27, 10},
    {28, 31, 11},
    {32, 32, 16},
    {33, 33, 17},
}};
inline constexpr std::uint8_t kStyleCategory = 18; // parts 34 and 37
inline constexpr int kClassCategoryBase = 23; // classes 1-7 give 24-30
// Categories 0-11, 16-18 and 24-30: every number a hit can have.
inline constexpr std::uint32_t kKnownCategories = 0x00000FFF | 0x00070000 | 0x7F000000;

} // namespace

FtxWidths3 FtxWidthsOf(std::uint16_t postingWidths)
{
    const unsigned word = postingWidths;
    FtxWidths3 widths {word & kFtxWidthMask, (word >> kFtxWidthBits) & kFtxWidthMask,
        (word >> (2 * kFtxWidthBits)) & kFtxWidthMask};
    // A damaged header may ask for more than the 26 bits the fields share.
    widths.instance = std::min(widths.instance, kFtxFieldBits);
    // Earlier fields take precedence: instance 10 and subIndex 12 leave position at most 4 of the
    // 26 bits.
    widths.subIndex = std::min(widths.subIndex, kFtxFieldBits - widths.instance);
    widths.position = std::min(widths.position, kFtxFieldBits - widths.instance - widths.subIndex);
    return widths;
}

std::vector<std::uint32_t> FtxReadPostingList(LdContainer& container, std::uint32_t item)
{
    std::vector<std::uint32_t> words;
    std::uint8_t kind = 0;
    std::size_t length = 0;
    const std::unique_ptr<std::uint8_t[]> bytes(LdReadEntry(item, container, &kind, &length));
    if (!bytes || length == 0)
        return words;
    // A length of 10 allocates 10 / 4 + 2 = 4 words: two are filled, the odd two bytes are
    // dropped, and two stay zero.
    words.assign(length / 4 + kSpareWords, 0);
    for (std::size_t i = 0; i + 4 <= length; i += 4) {
        words[i / 4] = std::uint32_t {bytes[i]} | (std::uint32_t {bytes[i + 1]} << 8)
            | (std::uint32_t {bytes[i + 2]} << 16) | (std::uint32_t {bytes[i + 3]} << 24);
    }
    return words;
}

int FtxPartCategory(std::uint8_t part, std::uint8_t partClass)
{
    // The class outranks the part: class 3 gives 26 whatever the part is.
    if (partClass >= 1 && partClass <= 7)
        return kClassCategoryBase + partClass;
    for (const CategoryRange& range : kCategories) {
        if (part >= range.first && part <= range.last)
            return range.category;
    }
    // Unlisted parts share category 0 with part 1.
    return part == 34 || part == 37 ? kStyleCategory : 0;
}

std::uint32_t FtxIndexClasses(const LdContainer& index)
{
    return index.classFlags & kKnownCategories;
}

bool FtxReadIndexClasses(const char* path, std::uint32_t& classes)
{
    std::uint8_t header[kDataFileHeaderSize];
    const HANDLE file = LdOpenFile(header, path, kTypeDictionary);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    // The header is already in memory, so the handle is not needed for the mask.
    CloseHandle(file);
    classes = LoadLe32(header + kFtxClassesField) & kKnownCategories;
    return true;
}
