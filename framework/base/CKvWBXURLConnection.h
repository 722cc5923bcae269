#pragma once
// "wbx" URLs: wbx://container/entry, an entry of a named sound container. Sounds are taken as
// "audio/ogg" unless the entry's type code says wav or mp3.

#include "framework/base/CKvURLConnection.h"
#include "framework/base/KvAlloc.h"

class CKvWBXURLConnection : public CKvURLConnection {
public:
    using CKvURLConnection::CKvURLConnection;

    void connect(INT unused) override;
    void disconnect() override;
    INT getMaxLength() override;
    const WCHAR* getContentType() override;
    // As the "mbx" read over the sound containers; -3 without reading when lost media had to be
    // reopened first and none could be.
    INT read(BYTE* buffer, INT capacity, INT offset) override;

private:
    KvWideText m_contentType;
};
