#pragma once
// Small native helpers for the file-system tests: files are laid out and read back with the
// standard library, so the calls under test are checked against an independent view.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fstest {

inline void WriteNativeFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadNativeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace fstest
