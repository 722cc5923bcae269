/*
 * Reads a text file named after the dictionary's file and appends its entries as items.
 * UsrSetImportCharacters must have supplied import tables first, otherwise ImportUserDictionary
 * does nothing. A line starting with "#" or "+" opens an item and the lines after it are packed
 * into its data, until the next such line or the end of the file hands it to UsrAppendItem. The
 * tables are shared static state, emptied by an engine reset.
 */
#include "engine/user/UserImport.h"

#include "engine/EngineReset.h"
#include "engine/files/DataFile.h"
#include "engine/files/UserDictFormat.h"
#include "engine/text/EngineText.h"
#include "engine/user/UserDictionary.h"
#include "engine/user/UserItem.h"

#include "platform/fs/FileApi.h"

#include <optional>
#include <vector>

namespace {

// An import file is the user's own text; anything larger is not one.
constexpr std::uint64_t kImportFileMax = 64u << 20;

// Absent and empty differ: without import tables no import runs, and without active ones
// TextInitCharTables is given null at the end.
struct ImportTables {
    std::optional<std::string> import;
    std::optional<std::string> active;
};

// Built on first use, so it exists whenever the reset callback or another caller reaches it,
// whatever the order of static initialisation.
ImportTables& Tables()
{
    static ImportTables tables;
    return tables;
}

const bool kResetRegistered = (EngineRegisterReset([] { Tables() = {}; }), true);

// The import tables for the life of one import; the active tables come back on every path.
class ImportTableScope {
public:
    explicit ImportTableScope(const std::string& importTables)
    {
        TextInitCharTables(importTables.c_str());
    }
    ~ImportTableScope()
    {
        const std::optional<std::string>& active = Tables().active;
        TextInitCharTables(active ? active->c_str() : nullptr);
    }
    ImportTableScope(const ImportTableScope&) = delete;
    ImportTableScope& operator=(const ImportTableScope&) = delete;
};

std::optional<std::vector<std::uint8_t>> ReadImportFile(const std::string& name)
{
    const HANDLE file = LdCreateFile(name.c_str(), GENERIC_READ, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    LARGE_INTEGER size {};
    std::vector<std::uint8_t> bytes;
    // The limit also keeps the size within the 32 bits that ReadFile takes.
    bool ok
        = GetFileSizeEx(file, &size) && static_cast<std::uint64_t>(size.QuadPart) <= kImportFileMax;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size.QuadPart));
        DWORD done = 0;
        // An empty file is a valid result with no bytes, distinct from the nullopt of a failed
        // read.
        ok = bytes.empty()
            || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr)
                && done == bytes.size());
    }
    CloseHandle(file);
    if (!ok)
        return std::nullopt;
    return bytes;
}

std::string ImportFileName(const std::string& fileName, std::uint16_t type)
{
    const char* extension = type == kUserTypeDictionary ? ".udr" : ".txt";
    const std::size_t dot = fileName.find_last_of('.');
    const std::size_t separator = fileName.find_last_of("\\/");
    // A dot before the last separator belongs to a folder: "my.dir/words" becomes
    // "my.dir/words.udr", while "user.ud" becomes "user.udr".
    if (dot == std::string::npos || (separator != std::string::npos && dot < separator))
        return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

// The item being collected: its headword and its data (a flag byte of 0, then packed texts).
struct PendingItem {
    std::string headword;
    std::vector<std::uint8_t> data;
    bool open = false;
};

bool AppendPending(UserDictionary& dictionary, PendingItem& item)
{
    const bool appended = item.open && !item.headword.empty()
        && UsrAppendItem(dictionary, item.headword.c_str(), item.data) != 0;
    // Cleared even when nothing was appended, so the data of a refused or nameless item cannot
    // leak into the next one.
    item = {};
    return appended;
}

} // namespace

void UsrSetImportCharacters(const char* importTables, const char* activeTables)
{
    ImportTables& tables = Tables();
    tables.import = importTables ? std::optional<std::string>(importTables) : std::nullopt;
    tables.active = activeTables ? std::optional<std::string>(activeTables) : std::nullopt;
}

// "ab\r\n\ncd" gives "ab", an empty line, "cd", then false. A line over the limit is cut, but its
// remaining bytes are still consumed, so they do not turn up as a line of their own.
bool UsrReadLine(std::span<const std::uint8_t> bytes, std::size_t& cursor, std::string& line)
{
    line.clear();
    if (cursor >= bytes.size())
        return false;
    for (; cursor < bytes.size(); ++cursor) {
        const char byte = static_cast<char>(bytes[cursor]);
        if (byte == '\n') {
            ++cursor;
            break;
        }
        if (byte != '\r' && line.size() < kUsrImportLineMax)
            line += byte;
    }
    return true;
}

int ImportUserDictionary(UserDictionary& dictionary, std::uint16_t type)
{
    const std::optional<std::string>& importTables = Tables().import;
    if (!importTables || dictionary.readOnly)
        return 0;
    const std::optional<std::vector<std::uint8_t>> bytes
        = ReadImportFile(ImportFileName(dictionary.fileName, type));
    if (!bytes)
        return 0;
    // Created only after the file was read, so a missing file leaves the character tables
    // untouched. The packing and the sort below run under the import tables.
    const ImportTableScope scope(*importTables);
    int appended = 0;
    PendingItem item;
    std::string line;
    for (std::size_t cursor = 0; UsrReadLine(*bytes, cursor, line);) {
        if (line.empty())
            continue;
        if (line[0] == '#' || line[0] == '+') {
            appended += AppendPending(dictionary, item) ? 1 : 0;
            item.open = true;
            item.headword = line.substr(1, kUsrImportHeadwordMax);
            item.data.assign(1, 0);
            continue;
        }
        // Lines before the first headword belong to no item and are ignored.
        if (!item.open)
            continue;
        std::string text = line;
        std::string value;
        if (UsrTextHasValue(line)) {
            // The first " =" splits the line: "x =  5" gives the text "x" and, with leading spaces
            // skipped, the value "5". Without one the whole line is the text and the value stays
            // empty.
            const std::size_t split = line.find(" =");
            text = line.substr(0, split);
            if (split != std::string::npos) {
                const std::size_t start = line.find_first_not_of(' ', split + 2);
                value = start == std::string::npos ? std::string() : line.substr(start);
            }
        }
        // A line that does not fit the item is skipped whole, its value with it.
        std::vector<std::uint8_t> packed = item.data;
        // Packing goes into a copy that replaces the item's data only when both parts fit, so a
        // text is never kept without its value.
        if (UsrPackText(text, kUsrAngleBrackets, packed)
            && (!UsrTextHasValue(text) || UsrPackText(value, kUsrAngleBrackets, packed)))
            item.data = std::move(packed);
    }
    // The last item has no headword line after it to close it.
    appended += AppendPending(dictionary, item) ? 1 : 0;
    UsrSortItems(dictionary);
    dictionary.type = type;
    return appended;
}
