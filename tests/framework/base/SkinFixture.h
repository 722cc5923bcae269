#pragma once
// A skin folder written as plain files into a test's temporary folder and packed into a skin
// container by the folder packer, as the program's skins are.

#include "framework/base/CKvDirMBXLoader.h"
#include "tests/support/TempDir.h"
#include "tools/ldbuilder/LdFolderPacker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace skinfixture {

// A loader that records the document texts it was told of after containers were reopened.
class RecordingLoader : public CKvDirMBXLoader {
public:
    using CKvDirMBXLoader::CKvDirMBXLoader;
    bool MediaReopened(const WCHAR* text) override
    {
        reopenedWith.push_back(text);
        return false;
    }
    std::vector<std::u16string> reopenedWith;
};

struct SkinFile {
    const char* name; // relative path, '/' between folders
    std::string bytes;
    const char* mime; // what a read reports; nullptr: no MIME type
};

inline const std::vector<SkinFile>& SampleFiles()
{
    static const std::vector<SkinFile> files = {
        {"skin", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<skin name=\"T\u00e9st\"/>\n",
            nullptr},
        {"settings", "[colors]\nback=ff-0-80\n", nullptr},
        {"style.css", "body { color: red }", "text/css"},
        {"images/back.gif", std::string("GIF89a\x01\x00\x01\x00", 10), "image/gif"},
        {"images/photo.jpg", std::string("\xFF\xD8\xFF\xE0", 4), "image/jpg"},
        {"images/Logo.BMP", std::string("BM\x00\x00", 4), "image/bmp"},
        // An icon begins with two zero bytes: present, though its first byte is 0.
        {"images/app.ico", std::string("\x00\x00\x01\x00\x01\x00", 6), nullptr},
        {"sounds/beep.wav", std::string("RIFF\x00\x00\x00\x00WAVE", 12), "audio/wav"},
        {"sounds/tune.mp3", std::string("ID3\x03", 4), "audio/mp3"},
        {"sounds/plain.snd", std::string("\x00\x01", 2), nullptr},
    };
    return files;
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void WriteFolder(const std::string& folder, const std::vector<SkinFile>& files)
{
    std::filesystem::create_directories(folder);
    for (const SkinFile& file : files)
        WriteFile(folder + "/" + file.name, file.bytes);
}

// Writes the files into <temp>/<name>.src and packs them into <temp>/<name>.mbx, whose path
// comes back.
inline std::u16string BuildContainer(
    const testsupport::TempDir& temp, const std::string& name, const std::vector<SkinFile>& files)
{
    const std::string source = temp.File(name + ".src");
    WriteFolder(source, files);
    const std::u16string target = temp.WideFile(name + ".mbx");
    const auto packed = LdPackFolderToFile(temp.WideFile(name + ".src"), target);
    EXPECT_TRUE(packed) << (packed ? std::string() : packed.error());
    return target;
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

} // namespace skinfixture
