#include "engine/morph/ParadigmFile.h"

#include "engine/files/DataFile.h"
#include "engine/files/DataFileFormat.h"
#include "engine/files/OpeningReads.h"
#include "engine/morph/MorphTables.h"
#include "platform/fs/FileApi.h"

#include <cstring>
#include <span>

namespace {

// The opening reads this much from the file's start with its header: a file no larger is read
// whole in that read, not a read a pool's head and body. On the stack, which the opening's
// deeper frames reach below it anyway: on the heap it spread the later allocations over more
// pages.
constexpr std::size_t kOpeningReadBytes = 4096;

// Each pool: u16 used length, u16 spare count (units of 3 bytes), then the statements.
bool ReadPool(const OpeningReads& reads, std::uint64_t& at, std::uint64_t fileSize,
    ParadigmPool& pool)
{
    std::uint8_t head[4];
    if (at > fileSize || fileSize - at < sizeof head || !reads.Read(at, head, sizeof head))
        return false;
    const std::size_t used = LoadLe16(head);
    const std::size_t spare = std::size_t {LoadLe16(head + 2)} * kSpareUnitBytes;
    at += sizeof head;
    if (fileSize - at < used)
        return false;
    pool.bytes.assign(used + spare, 0);
    if (used != 0 && !reads.Read(at, pool.bytes.data(), used))
        return false;
    pool.stored = used;
    pool.write = used;
    at += used;
    return true;
}

// `head` holds the file's first bytes, read as it was opened: all of them when the read stopped
// short of kOpeningReadBytes (a read stops short only at the file's end), so a small file takes
// neither a status call for its size nor a read of its own. What lies past `head` is read from
// the file.
bool ReadPools(HANDLE handle, std::span<const std::uint8_t> head, ParadigmFile& file)
{
    std::uint64_t fileSize = head.size();
    if (head.size() >= kOpeningReadBytes) {
        LARGE_INTEGER size {};
        if (!GetFileSizeEx(handle, &size) || size.QuadPart < 0)
            return false;
        fileSize = static_cast<std::uint64_t>(size.QuadPart);
    }
    const PinnedFile pin(handle);
    OpeningReads reads(pin);
    reads.Keep(0, head);
    std::uint64_t at = kPoolsAt;
    return ReadPool(reads, at, fileSize, file.pools[0])
        && ReadPool(reads, at, fileSize, file.pools[1]);
}

// Label rows from descriptor slots 0-8 that hold a list of strings.
void FillLabelRows(ParadigmFile& file)
{
    for (std::size_t row = 0; row < kLabelRows && row < file.slots.size(); ++row) {
        const StatementValue& slot = file.slots[row];
        if (slot.kind != kValueList || !slot.text)
            continue;
        file.labelValues[row] = PersistValue(slot);
        const char* text = file.labelValues[row].text;
        const std::size_t count = slot.count < kLabelRowStrings ? slot.count : kLabelRowStrings;
        for (std::size_t i = 0; i < count; ++i) {
            file.labels[row][i] = text;
            text += std::strlen(text) + 1;
        }
        file.labelCounts[row] = static_cast<std::uint8_t>(count);
    }
}

} // namespace

StatementValue PersistValue(const StatementValue& value)
{
    if (value.kind == kValueTable && value.owned)
        return StatementValue {};
    if (value.kind != kValueList || !value.text || value.storage)
        return value;
    std::size_t bytes = 0;
    for (std::uint32_t i = 0; i < value.count; ++i)
        bytes += std::strlen(value.text + bytes) + 1;
    StatementValue kept = value;
    auto storage = std::make_shared<const std::string>(value.text, bytes);
    kept.text = storage->data();
    kept.storage = std::move(storage);
    return kept;
}

int ReadParadigmFile(const char* name, ParadigmFile& file, MorphologyFile* morphology)
{
    CloseParadigmFile(file);
    std::uint8_t head[kOpeningReadBytes];
    std::size_t headRead = 0;
    HANDLE handle = LdOpenFileWithHead(std::span(head), headRead, name, kTypeMorphology);
    if (handle == INVALID_HANDLE_VALUE)
        return -1;
    const std::uint8_t* const header = head;
    const bool read = ReadPools(handle, std::span(head, headRead), file);
    CloseHandle(handle);
    file.slotCount = LoadLe16(header + kParadigmSlotCountField);
    file.tableCount = LoadLe16(header + kParadigmTableCountField);
    file.workUnits = LoadLe32(header + kParadigmWorkUnitsField);
    const std::uint64_t workBytes = std::uint64_t {file.workUnits} * kWorkUnitBytes;
    if (!read || workBytes > kMaxWorkAreaBytes) {
        CloseParadigmFile(file);
        return -1;
    }
    file.morphology = morphology;
    return 0;
}

int RunParadigmDefinitions(ParadigmFile& file)
{
    file.slots.assign(file.slotCount, StatementValue {});
    file.work.assign(static_cast<std::size_t>(std::uint64_t {file.workUnits} * kWorkUnitBytes), 0);
    file.workUsed = 0;
    file.tables.assign(file.tableCount, TableRecord {});
    file.tablesUsed = 0;
    if (!RunStatements(file, 0, nullptr)) {
        CloseParadigmFile(file);
        return -1;
    }
    FillLabelRows(file);
    file.defined = true;
    return 0;
}

int OpenParadigmFile(const char* name, ParadigmFile& file, MorphologyFile* morphology)
{
    if (ReadParadigmFile(name, file, morphology) != 0)
        return -1;
    return RunParadigmDefinitions(file);
}

void CloseParadigmFile(ParadigmFile& file)
{
    for (ParadigmPool& pool : file.pools)
        pool = ParadigmPool {};
    file.slots = {};
    file.work = {};
    file.workUsed = 0;
    file.tables = {};
    file.tablesUsed = 0;
    file.slotCount = 0;
    file.tableCount = 0;
    file.workUnits = 0;
    for (auto& row : file.labels)
        row.fill(nullptr);
    file.labelCounts.fill(0);
    file.labelValues = {};
    file.morphology = nullptr;
    file.defined = false;
}
