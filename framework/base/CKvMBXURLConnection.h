#pragma once
// "mbx" URLs: mbx://container/entry, an entry of a named skin or data container. A container
// that is not open is reported to the loader, which tries to reopen lost media before the next
// read.

#include "framework/base/CKvURLConnection.h"

class CKvMBXURLConnection : public CKvURLConnection {
public:
    using CKvURLConnection::CKvURLConnection;

    void connect(INT unused) override;
    void disconnect() override;
    INT getMaxLength() override;
    // The MIME type of the last entry's type code, nullptr for a code without one.
    const WCHAR* getContentType() override;
    // The bytes read; -1 when the container is not open, -2 when the entry is missing; 0 when
    // there is no loader.
    INT read(BYTE* buffer, INT capacity, INT offset) override;

private:
    BYTE m_typeCode = 0;
};
