// A dictionary set specification from untrusted text (a command line, a stored setting), read,
// written back and read again; then the installed-file scan over a folder whose file names come
// from the same input (one name a line), which fills the set's file lists.
#include "engine/dict/InstalledFiles.h"
#include "engine/dict/SetSpec.h"
#include "fuzz/FuzzSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr std::size_t kMaxNames = 16;

// Makes a fresh folder holding an empty file for each line after the first.
std::string FolderOf(std::string_view lines)
{
    const std::string folder = fuzzsupport::ScratchFolder() + "/scan/";
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    std::size_t made = 0;
    for (std::size_t at = 0; at < lines.size() && made < kMaxNames;) {
        std::size_t end = lines.find('\n', at);
        if (end == std::string_view::npos)
            end = lines.size();
        const std::string name(lines.substr(at, end - at));
        at = end + 1;
        if (name.empty() || name.size() > 200 || name.find('/') != std::string::npos
            || name.find('\0') != std::string::npos || name == "." || name == "..")
            continue;
        std::ofstream(folder + name);
        ++made;
    }
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string text(input.substr(0, lineEnd));
    SetSpec spec {};
    if (DictParseSetSpec(text.c_str(), spec)) {
        char written[4096];
        if (DictWriteSetSpec(spec, written, sizeof written)) {
            SetSpec again {};
            DictParseSetSpec(written, again);
        }
    }
    char list[1024];
    DictSplitList(list, sizeof list, text.c_str());
    std::string names = text;
    names.push_back('\0'); // a one-name list: the name, then the empty name
    DictCopyNameList(list, names.c_str(), sizeof list);
    if (lineEnd == std::string_view::npos)
        return 0;
    const std::string folder = FolderOf(input.substr(lineEnd + 1));
    std::string folders = folder;
    folders.push_back('\0'); // the list's end
    folders.push_back('\0');
    DictFindSetFiles(spec, folders.c_str(), kFindThisDirection);
    char installed[kInstalledListSize];
    DictScanInstalled(folders.c_str(), folder.c_str(), installed);
    char languages[256];
    DictListInstalledLanguages(folders.c_str(), folder.c_str(), languages, sizeof languages);
    return 0;
}
