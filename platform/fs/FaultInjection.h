#pragma once
// Fault injection for tests: makes chosen file operations fail for paths that match a pattern,
// so tests can prove that a failed save loses nothing and that error paths report what they
// should. A fault fires the next n times or always, with a chosen error number, and a write fault
// can first write part of the data (a write cut short). With no fault set, the check is one
// relaxed atomic load. The platform's test reset clears every fault.

#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

#include <optional>
#include <string>
#include <string_view>

enum class FsOperation {
    Open, // CreateFileW; CopyFileW's source and target
    Read, // ReadFile, ReadFileAt; CopyFileW's source
    Write, // WriteFile, SetEndOfFile; CopyFileW's target (matched by the target's name)
    Flush, // FlushFileBuffers, FlushFolder
    Rename, // MoveFileExW, MoveFileW
    Delete, // DeleteFileW, RemoveDirectoryW
    CreateFolder, // CreateDirectoryW
    Close, // CloseHandle of a file (the descriptor is released all the same)
};

inline constexpr int kFaultAlways = -1;

struct FsFault {
    FsOperation operation = FsOperation::Open;
    // Matched against the native path of the file (for MoveFileExW: source or target) with '*'
    // (any run of characters, '/' included) and '?' (one character), ignoring ASCII case; "*"
    // matches every path.
    std::u16string pathPattern = u"*";
    DWORD error = ERROR_ACCESS_DENIED;
    int times = kFaultAlways; // fires this many times, then is spent; kFaultAlways: never spent
    // Write only: this many bytes of the data are written before the call fails. With error
    // NO_ERROR the call succeeds but reports (and writes) only these bytes.
    std::optional<DWORD> bytesWrittenFirst;
    // This many matching calls pass untouched before the fault fires for the first time, so a
    // crash test can end a process at the k-th write or rename of an operation.
    int passFirst = 0;
};

// Adds a fault; faults are checked in the order they were added and the first that matches
// fires.
void FsFaultAdd(FsFault fault);

// Adds a fault that ends the process at once with `exitCode` as it fires (a write first writes
// its first bytes), as a process killed at that moment would end: tests of crash safety run the
// operation in a child process and look at what is left on the disk.
void FsFaultAddExit(FsFault fault, int exitCode);

// Removes every fault.
void FsFaultClear();

// How many times faults fired since the last clear.
int FsFaultFiredCount();

// For the file calls: the fault that fires now for this operation on this native path, if any
// (counting it as fired and spending one of its times).
struct FsFaultHit {
    DWORD error = 0;
    std::optional<DWORD> bytesWrittenFirst;
    std::optional<int> exitCode;
};
std::optional<FsFaultHit> FsFaultCheck(FsOperation operation, std::string_view nativePath);

// Ends the process when the fault that fired asks for it; a write calls it after its first bytes.
void FsFaultExitIfAsked(const FsFaultHit& hit);

// The same for calls that fail outright: true, with the fault's error as last error, when a
// fault fires (or the process ends, when the fault asks for it).
bool FsFaultFires(FsOperation operation, std::string_view nativePath);
