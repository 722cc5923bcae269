#pragma once
// Folders and files for the script operations and the file layer: folder chains, writability
// tests, copies with progress and cancel, wildcard listings and free space. Paths are UTF-16 in
// Windows or native form; the narrow twins take the ANSI code page.
//
// A copy never loses data: it is written to a new temporary file beside the target, synced, and
// renamed over the target only when the whole source was copied. A cancelled or failed copy
// removes the temporary file and leaves the old target as it was.

#include "framework/base/CKvInputStream.h"
#include "framework/base/CKvPointerArray.h"
#include "platform/base/WinTypes.h"

// Makes sure the folder that holds `file` exists, making each missing folder from the root down
// (below the share of a UNC path), and tells the folder listeners about each folder passed.
bool CreateFolderPathW(const WCHAR* file);
bool CreateFolderPathA(const char* file);

// 1 when the whole path is a folder; 2 when a component is missing, with the position in the
// path where the missing part begins (when `position` is given); 0 when no component is missing.
INT FindExistingFolderW(const WCHAR* path, INT* position);
INT FindExistingFolderA(const char* path, INT* position);

// Without `writable`: whether anything is found below the path, else whether it exists. With
// it: whether a new file can be made in the part of the path that exists (a file of a unique
// name, made exclusively and deleted again; no file of the user is touched).
bool TestFolderW(const WCHAR* path, bool writable);
bool TestFolderA(const char* path, bool writable);

// Copies a file (false when the source cannot be read) through CopyStreamToFile.
bool CopyFileCreatingFolders(const WCHAR* source, const WCHAR* target, bool failIfExists);

// Copies the stream to target in chunks of a hundredth of its length (65,000 to 1,000,000
// bytes), dispatching the waiting messages after each chunk. False, with the old target unchanged,
// when the target exists and failIfExists is set, when reading or writing fails, when the stream
// ends before its announced length, or when the copy was cancelled (SetCopyCancelled).
bool CopyStreamToFile(const WCHAR* target, CKvInputStream* stream, bool failIfExists);

// The process-wide cancel request that a running copy sees between chunks; the copy clears it.
void SetCopyCancelled(bool cancelled);

// Appends the matches of a wildcard path (plain files, or with foldersOnly the folders) to list
// as new texts, relative to root when they begin with it. With recurse, every subfolder is
// searched with the same wildcard name; links are never followed. Returns the count added.
INT FindFilesByMask(
    const WCHAR* mask, const WCHAR* root, CKvPointerArray* list, bool foldersOnly, bool recurse);

// Splits list at separator; relative items are taken below root; items with "*" are expanded
// (files only); other items are added when the file exists. Returns the count added.
INT CollectFilesFromList(
    const WCHAR* list, const WCHAR* root, CKvPointerArray* files, WCHAR separator, bool recurse);

// Bytes free to the caller on the disk of path: the root of a drive ("C:"), the whole UNC path,
// or the nearest existing folder of a native path. 0 when it cannot be told.
ULONGLONG GetDriveFreeSpace(const WCHAR* path);
