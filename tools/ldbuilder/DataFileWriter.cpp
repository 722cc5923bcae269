/*
 * Fills and seals data file headers, and writes finished byte blocks to disk. WriteDataFileHeader
 * ends by sealing.
 */
#include "tools/ldbuilder/DataFileWriter.h"

#include "engine/files/DataFileFormat.h"
#include "platform/fs/FileApi.h"

void WriteDataFileHeader(
    std::uint8_t* header, std::uint16_t type, std::uint16_t flags, std::uint32_t stamp)
{
    StoreLe16(header + kHeaderTypeField, type);
    StoreLe16(header + kHeaderFlagsField, flags);
    StoreLe32(header + kHeaderStampField, stamp);
    SealDataFileHeader(header);
}

void SealDataFileHeader(std::uint8_t* header)
{
    // The second check byte is computed from the stamp and flags read back from the header, so
    // both must be stored first.
    header[kHeaderCheck1Field] = DataFileCheck1(header);
    header[kHeaderCheck2Field] = DataFileCheck2(
        LoadLe32(header + kHeaderStampField), LoadLe16(header + kHeaderFlagsField));
}

bool WriteWholeFile(const std::u16string& path, std::span<const std::uint8_t> bytes)
{
    HANDLE file = CreateFileW(
        path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const bool ok
        = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)
        && written == bytes.size();
    // CloseHandle stands first so that the file is closed even after a failed or short write.
    return CloseHandle(file) && ok;
}
