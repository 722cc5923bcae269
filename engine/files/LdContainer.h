#pragma once
// LdContainer: the handle of an open "LD" container (layout in engine/files/LdFormat.h), its
// word index lookups and the reading of one item by number or by name.
//
// Every number taken from the file is checked before use: a damaged container opens with an
// error or answers "not found" / "empty item", never reads outside its tables or its file.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/files/LdReadBudget.h"
#include "platform/base/WinTypes.h"
#include "platform/fs/PinnedFile.h"

class LdReadCache;

// Error codes kept in the handle after LdOpen.
inline constexpr int kLdOpenOk = 0;
inline constexpr int kLdErrorU16Table = 3;
inline constexpr int kLdErrorU32Table = 4;
inline constexpr int kLdErrorCells = 5;
inline constexpr int kLdErrorDirect = 6;
inline constexpr int kLdErrorCheckB = 7; // check byte B wrong, or no memory for attributes
inline constexpr int kLdErrorCheckA = 8; // check byte A wrong, small pages refused, damaged
                                         // layout, or no memory for the extra block
inline constexpr int kLdErrorNotOpen = -1; // the handle holds no open container

// LdFindEntry writes at most this many items (sequence numbers of a terminal run are 6 bits).
inline constexpr std::size_t kLdMaxItemsFound = 64;

struct LdContainer {
    LdContainer();
    ~LdContainer();
    LdContainer(const LdContainer&) = delete;
    LdContainer& operator=(const LdContainer&) = delete;

    HANDLE file;
    // This container among all made in the process: never given to another, even once this one
    // is gone and another takes its address, so what is kept about its items can name it.
    std::uint64_t serial = 0;
    // The file's object, pinned while the container is open: the reads of a lookup (index
    // blocks, offsets, entries) go through it, not through the handle table.
    PinnedFile reader;
    std::uint32_t itemsWithoutKind = 0;
    std::uint32_t entryCount = 0;
    std::uint32_t classFlags = 0;
    std::uint32_t cellsOffset = 0;
    std::uint32_t tablesOffset = 0; // unscrambled 164
    std::uint32_t u16TableOffset = 0;
    std::uint32_t dataBase = 0; // unscrambled 168
    std::uint8_t defaultKind = 0;
    std::uint8_t terminalOffset = 0;
    std::uint8_t directBits = 0;
    int errorCode = kLdErrorNotOpen;
    std::uint8_t fixedListLength = 0;
    std::uint8_t initialKeyClass = 0;
    std::uint8_t secondClass = 0;
    std::uint8_t nibbleMask = 0;
    std::uint16_t headwordCap = 0; // 16 * header 134
    std::uint16_t secondCap = 0; // 16 * header 135
    std::uint16_t postingWidths = 0; // bit widths of a full-text index's hits
    std::uint16_t headerFlags = 0; // the data-file header's flags, read once at open
    // Header bytes no reader uses: the u32 at 92 (bytes 92-95), then the byte at 129.
    std::array<std::uint8_t, 5> unreadHeaderBytes {};
    std::uint32_t openFlags = 0;
    std::uint32_t pageSize = 0;

    // Counts from the header, checked against the file when it was opened.
    std::uint64_t fileSize = 0;
    std::uint32_t cellCount = 0;
    std::uint32_t u32Count = 0;
    std::uint32_t u16Count = 0;
    std::uint32_t attributeCount = 0;

    // Loaded tables; empty when not loaded. The sub-block and key-string pointers point into
    // the extra block (null when absent).
    std::vector<std::uint8_t> extraBlock;
    const std::uint8_t* subBlock1 = nullptr;
    const std::uint8_t* subBlock2 = nullptr;
    const char* keyStringA = nullptr;
    const char* keyStringB = nullptr;
    std::vector<std::uint32_t> attributes;
    std::vector<std::uint32_t> direct;
    std::vector<std::uint32_t> cells;
    std::vector<std::uint32_t> offsets32;
    std::vector<std::uint16_t> offsets16;
    // The index's roots (cells 0 to 63; 0 past the cells) when the cells stay on disk, read at
    // the opening: every walk starts at one. `rootsRead` is false when that read failed (the
    // walk then reads them through the cache).
    std::array<std::uint32_t, 64> roots {};
    bool rootsRead = false;
    // What the cache's grown places may keep; it outlives the cache.
    LdReadBudget readBudget;
    // Blocks of the file read for cells and offsets that are not in memory.
    std::unique_ptr<LdReadCache> cache;

    // The entry reader's (engine/files/EntryRecord.h): its read-ahead window of the file and the
    // last entry read in modes 3 and 5.
    struct ReadAheadWindow {
        std::vector<std::uint8_t> bytes;
        std::uint64_t start = 0;
        std::size_t filled = 0;
        std::size_t cursor = 0;
    };
    ReadAheadWindow readAhead;
    std::uint32_t lastEntryRead = 0;

    // The pattern search's (engine/search/PatternSearch.h): one headword per entry, each read
    // once for the container's life; empty until the first pattern search, null where a read
    // failed (so it is read again).
    std::vector<std::unique_ptr<char[]>> headwordCache;
};

// Opens the container `name` (engine text). Returns 0, or -1 with `errorCode` saying why (and
// everything freed, the file closed); when the typed header itself fails, the engine's error
// number (engine/files/DataFile.h) says why.
int LdOpen(LdContainer& container, const char* name, std::uint32_t openFlags);

// Validates the header as "LD" and keeps the default kind, the fixed list length, the entry
// count and the count of items without a kind byte; the file is closed again (the handle's file
// is invalid). The entry count is taken as it stands here (no offset tables to check it
// against): size nothing by it.
int LdOpenHeaderOnly(LdContainer& container, const char* name);

// Frees the tables and closes the file. Safe after a failed open and on a closed handle.
void LdClose(LdContainer& container);

// Index cell n, from memory or from the file; 0 when n is outside the cells.
std::uint32_t LdReadIndexCell(LdContainer& container, std::uint32_t n);

// Exact lookup of `key` (engine text): writes the matching item numbers into `items` (never
// more than it holds; kLdMaxItemsFound values hold every match) and returns their count.
// `plainFound`, when given, becomes 1 if a terminal with attribute 0 was met.
int LdFindEntry(const char* key, LdContainer& container, std::uint32_t searchFlags,
    std::span<std::uint32_t> items, int* plainFound);

// The index key of one text, kept by a caller that looks the text up in several containers.
struct LdKey {
    std::uint8_t codes[256];
    std::size_t length = 0;
    int hadCapitals = 0;
    int initialClass = -1; // the initial key class it was built for; -1 not built yet
};
// LdFindEntry of `text` with its key kept in `key`: built on the first call and again only for a
// container of another initial key class. Give each text a key of its own.
int LdFindEntry(const char* text, LdKey& key, LdContainer& container, std::uint32_t searchFlags,
    std::span<std::uint32_t> items, int* plainFound);
// The direct-table value of the keys whose first two codes are these (code1 0 for a key of one
// code): the first item number of their group, 0 when the container holds none.
inline std::uint32_t LdDirectGroup(const LdContainer& container, int code0, int code1)
{
    constexpr unsigned kCodeBits = 6; // a key code's bits (the most a direct table takes)
    const std::size_t index = (static_cast<std::size_t>(code0) << container.directBits)
        + (static_cast<std::size_t>(code1) >> (kCodeBits - container.directBits));
    return index < container.direct.size() ? container.direct[index] : 0;
}
// The direct-table group of `key`, built for the container's initial key class (LdFindEntry
// built it there or in a container of the same class): 0 when it cannot be in the container's
// index, as it is empty or no key there begins with its first two codes. LdFindEntry of its text
// then finds nothing; this tells it without the call (a dictionary split into parts by key holds
// a word's beginning in one).
inline std::uint32_t LdKeyGroup(const LdKey& key, const LdContainer& container)
{
    return key.length == 0
        ? 0
        : LdDirectGroup(container, key.codes[0], key.length > 1 ? key.codes[1] : 0);
}
inline bool LdKeyOutsideIndex(const LdKey& key, const LdContainer& container)
{
    return LdKeyGroup(key, container) == 0;
}
// LdFindEntry of a key built for the container's initial key class whose group (LdKeyGroup, not
// 0) the caller has: the walk alone, without the checks and the group LdFindEntry works out.
int LdFindEntryInGroup(const LdKey& key, std::uint32_t group, LdContainer& container,
    std::uint32_t searchFlags, std::span<std::uint32_t> items);

// The item of the first headword at or below the deepest index node the key reaches; when no
// headword begins with the key's first code, the first headword of the next first code, or the
// last item when the key sorts past every first code. Returns 1 with `item`, or 0.
int LdFindNearest(const char* key, LdContainer& container, std::uint32_t& item);

// The number of items the offset tables hold (LdOpen caps the entry count at 140 by it).
std::uint32_t LdItemCount(const LdContainer& container);

// File offset of item n, and its length in bytes when asked; 0 (length 0) when n is not an item
// of the container.
std::uint32_t LdGetItemOffset(LdContainer& container, std::uint32_t n, std::uint32_t* length);

// Reads item n into a new zeroed block of the item's length plus a zero byte. `kind` receives the
// item's kind and `length` the item's length. Kind 11 comes back unscrambled, kind 13 unpacked to
// engine text (`length` then counts the text with its terminator). Null for an empty or
// unreadable item.
std::unique_ptr<std::uint8_t[]> LdReadEntry(
    std::uint32_t n, LdContainer& container, std::uint8_t* kind, std::size_t* length);

// The same into `buffer`: returns its start, or null when the item is empty or unreadable or
// does not fit (`length` then receives the size it needs).
std::uint8_t* LdReadEntry(std::uint32_t n, LdContainer& container, std::uint8_t* kind,
    std::span<std::uint8_t> buffer, std::size_t* length);

// Reads at most `count` bytes of item n from byte `from` of its data on (after its kind byte)
// into `out`, unscrambled; `length` receives the item's whole length. Returns the bytes read,
// 0 at or past the end, for an empty or unreadable item and for packed text (whose stored bytes
// are no text). Lets a caller walk a long item a piece at a time.
std::size_t LdReadItemPart(std::uint32_t n, LdContainer& container, std::size_t from,
    std::uint8_t* out, std::size_t count, std::size_t& length);

// Where item n's data lies, as LdGetItemOffset gives it: its offset (0 for an empty or unreadable
// item) and its length, kind byte included.
struct LdItemPlace {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};
// LdGetItemOffset's place of item n for items asked once each and far apart from each other
// (the posting lists of a full-text index, the entry a lookup shows): an unpaged table left on
// disk gives the item's two offsets in one read straight from the file, a paged one its two
// slots, not through the block cache, whose places are kept for the index cells. Any other
// table, or an entry that names another item, goes the plain way.
LdItemPlace LdGetScatteredItemPlace(LdContainer& container, std::uint32_t n);
// LdReadItemPart of item n whose place the caller knows already.
std::size_t LdReadPlacedItemPart(std::uint32_t n, LdContainer& container, LdItemPlace place,
    std::size_t from, std::uint8_t* out, std::size_t count, std::size_t& length);

// LdFindEntry on `name`, then LdReadEntry of the first item found; null when the name is absent.
std::uint8_t* LdReadNamedEntry(std::uint32_t searchFlags, const char* name, LdContainer& container,
    std::span<std::uint8_t> buffer, std::size_t* length);
