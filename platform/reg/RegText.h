#pragma once
// The text form of one registry root, the classic ".reg" form, UTF-8 encoded:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Kelvor]
//   "Name"="text with \\ and \" escaped"
//   @="the default value"
//   "Count"=dword:0000000a
//   "Bytes"=hex:01,02,ff
//   "Path"=hex(2):25,00,00,00          hex(N): any other type N, as UTF-16LE or raw bytes
//
// A section names a key by its full path, beginning with the root's own name; sections may come
// in any order and create the keys on their path. Lines beginning with ';' are comments. A hex
// list may go on over several lines, each but the last ending with a backslash. REG_SZ data that
// is not plain text (control characters such as a line feed, NULs inside, an odd byte count) is
// written as hex(1). The writer puts keys in enumeration order, one section per key.

#include "platform/base/Expected.h"
#include "platform/reg/RegKey.h"

#include <memory>
#include <string>
#include <string_view>

inline constexpr std::string_view kRegTextHeader = "Windows Registry Editor Version 5.00";

struct RegTextError {
    std::size_t line = 0; // 1-based line of the text where reading stopped
    std::string reason;
};

// Reads the text of the root named `rootName` (e.g. "HKEY_CURRENT_USER"). Empty text (or only
// white space) is an empty root. Any other text must be well formed throughout.
Expected<std::unique_ptr<RegKey>, RegTextError> ParseRegText(
    std::string_view rootName, std::string_view text);

std::string FormatRegText(std::string_view rootName, const RegKey& root);
