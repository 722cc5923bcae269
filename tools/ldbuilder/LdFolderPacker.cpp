/*
 * Packs the files under a folder into one container held in memory. AddFolder walks the tree with
 * the Windows file search, reads the files and appends their items to one shared vector;
 * LdPackFolder puts an empty item first and hands the vector to LdBuild, and LdPackFolderToFile
 * writes the resulting bytes out. A folder or file that fails ends the walk, and its message
 * passes up through the recursion to the caller.
 */
#include "tools/ldbuilder/LdFolderPacker.h"

#include "engine/text/EngineText.h"
#include "framework/base/ContentType.h"
#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/ldbuilder/LdBuilder.h"

#include <string_view>

namespace {

// Folders below the packed one; deeper trees are refused rather than walked without end.
constexpr int kMaxFolderDepth = 8;
// An escape of the engine's text takes at most this many bytes for one UTF-16 unit.
constexpr std::size_t kEngineBytesPerUnit = 8;

using PackError = Unexpected<std::string>;

struct ExtensionType {
    std::u16string_view extension;
    std::uint8_t code;
};

constexpr ExtensionType kExtensionTypes[] = {
    {u"css", kEntryTypeCss},
    {u"wav", kEntryTypeWav},
    {u"mp3", kEntryTypeMp3},
    {u"ogg", kEntryTypeOgg},
    {u"bmp", kEntryTypeBmp},
    {u"gif", kEntryTypeGif},
    {u"jpg", kEntryTypeJpg},
    {u"jpeg", kEntryTypeJpg},
};

// Takes the text after the last dot and folds A-Z to lower case, so the table's extensions must be
// lower case: "Back.JPEG" becomes "jpeg" and gets the same code as "jpg". A name without a dot,
// with nothing behind it or with an unlisted extension gives 0.
std::uint8_t TypeCodeOf(std::u16string_view name)
{
    const std::size_t dot = name.rfind(u'.');
    if (dot == name.npos)
        return 0;
    std::u16string extension(name.substr(dot + 1));
    for (char16_t& c : extension) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
    }
    for (const ExtensionType& entry : kExtensionTypes) {
        if (entry.extension == extension)
            return entry.code;
    }
    return 0;
}

std::string EngineText(std::u16string_view name)
{
    // The buffer starts at the worst case, 24 bytes for a name of three units, and is cut to what
    // was written.
    std::string text(name.size() * kEngineBytesPerUnit, '\0');
    char* out = text.data();
    for (const char16_t c : name)
        out = TextEncodeChar(out, c, text.data() + text.size());
    text.resize(static_cast<std::size_t>(out - text.data()));
    return text;
}

bool ReadWholeFile(const std::u16string& path, std::vector<std::uint8_t>& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size {};
    // The upper bound keeps the size within the DWORD that ReadFile takes.
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= 0x7FFFFFFF;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        // An empty file succeeds without a read; for others a short read counts as a failure.
        ok = bytes.empty()
            || (::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)
                && read == bytes.size());
    }
    CloseHandle(file);
    return ok;
}

// Adds every file under folder + relative, in the listing's sorted order.
Expected<void, std::string> AddFolder(const std::u16string& folder, const std::u16string& relative,
    int depth, std::vector<LdBuildItem>& items)
{
    // The packed folder itself has depth 0, so files eight folders down are still taken and a
    // ninth level ends the walk with an error.
    if (depth > kMaxFolderDepth)
        return PackError("folders nested too deep: " + WideToUtf8(relative));
    const std::u16string pattern = folder + u"/" + relative + u"*";
    WIN32_FIND_DATAW found {};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND)
            return {};
        return PackError("cannot list " + WideToUtf8(folder + u"/" + relative));
    }
    Expected<void, std::string> result;
    do {
        const std::u16string name(found.cFileName);
        if (name == u"." || name == u"..")
            continue;
        const std::u16string path = relative + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // The continue jumps to the loop's condition, which tests result, so a failure further
            // down stops this level too and still reaches FindClose.
            result = AddFolder(folder, path + u"/", depth + 1, items);
            continue;
        }
        LdBuildItem item;
        item.headword = EngineText(path);
        item.kind = TypeCodeOf(name);
        if (!ReadWholeFile(folder + u"/" + path, item.data))
            result = PackError("cannot read " + WideToUtf8(path));
        else
            items.push_back(std::move(item));
    } while (result && FindNextFileW(search, &found));
    FindClose(search);
    return result;
}

} // namespace

Expected<std::vector<std::uint8_t>, std::string> LdPackFolder(const std::u16string& folder)
{
    std::vector<LdBuildItem> items(1); // item 0 cannot be indexed
    const auto added = AddFolder(folder, u"", 0, items);
    if (!added)
        return PackError(added.error());
    LdBuildOptions options;
    options.itemsWithoutKind = 0; // every item carries its type code
    return LdBuild(items, options);
}

Expected<void, std::string> LdPackFolderToFile(
    const std::u16string& folder, const std::u16string& target)
{
    const auto bytes = LdPackFolder(folder);
    if (!bytes)
        return PackError(bytes.error());
    // Reached only with the complete container in memory, so a failed pack leaves target
    // untouched.
    if (!WriteWholeFile(target, *bytes))
        return PackError("cannot write " + WideToUtf8(target));
    return {};
}
