#pragma once
// MorphologyFile: a loaded morphology ("LM") file of one dictionary direction (layout in
// engine/morph/MorphFormat.h). Every table but the cell area is read whole and checked at load;
// cells are read on demand through a cache of ten 8 KB pages. Every index taken from a cell or a
// table is checked again where it is used: out of range reads as "no match", never as memory.

#include "engine/files/DataFileFormat.h"
#include "engine/morph/MorphFormat.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct CategoryMap {
    std::uint8_t key = 0;
    std::array<std::uint8_t, kMaxCategoryValues> values {};
};

// Receives each generated form (engine text), its tag and the caller's value.
using MorphFormCallback = void (*)(const char* form, std::uint32_t tag, void* callerValue);

struct MorphologyFile {
    MorphologyFile() = default;
    ~MorphologyFile();
    MorphologyFile(const MorphologyFile&) = delete;
    MorphologyFile& operator=(const MorphologyFile&) = delete;

    HANDLE file = INVALID_HANDLE_VALUE; // owned: closed by CloseMorphologyFile
    std::uint32_t cellOffset = 0;
    std::uint32_t cellCount = 0;
    std::uint32_t kept1 = 0;
    std::uint32_t kept2 = 0;
    std::uint8_t alphabet = 0;
    std::uint8_t infoOffset = 0;
    std::uint8_t keptByte = 0;
    std::uint16_t options = 0;
    std::uint16_t l1Count = 0;

    std::vector<std::uint8_t> blockA; // T0 T1 T2 T3
    std::size_t t2At = 0;
    std::size_t t3At = 0;
    std::vector<std::uint16_t> blockB; // W0 ... W6
    std::array<std::size_t, 7> wAt {}; // start of W0 ... W6 in block B
    std::array<std::size_t, 7> wLength {};
    std::vector<std::uint16_t> e;
    std::vector<std::uint32_t> f;
    std::vector<std::uint32_t> l0;
    std::vector<std::uint32_t> l1;
    std::vector<std::uint8_t> g0;
    std::vector<std::uint8_t> g1;
    std::vector<std::uint32_t> m0;
    std::vector<std::uint32_t> m1;

    // Page cache of the cell area.
    std::vector<std::uint8_t> pages; // kCellPageSlots pages, the file's pages when fewer, or
                                     // the cells of a file of one short page
    std::vector<std::uint16_t> pageMap;
    std::array<std::uint16_t, kCellPageSlots> stamps {};
    std::array<std::uint16_t, kCellPageSlots> slotPages {};
    std::array<std::uint32_t, kCellPageSlots> slotBytes {}; // bytes read into each slot
    std::uint16_t stampCounter = 0;
    std::uint32_t pageReads = 0; // pages read from the file since loading
    // Made at load (MakeFirstCodes): whether a word whose first code is the index may have a
    // reading, its first code beginning a stem of the cell trie or a prefix that a prefix
    // sequence starts with. Unknown (every word analysed) for a file that takes infixes out
    // ahead of the stem, or one not loaded.
    std::array<bool, 256> firstCodes {};
    // Of those, the first codes that a prefix sequence's pass may go on from (any code when a
    // first prefix is empty): a word beginning otherwise is analysed by the plain pass alone.
    std::array<bool, 256> prefixFirstCodes {};
    bool firstCodesKnown = false;
    // The cells [0, heldCells) lie in `pages` at their own places: a file of one page, once
    // that page is read (it is never evicted, there being more slots than pages); 0 otherwise.
    std::uint32_t heldCells = 0;

    std::array<std::uint32_t, 12> stringLists {}; // offsets into block A
    // List sets: block-B word index of each list; counts validated at load.
    std::array<std::array<std::uint32_t, kListSet0Room>, kListSetCount> listSets {};
    std::array<std::uint8_t, kListSetCount> listSetCounts {};
    std::array<std::uint16_t, kListSetCount> listSetStarts {}; // first W0 entry of each set
    std::vector<CategoryMap> categoryMaps;
    std::string letters; // the language's letter list as engine text ("A" plus accented letters)

    // Form-path walks of one synthesis call share a step budget; a damaged file whose paths
    // branch without end is cut there. `walksCutShort` counts the calls that spent it.
    std::uint32_t walkStepsLeft = 0;
    std::uint32_t walkScopeDepth = 0;
    std::uint32_t walksCutShort = 0;

    MorphFormCallback formCallback = nullptr; // set around one generation run only
    void* formCallbackValue = nullptr;
};

// Loads `name` (engine text) into a record that holds nothing. 0 on success; -1 on failure, with
// nothing held and the file closed.
int LoadMorphologyFile(const char* name, MorphologyFile& file);
void CloseMorphologyFile(MorphologyFile& file);

// The cell at `index`; 0 for an index past the cell count or a page that cannot be read.
std::uint32_t ReadMorphCellPaged(MorphologyFile& file, std::uint32_t index);
// The same, in line for the cells held at their own places: an analysis reads a few cells a
// letter, and the call and the cache's bookkeeping cost ten times the read.
inline std::uint32_t ReadMorphCell(MorphologyFile& file, std::uint32_t index)
{
    if (index < file.heldCells)
        return LoadLe32(file.pages.data() + std::size_t {index} * 4);
    return ReadMorphCellPaged(file, index);
}

// Mode 0: value byte number `value` of the map with key `key`; mode 1: the position of byte
// `value` in that map (0 when absent). Without such a map, `value` unchanged.
int MapCategoryValue(const MorphologyFile& file, std::uint8_t key, int value, int mode);

// Table accessors: false when the index lies outside the table.
bool MorphWord(const MorphologyFile& file, int table, std::size_t index, std::uint16_t& out);
bool MorphFlags(const MorphologyFile& file, std::uint32_t cls, std::uint32_t& flags);
// The string at `offset` of block A (at most `room` bytes, cut where block A ends); null when
// the offset lies outside.
const std::uint8_t* MorphBlockAString(
    const MorphologyFile& file, std::size_t offset, std::size_t& available);
// String number `index` of string list `list` (kList*), or null; `length` gets its length.
const std::uint8_t* MorphListString(
    const MorphologyFile& file, std::size_t list, std::size_t index, std::size_t& length);
// The strings of a list in turn: the n-th call of Next gives what MorphListString gives for
// index n - 1, without reading the strings before it again.
class MorphListReader {
public:
    MorphListReader(const MorphologyFile& file, std::size_t list);
    // The next string, or null after the last; `length` gets its length. The empty string ends
    // the list; no zero within the bytes left means a cut list. The strings are a few bytes
    // (prefixes, sequences, endings): a byte loop finds their end sooner than a call would.
    const std::uint8_t* Next(std::size_t& length)
    {
        const std::uint8_t* p = m_at;
        if (!p)
            return nullptr;
        std::size_t size = 0;
        while (size < m_available && p[size] != 0)
            ++size;
        if (size == m_available || size == 0) {
            m_at = nullptr;
            return nullptr;
        }
        length = size;
        m_available -= size + 1;
        m_at = p + size + 1;
        return p;
    }

private:
    const std::uint8_t* m_at = nullptr;
    std::size_t m_available = 0;
};

// Whether `value` is among the rule numbers of list `list` of list set `set`.
bool ValueInSet(const MorphologyFile& file, std::size_t set, std::size_t list, std::uint32_t value);
// The first entry of list `list` of set `set`, or 0.
std::uint16_t FirstSetEntry(const MorphologyFile& file, std::size_t set, std::size_t list);

// Whether the class flags exclude rule `rule` (a restriction set of list set 0 whose class flag
// is missing).
bool RuleExcludedByClass(const MorphologyFile& file, std::uint32_t rule, std::uint32_t classFlags);

// The ending string of W2 entry `entry` in T3: its codes (`length`, NUL after them) and the bytes
// available from its start (attribute bytes follow the NUL). Null when it lies outside T3.
const std::uint8_t* MorphEndingString(
    const MorphologyFile& file, std::uint16_t entry, std::size_t& length, std::size_t& available);
// The rule string at `offset` of T2, or null.
const std::uint8_t* MorphRuleString(
    const MorphologyFile& file, std::uint16_t offset, std::size_t& length);

struct MorphEnding {
    const std::uint8_t* codes = nullptr;
    std::size_t length = 0;
    std::uint8_t valueA = 0;
    std::uint8_t valueB = 0;
};

struct MorphRuleText {
    std::uint16_t offset = 0; // in T2
    const std::uint8_t* codes = nullptr;
    std::size_t length = 0;
};

// The ending at W2 position `entry`, or the first after it (trailing alternatives and damaged
// entries skipped), with its attribute values; `entry` is left on it. False at the list's end.
bool NextEnding(const MorphologyFile& file, std::size_t& entry, MorphEnding& ending);
// The string at W6 position `at`, or the first readable one after it; false at the list's end.
bool NextRuleString(const MorphologyFile& file, std::size_t& at, MorphRuleText& text);
// The W4 position of the continuation list of the rule list at `start` (the entries after the
// one marked as the last alternative); false when the list has none.
bool ContinuationOf(const MorphologyFile& file, std::size_t start, std::size_t& continuation);
// The next alternative of a rule list from W4 position `at` (entries marked as skipped are
// stepped over): its first and last entry (a sequence's steps in between) and whether it ends the
// list. False at the list's end.
bool NextAlternative(const MorphologyFile& file, std::size_t at, std::size_t& first,
    std::size_t& last, bool& endsList);
