/*
 * Loads a morphology file and answers lookups in it. Loading takes the header fields, checks the
 * table lengths against the file size and copies the tables into vectors; the trie cells stay on
 * disk and come in by pages when they are first read. The later functions decode lists, number
 * sets, endings and rule strings from those vectors by index or offset, so they need a successful
 * load first. Reading a cell changes the page cache (page map, slots and stamps), which is why it
 * takes the file non-const while the table lookups take it const.
 */
#include "engine/morph/MorphologyFile.h"

#include "engine/files/DataFile.h"
#include "engine/files/DataFileFormat.h"
#include "engine/files/OpeningReads.h"
#include "engine/morph/MorphTrie.h"
#include "engine/text/PackedText.h"
#include "platform/fs/FileApi.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

// Restriction roles of list set 0 and the class flags each needs.
struct Restriction {
    // The index of a list within set 0, as passed to ValueInSet.
    int role;
    std::uint32_t flags;
};
// One shared bit is enough: a class with flags 0x20 satisfies the last row, whose flags are 0x30.
constexpr Restriction kRestrictions[] = {
    {kRoleFlag20Only, 0x20},
    {kRoleFlag4Only, 0x4},
    {kRoleFlag8Only, 0x8},
    {kRoleFlag10Only, 0x10},
    {kRoleFlag1Only, 0x1},
    {kRoleFlag2Only, 0x2},
    {kRoleFlag10NoInfix, 0x10},
    {kRoleFlag40Only, 0x40},
    {kRoleFlag10Or20, 0x30},
};

constexpr std::uint32_t kMaxCellCount = kCellLinkMask + 256; // a link, a code and the chain
constexpr std::size_t kLetterListBytes = 256;

// The loading reads this much from the file's start with its header: a file no larger is read
// whole for its tables in that read; a larger one has the tables that lie end to end read in one
// go. On the stack, which the opening's deeper frames reach below it anyway: on the heap it
// spread the later allocations over more pages.
constexpr std::size_t kOpeningReadBytes = 4096;

// A read that stops short counts as a failure, so a true result means that `out` is filled
// completely.
bool ReadAt(HANDLE file, std::uint64_t offset, void* out, std::size_t count)
{
    if (count == 0)
        return true;
    DWORD bytesRead = 0;
    return ReadFileAt(file, offset, out, static_cast<DWORD>(count), &bytesRead)
        && bytesRead == count;
}

// Reads `count` little-endian values of T at `offset`; the caller has checked that they lie in
// the file.
template <typename T>
bool ReadTable(const OpeningReads& reads, std::uint64_t offset, std::size_t count,
    std::vector<T>& out)
{
    // The values go through a byte buffer and are assembled one by one, so the result does not
    // depend on the machine's byte order, and `out` keeps its old contents when the read fails.
    std::vector<std::uint8_t> raw(count * sizeof(T));
    if (!reads.Read(offset, raw.data(), raw.size()))
        return false;
    out.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = raw.data() + i * sizeof(T);
        if constexpr (sizeof(T) == 1)
            out[i] = p[0];
        else if constexpr (sizeof(T) == 2)
            out[i] = LoadLe16(p);
        else
            out[i] = LoadLe32(p);
    }
    return true;
}

// Offset 0 is accepted for an empty block so that a file without strings still loads;
// MorphBlockAString then gives null for it.
bool ValidStringOffset(const MorphologyFile& m, std::uint32_t offset)
{
    return offset < m.blockA.size() || (m.blockA.empty() && offset == 0);
}

// The category maps: a count byte, then per map a key, a first value and more values to a NUL.
bool ReadCategoryMaps(MorphologyFile& m)
{
    // An offset at the end of the block means no maps, which is no error. For the bytes 1, 5, 0,
    // 3, 7, 0 the result is one map with key 5 and the values 0, 3, 7.
    std::size_t at = m.stringLists[kListCategoryMaps];
    if (at >= m.blockA.size())
        return true;
    const std::size_t count = m.blockA[at++];
    for (std::size_t i = 0; i < count; ++i) {
        if (m.blockA.size() - at < 2)
            return false;
        CategoryMap map;
        map.key = m.blockA[at++];
        // The first value is taken before the search for the NUL, so it may itself be 0 without
        // ending the map.
        map.values[0] = m.blockA[at++];
        std::size_t values = 1;
        for (;; ++values) {
            if (at >= m.blockA.size())
                return false;
            const std::uint8_t byte = m.blockA[at++];
            if (byte == 0)
                break;
            // Tested after the NUL, so a completely full map is still accepted, and before the
            // store, so nothing is written past the map's room.
            if (values == kMaxCategoryValues)
                return false; // more values than a map holds
            map.values[values] = byte;
        }
        m.categoryMaps.push_back(map);
    }
    return true;
}

// Each set is a start and a count in table W0, whose words are offsets of number lists in block B.
// Needs block B and the table lengths to be in place already.
bool BuildListSets(MorphologyFile& m, const std::uint8_t* extension)
{
    for (std::size_t set = 0; set < kListSetCount; ++set) {
        const std::uint16_t start = LoadLe16(extension + kXListSets + 4 * set);
        const std::uint16_t count = LoadLe16(extension + kXListSets + 4 * set + 2);
        const std::size_t room = set == 0 ? kListSet0Room : kListSetRoom;
        // The start is compared before it is subtracted, so the room left in W0 cannot wrap
        // around.
        if (count > room || start > m.wLength[0] || count > m.wLength[0] - start)
            return false;
        for (std::size_t i = 0; i < count; ++i) {
            // W0 is the first table of block B (its wAt is 0), so `start` indexes the block
            // directly.
            const std::uint16_t word = m.blockB[start + i];
            if (word >= m.blockB.size())
                return false;
            m.listSets[set][i] = word;
        }
        m.listSetCounts[set] = static_cast<std::uint8_t>(count);
        m.listSetStarts[set] = start;
    }
    return true;
}

void ReadLetterList(MorphologyFile& m)
{
    std::size_t available = 0;
    const std::uint8_t* packed = MorphBlockAString(m, m.stringLists[kListLetters], available);
    char text[kLetterListBytes];
    // Stays empty when there is nothing to unpack, which selects the fallback below.
    text[0] = 0;
    if (packed && available > 1) {
        const std::uint8_t* in = packed;
        TextUnpack(text, text + sizeof text, in, packed + available, m.alphabet);
    }
    // An absent or empty list becomes "A", so a loaded file has at least one letter.
    m.letters = text[0] ? text : "A";
}

// `head` holds the file's first bytes, read as it was opened (the header first): all of them when
// the read stopped short of kOpeningReadBytes, as a read stops short only at the file's end, so a
// small file takes neither a status call for its size nor a read for its tables.
bool LoadTables(MorphologyFile& m, std::span<const std::uint8_t> head)
{
    const std::uint8_t* const header = head.data();
    std::uint64_t fileSize = head.size();
    if (head.size() >= kOpeningReadBytes) {
        LARGE_INTEGER size {};
        if (!GetFileSizeEx(m.file, &size) || size.QuadPart < 0)
            return false;
        fileSize = static_cast<std::uint64_t>(size.QuadPart);
    }
    const PinnedFile pin(m.file);
    OpeningReads reads(pin);
    const bool small = fileSize <= head.size();
    reads.Keep(0, head);
    std::uint8_t extension[kExtensionSize];
    if (!reads.Read(kExtensionAt, extension, sizeof extension))
        return false;
    // The 16-bit fields are widened to 64 bits so that the sums and products below cannot
    // overflow.
    auto x = [&](std::size_t at) -> std::uint64_t { return LoadLe16(extension + at); };
    const std::uint64_t t0 = x(kXT0Bytes), t1 = x(kXT1Bytes), t2 = x(kXT2Bytes), t3 = x(kXT3Bytes);
    // Table 3 has no length of its own: it has as many words as table 2, so that count is used
    // twice.
    const std::uint64_t lengths[7] = {x(kXW0Words), x(kXW1Words), x(kXW2Words), x(kXW2Words),
        x(kXW4Words), x(kXW5Words), x(kXW6Words)};
    const std::uint64_t fCount = x(kXFCount);
    const std::uint64_t m0Count = LoadLe16(header + kMorphM0CountField);
    const std::uint64_t m1Count = LoadLe16(header + kMorphM1CountField);

    std::uint64_t at = kTablesAt;
    const std::uint64_t blockABytes = t0 + t1 + t2 + t3;
    std::uint64_t blockBWords = 0;
    for (std::uint64_t length : lengths)
        blockBWords += length;
    // The bytes after block A: block B, one word in `e` per word of table 6, `f`, the 32-bit
    // tables `l0` (one value per word of table 1) and `l1`, then the bytes of `g0` and `g1`.
    const std::uint64_t restBytes = blockBWords * 2 + lengths[6] * 2 + fCount * 4
        + (x(kXW1Words) + x(kXL1Count)) * 4 + x(kXG0Bytes) + x(kXG1Bytes);
    if (fCount > fileSize / 4 || blockABytes + restBytes > fileSize - at)
        return false;
    // M0 and M1 lie back to back at an offset of their own from the header, so they are checked
    // apart from the tables that lie end to end. Comparing the offset first keeps the subtraction
    // from wrapping.
    const std::uint64_t mOffset = LoadLe32(header + kMorphTableMOffsetField);
    if (mOffset > fileSize || (m0Count + m1Count) * 4 > fileSize - mOffset)
        return false;
    // The cells are only checked here; ReadMorphCellPaged reads them later and relies on this
    // range lying inside the file.
    const std::uint64_t cellBytes = std::uint64_t {m.cellCount} * 4;
    if (m.cellCount == 0 || m.cellCount > kMaxCellCount || m.cellOffset > fileSize
        || cellBytes > fileSize - m.cellOffset)
        return false;

    if (!small)
        reads.ReadAhead(at, at + blockABytes + restBytes);
    // From here the order of the reads is the layout of the file: `at` must move on by exactly the
    // size of each table, or every later table is read from the wrong place.
    if (!ReadTable(reads, at, blockABytes, m.blockA))
        return false;
    at += blockABytes;
    // Block A is T0 to T3 joined. With lengths 10, 20 and 30 for the first three, T2 starts at 30
    // and T3 at 60; T3's start also serves as the end of T2.
    m.t2At = t0 + t1;
    m.t3At = t0 + t1 + t2;
    if (!ReadTable(reads, at, blockBWords, m.blockB))
        return false;
    at += blockBWords * 2;
    // Running sums give each table's first word in block B: lengths 4, 6, 5, 5 start at 0, 4, 10,
    // 15.
    std::size_t word = 0;
    for (std::size_t i = 0; i < 7; ++i) {
        m.wAt[i] = word;
        m.wLength[i] = lengths[i];
        word += lengths[i];
    }
    if (!ReadTable(reads, at, lengths[6], m.e))
        return false;
    at += lengths[6] * 2;
    if (!ReadTable(reads, at, fCount, m.f))
        return false;
    at += fCount * 4;
    if (!ReadTable(reads, at, x(kXW1Words), m.l0))
        return false;
    at += x(kXW1Words) * 4;
    if (!ReadTable(reads, at, x(kXL1Count), m.l1))
        return false;
    at += x(kXL1Count) * 4;
    m.l1Count = static_cast<std::uint16_t>(x(kXL1Count));
    if (!ReadTable(reads, at, x(kXG0Bytes), m.g0))
        return false;
    at += x(kXG0Bytes);
    if (!ReadTable(reads, at, x(kXG1Bytes), m.g1))
        return false;
    if (!ReadTable(reads, mOffset, m0Count, m.m0)
        || !ReadTable(reads, mOffset + m0Count * 4, m1Count, m.m1))
        return false;

    // Must follow the reading of block A, whose size bounds the offsets.
    for (std::size_t i = 0; i < m.stringLists.size(); ++i) {
        m.stringLists[i] = LoadLe16(extension + kXStringLists[i]);
        if (!ValidStringOffset(m, m.stringLists[i]))
            return false;
    }
    // The sets need block B with its table lengths, and the maps and letters need the list offsets
    // just checked, so these come last.
    if (!BuildListSets(m, extension) || !ReadCategoryMaps(m))
        return false;
    ReadLetterList(m);
    return true;
}

} // namespace

MorphologyFile::~MorphologyFile()
{
    CloseMorphologyFile(*this);
}

// Returns 0, or -1 with the object closed again. An object already in use is closed first, which
// also clears the form callback and its value, so a caller sets those after loading.
int LoadMorphologyFile(const char* name, MorphologyFile& m)
{
    CloseMorphologyFile(m);
    std::uint8_t head[kOpeningReadBytes];
    std::size_t headRead = 0;
    // The type code of this file is not compared.
    m.file = LdOpenFileWithHead(std::span(head), headRead, name, kTypeAny);
    if (m.file == INVALID_HANDLE_VALUE)
        return -1;
    const std::uint8_t* const header = head;
    // The alphabet, cell offset and cell count must be set before LoadTables, which uses them.
    m.alphabet = header[kMorphAlphabetField];
    m.infoOffset = header[kMorphInfoOffsetField];
    m.keptByte = header[kMorphKeptByteField];
    m.options = LoadLe16(header + kMorphOptionsField);
    m.cellOffset = LoadLe32(header + kMorphCellOffsetField);
    m.cellCount = LoadLe32(header + kMorphCellCountField);
    m.kept1 = LoadLe32(header + kMorphKept1Field);
    m.kept2 = LoadLe32(header + kMorphKept2Field);

    if (!LoadTables(m, std::span(head, headRead))) {
        CloseMorphologyFile(m);
        return -1;
    }
    // A cell count that is an exact multiple of the page size gets one entry more than it has
    // pages; that entry is never used, because indexes are checked against the cell count.
    m.pageMap.assign(m.cellCount / kCellsPerPage + 1, kPageNotLoaded);
    // Free slots are taken in order and a page never holds two, so a file of fewer pages than
    // slots uses only as many slots as it has pages: a small file costs no more memory. The
    // cells of a file of one short page take only their own bytes.
    if (m.pageMap.size() == 1)
        m.pages.assign(std::size_t {m.cellCount} * 4, 0);
    else
        m.pages.assign(std::min(kCellPageSlots, m.pageMap.size()) * kCellPageBytes, 0);
    // Stamp 0 marks a free slot.
    m.stamps.fill(0);
    m.slotPages.fill(kPageNotLoaded);
    m.stampCounter = 0;
    m.heldCells = 0;
    // Reads the trie's root through the page cache and the prefix lists from block A, so it has to
    // run after both are ready.
    MakeFirstCodes(m);
    return 0;
}

// May be called again on a closed object: the handle is marked invalid once it is closed.
void CloseMorphologyFile(MorphologyFile& m)
{
    if (m.file != INVALID_HANDLE_VALUE)
        CloseHandle(m.file);
    m.file = INVALID_HANDLE_VALUE;
    m.blockA = {};
    m.blockB = {};
    m.e = {};
    m.f = {};
    m.l0 = {};
    m.l1 = {};
    m.g0 = {};
    m.g1 = {};
    m.m0 = {};
    m.m1 = {};
    m.pages = {};
    m.pageMap = {};
    m.categoryMaps = {};
    m.letters.clear();
    m.listSetCounts.fill(0);
    // With no cells and an empty page map, ReadMorphCellPaged gives empty cells until the next
    // load.
    m.cellCount = 0;
    m.heldCells = 0;
    m.firstCodesKnown = false;
    m.pageReads = 0;
    m.walkStepsLeft = 0;
    m.walksCutShort = 0;
    m.formCallback = nullptr;
    m.formCallbackValue = nullptr;
}

// Finds the cell's page in a slot, or loads it into a free slot or the one used longest ago, then
// stamps the slot as the newest. Each call may evict a page, so callers get the cell's value and
// no pointer into the slot.
std::uint32_t ReadMorphCellPaged(MorphologyFile& m, std::uint32_t index)
{
    // An index past the end, as a damaged link can give, reads as an empty cell.
    if (index >= m.cellCount || m.pageMap.empty())
        return 0;
    const std::uint16_t page = static_cast<std::uint16_t>(index / kCellsPerPage);
    const std::size_t position = index % kCellsPerPage;
    std::size_t slot = m.pageMap[page];
    // An entry for a page that is not loaded is no valid slot number, so this one test finds it.
    if (slot >= kCellPageSlots) {
        slot = kCellPageSlots;
        // The lowest free slot is taken because `pages` may have room for fewer slots than
        // kCellPageSlots.
        for (std::size_t i = 0; i < kCellPageSlots && slot == kCellPageSlots; ++i)
            if (m.stamps[i] == 0)
                slot = i;
        if (slot == kCellPageSlots) {
            // No slot is free: the smallest stamp is the page used longest ago, and the lower slot
            // wins a tie.
            slot = 0;
            for (std::size_t i = 1; i < kCellPageSlots; ++i)
                if (m.stamps[i] < m.stamps[slot])
                    slot = i;
        }
        // The evicted page must lose its map entry, or a later read of it would return cells of
        // the page that replaces it.
        if (m.slotPages[slot] < m.pageMap.size())
            m.pageMap[m.slotPages[slot]] = kPageNotLoaded;
        m.slotPages[slot] = page;
        m.pageMap[page] = static_cast<std::uint16_t>(slot);
        // The last page may be short: read only the cells that exist.
        const std::uint32_t cells = std::min<std::uint32_t>(
            kCellsPerPage, m.cellCount - static_cast<std::uint32_t>(page) * kCellsPerPage);
        std::uint8_t* into = m.pages.data() + slot * kCellPageBytes;
        ++m.pageReads;
        // The page stays mapped even when the read fails, so its cells read as empty, without
        // another try, until it is evicted or the file is loaded again.
        if (!ReadAt(m.file, m.cellOffset + std::uint64_t {page} * kCellPageBytes, into, cells * 4))
            std::memset(into, 0, cells * 4); // a failed read gives empty cells, not old ones
        m.slotBytes[slot] = cells * 4;
        // The one page of a file lies in slot 0 (the first free one) and is never evicted.
        if (m.pageMap.size() == 1 && slot == 0 && cells == m.cellCount)
            m.heldCells = m.cellCount;
    }
    // When the counter wraps to 0, which is reserved for free slots, the slots in use all get
    // stamp 1. Only the order of their use is lost; the pages stay valid.
    if (++m.stampCounter != 0) {
        m.stamps[slot] = m.stampCounter;
    } else {
        for (std::size_t i = 0; i < kCellPageSlots; ++i)
            if (m.stamps[i] != 0 || i == slot)
                m.stamps[i] = 1;
    }
    // Compares the end of the cell with the bytes loaded: in a page of 10 cells (40 bytes)
    // position 9 ends at 40 and is read, while position 10 would end at 44.
    if (position * 4 + 4 > m.slotBytes[slot])
        return 0;
    return LoadLe32(m.pages.data() + slot * kCellPageBytes + position * 4);
}

// Mode 0 turns an index into the map's value, another mode turns a value into its index. With the
// values 0, 3, 7, index 2 gives 7 and value 7 gives 2. A key without a map returns the value
// unchanged, and the first map with the key decides.
int MapCategoryValue(const MorphologyFile& m, std::uint8_t key, int value, int mode)
{
    for (const CategoryMap& map : m.categoryMaps) {
        if (map.key != key)
            continue;
        if (mode == 0)
            return value >= 0 && static_cast<std::size_t>(value) < map.values.size()
                ? map.values[static_cast<std::size_t>(value)]
                : 0;
        // Value 0 matches at index 0 alone, so a 0 further along is not taken for an entry. A
        // value that is not found also gives 0, which callers cannot tell from a match at index 0.
        for (std::size_t i = 0; i < map.values.size(); ++i)
            if (map.values[i] == value && (i == 0 || value != 0))
                return static_cast<int>(i);
        return 0;
    }
    return value;
}

// Leaves `out` alone on failure. The list walks below start it at 0, so running off a table looks
// the same to them as the 0 that ends a list.
bool MorphWord(const MorphologyFile& m, int table, std::size_t index, std::uint16_t& out)
{
    if (table < 0 || table > 6 || index >= m.wLength[static_cast<std::size_t>(table)])
        return false;
    out = m.blockB[m.wAt[static_cast<std::size_t>(table)] + index];
    return true;
}

bool MorphFlags(const MorphologyFile& m, std::uint32_t cls, std::uint32_t& flags)
{
    if (cls >= m.m0.size())
        return false;
    flags = m.m0[cls];
    return true;
}

const std::uint8_t* MorphBlockAString(
    const MorphologyFile& m, std::size_t offset, std::size_t& available)
{
    if (offset >= m.blockA.size())
        return nullptr;
    // Counts to the end of block A, not to the end of the string, so the caller has to look for
    // the NUL within it.
    available = m.blockA.size() - offset;
    return m.blockA.data() + offset;
}

MorphListReader::MorphListReader(const MorphologyFile& m, std::size_t list)
{
    m_at = MorphBlockAString(m, m.stringLists[list], m_available);
}

// Walks the list from its start at each call, so going through a whole list is cheaper with
// MorphListReader. `length` is set only when the string exists.
const std::uint8_t* MorphListString(
    const MorphologyFile& m, std::size_t list, std::size_t index, std::size_t& length)
{
    MorphListReader reader(m, list);
    std::size_t found = 0;
    for (std::size_t i = 0;; ++i) {
        const std::uint8_t* p = reader.Next(found);
        if (!p || i == index) {
            if (p)
                length = found;
            return p;
        }
    }
}

// A list holds single numbers and ranges and ends at a 0 word. A range takes two words: 10 marked
// as a range and then 20 accepts 10 to 20, both included. Entries of other kinds are passed over.
bool ValueInSet(const MorphologyFile& m, std::size_t set, std::size_t list, std::uint32_t value)
{
    if (set >= kListSetCount || list >= m.listSetCounts[set])
        return false;
    std::size_t at = m.listSets[set][list];
    if (at >= m.blockB.size())
        return false;
    // Only the first entry is tested for the mark that accepts every value.
    if ((m.blockB[at] & kSetValueMask) == kSetAll)
        return true;
    for (; at < m.blockB.size() && m.blockB[at] != 0; ++at) {
        const std::uint16_t entry = m.blockB[at];
        const std::uint32_t number = entry & kSetValueMask;
        if ((entry & kSetKindMask) == kSetRange) {
            if (at + 1 >= m.blockB.size())
                return false;
            // Steps over the upper bound as well, so that it is not read as an entry of its own.
            const std::uint32_t last = m.blockB[++at] & kSetValueMask;
            if (value >= number && value <= last)
                return true;
        } else if ((entry & kSetKindMask) == 0 && number == value) {
            return true;
        }
    }
    return false;
}

// Returns the raw word with its kind bits. A missing list and an empty one both give 0.
std::uint16_t FirstSetEntry(const MorphologyFile& m, std::size_t set, std::size_t list)
{
    if (set >= kListSetCount || list >= m.listSetCounts[set])
        return 0;
    const std::size_t at = m.listSets[set][list];
    return at < m.blockB.size() ? m.blockB[at] : 0;
}

// A rule listed under several roles must satisfy each of them. With class flags 0x20, a rule in
// the 0x30 list passes, but one also in the 0x4 list is excluded.
bool RuleExcludedByClass(const MorphologyFile& file, std::uint32_t rule, std::uint32_t classFlags)
{
    for (const Restriction& r : kRestrictions)
        if ((classFlags & r.flags) == 0
            && ValueInSet(file, 0, static_cast<std::size_t>(r.role), rule))
            return true;
    return false;
}

// The ending string at W2 entry `ending`: codes then NUL then attribute bytes, inside T3.
const std::uint8_t* MorphEndingString(
    const MorphologyFile& file, std::uint16_t entry, std::size_t& length, std::size_t& available)
{
    // The other bits of the entry are marks, such as the one NextEnding tests, and must not reach
    // the offset.
    const std::size_t offset = entry & kW2OffsetMask;
    const std::size_t t3Length = file.blockA.size() - file.t3At;
    if (file.t3At > file.blockA.size() || offset >= t3Length)
        return nullptr;
    const std::uint8_t* p = file.blockA.data() + file.t3At + offset;
    // Covers the codes, the NUL and all that follows in T3, so that NextEnding can read the
    // attributes after the string.
    available = t3Length - offset;
    const void* nul = std::memchr(p, 0, available);
    if (!nul)
        return nullptr;
    length = static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p);
    return p;
}

// A string of T2 at `offset`.
const std::uint8_t* MorphRuleString(
    const MorphologyFile& file, std::uint16_t offset, std::size_t& length)
{
    // The string and its NUL must both lie before T3; otherwise the result is null.
    const std::size_t start = file.t2At + offset;
    if (start >= file.t3At)
        return nullptr;
    const void* nul = std::memchr(file.blockA.data() + start, 0, file.t3At - start);
    if (!nul)
        return nullptr;
    length = static_cast<std::size_t>(
        static_cast<const std::uint8_t*>(nul) - (file.blockA.data() + start));
    return file.blockA.data() + start;
}

// Leaves `entry` on the ending it found, so the caller must add one before the next call or it
// gets the same ending again.
bool NextEnding(const MorphologyFile& file, std::size_t& entry, MorphEnding& ending)
{
    for (; entry < file.wLength[2]; ++entry) {
        std::uint16_t w2 = 0;
        MorphWord(file, 2, entry, w2);
        if (w2 == 0)
            return false;
        if ((w2 & kW2Trailing) != 0)
            continue;
        std::size_t available = 0;
        ending = MorphEnding {};
        ending.codes = MorphEndingString(file, w2, ending.length, available);
        if (!ending.codes)
            continue;
        // The attributes start just after the NUL and end at the first byte below kAttrValueA. The
        // ranges are tested from the highest down, and a repeated kind overwrites the earlier
        // value: kAttrValueB + 3 sets valueB to 3.
        for (std::size_t i = ending.length + 1; i < available; ++i) {
            const std::uint8_t attribute = ending.codes[i];
            if (attribute < kAttrValueA)
                break;
            if (attribute >= kAttrSkipped)
                continue;
            if (attribute >= kAttrValueB)
                ending.valueB = attribute - kAttrValueB;
            else
                ending.valueA = attribute - kAttrValueA;
        }
        return true;
    }
    return false;
}

// Like NextEnding, stops on the entry found and leaves the advance to the caller. An entry whose
// string cannot be read is skipped, while a 0 ends the list.
bool NextRuleString(const MorphologyFile& file, std::size_t& at, MorphRuleText& text)
{
    for (; at < file.wLength[6]; ++at) {
        text = MorphRuleText {};
        MorphWord(file, 6, at, text.offset);
        if (text.offset == 0)
            return false;
        text.codes = MorphRuleString(file, text.offset, text.length);
        if (text.codes)
            return true;
    }
    return false;
}

// Looks for the entry marked as the last alternative; the list goes on only if the word after it
// is not 0. `continuation` is already set when that word turns out to be missing or 0, so it
// counts only with a true result.
bool ContinuationOf(const MorphologyFile& file, std::size_t start, std::size_t& continuation)
{
    for (std::size_t i = start; i < file.wLength[4]; ++i) {
        std::uint16_t entry = 0;
        MorphWord(file, 4, i, entry);
        if (entry == 0)
            return false;
        if ((entry & kRuleMarkMask) == kRuleLastAlternative) {
            std::uint16_t next = 0;
            continuation = i + 1;
            return MorphWord(file, 4, i + 1, next) && next != 0;
        }
    }
    return false;
}

// Gives the next alternative as entries `first` to `last`, both included; the caller goes on at
// `last` + 1 unless `endsList` is set. With steps at 4 and 5 and a last-alternative mark at 6, the
// result is 4, 6 and true.
bool NextAlternative(const MorphologyFile& file, std::size_t at, std::size_t& first,
    std::size_t& last, bool& endsList)
{
    for (; at < file.wLength[4]; ++at) {
        std::uint16_t entry = 0;
        MorphWord(file, 4, at, entry);
        if (entry == 0)
            return false;
        if ((entry & kRuleMarkMask) == kRuleSkipped)
            continue;
        first = at;
        last = at;
        // A step mark means that the next entry belongs to the same alternative, so the entry
        // without that mark closes it and decides `endsList`.
        while ((entry & kRuleMarkMask) == kRuleSequenceStep) {
            if (!MorphWord(file, 4, last + 1, entry) || entry == 0)
                return false; // a sequence cut by the list's end
            ++last;
        }
        endsList = (entry & kRuleMarkMask) == kRuleLastAlternative;
        return true;
    }
    return false;
}
