#pragma once
// Whole small files at native paths, for the platform's own records and the system's text files
// (/proc, the user's folder settings): read or written in one go with the system calls, without
// the C++ streams (whose locale machinery every program would otherwise carry and relocate at
// start).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The file's bytes, read to its end (a /proc file reports no size); nullopt when it cannot be
// opened or read, or when it holds more than `limit` bytes.
std::optional<std::string> ReadNativeFile(const std::string& path, std::size_t limit = 16u << 20);

// Writes `bytes` as the file's whole content (created with the usual permissions when missing,
// cut to them when longer); false when it cannot be written whole.
bool WriteNativeFile(const std::string& path, std::string_view bytes);

// The fields of a text separated by blanks, tabs and line ends, in order.
std::vector<std::string_view> TextFields(std::string_view text);

// A field as a decimal number of the type; nullopt unless the whole field is one.
template <typename Number> std::optional<Number> FieldNumber(std::string_view field);
