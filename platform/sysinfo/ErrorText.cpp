/*
 * Looks a message number up in a table fixed at compile time and hands the text out followed by
 * "\r\n". kCodes and kTexts are built from the same rows of kMessages, so the position found in
 * the first picks the text in the second. FormatMessageW then either allocates a block with malloc
 * or fills the caller's buffer, and ends the text with a zero in both cases. Each failure returns
 * 0 with the last error set, while success leaves the last error alone. An allocated block belongs
 * to the caller until LocalFree gives it back to free.
 */
#include "platform/sysinfo/ErrorText.h"

#include "platform/base/PackedStrings.h"
#include "platform/base/WinError.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

constexpr DWORD kMessageNotFound = 317;

// One row of the table. The rows may stand in any order, because the lookup is a plain linear
// search, but if a code were listed twice only the first row would ever be found.
struct Message {
    DWORD code;
    std::u16string_view text;
};

// (Read when compiled: the program keeps the codes and the packed texts below.)
constexpr Message kMessages[] = {
    {ERROR_SUCCESS, u"The operation completed successfully."},
    {ERROR_INVALID_FUNCTION, u"Incorrect function."},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, u"The system cannot open the file."},
    {ERROR_ACCESS_DENIED, u"Access is denied."},
    {ERROR_INVALID_HANDLE, u"The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory is available to process this command."},
    {ERROR_BAD_FORMAT, u"The program is not a valid program."},
    {ERROR_INVALID_DATA, u"The data is invalid."},
    {ERROR_OUTOFMEMORY, u"Not enough memory is available to complete this operation."},
    {ERROR_INVALID_DRIVE, u"The system cannot find the drive specified."},
    {ERROR_NOT_SAME_DEVICE, u"The system cannot move the file to a different disk drive."},
    {ERROR_NO_MORE_FILES, u"There are no more files."},
    {ERROR_WRITE_PROTECT, u"The media is write protected."},
    {ERROR_NOT_READY, u"The device is not ready."},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device."},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device."},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning."},
    {ERROR_SHARING_VIOLATION,
        u"The process cannot access the file because it is being used by another process."},
    {ERROR_LOCK_VIOLATION,
        u"The process cannot access the file because another process has locked a portion of "
        u"the file."},
    {ERROR_HANDLE_EOF, u"Reached the end of the file."},
    {ERROR_HANDLE_DISK_FULL, u"The disk is full."},
    {ERROR_NOT_SUPPORTED, u"The request is not supported."},
    {ERROR_BAD_NETPATH, u"The network path was not found."},
    {ERROR_BAD_NET_NAME, u"The network name cannot be found."},
    {ERROR_FILE_EXISTS, u"The file exists."},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, u"The pipe has been ended."},
    {ERROR_DISK_FULL, u"There is not enough space on the disk."},
    {ERROR_CALL_NOT_IMPLEMENTED, u"This function is not supported on this system."},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small."},
    {ERROR_INVALID_NAME, u"The file name, folder name or volume label syntax is incorrect."},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found."},
    {ERROR_NEGATIVE_SEEK,
        u"An attempt was made to move the file pointer before the beginning of the file."},
    {ERROR_DIR_NOT_EMPTY, u"The directory is not empty."},
    {ERROR_BAD_PATHNAME, u"The specified path is invalid."},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists."},
    {ERROR_FILENAME_EXCED_RANGE, u"The file name or extension is too long."},
    {ERROR_MORE_DATA, u"More data is available."},
    {ERROR_NO_MORE_ITEMS, u"No more data is available."},
    {ERROR_DIRECTORY, u"The directory name is invalid."},
    {ERROR_NOT_OWNER, u"Attempt to release a lock not owned by the caller."},
    {ERROR_INVALID_ADDRESS, u"Attempt to access an invalid address."},
    {ERROR_INVALID_FLAGS, u"Invalid flags."},
    {ERROR_BADDB, u"The configuration registry database is corrupt."},
    {ERROR_BADKEY, u"The configuration registry key is invalid."},
    {ERROR_CANTOPEN, u"The configuration registry key could not be opened."},
    {ERROR_CANTREAD, u"The configuration registry key could not be read."},
    {ERROR_CANTWRITE, u"The configuration registry key could not be written."},
    {ERROR_REGISTRY_CORRUPT,
        u"One of the files holding the system's registry data is corrupt and cannot be read."},
    {ERROR_REGISTRY_IO_FAILED, u"A registry file could not be read or written."},
    {ERROR_KEY_DELETED, u"Illegal operation attempted on a registry key that has been deleted."},
    {ERROR_NO_UNICODE_TRANSLATION,
        u"No mapping for the Unicode character exists in the target multi-byte code page."},
    {ERROR_BAD_DEVICE, u"The specified device name is invalid."},
    {ERROR_INVALID_WINDOW_HANDLE, u"Invalid window handle."},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired."},
    {1813, u"The specified resource type cannot be found in the image file."},
    {ERROR_CANT_RESOLVE_FILENAME, u"The name of the file cannot be resolved by the system."},
    {ERROR_NOT_CONNECTED, u"This network connection does not exist."},
};

// Copies the codes out in row order, so that kCodes[i] and kTexts[i] describe the same message.
// Both must go on being derived from kMessages: a row added there reaches both at once, while a
// list edited by hand could pair a code with another message's text.
constexpr auto kCodes = [] {
    std::array<DWORD, std::size(kMessages)> codes {};
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = kMessages[i].code;
    return codes;
}();
constexpr auto kTexts = PackStrings<kMessages, &Message::text>();

} // namespace

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD messageId, DWORD, LPWSTR buffer, DWORD size, void*)
{
    // The buffer is needed in both modes: it receives either the text itself or the address of the
    // new block. This check comes first, so an unsupported source is reported as such even when
    // the number is unknown too.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const auto found = std::find(kCodes.begin(), kCodes.end(), messageId);
    if (found == kCodes.end()) {
        SetLastError(kMessageNotFound);
        return 0;
    }
    // The line end is part of the text and of the returned length: "Access is denied." has 17
    // units, so 19 are copied and 19 is returned.
    const std::u16string text
        = std::u16string(kTexts[static_cast<std::size_t>(found - kCodes.begin())]) + u"\r\n";
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // Room for the text and its terminator, or more if the caller asked for more. With a text
        // of 19 units, a size of 0 allocates 20 units and a size of 64 allocates 64; what lies
        // behind the terminator is left uninitialised.
        const std::size_t units = std::max<std::size_t>(text.size() + 1, size);
        auto* block = static_cast<WCHAR*>(std::malloc(units * sizeof(WCHAR)));
        // The caller's pointer is written only once the block is filled, so after a failed
        // allocation it still holds what it held before.
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        std::copy(text.begin(), text.end(), block);
        block[text.size()] = 0;
        *reinterpret_cast<LPWSTR*>(buffer) = block;
        return static_cast<DWORD>(text.size());
    }
    // Equality is refused as well, because the terminator needs a unit of its own: a text of 19
    // units needs a size of at least 20. Nothing is written on refusal, not even a shortened text,
    // and a size of 0 ends here too.
    if (size <= text.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

HLOCAL LocalFree(HLOCAL memory)
{
    // This must stay the counterpart of the malloc in FormatMessageW; if one changes its
    // allocator, the other has to follow. Null is accepted, since free ignores it.
    std::free(memory);
    return nullptr;
}
