/*
 * Reads a file as a byte stream through an owned CKvFile that stays open for the stream's
 * lifetime.
 */
#include "framework/base/CKvInputStream.h"

INT CKvInputStream::ReadByte()
{
    BYTE byte = 0;
    // Both 0 (end) and -1 (no source) become -1, while a 0xFF byte returns 255.
    return Read(&byte, 1, 0) == 1 ? byte : -1;
}

CKvFileInputStream::CKvFileInputStream(const WCHAR* path)
    : m_file(std::make_unique<CKvFile>(path))
{
    // A failed open is not reported; Read then returns -1.
    m_file->Open(kFileRead | kFileBinary);
}

CKvFileInputStream::~CKvFileInputStream()
{
    // Needed because CKvFile's destructor leaves its stream open.
    m_file->Close();
}

INT CKvFileInputStream::Available()
{
    if (!m_file->IsOpen())
        return 0;
    const INT size = GetFileSize(m_file.get());
    return size < 0 ? 0 : size;
}

INT CKvFileInputStream::Read(BYTE* buffer, INT length, INT offset)
{
    if (!m_file->IsOpen() || !buffer || offset < 0)
        return -1;
    return m_file->Read(buffer + offset, length);
}

INT CKvFileInputStream::ReadByte()
{
    return CKvInputStream::ReadByte();
}
