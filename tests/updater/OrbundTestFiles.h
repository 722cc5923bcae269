/*
 * Reads and writes whole files as raw bytes for the tests, and builds update packages in memory.
 * WriteBytes hands its data on to WriteFile, and Snapshot fetches file contents through ReadFile,
 * so two states of a folder can be compared as maps. The functions are inline because more than
 * one test source includes this header.
 */
#pragma once
// Small file helpers and a package builder for the update center's tests.

#include "tools/updatepack/UpdatePackageWriter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace orbundtest {

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

// A file that cannot be opened gives an empty string, just as an empty file does, so callers that
// need content must check for it.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Every regular file under a folder (relative name -> content), links listed with "->target".
inline std::map<std::string, std::string> Snapshot(const std::string& folder)
{
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            out[name] = "->" + std::filesystem::read_symlink(entry.path()).string();
        else if (entry.is_regular_file())
            out[name] = ReadFile(entry.path().string());
    }
    return out;
}

// The defaults make a complete package from entries alone; a test passes knobs, version or
// descriptor only to depart from them.
inline std::vector<std::uint8_t> Package(const std::vector<UpdatePackageEntry>& entries,
    const UpdatePackageKnobs& knobs = {}, std::uint32_t version = 0x01000000,
    const std::string& descriptor = "ID=PDK5\r\nTYPE=update")
{
    UpdatePackageSource source;
    source.version = version;
    source.descriptor = descriptor;
    source.entries = entries;
    return BuildUpdatePackage(source, knobs).value();
}

} // namespace orbundtest
