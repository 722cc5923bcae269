/*
 * Lets several automation objects work on one open dictionary set. The first successful
 * ServerOpenSet finds the folders, loads the settings and opens the set; later calls copy the
 * options kept in the shared state and add a user. ServerCloseSet counts the users down, and the
 * last one saves the settings and user dictionaries before everything is closed. The path helpers
 * derive the program and data folders from the library's own path, and the settings are loaded by
 * whichever call needs them first.
 */
#include "comserver/server/ServerEngine.h"

#include "comserver/server/TessilIds.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/SetSpec.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/FolderSettings.h"
#include "engine/doc/SettingsRegistry.h"
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/com/ComRegistration.h"
#include "platform/fs/Drives.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace {

// While `users` is 0 no set is open, and `activeRow` and `direction` mean nothing. `libraryPath`
// does not depend on the users and outlives a close.
struct Share {
    int users = 0;
    int activeRow = -1;
    int direction = 0;
    DocOptions opened; // the options as the first object opened them, fresh context
    std::u16string libraryPath;
};

Share& TheShare()
{
    static Share share;
    return share;
}

const ConfigRow kServerRows[] = {
    {0, "DirPdk", ""},
    {0, "WinWord", ""},
    {0, "", ""},
};

bool IsSeparator(char16_t c)
{
    return c == u'/' || c == u'\\';
}

std::u16string WideOfEngine(const char* text)
{
    // The end passed on is one unit short of the array, so the zero fill keeps a terminator behind
    // the longest text.
    std::array<char16_t, 1024> wide {};
    TextToWide(text ? text : "", wide.data(), wide.data() + wide.size() - 1, 0);
    return wide.data();
}

std::u16string WithSeparator(std::u16string folder)
{
    // An empty folder stays empty; a separator added to it would turn "unknown" into the root
    // folder.
    if (!folder.empty() && !IsSeparator(folder.back()))
        folder += u'/';
    return folder;
}

// The documents folder of the user, from the shell's folder values; empty when unreadable.
std::u16string DocumentsFolder()
{
    RegKeyOwner key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER,
            u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0, KEY_READ,
            key.Out())
        != ERROR_SUCCESS)
        return {};
    std::array<char16_t, 256> value {}; // 512 bytes
    DWORD type = 0;
    // One unit less than the array is offered, because a registry string may be stored without its
    // terminator. A value over 510 bytes fails the query and counts as unreadable.
    DWORD size = DWORD((value.size() - 1) * sizeof(char16_t));
    const LSTATUS status = RegQueryValueExW(
        key.Get(), u"Personal", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size);
    if (status != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return value.data();
}

// A language code text reduced to small ASCII letters.
std::string Letters(std::u16string_view codes)
{
    std::string letters;
    // Only the first 32 units are read, and whatever is no ASCII letter is dropped, so "En-Ru"
    // becomes "enru".
    for (const char16_t c : codes.substr(0, 32)) {
        if (c >= u'A' && c <= u'Z')
            letters += char(c - u'A' + 'a');
        else if (c >= u'a' && c <= u'z')
            letters += char(c);
    }
    return letters;
}

std::string Lower(const char* text)
{
    std::string lower;
    for (; text && *text; ++text)
        lower += char(TextToLower(static_cast<unsigned char>(*text)));
    return lower;
}

// The first "Dict" row whose languages agree with the codes (the source language, or both in
// order) and the direction it gives; false when none does.
bool RowForCodes(const std::string& codes, int rows, int& row, int& direction)
{
    for (int index = 0; index < rows; ++index) {
        SetSpec spec {};
        // A row that cannot be parsed is passed over but keeps its number, so `row` remains an
        // index into the "Dict" rows.
        if (!DictParseSetSpec(DocConfigGet("Dict", index), spec))
            continue;
        const std::string first = Lower(spec.lang1);
        const std::string second = Lower(spec.lang2);
        // For a row of "en" and "ru", the codes "en" and "enru" give direction 0, "ru" and "ruen"
        // direction 1. The first agreeing row wins, and without one `row` and `direction` keep the
        // caller's values.
        if (codes == first || codes == first + second) {
            row = index;
            direction = 0;
            return true;
        }
        if (codes == second || codes == second + first) {
            row = index;
            direction = 1;
            return true;
        }
    }
    return false;
}

void SetContextOptions(DocOptions& options, int direction)
{
    DictContext& context = options.context;
    context.direction = std::uint8_t(direction);
    // The flag is added to those already set; it makes headwords of the other direction carry
    // their " ~".
    context.flags |= kContextDirectionMark;
}

} // namespace

std::u16string ServerLibraryPath()
{
    Share& share = TheShare();
    // The address of this very function identifies the module that contains it. The lookup runs
    // only while no path is stored, so one given to ServerSetLibraryPath beforehand takes
    // precedence.
    if (share.libraryPath.empty())
        share.libraryPath = ComLibraryPathOf(reinterpret_cast<const void*>(&ServerLibraryPath));
    return share.libraryPath;
}

void ServerSetLibraryPath(std::u16string_view path)
{
    TheShare().libraryPath = path;
}

std::u16string ServerProgramFolder()
{
    const std::u16string path = ServerLibraryPath();
    const std::size_t last = path.find_last_of(u"/\\");
    if (last == std::u16string::npos)
        return {};
    std::u16string folder = path.substr(0, last); // without the separator
    const std::size_t parent = folder.find_last_of(u"/\\");
    std::u16string name = parent == std::u16string::npos ? folder : folder.substr(parent + 1);
    std::transform(name.begin(), name.end(), name.begin(),
        [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; });
    // A library in a "syst" folder belongs to the folder above: "C:\App\Syst\x.dll" gives
    // "C:\App\", while "C:\App\x.dll" gives "C:\App\" directly. The separator put back is the one
    // the path itself used.
    if (name == u"syst" && parent != std::u16string::npos)
        folder.resize(parent);
    return folder + path[last];
}

void ServerLoadSettings()
{
    // An existing table marks the settings as loaded, which makes repeated calls cheap.
    // ServerCloseSet frees the table, so the next opening reads the settings afresh.
    if (DocConfigExists())
        return;
    // The folder an empty "DirBin" stands for is the folder of the path given here.
    DocConfigCreate(32, 32, 15, kServerRows, ServerProgramFolder() + u"Tessil.dll");
    DocConfigLoadMachineAndUser(kProductKey, true);
    ConfigRow* user = DocConfigFindRow("DirUsr", 0);
    // Only an empty "DirUsr" receives a default: a folder below the user's documents or, when that
    // is unreadable, the "user" folder that DocGetBinSubdir names.
    if (user && user->value.empty()) {
        const std::u16string documents = DocumentsFolder();
        if (!documents.empty()) {
            ConfigRowSetValue(
                *user, EngineTextFromWide(WithSeparator(documents) + u"Pandrik/", 511).c_str());
        } else {
            std::array<char, 512> folder {};
            if (const char* bin = DocGetBinSubdir(folder, "user"))
                ConfigRowSetValue(*user, bin);
        }
    }
}

std::u16string ServerDirPdk()
{
    ServerLoadSettings();
    const char* value = DocConfigGet("DirPdk", 0);
    std::u16string folder = value && *value ? WideOfEngine(value) : ServerProgramFolder();
    return WithSeparator(folder);
}

std::string ServerLanguage()
{
    ServerLoadSettings();
    const char* value = DocConfigGet("ActLang", 0);
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // Anything but exactly two ASCII letters falls back to "en"; "RU" is accepted and returned as
    // "ru".
    if (!value || std::strlen(value) != 2 || !letter(value[0]) || !letter(value[1]))
        return "en";
    return Lower(value);
}

std::string ServerDriveFolders()
{
    const DWORD drives = GetLogicalDrives();
    std::string roots;
    std::string data;
    // Bit 2 stands for drive C, so A and B are left out.
    for (int drive = 2; drive < 26; ++drive) {
        if (!(drives & (1u << drive)))
            continue;
        const std::u16string root = std::u16string(1, char16_t(u'A' + drive)) + u":\\";
        roots += EngineTextFromWide(root, 64) + '\0';
        data += EngineTextFromWide(root + u"data\\", 64) + '\0';
    }
    // The result is a list of zero-terminated strings closed by an empty one, with the roots
    // before the data folders. Drives C and D give "C:\", "D:\", "C:\data\", "D:\data\".
    return roots + data + '\0';
}

// Answers the set's index, kOpenNoSetForCodes when no row agrees with the codes, -2 when they lead
// to another row than the open one, or -1 when opening fails.
int ServerOpenSet(DocOptions& options, std::u16string_view codes)
{
    Share& share = TheShare();
    const std::string wanted = Letters(codes);
    if (share.users > 0) {
        // Without codes a later object takes over the row and direction of the first.
        int row = share.activeRow;
        int direction = share.direction;
        if (!wanted.empty() && !RowForCodes(wanted, share.opened.setCount, row, direction))
            return kOpenNoSetForCodes;
        // The open set is shared, so a later object may choose its direction but not another row.
        if (row != share.activeRow)
            return -2;
        options = share.opened;
        SetContextOptions(options, direction);
        ++share.users;
        return options.context.setIndex;
    }
    ServerLoadSettings();
    options = DocOptions {};
    OptLoadSettings(options); // "ActDict" clamped to the listed sets
    const std::u16string dirPdk = ServerDirPdk();
    std::string extraData = EngineTextFromWide(dirPdk + u"data/", 511);
    // The first zero ends the folder's name, the second ends the list.
    extraData += '\0';
    extraData += '\0';
    const std::string sound = ServerDriveFolders();
    bool opened = DocOpenDictionaries(options, extraData.c_str(), sound.c_str());
    int direction = 0;
    if (opened && !wanted.empty()) {
        int row = options.activeSet;
        if (!RowForCodes(wanted, options.setCount, row, direction)) {
            // Codes that no set agrees with ask for a dictionary that is not there: another
            // set in its place would answer in the wrong languages.
            DocCloseDictionaries(options);
            return kOpenNoSetForCodes;
        }
        if (row != options.activeSet) {
            options.activeSet = row;
            opened = DocOpenDictionaries(options, extraData.c_str(), sound.c_str());
        }
    }
    if (!opened) {
        DocCloseDictionaries(options);
        return -1;
    }
    // The direction and flag go in before the options are copied for later objects. The count is
    // set last, so a failed opening leaves it at 0 and the next call starts from the beginning.
    SetContextOptions(options, direction);
    share.opened = options;
    share.activeRow = options.activeSet;
    share.direction = direction;
    share.users = 1;
    return options.context.setIndex;
}

void ServerCloseSet(DocOptions& options)
{
    Share& share = TheShare();
    // An object with a negative set index holds no share and must not lower the count for the
    // others.
    if (options.context.setIndex < 0 || share.users <= 0)
        return;
    if (--share.users > 0) {
        // Other objects still use the dictionaries, so only this object's context is cleared.
        options.context = DictContext {};
        return;
    }
    // The order matters from here: settings and user dictionaries are written while the
    // dictionaries and the settings table still exist, and the table is freed last.
    OptSaveSettings(options);
    DocConfigSaveRegistry(HKEY_CURRENT_USER, kProductKey, true);
    // Changes a user dictionary's own file does not take are kept in a copy and named, one line
    // each, on the diagnostic stream; the host has no way to hear of them.
    for (const DocUnsavedUserFile& file : DocSaveUserDictionaries(options, DocKeepFolders())) {
        if (file.copy.empty())
            std::fprintf(stderr,
                "Tessil: the changes to %s could not be saved nor kept anywhere else\n",
                WideToUtf8(file.file).c_str());
        else
            std::fprintf(stderr,
                "Tessil: the changes to %s could not be saved; they are kept in %s\n",
                WideToUtf8(file.file).c_str(), WideToUtf8(file.copy).c_str());
    }
    DocCloseDictionaries(options);
    options.context = DictContext {};
    share.opened = DocOptions {};
    share.activeRow = -1;
    DocConfigFree();
}

int ServerSetUsers()
{
    return TheShare().users;
}
