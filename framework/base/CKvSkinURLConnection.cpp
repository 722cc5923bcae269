/*
 * Fetches skin files through the application's loader; connecting and disconnecting do nothing,
 * since a read needs only the file name and a destination, which offset moves forward.
 */
#include "framework/base/CKvSkinURLConnection.h"

#include "framework/base/CKvLoader.h"

void CKvSkinURLConnection::connect(INT)
{
}

void CKvSkinURLConnection::disconnect()
{
}

INT CKvSkinURLConnection::getMaxLength()
{
    return kMaxResourceBytes;
}

INT CKvSkinURLConnection::read(BYTE* buffer, INT capacity, INT offset)
{
    CKvLoader* loader = GetAppLoader();
    if (!loader || !buffer || offset < 0)
        return 0;
    BYTE typeCode = 0;
    INT size = 0;
    loader->ReadFromAny(nullptr, FileOrEmpty(), &typeCode, buffer + offset, &size, capacity);
    return size;
}
