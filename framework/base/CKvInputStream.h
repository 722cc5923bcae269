#pragma once
// An abstract byte stream, and the stream of a file.

#include "framework/base/CKvFile.h"

#include <memory>

class CKvInputStream {
public:
    virtual ~CKvInputStream() = default;
    virtual INT Available() = 0;
    // Reads up to length bytes into buffer + offset; the bytes read, -1 without a source.
    virtual INT Read(BYTE* buffer, INT length, INT offset) = 0;
    // The next byte as 0 to 255, -1 at the end or without a source.
    virtual INT ReadByte();
};

class CKvFileInputStream : public CKvInputStream {
public:
    // Opens the file for binary reading.
    explicit CKvFileInputStream(const WCHAR* path);
    // Closes the file.
    ~CKvFileInputStream() override;

    // The file's whole size, not the bytes left; 0 without a file.
    INT Available() override;
    INT Read(BYTE* buffer, INT length, INT offset) override;
    INT ReadByte() override;

private:
    std::unique_ptr<CKvFile> m_file; // owned
};
