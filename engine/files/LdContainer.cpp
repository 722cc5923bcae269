#include "engine/files/LdContainer.h"

#include "engine/files/DataFile.h"
#include "engine/files/DataFileFormat.h"
#include "engine/files/LdFormat.h"
#include "engine/files/LdReadCache.h"
#include "engine/files/OpeningReads.h"
#include "engine/text/PackedText.h"
#include "platform/fs/FileApi.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <tuple>

namespace {

constexpr std::size_t kKeyBufferSize = 256;
// The bytes an opening reads with the header: the header, the extra block and, in most
// containers, the attribute and direct tables after it.
constexpr std::size_t kLdOpeningHead = 1024;
constexpr std::size_t kMaxNearestDepth = 256;
// The most bytes one character of unpacked text takes ("&#65535;"): an unpacked text shorter
// than its buffer by more than this was not cut.
constexpr std::size_t kMaxEncodedChar = 8;

bool IsInnerWithCode(std::uint32_t cell, int code)
{
    return cell != 0 && (cell & kCellTerminal) == 0
        && static_cast<int>(cell & kCellCodeMask) == code;
}

std::uint32_t BaseOf(std::uint32_t cell)
{
    return (cell >> kCellBaseShift) & kCellBaseMask;
}

bool ReadAt(const PinnedFile& file, std::uint64_t offset, void* out, std::size_t count)
{
    DWORD bytesRead = 0;
    return file.ReadAt(offset, out, static_cast<DWORD>(count), &bytesRead) && bytesRead == count;
}

// Loads `count` little-endian values of `width` bytes; false when the read fails or memory runs
// out (the caller names the table in its error code).
template <typename T>
bool LoadTable(
    const OpeningReads& reads, std::uint64_t offset, std::uint32_t count, std::vector<T>& out)
{
    try {
        // Read straight into the table; on a big-endian machine each value is turned round.
        out.resize(count);
        if (count > 0 && !reads.Read(offset, out.data(), out.size() * sizeof(T)))
            return false;
        if constexpr (std::endian::native != std::endian::little) {
            for (T& value : out) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(&value);
                value = sizeof(T) == 4 ? static_cast<T>(LoadLe32(p)) : static_cast<T>(LoadLe16(p));
            }
        }
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// A string inside the extra block at `offset`, which must end with a zero inside the block.
const char* KeyStringAt(
    const std::vector<std::uint8_t>& block, std::uint16_t offset, std::size_t minimumLength)
{
    if (offset >= block.size())
        return nullptr;
    const void* zero = std::memchr(block.data() + offset, 0, block.size() - offset);
    if (!zero)
        return nullptr;
    const auto* start = reinterpret_cast<const char*>(block.data() + offset);
    if (static_cast<std::size_t>(static_cast<const char*>(zero) - start) < minimumLength)
        return nullptr;
    return start;
}

static_assert(std::tuple_size_v<decltype(LdContainer::roots)> == kLdRootCount);

// The index's roots into the container's `roots` (0 for those past its cells); false when the
// read fails.
bool ReadRoots(const OpeningReads& reads, LdContainer& c)
{
    std::uint8_t bytes[4 * kLdRootCount];
    const std::uint32_t count = std::min<std::uint32_t>(c.cellCount, kLdRootCount);
    if (count > 0 && !reads.Read(c.cellsOffset, bytes, 4 * count))
        return false;
    for (std::uint32_t n = 0; n < count; ++n)
        c.roots[n] = LoadLe32(bytes + 4 * n);
    return true;
}

bool ReadTableU32(LdContainer& c, std::uint32_t index, std::uint32_t& value)
{
    if (index >= c.u32Count)
        return false;
    if (!c.offsets32.empty()) {
        value = c.offsets32[index];
        return true;
    }
    return c.cache && c.cache->ReadLe32(c.tablesOffset + 4ull * index, value);
}

// Entries n and n + 1 of the paged offsets' slot table (n + 1 inside it): on disk one read of
// four bytes, which a cached block answers in place.
bool ReadSlotPair(LdContainer& c, std::uint32_t n, std::uint32_t& slot, std::uint32_t& next)
{
    if (!c.offsets16.empty()) {
        slot = c.offsets16[n];
        next = c.offsets16[n + 1];
        return true;
    }
    std::uint32_t both = 0;
    if (!c.cache || !c.cache->ReadLe32(c.u16TableOffset + 2ull * n, both))
        return false;
    slot = both & 0xFFFFu;
    next = both >> 16;
    return true;
}

// The attribute value of a terminal; false when its index is outside an existing table (the
// terminal is then skipped). A container without a table gives every terminal attribute 0.
bool AttributeOf(const LdContainer& c, std::uint32_t cell, std::uint32_t& attribute)
{
    const std::uint32_t index = (cell >> kCellAttributeShift) & kCellAttributeMask;
    if (c.attributes.empty()) {
        attribute = 0;
        return true;
    }
    if (index >= c.attributes.size())
        return false;
    attribute = c.attributes[index];
    return true;
}

static_assert(kLdMaxDirectBits == 6, "LdDirectGroup takes the second code's top bits");
std::uint32_t GroupOf(const LdContainer& c, int code0, int code1)
{
    return LdDirectGroup(c, code0, code1);
}

std::uint32_t TerminalItem(std::uint32_t cell, std::uint32_t group)
{
    return ((cell >> kCellItemShift) & kCellItemMask) + group;
}

// The cells of a key's first codes are read through the cache's places for the upper levels.
constexpr std::size_t kUpperCodes = 3;

// The index cells of a container, from memory or through its cache (the upper levels in the
// cache's places of their own when `upper`); 0 for a cell outside the cells or unreadable. Made
// for one lookup: the walk keeps the container's fields at hand, not reloaded at every cell.
class CellSource {
public:
    explicit CellSource(const LdContainer& c)
        : m_cells(c.cells.empty() ? nullptr : c.cells.data())
        , m_cache(c.cache.get())
        , m_cellsOffset(c.cellsOffset)
        , m_count(c.cellCount)
    {
    }
    std::uint32_t operator()(std::uint32_t n, bool upper) const
    {
        if (n >= m_count)
            return 0;
        if (m_cells)
            return m_cells[n];
        if (!m_cache)
            return 0;
        if (upper) {
            const std::uint8_t* block = m_cache->UpperCells(n);
            return block ? LoadLe32(block + 4 * (n % LdReadCache::kUpperCells)) : 0;
        }
        std::uint32_t value = 0;
        return m_cache->ReadLe32(m_cellsOffset + 4ull * n, value) ? value : 0;
    }

private:
    const std::uint32_t* m_cells;
    LdReadCache* m_cache;
    std::uint64_t m_cellsOffset;
    std::uint32_t m_count;
};

using Key = LdKey;
static_assert(sizeof(Key::codes) == kKeyBufferSize);

void BuildKey(const char* text, const LdContainer& c, Key& key)
{
    key.length
        = TextIndexKey(text, key.codes, sizeof(key.codes), c.initialKeyClass, &key.hadCapitals);
    key.initialClass = c.initialKeyClass;
}

// The first terminal of the node at `base` that LdFindNearest accepts.
bool NearestTerminal(LdContainer& c, std::uint32_t base, std::uint32_t group, std::uint32_t& item)
{
    if (group == 0)
        return false; // the node's keys have no group: no items
    for (std::uint32_t i = 0; i < kLdMaxTerminalRun; ++i) {
        const std::uint32_t cell = LdReadIndexCell(c, base + c.terminalOffset + i);
        if ((cell & kCellTerminal) == 0 || (cell & kCellCodeMask) != i)
            break;
        std::uint32_t attribute = 0;
        if (AttributeOf(c, cell, attribute) && (attribute & ~kAttributeNearestAllowed) == 0) {
            item = TerminalItem(cell, group);
            return true;
        }
    }
    return false;
}

} // namespace

LdContainer::LdContainer()
    : file(INVALID_HANDLE_VALUE)
{
    static std::atomic<std::uint64_t> made {0};
    serial = ++made;
}

LdContainer::~LdContainer()
{
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

void LdClose(LdContainer& c)
{
    c.reader.Reset();
    if (c.file != INVALID_HANDLE_VALUE)
        CloseHandle(c.file);
    c.file = INVALID_HANDLE_VALUE;
    c.itemsWithoutKind = c.entryCount = c.classFlags = 0;
    c.cellsOffset = c.tablesOffset = c.u16TableOffset = c.dataBase = 0;
    c.defaultKind = c.terminalOffset = c.directBits = 0;
    c.fixedListLength = c.initialKeyClass = c.secondClass = c.nibbleMask = 0;
    c.errorCode = kLdErrorNotOpen;
    c.headwordCap = c.secondCap = c.postingWidths = c.headerFlags = 0;
    c.openFlags = c.pageSize = 0;
    c.unreadHeaderBytes = {};
    c.fileSize = 0;
    c.cellCount = c.u32Count = c.u16Count = c.attributeCount = 0;
    c.extraBlock = {};
    c.subBlock1 = c.subBlock2 = nullptr;
    c.keyStringA = c.keyStringB = nullptr;
    c.attributes = {};
    c.direct = {};
    c.cells = {};
    c.roots = {};
    c.rootsRead = false;
    c.offsets32 = {};
    c.offsets16 = {};
    c.cache.reset();
    c.readBudget = LdReadBudget();
    c.readAhead = {};
    c.lastEntryRead = 0;
    c.headwordCache = std::vector<std::unique_ptr<char[]>>();
}

int LdOpenHeaderOnly(LdContainer& c, const char* name)
{
    LdClose(c);
    std::uint8_t header[kDataFileHeaderSize];
    HANDLE file = LdOpenFile(header, name, kTypeDictionary);
    if (file == INVALID_HANDLE_VALUE)
        return -1;
    CloseHandle(file); // the handle keeps no closed number that a later close could hit
    c.defaultKind = header[kLdDefaultKindField];
    c.fixedListLength = header[kLdFixedListLengthField];
    c.entryCount = LoadLe32(header + kLdEntryCountField);
    c.itemsWithoutKind = LoadLe32(header + kLdItemsWithoutKindField);
    c.errorCode = kLdOpenOk;
    return 0;
}

int LdOpen(LdContainer& c, const char* name, std::uint32_t openFlags)
{
    LdClose(c);
    c.openFlags = openFlags;
    // The header and what follows it, in one read: the extra block and the tables after it
    // mostly fit.
    std::uint8_t head[kLdOpeningHead];
    std::size_t headRead = 0;
    c.file = LdOpenFileWithHead(head, headRead, name, kTypeDictionary);
    if (c.file == INVALID_HANDLE_VALUE)
        return -1;
    const std::uint8_t* const header = head;
    c.reader = PinnedFile(c.file);
    auto fail = [&c](int error) {
        LdClose(c);
        c.errorCode = error;
        return -1;
    };

    c.headerFlags = LoadLe16(header + kHeaderFlagsField);
    const bool smallPages = (c.headerFlags & kHeaderSmallPagesFlag) != 0;
    c.itemsWithoutKind = LoadLe32(header + kLdItemsWithoutKindField);
    std::copy_n(header + kLdUnreadWordField, 4, c.unreadHeaderBytes.begin());
    c.unreadHeaderBytes[4] = header[kLdUnreadByteField];
    c.entryCount = LoadLe32(header + kLdEntryCountField);
    c.classFlags = LoadLe32(header + kLdClassFlagsField);
    c.defaultKind = header[kLdDefaultKindField];
    c.terminalOffset = header[kLdTerminalOffsetField];
    c.directBits = header[kLdDirectBitsField];
    c.fixedListLength = header[kLdFixedListLengthField];
    c.initialKeyClass = header[kLdKeyClassField];
    c.secondClass = header[kLdSecondClassField];
    c.nibbleMask = smallPages ? 15 : 240;
    c.headwordCap = static_cast<std::uint16_t>(kLdCapUnit * header[kLdHeadwordCapField]);
    c.secondCap = static_cast<std::uint16_t>(kLdCapUnit * header[kLdSecondCapField]);
    c.postingWidths = LoadLe16(header + kLdPostingWidthsField);
    if (smallPages && (openFlags & kLdOpenSmallPages) == 0)
        return fail(kLdErrorCheckA);
    const unsigned pageShift = header[kLdPageShiftField];
    if (pageShift > kLdMaxPageShift)
        return fail(kLdErrorCheckA);
    if (pageShift != 0)
        c.openFlags |= kLdOpenPaged;
    c.pageSize = 1u << pageShift;

    const std::uint32_t checkModulus = smallPages ? kLdCheckASmallPagesModulus : kLdCheckAModulus;
    if (c.itemsWithoutKind % checkModulus != header[kLdCheckAField])
        return fail(kLdErrorCheckA);

    DWORD sizeHigh = 0;
    const DWORD sizeLow = GetFileSize(c.file, &sizeHigh);
    if (sizeLow == INVALID_FILE_SIZE && GetLastError() != NO_ERROR)
        return fail(kLdErrorCheckA);
    c.fileSize = (static_cast<std::uint64_t>(sizeHigh) << 32) | sizeLow;

    const std::uint16_t extraSize = LoadLe16(header + kLdExtraSizeField);
    if (kDataFileHeaderSize + extraSize > c.fileSize)
        return fail(kLdErrorCheckA);
    // The extra block, the attribute table and the direct table follow the header end to end:
    // the part of them this opening loads comes in one read (when it lies inside the file; the
    // checks below judge each table as before).
    std::uint64_t aheadEnd = kDataFileHeaderSize + extraSize
        + 4ull * LoadLe16(header + kLdAttributeCountField);
    if ((openFlags & kLdOpenDirectTable) && c.directBits <= kLdMaxDirectBits)
        aheadEnd += 4ull * (kLdRootCount << c.directBits);
    OpeningReads reads(c.reader);
    if (aheadEnd <= headRead)
        reads.Keep(0, std::span(head, headRead));
    else if (aheadEnd > kDataFileHeaderSize && aheadEnd <= c.fileSize)
        reads.ReadAhead(kDataFileHeaderSize, aheadEnd);
    if (extraSize > 0) {
        try {
            c.extraBlock.resize(extraSize);
        } catch (const std::bad_alloc&) {
            return fail(kLdErrorCheckA);
        }
        if (!reads.Read(kDataFileHeaderSize, c.extraBlock.data(), extraSize))
            return fail(kLdErrorCheckA);
    }
    const std::uint16_t sub1 = LoadLe16(header + kLdSubBlock1Field);
    const std::uint16_t sub2 = LoadLe16(header + kLdSubBlock2Field);
    const std::uint16_t keyA = LoadLe16(header + kLdKeyStringAField);
    const std::uint16_t keyB = LoadLe16(header + kLdKeyStringBField);
    if ((sub1 != 0 && sub1 >= extraSize) || (sub2 != 0 && sub2 >= extraSize))
        return fail(kLdErrorCheckA);
    c.subBlock1 = sub1 != 0 ? c.extraBlock.data() + sub1 : nullptr;
    c.subBlock2 = sub2 != 0 ? c.extraBlock.data() + sub2 : nullptr;
    if (keyA != 0 && !(c.keyStringA = KeyStringAt(c.extraBlock, keyA, kLdMinKeyStringA)))
        return fail(kLdErrorCheckA);
    if (keyB != 0 && !(c.keyStringB = KeyStringAt(c.extraBlock, keyB, 0)))
        return fail(kLdErrorCheckA);

    std::uint32_t tablesOffset = LoadLe32(header + kLdTablesOffsetField);
    std::uint32_t dataBase = LoadLe32(header + kLdDataBaseField);
    if (c.keyStringA) {
        const std::uint32_t key
            = LdScrambleKey(LoadLe16(reinterpret_cast<const std::uint8_t*>(c.keyStringA) + 1));
        tablesOffset ^= key;
        dataBase ^= key;
    }
    const std::uint8_t checkB = smallPages
        ? static_cast<std::uint8_t>((dataBase & 0xFF) + header[kLdSecondCapField])
        : static_cast<std::uint8_t>((tablesOffset & 0xFF) + header[kLdHeadwordCapField]);
    if (checkB != header[kLdCheckBField])
        return fail(kLdErrorCheckB);

    // The layout must lie inside the file before anything is sized from it.
    c.cellsOffset = LoadLe32(header + kLdCellsOffsetField);
    c.tablesOffset = tablesOffset;
    c.dataBase = dataBase;
    c.attributeCount = LoadLe16(header + kLdAttributeCountField);
    c.u32Count = LoadLe32(header + kLdU32CountField);
    c.u16Count = LoadLe32(header + kLdU16CountField);
    const std::uint64_t attributesAt = kDataFileHeaderSize + extraSize;
    const std::uint64_t directAt = attributesAt + 4ull * c.attributeCount;
    if (c.directBits > kLdMaxDirectBits)
        return fail(kLdErrorCheckA);
    const std::uint32_t directCount = static_cast<std::uint32_t>(kLdRootCount) << c.directBits;
    const std::uint64_t u16At = static_cast<std::uint64_t>(tablesOffset) + 4ull * c.u32Count;
    if (directAt + 4ull * directCount > c.fileSize || c.cellsOffset > tablesOffset
        || tablesOffset > c.fileSize || u16At + 2ull * c.u16Count > c.fileSize
        || dataBase > c.fileSize)
        return fail(kLdErrorCheckA);
    c.cellCount = (tablesOffset - c.cellsOffset) / 4;
    c.u16TableOffset = static_cast<std::uint32_t>(u16At);
    // The entry count at 140 sizes the callers' loops and caches: never more than the items the
    // offset tables (checked against the file above) can hold.
    c.entryCount = std::min(c.entryCount, LdItemCount(c));

    if (c.attributeCount > 0 && !LoadTable(reads, attributesAt, c.attributeCount, c.attributes))
        return fail(kLdErrorCheckB);
    if ((openFlags & kLdOpenDirectTable) && !LoadTable(reads, directAt, directCount, c.direct))
        return fail(kLdErrorDirect);
    if ((openFlags & kLdOpenCellsInMemory)
        && !LoadTable(reads, c.cellsOffset, c.cellCount, c.cells))
        return fail(kLdErrorCells);
    // The slot table of a paged container (two bytes an item) stays on disk even when the
    // offsets are asked in memory: it is the bulk of the tables, an item read needs one value
    // of it, and reading it whole made most of the time of opening a large set.
    const bool slotsInMemory
        = (openFlags & kLdOpenOffsetsInMemory) && (c.openFlags & kLdOpenPaged) == 0;
    if (openFlags & kLdOpenOffsetsInMemory) {
        if (!LoadTable(reads, tablesOffset, c.u32Count, c.offsets32))
            return fail(kLdErrorU32Table);
        if (slotsInMemory && !LoadTable(reads, c.u16TableOffset, c.u16Count, c.offsets16))
            return fail(kLdErrorU16Table);
    }
    if (c.cells.empty())
        c.rootsRead = ReadRoots(reads, c);
    const bool allInMemory = (openFlags & kLdOpenCellsInMemory) && slotsInMemory;
    if (!allInMemory) {
        try {
            c.cache = std::make_unique<LdReadCache>(c.reader, c.fileSize, c.readBudget);
            c.cache->SetCells(c.cellsOffset, c.cellCount);
        } catch (const std::bad_alloc&) {
            return fail(kLdErrorCells);
        }
    }
    c.errorCode = kLdOpenOk;
    return 0;
}

std::uint32_t LdReadIndexCell(LdContainer& c, std::uint32_t n)
{
    return CellSource(c)(n, false);
}

int LdFindEntry(const char* key, LdContainer& c, std::uint32_t searchFlags,
    std::span<std::uint32_t> items, int* plainFound)
{
    Key k;
    return LdFindEntry(key, k, c, searchFlags, items, plainFound);
}

namespace {

// The index cells of a container held in memory, for one lookup's walk.
class MemoryCells {
public:
    explicit MemoryCells(const LdContainer& c)
        : m_cells(c.cells.data())
        , m_count(c.cellCount)
    {
    }
    [[gnu::always_inline]] std::uint32_t operator()(std::uint32_t n, bool) const
    {
        return n < m_count ? m_cells[n] : 0;
    }
    // The root of first code `code`.
    std::uint32_t Root(std::uint32_t code) const
    {
        return (*this)(code, true);
    }

private:
    const std::uint32_t* m_cells;
    std::uint32_t m_count;
};

// The index cells of a container read through its cache, for one lookup's walk (the upper
// levels through the cache's places of their own when `upper`); 0 for a cell outside the cells
// or unreadable. A walk's next cells mostly lie near the last one read (a node's codes and
// terminals next to each other, the deeper nodes after it in an index packed depth first): a
// cell among the ones whose bytes the cache read the last one from is taken from there, with
// the one comparison that also keeps it inside the cells. The walk reads nothing else through
// the cache, so those bytes stay as they were.
class CachedCells {
public:
    explicit CachedCells(const LdContainer& c)
        : m_cache(*c.cache)
        , m_roots(c.rootsRead ? c.roots.data() : nullptr)
        , m_cellsOffset(c.cellsOffset)
        , m_count(c.cellCount)
    {
    }
    // The root of first code `code`: read at the opening.
    std::uint32_t Root(std::uint32_t code) const
    {
        return m_roots && code < kLdRootCount ? m_roots[code] : (*this)(code, true);
    }
    [[gnu::always_inline]] std::uint32_t operator()(std::uint32_t n, bool upper) const
    {
        const std::uint32_t at = n - m_held.first;
        if (at < m_held.count)
            return LoadLe32(m_held.bytes + 4 * static_cast<std::size_t>(at));
        if (n >= m_count)
            return 0;
        if (upper) {
            const std::uint8_t* block = m_cache.UpperCells(n);
            const std::uint32_t first = n - n % LdReadCache::kUpperCells;
            m_held = block
                ? Held {first, std::min(LdReadCache::kUpperCells, m_count - first), block}
                : Held {};
            return block ? LoadLe32(block + 4 * static_cast<std::size_t>(n - first)) : 0;
        }
        std::uint32_t value = 0;
        LdReadCache::Held bytes;
        const bool read = m_cache.ReadLe32(m_cellsOffset + 4ull * n, value, bytes);
        m_held = read ? CellsIn(bytes) : Held {};
        return read ? value : 0;
    }

private:
    // Cells `first` to `first + count` (inside the cells), cell first's bytes at `bytes`.
    struct Held {
        std::uint32_t first = 0;
        std::uint32_t count = 0;
        const std::uint8_t* bytes = nullptr;
    };
    // The cells whose four bytes lie whole among the bytes the cache holds (the cell read among
    // them).
    Held CellsIn(const LdReadCache::Held& bytes) const
    {
        if (bytes.le32Count == 0)
            return {};
        // The first cell at or after the bytes' start, and its place among them.
        const std::uint64_t first
            = bytes.start <= m_cellsOffset ? 0 : (bytes.start - m_cellsOffset + 3) / 4;
        const std::uint64_t at = m_cellsOffset + 4 * first - bytes.start;
        if (at >= bytes.le32Count || first >= m_count)
            return {};
        const std::uint64_t count = std::min<std::uint64_t>(
            (bytes.le32Count - at + 3) / 4, m_count - first);
        return {static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count),
            bytes.bytes + at};
    }

    LdReadCache& m_cache;
    const std::uint32_t* m_roots; // the container's, null when not read
    std::uint64_t m_cellsOffset;
    std::uint32_t m_count;
    mutable Held m_held;
};

// LdFindEntry's walk with the key built and its group (not 0) known, through the cells of
// `cellAt` (as CellSource gives them, without asking at each cell where they are held). Inline
// in each caller: a call a walk cost more than the checks the caller with the group spares.
template <typename Cells>
[[gnu::always_inline]] inline int FindWithKey(const Cells& cellAt, const LdKey& k,
    std::uint32_t group, const LdContainer& c, std::uint32_t searchFlags,
    std::span<std::uint32_t> items, int* plainFound)
{
    std::uint32_t base = 0;
    std::uint32_t cell = cellAt.Root(k.codes[0]);
    for (std::size_t i = 0;; ++i) {
        // IsInnerWithCode in one comparison: a key's codes are never 0 (TextIndexKey ends the
        // key at a byte without a code), so a cell with the code and no terminal bit is not 0.
        if ((cell & (kCellTerminal | kCellCodeMask)) != k.codes[i])
            return 0;
        base = BaseOf(cell);
        if (i + 1 == k.length)
            break;
        cell = cellAt(base + k.codes[i + 1], i + 1 < kUpperCodes);
    }

    const std::uint32_t flags = searchFlags | c.openFlags;
    const std::uint32_t terminalOffset = c.terminalOffset;
    int count = 0;
    for (std::uint32_t i = 0; i < kLdMaxTerminalRun; ++i) {
        const std::uint32_t terminal = cellAt(base + terminalOffset + i, false);
        if ((terminal & kCellTerminal) == 0 || (terminal & kCellCodeMask) != i)
            break;
        std::uint32_t attribute = 0;
        if (!AttributeOf(c, terminal, attribute))
            continue;
        bool match = true;
        if (k.hadCapitals)
            match = ((attribute | flags) & kAttributeCapitals) != 0;
        else if (flags & kLdOpenDirectTable)
            match = ((~attribute | flags) & kAttributeCapitals) != 0;
        if ((attribute & kAttributeMatchedBits & ~flags) != 0)
            match = false;
        const bool counts
            = (attribute & kAttributeExclusive) ? match && (flags & kAttributeExclusive) : match;
        if (counts && static_cast<std::size_t>(count) < items.size())
            items[static_cast<std::size_t>(count++)] = TerminalItem(terminal, group);
        if (attribute == 0 && plainFound)
            *plainFound = 1;
    }
    return count;
}

} // namespace

int LdFindEntry(const char* text, LdKey& k, LdContainer& c, std::uint32_t searchFlags,
    std::span<std::uint32_t> items, int* plainFound)
{
    if (c.direct.empty() || !text || items.empty())
        return 0;
    if (k.initialClass != c.initialKeyClass)
        BuildKey(text, c, k);
    if (k.length == 0)
        return 0;
    const std::uint32_t group = GroupOf(c, k.codes[0], k.length > 1 ? k.codes[1] : 0);
    if (group == 0)
        return 0;
    if (!c.cells.empty())
        return FindWithKey(MemoryCells(c), k, group, c, searchFlags, items, plainFound);
    if (!c.cache)
        return 0; // no cell can be read
    return FindWithKey(CachedCells(c), k, group, c, searchFlags, items, plainFound);
}

int LdFindEntryInGroup(const LdKey& key, std::uint32_t group, LdContainer& c,
    std::uint32_t searchFlags, std::span<std::uint32_t> items)
{
    if (!c.cells.empty())
        return FindWithKey(MemoryCells(c), key, group, c, searchFlags, items, nullptr);
    if (!c.cache)
        return 0; // no cell can be read
    return FindWithKey(CachedCells(c), key, group, c, searchFlags, items, nullptr);
}

namespace {

// The first item of the subtree at `base` (reached at `depth` through the first code
// `firstCode` and the second code `secondCode`): its own terminals first, then its children
// depth first in ascending code order. An explicit stack: a damaged index with a cycle ends at
// the depth limit or when more nodes were visited than the index has cells.
bool FirstItemBelow(LdContainer& c, std::uint32_t base, std::size_t depth, int firstCode,
    int secondCode, std::uint32_t& item)
{
    struct Frame {
        std::uint32_t base;
        std::size_t depth;
        int secondCode;
        std::uint32_t nextCode;
    };
    if (NearestTerminal(c, base, GroupOf(c, firstCode, secondCode), item))
        return true;
    std::vector<Frame> stack;
    stack.reserve(kMaxNearestDepth);
    stack.push_back({base, depth, secondCode, 1});
    std::uint64_t visits = 1;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        bool descended = false;
        for (std::uint32_t code = frame.nextCode; code < c.terminalOffset && code <= kCellCodeMask;
             ++code) {
            const std::uint32_t cell = LdReadIndexCell(c, frame.base + code);
            if (!IsInnerWithCode(cell, static_cast<int>(code)))
                continue;
            frame.nextCode = code + 1;
            const Frame child {BaseOf(cell), frame.depth + 1,
                frame.depth == 0 ? static_cast<int>(code) : frame.secondCode, 1};
            if (NearestTerminal(c, child.base, GroupOf(c, firstCode, child.secondCode), item))
                return true;
            if (++visits > c.cellCount || stack.size() >= kMaxNearestDepth)
                return false;
            stack.push_back(child);
            descended = true;
            break;
        }
        if (!descended)
            stack.pop_back();
    }
    return false;
}

} // namespace

int LdFindNearest(const char* key, LdContainer& c, std::uint32_t& item)
{
    if (c.direct.empty() || !key)
        return 0;
    Key k;
    BuildKey(key, c, k);
    if (k.length == 0)
        return 0;
    const std::uint32_t root = LdReadIndexCell(c, k.codes[0]);
    if (!IsInnerWithCode(root, k.codes[0])) {
        // No headword begins with the key's first code: the nearest is the first headword of
        // the next first code the index has, and a key past every first code lands on the last
        // item (not on the first, where a list would show it far from its place).
        bool laterRoot = false;
        for (std::uint32_t code = std::uint32_t(k.codes[0]) + 1;
             code < c.terminalOffset && code <= kCellCodeMask; ++code) {
            const std::uint32_t cell = LdReadIndexCell(c, code);
            if (!IsInnerWithCode(cell, static_cast<int>(code)))
                continue;
            laterRoot = true;
            if (FirstItemBelow(c, BaseOf(cell), 0, static_cast<int>(code), 0, item))
                return 1;
        }
        const std::uint32_t count = LdItemCount(c);
        if (laterRoot || count == 0)
            return 0;
        item = count - 1;
        return 1;
    }

    // Walk as far as the key's codes match. The group of a node's terminals comes from the first
    // two codes of the path that reached it.
    std::uint32_t base = BaseOf(root);
    std::size_t depth = 0;
    int secondCode = 0;
    for (std::size_t i = 1; i < k.length; ++i) {
        const std::uint32_t cell = LdReadIndexCell(c, base + k.codes[i]);
        if (!IsInnerWithCode(cell, k.codes[i]))
            break;
        base = BaseOf(cell);
        depth = i;
        if (i == 1)
            secondCode = k.codes[1];
    }
    return FirstItemBelow(c, base, depth, k.codes[0], secondCode, item) ? 1 : 0;
}

std::uint32_t LdItemCount(const LdContainer& c)
{
    const std::uint32_t ends = (c.openFlags & kLdOpenPaged) ? c.u16Count : c.u32Count;
    return ends == 0 ? 0 : ends - 1;
}

namespace {

// The file place of the data from table value `offset` to `next` (not below it); false when it
// lies outside the file.
bool DataPlace(const LdContainer& c, std::uint32_t offset, std::uint32_t next, LdItemPlace& place)
{
    const std::uint64_t fileOffset = static_cast<std::uint64_t>(c.dataBase) + offset;
    const std::uint32_t itemLength = next - offset;
    if (fileOffset + itemLength > c.fileSize || fileOffset > 0xFFFFFFFFu)
        return false;
    place.offset = static_cast<std::uint32_t>(fileOffset);
    place.length = itemLength;
    return true;
}

// The table values of paged item n (below u16Count - 1) from its page's start and the slot
// pair `slot`, `nextSlot` (entries n and n + 1 of the slot table); false when a page start
// cannot be read or the values go back or do not fit 32 bits.
bool PagedValues(LdContainer& c, std::uint32_t n, std::uint32_t page, std::uint32_t slot,
    std::uint32_t nextSlot, std::uint32_t& offset, std::uint32_t& next)
{
    std::uint32_t nextPage = page; // read again only when item n + 1 starts another page
    if ((n + 1) / c.pageSize != n / c.pageSize
        && !ReadTableU32(c, (n + 1) / c.pageSize, nextPage))
        return false;
    const std::uint64_t start = page + static_cast<std::uint64_t>(kPagedOffsetUnit) * slot;
    const std::uint64_t end = nextPage + static_cast<std::uint64_t>(kPagedOffsetUnit) * nextSlot;
    if (start > 0xFFFFFFFFu || end < start || end > 0xFFFFFFFFu)
        return false;
    offset = static_cast<std::uint32_t>(start);
    next = static_cast<std::uint32_t>(end);
    return true;
}

} // namespace

std::uint32_t LdGetItemOffset(LdContainer& c, std::uint32_t n, std::uint32_t* length)
{
    if (length)
        *length = 0;
    std::uint32_t offset = 0;
    std::uint32_t next = 0;
    if (c.openFlags & kLdOpenPaged) {
        if (c.u16Count == 0 || n >= c.u16Count - 1)
            return 0;
        std::uint32_t page = 0;
        std::uint32_t slot = 0;
        std::uint32_t nextSlot = 0;
        if (!ReadTableU32(c, n / c.pageSize, page) || !ReadSlotPair(c, n, slot, nextSlot)
            || !PagedValues(c, n, page, slot, nextSlot, offset, next))
            return 0;
    } else {
        if (c.u32Count == 0 || n >= c.u32Count - 1)
            return 0;
        std::uint32_t value = 0;
        if (!ReadTableU32(c, n, value))
            return 0;
        std::uint32_t owner = n;
        if (value & kOffsetAlias) {
            // The alias takes the data of the item it names; its length runs to the next real
            // value after that item.
            owner = value & kOffsetAliasTargetMask;
            if (owner >= c.u32Count - 1 || !ReadTableU32(c, owner, value) || (value & kOffsetAlias))
                return 0;
        }
        offset = value;
        std::uint32_t index = owner + 1;
        for (;; ++index) {
            if (!ReadTableU32(c, index, next))
                return 0;
            if ((next & kOffsetAlias) == 0)
                break;
        }
        if (next < offset)
            return 0;
    }
    LdItemPlace place;
    if (!DataPlace(c, offset, next, place))
        return 0;
    if (length)
        *length = place.length;
    return place.offset;
}

LdItemPlace LdGetScatteredItemPlace(LdContainer& c, std::uint32_t n)
{
    LdItemPlace place;
    if (!(c.openFlags & kLdOpenPaged) && c.offsets32.empty() && c.u32Count != 0
        && n < c.u32Count - 1) {
        std::uint8_t both[8];
        if (ReadAt(c.reader, c.tablesOffset + 4ull * n, both, sizeof both)) {
            const std::uint32_t offset = LoadLe32(both);
            const std::uint32_t next = LoadLe32(both + 4);
            if (((offset | next) & kOffsetAlias) == 0 && next >= offset
                && DataPlace(c, offset, next, place))
                return place;
        }
    } else if ((c.openFlags & kLdOpenPaged) && c.offsets16.empty() && c.cache && c.u16Count != 0
        && n < c.u16Count - 1) {
        // The slot pair straight from the file: through the cache it would take a block (and
        // a window piece of the index walk's) for two values read once.
        std::uint8_t both[4];
        std::uint32_t page = 0;
        std::uint32_t offset = 0;
        std::uint32_t next = 0;
        if (ReadTableU32(c, n / c.pageSize, page)
            && ReadAt(c.reader, c.u16TableOffset + 2ull * n, both, sizeof both)
            && PagedValues(c, n, page, LoadLe16(both), LoadLe16(both + 2), offset, next)
            && DataPlace(c, offset, next, place))
            return place;
        return {};
    }
    place.offset = LdGetItemOffset(c, n, &place.length);
    return place;
}

std::size_t LdReadItemPart(std::uint32_t n, LdContainer& c, std::size_t from, std::uint8_t* out,
    std::size_t count, std::size_t& length)
{
    std::uint32_t itemLength = 0;
    const std::uint32_t offset = LdGetItemOffset(c, n, &itemLength);
    return LdReadPlacedItemPart(n, c, {offset, itemLength}, from, out, count, length);
}

std::size_t LdReadPlacedItemPart(std::uint32_t n, LdContainer& c, LdItemPlace place,
    std::size_t from, std::uint8_t* out, std::size_t count, std::size_t& length)
{
    length = 0;
    std::uint32_t itemLength = place.length;
    std::uint64_t position = place.offset;
    if (position == 0 || itemLength == 0 || c.file == INVALID_HANDLE_VALUE || !out)
        return 0;
    std::uint8_t itemKind = n < c.itemsWithoutKind ? c.defaultKind : 0;
    if (itemKind == 0) {
        if (!ReadAt(c.reader, position, &itemKind, 1))
            return 0;
        ++position;
        --itemLength;
    }
    if (itemKind == kItemKindPackedText)
        return 0;
    length = itemLength;
    if (from >= itemLength)
        return 0;
    const std::size_t part = std::min<std::size_t>(count, itemLength - from);
    if (!ReadAt(c.reader, position + from, out, part))
        return 0;
    if (itemKind == kItemKindScrambled) {
        for (std::size_t i = 0; i < part; ++i)
            out[i] ^= kItemScrambleByte;
    }
    return part;
}

namespace {

// The bytes of item n as LdReadEntry hands them out (kind 11 unscrambled, kind 13 unpacked with
// its terminator) into `bytes`; false for an empty or unreadable item.
bool ReadItemBytes(
    std::uint32_t n, LdContainer& c, std::uint8_t* kind, std::vector<std::uint8_t>& bytes)
{
    if (kind)
        *kind = 0;
    std::uint32_t itemLength = 0;
    std::uint64_t position = LdGetItemOffset(c, n, &itemLength);
    if (position == 0 || itemLength == 0 || c.file == INVALID_HANDLE_VALUE)
        return false;
    std::uint8_t itemKind = n < c.itemsWithoutKind ? c.defaultKind : 0;
    if (itemKind == 0) {
        if (!ReadAt(c.reader, position, &itemKind, 1))
            return false;
        ++position;
        --itemLength;
    }
    if (kind)
        *kind = itemKind;

    try {
        std::vector<std::uint8_t> stored(itemLength);
        if (itemLength > 0 && !ReadAt(c.reader, position, stored.data(), itemLength))
            return false;
        if (itemKind == kItemKindScrambled) {
            for (std::uint8_t& byte : stored)
                byte ^= kItemScrambleByte;
        }
        if (itemKind != kItemKindPackedText) {
            bytes = std::move(stored);
            return true;
        }
        // Unpacked text is longer than its packed form by a factor that depends on the encoding
        // mode: unpack into a work buffer that grows until nothing was cut.
        std::string text;
        for (std::size_t capacity = 4 * static_cast<std::size_t>(itemLength) + 16;; capacity *= 2) {
            text.assign(capacity, '\0');
            const std::uint8_t* cursor = stored.data();
            TextUnpack(
                text.data(), text.data() + capacity, cursor, stored.data() + stored.size(), 0);
            const std::size_t textLength = std::strlen(text.c_str());
            if (textLength + 1 + kMaxEncodedChar <= capacity) {
                text.resize(textLength + 1);
                break;
            }
        }
        bytes.assign(text.begin(), text.end());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

} // namespace

std::unique_ptr<std::uint8_t[]> LdReadEntry(
    std::uint32_t n, LdContainer& c, std::uint8_t* kind, std::size_t* length)
{
    if (length)
        *length = 0;
    std::vector<std::uint8_t> bytes;
    if (!ReadItemBytes(n, c, kind, bytes))
        return nullptr;
    std::unique_ptr<std::uint8_t[]> out(new (std::nothrow) std::uint8_t[bytes.size() + 1]());
    if (!out)
        return nullptr;
    if (!bytes.empty())
        std::memcpy(out.get(), bytes.data(), bytes.size());
    if (length)
        *length = bytes.size();
    return out;
}

std::uint8_t* LdReadEntry(std::uint32_t n, LdContainer& c, std::uint8_t* kind,
    std::span<std::uint8_t> buffer, std::size_t* length)
{
    if (length)
        *length = 0;
    std::vector<std::uint8_t> bytes;
    if (!buffer.data() || !ReadItemBytes(n, c, kind, bytes))
        return nullptr;
    if (length)
        *length = bytes.size();
    if (buffer.size() < bytes.size())
        return nullptr;
    if (!bytes.empty())
        std::memcpy(buffer.data(), bytes.data(), bytes.size());
    return buffer.data();
}

std::uint8_t* LdReadNamedEntry(std::uint32_t searchFlags, const char* name, LdContainer& c,
    std::span<std::uint8_t> buffer, std::size_t* length)
{
    if (length)
        *length = 0;
    std::uint32_t items[kLdMaxItemsFound];
    if (LdFindEntry(name, c, searchFlags, items, nullptr) == 0)
        return nullptr;
    std::uint8_t kind = 0;
    return LdReadEntry(items[0], c, &kind, buffer, length);
}
