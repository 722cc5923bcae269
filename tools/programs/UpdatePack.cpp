// pdk_updatepack: builds the update center's server files from plain sources, so sample update
// folders and test fixtures are kept as text and never committed packed.
//   pdk_updatepack package VERSION RECORD FOLDER TARGET [STAMP]
//     a package archive: VERSION "a.b.c.d", RECORD a text file with the package's update record
//     lines, one entry per regular file of FOLDER (sorted by name), each stamped with STAMP
//     ("YYYY-MM-DD-hh-mm", local time) or with none.
//   pdk_updatepack description VERSION OWN-PACKAGE BODY TARGET
//     an update description: the version line, the update center's own package and the records
//     of the text file BODY, scrambled.

#include "tools/updatepack/UpdatePackageWriter.h"
#include "updater/UpdateFormat.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

std::optional<std::string> ReadFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool WriteFile(const std::filesystem::path& path, const void* bytes, std::size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(bytes), std::streamsize(size));
    return bool(file.flush());
}

std::optional<std::uint32_t> ParseVersion(const std::string& text)
{
    unsigned parts[4] = {};
    char tail = 0;
    if (std::sscanf(
            text.c_str(), "%u.%u.%u.%u%c", &parts[0], &parts[1], &parts[2], &parts[3], &tail)
            != 4
        || std::any_of(std::begin(parts), std::end(parts), [](unsigned p) { return p > 255; }))
        return std::nullopt;
    return updateformat::PackVersion(parts[0], parts[1], parts[2], parts[3]);
}

std::optional<std::uint32_t> ParseStamp(const std::string& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d-%d-%d%c", &year, &month, &day, &hour, &minute, &tail)
            != 5
        || year < 1900 || year > 1900 + 4095 || month < 1 || month > 12 || day < 1 || day > 31
        || hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return std::nullopt;
    return updateformat::PackTimeStamp(year, month, day, hour, minute);
}

int Fail(const char* message)
{
    std::fprintf(stderr, "pdk_updatepack: %s\n", message);
    return 1;
}

int Package(int argc, char** argv)
{
    const std::optional<std::uint32_t> version = ParseVersion(argv[2]);
    if (!version)
        return Fail("the version is not a.b.c.d with parts 0-255");
    std::optional<std::uint32_t> stamp = std::uint32_t(0);
    if (argc == 7 && !(stamp = ParseStamp(argv[6])))
        return Fail("the stamp is not YYYY-MM-DD-hh-mm");
    UpdatePackageSource source;
    source.version = *version;
    std::optional<std::string> record = ReadFile(argv[3]);
    if (!record)
        return Fail("cannot read the record text");
    source.descriptor = *record;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(argv[4], error)) {
        if (entry.is_regular_file())
            files.push_back(entry.path());
    }
    if (error)
        return Fail("cannot list the folder");
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::optional<std::string> data = ReadFile(file);
        if (!data)
            return Fail("cannot read a file of the folder");
        source.entries.push_back({file.filename().string(),
            std::vector<std::uint8_t>(data->begin(), data->end()), *stamp});
    }
    const auto package = BuildUpdatePackage(source);
    if (!package)
        return Fail("the record text or a file name is too long for a package");
    if (!WriteFile(argv[5], package->data(), package->size()))
        return Fail("cannot write the package");
    return 0;
}

int Description(char** argv)
{
    if (!ParseVersion(argv[2]))
        return Fail("the version is not a.b.c.d with parts 0-255");
    std::optional<std::string> body = ReadFile(argv[4]);
    if (!body)
        return Fail("cannot read the body text");
    const std::optional<std::string> description = BuildUpdateDescription(argv[2], argv[3], *body);
    if (!description)
        return Fail("the own-package line is too long or the body holds a NUL");
    if (!WriteFile(argv[5], description->data(), description->size()))
        return Fail("cannot write the description");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "package" && (argc == 6 || argc == 7))
        return Package(argc, argv);
    if (command == "description" && argc == 6)
        return Description(argv);
    std::fprintf(stderr,
        "usage: pdk_updatepack package VERSION RECORD FOLDER TARGET [YYYY-MM-DD-hh-mm]\n"
        "       pdk_updatepack description VERSION OWN-PACKAGE BODY TARGET\n");
    return 2;
}
