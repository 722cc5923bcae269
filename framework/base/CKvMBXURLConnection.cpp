/*
 * Reads container entries through the application's loader, holding nothing open between calls
 * except the last type code.
 */
#include "framework/base/CKvMBXURLConnection.h"

#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/ContentType.h"

void CKvMBXURLConnection::connect(INT)
{
    // Cleared so that getContentType does not describe an earlier entry.
    m_typeCode = 0;
}

void CKvMBXURLConnection::disconnect()
{
    m_typeCode = 0;
}

INT CKvMBXURLConnection::getMaxLength()
{
    return kMaxResourceBytes;
}

const WCHAR* CKvMBXURLConnection::getContentType()
{
    return MimeTypeOfCode(m_typeCode);
}

INT CKvMBXURLConnection::read(BYTE* buffer, INT capacity, INT offset)
{
    CKvLoader* loader = GetAppLoader();
    if (!loader || !buffer || offset < 0)
        return 0;
    auto* dirLoader = dynamic_cast<CKvDirMBXLoader*>(loader);
    // Runs before the read, so a container noted as lost by an earlier call can serve this one.
    if (dirLoader && dirLoader->NeedsReopen())
        dirLoader->ReopenLostContainers();
    INT size = 0;
    const INT result = loader->ReadFromContainer(
        HostOrEmpty(), FileOrEmpty(), &m_typeCode, buffer + offset, &size, capacity);
    if (result == 0)
        return size;
    // Only -1 means the container itself is not open; -2 concerns just the entry and triggers no
    // reopening.
    if (result == -1 && dirLoader)
        dirLoader->NoteLostContainer(HostOrEmpty());
    return result;
}
