#include "fuzz/FuzzSupport.h"

#include "engine/files/DataFileFormat.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fuzzsupport {

namespace {

// The registry, the settings and the folders the targets write stay in the scratch folder, which
// goes at exit: no target touches the user's own.
struct ScratchSetUp {
    ScratchSetUp()
    {
        const std::string registry = ScratchFolder() + "/registry";
        std::filesystem::create_directories(registry);
        setenv("PDK_REGISTRY_DIR", registry.c_str(), 1);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(ScratchFolder(), error);
        });
    }
};

const ScratchSetUp g_scratchSetUp;

} // namespace

const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        std::error_code error;
        std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error)
            base = "/tmp";
        // One folder per process: parallel jobs never share their files.
        const auto stamp = std::to_string(reinterpret_cast<std::uintptr_t>(&error));
        std::filesystem::path path = base / ("pdk-fuzz-" + stamp);
        for (int i = 0; std::filesystem::exists(path); ++i)
            path = base / ("pdk-fuzz-" + stamp + "-" + std::to_string(i));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

std::string WriteScratch(const std::string& name, std::span<const std::uint8_t> bytes)
{
    const std::string path = ScratchFolder() + "/" + name;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

std::string BuildFile(const std::string& relative)
{
    return std::string(PDK_FUZZ_BUILD_DIR) + "/" + relative;
}

std::string SourceFile(const std::string& relative)
{
    return std::string(PDK_FUZZ_SOURCE_DIR) + "/" + relative;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::uint8_t> SealedCopy(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> copy(bytes.begin(), bytes.end());
    if (copy.size() >= kDataFileHeaderSize)
        SealDataFileHeader(copy.data());
    return copy;
}

} // namespace fuzzsupport
