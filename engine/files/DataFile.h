#pragma once
// The single gate through which the engine's typed data files are opened: an engine-text name to
// an open read handle with a validated DataFileHeader (engine/files/DataFileFormat.h), plus the
// engine's two thin file primitives and the search of a data file along a folder list.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/base/WinTypes.h"

// Opens `name` (engine text) for reading and reads its 256-byte header into `header`; `type` is
// the expected type code, or kTypeAny. Returns the handle, positioned at byte 256, or
// INVALID_HANDLE_VALUE with the engine's error number set to 120 (cannot open), 121 (short
// header or wrong type) or 122 (check byte or flags wrong); the handle is closed on every
// failure. A null name fails without setting the error number.
HANDLE LdOpenFile(std::uint8_t* header, const char* name, std::uint16_t type);
// LdOpenFile reading, in the same read, up to `head.size()` bytes from the file's start (at
// least the header, which is checked as LdOpenFile checks it): `read` receives how many, so a
// loader whose first tables follow the header takes them from `head` without another read.
HANDLE LdOpenFileWithHead(
    std::span<std::uint8_t> head, std::size_t& read, const char* name, std::uint16_t type);

// Opens `name` (engine text, decoded to UTF-16) with the caller's access and disposition, share
// mode read. A name longer than 255 UTF-16 characters is not cut (a cut name could open another
// file): it fails. INVALID_HANDLE_VALUE on failure.
HANDLE LdCreateFile(const char* name, DWORD access, DWORD disposition);

// The engine's limit of a file name or path in UTF-16 characters.
inline constexpr std::size_t kDataFileNameChars = 255;
// An engine-text name as UTF-16, one character with its escape at a time (characters that
// decode to 0 are skipped), terminated. False when it is longer than kDataFileNameChars: a cut
// name could name another file.
bool DataFileWideName(const char* name, char16_t (&wide)[kDataFileNameChars + 1]);

// Reads `count` records of `size` bytes at the file position; returns the number of whole
// records read (0 when the read fails or `size` is 0).
std::size_t LdReadRecords(HANDLE file, void* buffer, std::size_t count, std::size_t size);

inline constexpr unsigned kPathTryEveryFolder = 1;
inline constexpr unsigned kPathTestFirstFolder = 2;
inline constexpr unsigned kPathWithoutSuffix = 4;
// Builds the path of a data file into `out` (bounded by `end`). `folders` holds folder names,
// each ending in a backslash and a zero, the list ended by an empty name; null is no list. A
// name without a backslash is looked for in the folders: the first folder's path is kept (flag 2:
// and tested for existence; flag 1: every folder is tried until the file exists). A name with a
// backslash, or a null list, gives name + suffix, tested likewise. Flag 4 leaves the suffix off
// the path written (the test still uses it). Returns 1 when the file was found or not tested,
// else 0; an empty first folder, or a path that does not fit, gives an empty path and 0.
int DataFilePath(const char* folders, char* out, const char* end, const char* name,
    const char* suffix, unsigned flags);

// The engine's error number of the data-file reader (its own cell, not the C library's errno).
int EngineErrorNumber();
void EngineSetErrorNumber(int error);
