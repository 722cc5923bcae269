/*
 * Builds the NT performance data block for the process list and registers it, with its counter
 * names, during static initialization. The block is written front to back into one growing buffer:
 * block header, object header, two counter definitions, then the instances. Lengths that depend on
 * the number of processes are written as zero and patched once the data is complete. The offsets
 * announced in the counter definitions must match what each instance writes into its counter
 * block.
 */
#include "platform/proc/PerfData.h"

#include "platform/base/Utf.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/ProcessTable.h"
#include "platform/reg/ComputedValues.h"

#include <cstring>
#include <string>

namespace {

constexpr DWORD kProcessorTimeIndex = 6;
// Sizes of the data block's parts, as readers of the NT layout expect them.
constexpr std::size_t kBlockHeaderSize = 88;
constexpr std::size_t kObjectHeaderSize = 64;
constexpr std::size_t kCounterDefinitionSize = 40;
constexpr std::size_t kInstanceHeaderSize = 24;
// Counter block: its length, padding, the processor time (8 bytes), the process id.
constexpr std::size_t kCounterBlockSize = 24;
// Offsets count from the start of a counter block. The length takes 4 bytes and 4 more align the
// 8-byte time at 8; the id at 16 ends at 20, padded to 24.
constexpr DWORD kProcessorTimeOffset = 8;
constexpr DWORD kIdProcessOffset = 16;
// Tells a reader that the instance is identified by its name, not by a number.
constexpr LONG kNoUniqueId = -1;

// A byte buffer that grows at its end. Numbers are stored in the byte order of the machine, which
// has to agree with the little endian mark in the block header.
class Writer {
public:
    std::size_t Size() const { return m_bytes.size(); }
    void Dword(DWORD value) { Bytes(&value, sizeof value); }
    void Zeros(std::size_t count) { m_bytes.insert(m_bytes.end(), count, 0); }
    void Bytes(const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
    }
    // `size` is a position in the whole buffer and must not lie below the current size, as the
    // unsigned subtraction would wrap.
    void PadTo(std::size_t size) { Zeros(size - m_bytes.size()); }
    // Overwrites four bytes that were already written; it does not extend the buffer.
    void PutDword(std::size_t offset, DWORD value)
    {
        std::memcpy(m_bytes.data() + offset, &value, sizeof value);
    }
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Writes 8 bytes of signature and seven numbers, 36 bytes in all; the rest up to 88 stays zero.
void Header(Writer& out, DWORD objects)
{
    constexpr char16_t signature[4] = {u'P', u'E', u'R', u'F'};
    out.Bytes(signature, sizeof signature);
    out.Dword(1); // little endian
    out.Dword(1); // version
    out.Dword(1); // revision
    out.Dword(0); // total length, set at the end
    out.Dword(kBlockHeaderSize);
    out.Dword(objects);
    out.Dword(kPerfProcessObjectIndex);
    out.PadTo(kBlockHeaderSize);
}

// The ten fields fill exactly 40 bytes, so a field added here needs a larger
// kCounterDefinitionSize. `offset` is the place of the value within each instance's counter block.
void Counter(Writer& out, DWORD nameIndex, DWORD size, DWORD offset)
{
    const std::size_t start = out.Size();
    out.Dword(kCounterDefinitionSize);
    out.Dword(nameIndex);
    out.Zeros(4 * 3); // name title, help index, help title
    out.Dword(0); // default scale
    out.Dword(100); // detail level: novice
    out.Dword(0); // counter type
    out.Dword(size);
    out.Dword(offset);
    out.PadTo(start + kCounterDefinitionSize);
}

// Writes an instance header, its name and its counter block. For "bash" the name takes 10 bytes
// with its null, padded to 16; the instance length is 24 + 16 = 40, and the counter block of 24
// bytes follows, not counted in that length.
void Instance(Writer& out, std::u16string_view name, DWORD id)
{
    const std::size_t nameBytes = (name.size() + 1) * sizeof(char16_t);
    // Rounded up to a multiple of 8, so the counter block behind the name stays aligned like the
    // headers before it.
    const std::size_t padded = (nameBytes + 7) / 8 * 8;
    out.Dword(static_cast<DWORD>(kInstanceHeaderSize + padded));
    out.Dword(0);
    out.Dword(0);
    out.Dword(static_cast<DWORD>(kNoUniqueId));
    out.Dword(kInstanceHeaderSize);
    out.Dword(static_cast<DWORD>(nameBytes));
    out.Bytes(name.data(), name.size() * sizeof(char16_t));
    // Covers the terminating null as well as the padding: 8 zero bytes for "bash".
    out.Zeros(padded - name.size() * sizeof(char16_t));
    const std::size_t block = out.Size();
    out.Dword(kCounterBlockSize);
    // The zeros up to the id include the processor time.
    out.PadTo(block + kIdProcessOffset);
    out.Dword(id);
    out.PadTo(block + kCounterBlockSize);
}

// Cuts at the last dot, so "a.b.exe" gives "a.b". A name whose only dot comes first is kept whole.
std::u16string InstanceName(std::u16string_view executable)
{
    std::u16string name(PathFileName(executable));
    const std::size_t dot = name.rfind(u'.');
    if (dot != std::u16string::npos && dot > 0)
        name.resize(dot);
    return name;
}

std::u16string DecimalText(DWORD value)
{
    return Utf8ToWide(std::to_string(value));
}

RegComputedData CounterNames()
{
    std::u16string names;
    // Each pair becomes two null-terminated texts, such as "230" and "Process". A reader finds the
    // names of the block's objects and counters by these numbers, so both places must use the same
    // constants.
    for (const auto& [index, name] : {std::pair {DWORD {1}, std::u16string_view(u"1847")},
             std::pair {kProcessorTimeIndex, std::u16string_view(u"% Processor Time")},
             std::pair {kPerfProcessObjectIndex, std::u16string_view(u"Process")},
             std::pair {kPerfIdProcessCounterIndex, std::u16string_view(u"ID Process")}}) {
        names += DecimalText(index);
        names += u'\0';
        names += name;
        names += u'\0';
    }
    RegComputedData data = RegTextData(names);
    data.type = REG_MULTI_SZ;
    return data;
}

// The variable exists so that its initializer runs the registration.
const bool g_registered = [] {
    RegistryAddComputedValue(HKEY_LOCAL_MACHINE,
        u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009", u"Counters",
        [] { return std::optional<RegComputedData>(CounterNames()); });
    RegistrySetPerformanceData(BuildProcessPerfData);
    return true;
}();

} // namespace

std::vector<std::uint8_t> BuildProcessPerfData(std::u16string_view valueName)
{
    Writer out;
    // The match is on the exact text "230"; another name, or a list of several indexes, gets the
    // bare header of 88 bytes.
    const bool process = valueName == DecimalText(kPerfProcessObjectIndex);
    Header(out, process ? 1 : 0);
    if (process) {
        // Listed once, so that the instance count written below agrees with the instances that
        // follow.
        const std::vector<ProcessRecord> processes = ProcessTableList();
        const std::size_t object = out.Size();
        out.Dword(0); // total length, set below
        // Where the first instance starts, counted from the object: 64 + 2 * 40 = 144.
        out.Dword(static_cast<DWORD>(kObjectHeaderSize + 2 * kCounterDefinitionSize));
        out.Dword(kObjectHeaderSize);
        out.Dword(kPerfProcessObjectIndex);
        out.Zeros(4 * 3); // name title, help index, help title
        out.Dword(100); // detail level
        out.Dword(2); // counters
        out.Dword(0); // default counter
        out.Dword(static_cast<DWORD>(processes.size() + 1));
        out.PadTo(object + kObjectHeaderSize);
        Counter(out, kProcessorTimeIndex, 8, kProcessorTimeOffset);
        Counter(out, kPerfIdProcessCounterIndex, 4, kIdProcessOffset);
        for (const ProcessRecord& record : processes)
            Instance(out, InstanceName(record.executable), record.id);
        Instance(out, u"_Total", 0);
        // With no processes listed, `_Total` alone adds 40 + 24 bytes, so the object is 144 + 64 =
        // 208 long.
        out.PutDword(object, static_cast<DWORD>(out.Size() - object));
    }
    // The total length lies behind the 8 signature bytes and three numbers, hence offset 20. It
    // covers the header too: 88 + 208 = 296 in the case above.
    out.PutDword(20, static_cast<DWORD>(out.Size()));
    return out.Take();
}
