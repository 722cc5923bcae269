#pragma once
// A file of the framework: a UTF-16 path (Windows or native form) and a C runtime stream, with
// byte reads and writes, line reads and writes in 8-bit text and in UTF-16 (little-endian),
// seeking and closing.

#include "framework/base/KvAlloc.h"
#include "platform/base/WinTypes.h"

#include <cstdio>
#include <string>

// Open flags: the access in the low four bits, then creation and binary bits.
enum CKvFileOpenFlags : UINT {
    kFileRead = 0,
    kFileWrite = 1,
    kFileReadWrite = 2,
    kFileAccessMask = 0xF,
    kFileCreate = 0x1000, // truncate, unless kFileNoTruncate is set too
    kFileNoTruncate = 0x2000,
    kFileBinary = 0x8000,
};

class CKvFile {
public:
    explicit CKvFile(const WCHAR* path = nullptr);
    // Frees the path. The stream is not closed: owners call Close first.
    virtual ~CKvFile();
    CKvFile(const CKvFile&) = delete;
    CKvFile& operator=(const CKvFile&) = delete;

    // The C mode string of the flags: "r", "w", "a", "w+" or "r+", with "b" for kFileBinary;
    // empty for an unknown access.
    static std::string BuildModeString(UINT flags);

    virtual const WCHAR* GetPath() const;
    // The text after the path's last '.', nullptr without a path or a '.'.
    virtual const WCHAR* GetExtension() const;
    // Opens the stored path; true when a stream was opened. Writing and appending opens create
    // the missing folders of the path first; after an append open the position is 0.
    virtual bool Open(UINT flags);
    // Replaces the stored path by a copy of path (nullptr clears it), then Open.
    virtual bool OpenPath(const WCHAR* path, UINT flags);
    // Bytes read; 0 without a stream or when the stream reports an error.
    virtual INT Read(void* buffer, INT size);
    // One UTF-16 line ("\n" or "\n\r" ends it; a '\r' before '\n' stays in the line), cut to
    // size - 1 units and terminated; the units stored, or -1 when nothing could be read.
    virtual INT ReadLineWide(WCHAR* buffer, INT size);
    // One 8-bit line ('\n' or '\r' ends it, and one more '\n' or '\r' right after it is taken
    // too), cut to size - 1 bytes and terminated; the bytes stored, or -1 when nothing could be
    // read.
    virtual INT ReadLine(char* buffer, INT size);
    virtual INT Write(const void* buffer, INT size);
    // The text's units and a UTF-16 newline; the bytes written.
    virtual INT WriteLineWide(const WCHAR* text);
    // The text and "\n"; the bytes written.
    virtual INT WriteLine(const char* text);
    // fseek's result (origin SEEK_SET, SEEK_CUR or SEEK_END); -1 without a stream.
    virtual INT Seek(INT offset, INT origin);
    virtual INT Tell();
    // Flushes and closes the stream; the object can be opened again.
    virtual void Close();

    bool IsOpen() const { return m_stream != nullptr; }

private:
    std::FILE* m_stream = nullptr;
    KvWideText m_path;
};

// True when path names a file (not a folder) that can be opened for reading.
bool FileExists(const WCHAR* path);
// The file's size: -1 without a path or when it cannot be opened. An open stream keeps its
// position.
INT GetFileSize(CKvFile* file);
// True when path names a folder; either separator, a trailing one allowed.
bool DirectoryExists(const WCHAR* path);
