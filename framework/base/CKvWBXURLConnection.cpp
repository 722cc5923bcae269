/*
 * Reads a sound entry through the application's loader into the caller's buffer. connect sets the
 * ogg MIME type, read corrects it from the entry's type code, and disconnect frees it, so the type
 * must be fetched in between.
 */
#include "framework/base/CKvWBXURLConnection.h"

#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/ContentType.h"
#include "framework/base/TextCopies.h"

void CKvWBXURLConnection::connect(INT)
{
    m_contentType.reset(DuplicateWide(MimeTypeOfCode(kEntryTypeOgg)));
}

void CKvWBXURLConnection::disconnect()
{
    m_contentType.reset();
}

INT CKvWBXURLConnection::getMaxLength()
{
    return kMaxResourceBytes;
}

const WCHAR* CKvWBXURLConnection::getContentType()
{
    return m_contentType.get();
}

INT CKvWBXURLConnection::read(BYTE* buffer, INT capacity, INT offset)
{
    CKvLoader* loader = GetAppLoader();
    if (!loader || !buffer || offset < 0)
        return 0;
    auto* dirLoader = dynamic_cast<CKvDirMBXLoader*>(loader);
    // Lost containers are reopened before the read; on failure a zero byte is put at the offset if
    // there is capacity.
    if (dirLoader && dirLoader->NeedsReopen() && !dirLoader->ReopenLostContainers()) {
        if (capacity > 0)
            buffer[offset] = 0;
        return -3;
    }
    BYTE typeCode = 0;
    INT size = 0;
    const INT result = loader->ReadFromSoundContainer(
        HostOrEmpty(), FileOrEmpty(), &typeCode, buffer + offset, &size, capacity);
    // Other type codes leave the type set by connect.
    if (typeCode == kEntryTypeWav || typeCode == kEntryTypeMp3 || typeCode == kEntryTypeOgg)
        m_contentType.reset(DuplicateWide(MimeTypeOfCode(typeCode)));
    if (result == 0)
        return size;
    // The container that was not open is noted with the loader by its name.
    if (result == -1 && dirLoader)
        dirLoader->NoteLostContainer(HostOrEmpty());
    return result;
}
