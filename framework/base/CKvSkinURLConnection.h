#pragma once
// "skin" URLs: a file of the loaded skin, from whichever of the loader's containers has it.

#include "framework/base/CKvURLConnection.h"

class CKvSkinURLConnection : public CKvURLConnection {
public:
    using CKvURLConnection::CKvURLConnection;

    void connect(INT unused) override;
    void disconnect() override;
    INT getMaxLength() override;
    // The bytes read; 0 when the file is missing or there is no loader.
    INT read(BYTE* buffer, INT capacity, INT offset) override;
};
