/*
 * Gives skin scripts access to the system: files and folders, registry, shell links, keyboard
 * layouts and processes. Path parameters pass through PathParam and ScriptPath, which expand them
 * and give an empty text for a path that cannot be used, so handlers test for empty instead of
 * handling errors. Actions that only do something return null whether or not it worked; those that
 * ask something return a text or a truth value. RegisterSystemActions passes the table at the end,
 * which binds script names to handlers, to RegisterRows.
 */
#include "skin/actions/KvSystemActions.h"

#include "framework/base/CKvFile.h"
#include "framework/base/CKvPointerArray.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/PathText.h"
#include "framework/system/FileOps.h"
#include "framework/system/FolderAliases.h"
#include "framework/system/Keyboard.h"
#include "framework/system/RegistryOps.h"
#include "framework/system/ShellOps.h"
#include "framework/system/SystemInfo.h"
#include "platform/base/CodePage.h"
#include "platform/base/WideFormat.h"
#include "platform/base/WinError.h"
#include "platform/fs/FileApi.h"
#include "platform/kbd/KeyboardLayout.h"
#include "platform/proc/CommandLine.h"
#include "platform/proc/ProcessTable.h"
#include "platform/reg/RegKeyOwner.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/core/CKvContainer.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace kvactions;

// Paths are expanded within the system's path length; arguments of a command within a command
// line's.
constexpr INT kPathUnits = MAX_PATH;
constexpr INT kArgumentUnits = 32768;
// A formatted size: at most 63 characters.
constexpr std::size_t kSizeTextUnits = 64;
// "length" of a registry read: the default, and the bounds it is kept within.
constexpr INT kRegistryReadDefault = 32;
constexpr INT kRegistryReadMost = 32768;
// The list of "SystemGetPathFromMask": whole paths up to this many bytes (as UTF-16).
constexpr std::size_t kPathListBytes = 8000;
// The most arguments of "SystemRunCommand" ("arg0" .. "arg255").
constexpr INT kMostArguments = 256;

// A script path: "./" and "#alias;" expanded (empty when it does not fit or an alias resolves
// to nothing), with slashes every "/" turned into "\".
std::u16string ScriptPath(std::u16string_view text, bool slashes, INT units = kPathUnits)
{
    // The length must stay below units to leave room for the terminator: with 260 units, 259
    // characters are the most that can be copied.
    if (text.empty() || text.size() >= std::size_t(units))
        return std::u16string();
    // The zeros behind the copied text are its terminator, as std::copy writes none. The expansion
    // then works in place and may use the whole buffer.
    std::vector<WCHAR> buffer(std::size_t(units), 0);
    std::copy(text.begin(), text.end(), buffer.begin());
    ExpandPath(units, buffer.data());
    // Done after the expansion, so that slashes which come out of an alias are turned as well.
    if (slashes)
        NormalizePathSlashes(buffer.data());
    return std::u16string(buffer.data());
}

// Absent, empty, too long and not expandable all come back as an empty text; a caller cannot tell
// them apart.
std::u16string PathParam(Params* params, const WCHAR* name, void* context, bool slashes = false)
{
    return ScriptPath(Text(params, name, context), slashes);
}

// The registry root of a "key" name; names it does not know give the classes root.
HKEY RootOf(const std::u16string& name)
{
    // A misspelled root name therefore raises no error: reads and writes go to the classes root.
    const HKEY root = RegRootFromName(name.c_str());
    return root ? root : HKEY_CLASSES_ROOT;
}

// "format" applied to a count of mebibytes, within 63 characters.
WCHAR* FormatMebibytes(const std::u16string& format, ULONGLONG bytes)
{
    // The shift drops the fraction before the conversion, so 1572864 bytes (1.5 MiB) are passed as
    // 1.0. The argument is a floating one, so the format needs a floating conversion such as
    // "%.0f".
    const FormatArg args[] = {FormatArg::Float(double(bytes >> 20))};
    WCHAR buffer[kSizeTextUnits] = {};
    FormatWideArgs(buffer, kSizeTextUnits, format.c_str(), args);
    return NewText(buffer);
}

WCHAR* SystemIsWindowsNT(Params*, void*)
{
    return NewBool(IsWindowsNT());
}

WCHAR* SystemIsWindowsXP(Params*, void*)
{
    return NewBool(IsWindowsXP());
}

WCHAR* SystemIsQuicklaunch(Params*, void*)
{
    return NewBool(HasQuickLaunchFolder());
}

// Tests the right in question directly, by opening the given key for reading and writing, instead
// of asking about the account. A key that does not exist therefore also answers false; a missing
// parameter gives null.
WCHAR* SystemIsAdmin(Params* params, void* context)
{
    const std::u16string key = Text(params, u"key", context);
    const std::u16string where = Text(params, u"where", context);
    if (key.empty() || where.empty())
        return nullptr;
    RegKeyOwner opened;
    const bool writable
        = RegOpenKeyExW(RootOf(key), where.c_str(), 0, kRegReadWrite, opened.Out()) == ERROR_SUCCESS;
    return NewBool(writable);
}

WCHAR* SystemSelectFolder(Params* params, void* context)
{
    CKvContainer* parent
        = Component<CKvContainer>(params, u"parent", context, u"SystemSelectFolder");
    const std::u16string title = Text(params, u"title", context);
    const std::u16string folder = Text(params, u"folder", context);
    // Without a valid parent component no dialog is opened and the answer is null. The parameters
    // above have been evaluated by then.
    if (!parent)
        return nullptr;
    WCHAR chosen[kPathUnits] = {};
    BrowseForFolder(title.c_str(), folder.c_str(), chosen, kPathUnits);
    // When nothing was chosen the starting folder is returned, exactly as the script gave it, so a
    // script can store the answer without checking for a cancelled dialog.
    return NewText(chosen[0] ? std::u16string_view(chosen) : std::u16string_view(folder));
}

WCHAR* SystemCopyFile(Params* params, void* context)
{
    const std::u16string from = PathParam(params, u"from", context);
    const std::u16string to = PathParam(params, u"to", context);
    // Absent counts as false, so a script that must keep an existing target has to say so.
    const bool failIfExists = Bool(false, params, u"failIfExists", context);
    if (!from.empty() && !to.empty())
        CopyFileCreatingFolders(from.c_str(), to.c_str(), failIfExists);
    return nullptr;
}

WCHAR* SystemRegisterDLL(Params* params, void* context)
{
    const std::u16string dll = PathParam(params, u"dll", context);
    if (!dll.empty())
        RegisterDll(dll.c_str());
    return nullptr;
}

WCHAR* SystemRegistryRead(Params* params, void* context)
{
    const std::u16string key = Text(params, u"key", context);
    const std::u16string where = Text(params, u"where", context);
    const std::u16string name = Text(params, u"name", context);
    INT length = Int(kRegistryReadDefault, params, u"length", context);
    if (key.empty() || where.empty() || name.empty())
        return nullptr;
    // The length counts the terminator; nothing is allocated beyond the bounds.
    if (length <= 0)
        length = kRegistryReadDefault;
    length = std::min(length, kRegistryReadMost);
    // 32 units by default, which hold 31 characters. The read below takes the size in bytes, here
    // 64.
    std::vector<WCHAR> value(std::size_t(length), 0);
    // A failed read may have left something in the buffer, so it is emptied. Scripts see a missing
    // value as an empty text, while null means that a parameter was missing.
    if (!RegReadValue(RootOf(key), where.c_str(), name.c_str(), value.data(),
            INT(value.size() * sizeof(WCHAR))))
        value[0] = 0;
    return NewText(value.data());
}

WCHAR* SystemRegistryWrite(Params* params, void* context)
{
    const std::u16string key = Text(params, u"key", context);
    const std::u16string where = Text(params, u"where", context);
    const std::u16string name = Text(params, u"name", context);
    const std::u16string value = Text(params, u"value", context);
    if (key.empty() || where.empty())
        return nullptr;
    const HKEY root = RootOf(key);
    // The key has to exist before a value can be written to it; 0 means it could neither be found
    // nor created. An empty "name" is passed on as null, which the registry takes as the key's
    // default value.
    if (RegCreateKeyIfMissing(root, where.c_str()) == 0)
        return nullptr;
    // The registry keeps exactly one terminator whether or not the size counts it.
    RegWriteString(root, where.c_str(), name.empty() ? nullptr : name.c_str(), value.c_str(),
        INT(value.size() * sizeof(WCHAR)));
    return nullptr;
}

// Adds up the sizes of the listed files in bytes and formats the sum. Files that cannot be opened
// are left out without a sign, so the result may cover fewer files than the list.
WCHAR* SystemGetFilesSize(Params* params, void* context)
{
    const std::u16string list = Text(params, u"filesList", context);
    const std::u16string format = Text(params, u"format", context);
    const std::u16string root = PathParam(params, u"rootDir", context);
    CKvPointerArray files(true);
    // Names in the list are separated by commas.
    CollectFilesFromList(list.c_str(), root.c_str(), &files, u',', false);
    ULONGLONG total = 0;
    for (INT i = 0; i < files.GetCount(); ++i) {
        std::u16string path(static_cast<const WCHAR*>(files.GetAt(i, true)));
        // Relative names are placed under rootDir, with a backslash between them unless the root
        // already ends in a separator: "C:\skin" and "a.txt" give "C:\skin\a.txt".
        if (!IsAbsolutePath(path.c_str()) && !root.empty())
            path = root + (root.back() == u'\\' || root.back() == u'/' ? u"" : u"\\") + path;
        // Files that open for reading count, with their whole 64-bit size.
        CKvFile file(path.c_str());
        if (!file.Open(kFileRead | kFileBinary))
            continue;
        // Opening was only the test for readability; the size comes from the attributes, which
        // hold it as two 32-bit halves. A high half of 1 and a low half of 5 make 4294967301.
        file.Close();
        WIN32_FILE_ATTRIBUTE_DATA data {};
        if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
            total += ULONGLONG(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    }
    // Converted once, after adding up: three files of 400 KiB count as 1 MiB, while converting
    // them one by one would give 0.
    return FormatMebibytes(format, total);
}

WCHAR* SystemGetDriveFreeSpace(Params* params, void* context)
{
    // Used as written, without the expansion that path parameters get, so an alias does not work
    // here.
    const std::u16string drive = Text(params, u"drive", context);
    const std::u16string format = Text(params, u"format", context);
    if (drive.empty())
        return nullptr;
    return FormatMebibytes(format, GetDriveFreeSpace(drive.c_str()));
}

WCHAR* SystemCreateLink(Params* params, void* context)
{
    const std::u16string shortcut = PathParam(params, u"shortcutFile", context);
    const std::u16string workingDir = PathParam(params, u"workingDir", context);
    const std::u16string link = PathParam(params, u"link", context);
    const std::u16string description = Text(params, u"description", context);
    const std::u16string arguments = Text(params, u"arguments", context);
    const std::u16string icon = PathParam(params, u"icon", context);
    // Only the shortcut file is required. Any other path that could not be expanded is treated as
    // not given, and the link is still created without it.
    if (shortcut.empty())
        return nullptr;
    // Turns empty into null, meaning "not given". The text is taken by reference because the
    // pointer must outlive the lambda: it points into the strings above, which last until
    // CreateShellLink has returned.
    const auto optional
        = [](const std::u16string& text) { return text.empty() ? nullptr : text.c_str(); };
    CreateShellLink(shortcut.c_str(), optional(link), optional(arguments), optional(workingDir),
        optional(description), optional(icon));
    return nullptr;
}

WCHAR* SystemGetPathForAlias(Params* params, void* context)
{
    // The alias arrives in a parameter called "shortcutFile", and the table row says the same;
    // scripts depend on that name. An empty alias gives an empty text.
    const std::u16string alias = Text(params, u"shortcutFile", context);
    WCHAR folder[kPathUnits] = {};
    if (!alias.empty())
        GetFolderForAlias(alias.c_str(), folder, kPathUnits);
    return NewText(folder);
}

WCHAR* SystemSetKeyboardLayout(Params* params, void* context)
{
    const INT language = Int(9, params, u"lang", context);
    // -1 stands for "not given" and starts the search below; any other value is used as it is.
    INT sublanguage = Int(-1, params, u"subLang", context);
    const INT device = Int(0, params, u"device", context);
    if (sublanguage == -1) {
        // The sublanguage of the first loaded layout of that primary language, else 1.
        sublanguage = 1;
        HKL layouts[128] = {};
        const int count = GetKeyboardLayoutList(128, layouts);
        for (int i = 0; i < count; ++i) {
            const auto id
                = static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(layouts[i])) & 0xFFFF;
            // The low word of a layout handle is a language identifier, with the primary language
            // in its lower 10 bits and the sublanguage above them: 0x0809 splits into 9 and 2.
            if (INT(id & 0x3FF) == language) {
                sublanguage = INT(id >> 10);
                break;
            }
        }
    }
    ActivateKeyboardLayoutFor(language, sublanguage, device);
    return nullptr;
}

WCHAR* SystemOpenFile(Params* params, void* context)
{
    const std::u16string path = PathParam(params, u"fileName", context);
    if (!path.empty())
        OpenDocument(path.c_str());
    return nullptr;
}

// Writes the content in the system's ANSI code page, so characters missing from that page are
// lost. Empty content still creates the file, with nothing in it.
WCHAR* SystemWriteFile(Params* params, void* context)
{
    const std::u16string path = PathParam(params, u"fileName", context);
    const std::u16string content = Text(params, u"content", context);
    if (path.empty())
        return nullptr;
    std::string ansi;
    // Skipped for empty content because WideCharToMultiByte treats a length of 0 as an error.
    if (!content.empty()) {
        // The first call only measures, the second converts. As the length is given explicitly, no
        // terminator is counted or written to the file. A failed conversion leaves the text empty.
        const int size = WideCharToMultiByte(
            CP_ACP, 0, content.c_str(), INT(content.size()), nullptr, 0, nullptr, nullptr);
        ansi.resize(std::size_t(std::max(size, 0)));
        if (size > 0)
            WideCharToMultiByte(CP_ACP, 0, content.c_str(), INT(content.size()), ansi.data(), size,
                nullptr, nullptr);
    }
    CKvFile file(path.c_str());
    if (file.Open(kFileWrite | kFileCreate)) {
        file.Write(ansi.data(), INT(ansi.size()));
        file.Close();
    }
    return nullptr;
}

WCHAR* SystemFileExist(Params* params, void* context)
{
    const std::u16string path = PathParam(params, u"fileName", context, true);
    if (path.empty())
        return NewBool(false);
    // A mask is true when it matches a file or a folder. Folders are searched only if no file
    // matched, and only the counts matter, so both searches can share one array.
    if (path.find_first_of(u"*?") != std::u16string::npos) {
        CKvPointerArray found(true);
        return NewBool(FindFilesByMask(path.c_str(), nullptr, &found, false, false) > 0
            || FindFilesByMask(path.c_str(), nullptr, &found, true, false) > 0);
    }
    return NewBool(FileExists(path.c_str()));
}

// Compares A to Z without case, other characters exactly.
WCHAR FoldAscii(WCHAR c)
{
    return c >= u'A' && c <= u'Z' ? WCHAR(c - u'A' + u'a') : c;
}

// Looks for a running program whose file name begins with the given text, ignoring the case of A
// to Z.
WCHAR* SystemProcessRunning(Params* params, void* context)
{
    const std::u16string wanted = Text(params, u"process", context);
    if (wanted.empty())
        return nullptr;
    for (const ProcessRecord& process : ProcessTableList()) {
        // Cuts off the folders at the last separator of either kind; without a separator the whole
        // text is the name.
        const std::size_t cut = process.executable.find_last_of(u"/\\");
        const std::u16string_view name = cut == std::u16string::npos
            ? std::u16string_view(process.executable)
            : std::u16string_view(process.executable).substr(cut + 1);
        // The length is tested first because std::equal with three iterators reads as many
        // characters from the name as the wanted text has. Only the beginning is compared, so
        // "note" finds "notepad.exe".
        if (name.size() >= wanted.size()
            && std::equal(wanted.begin(), wanted.end(), name.begin(),
                [](WCHAR a, WCHAR b) { return FoldAscii(a) == FoldAscii(b); }))
            return NewBool(true);
    }
    return NewBool(false);
}

// Starts a program and answers with what RunProcessAndWait reports; an executable path that is
// empty or cannot be expanded gives false.
WCHAR* SystemRunCommand(Params* params, void* context)
{
    const std::u16string executable = PathParam(params, u"executable", context, true);
    const std::u16string workingDir = PathParam(params, u"workingDir", context, true);
    const bool show = Bool(false, params, u"show", context);
    const bool wait = Bool(false, params, u"wait", context);
    // Arguments reach the program as written (aliases and "./" expanded): each is quoted, so
    // blanks and quotes inside one never split it, and no shell sees them.
    std::vector<std::u16string> arguments;
    // Reads arg0, arg1 and so on up to the first absent one, so the numbers must have no gap: with
    // arg0 and arg2 only arg0 is passed.
    for (INT index = 0; index < kMostArguments; ++index) {
        std::u16string key = u"arg";
        for (const char digit : std::to_string(index))
            key += WCHAR(digit);
        if (!Has(params, key.c_str()))
            break;
        // An argument that is empty or cannot be expanded is still added, as an empty one, so that
        // those after it keep their positions. The limit is that of a command line, as arguments
        // may be longer than a path.
        arguments.push_back(ScriptPath(Text(params, key.c_str(), context), false, kArgumentUnits));
    }
    if (executable.empty())
        return NewBool(false);
    // Holds the arguments alone; the executable is passed separately. An empty line or working
    // folder is handed over as null.
    const std::u16string line = JoinCommandLineArguments(arguments);
    return NewBool(RunProcessAndWait(workingDir.empty() ? nullptr : workingDir.c_str(),
        line.empty() ? nullptr : line.c_str(), executable.c_str(), show, wait));
}

WCHAR* SystemExpandString(Params* params, void* context)
{
    const std::u16string text = Text(params, u"string", context);
    // The expanded text is itself returned as the action's result, without a copy, so it must be a
    // buffer that the caller can release like one from NewText. Do not free it here.
    WCHAR* expanded = ExpandStringAliases(text.c_str());
    if (!expanded)
        return NewText(u"");
    UndoubleBackslashes(expanded);
    return expanded;
}

// Needed because the lines of the monitor file are written as bytes. Empty text returns early,
// since WideCharToMultiByte fails for a length of 0.
std::string AnsiOf(const std::u16string& text)
{
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(
        CP_ACP, 0, text.c_str(), INT(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(std::max(size, 0)), '\0');
    if (size > 0)
        WideCharToMultiByte(
            CP_ACP, 0, text.c_str(), INT(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

// An existing file is not even opened, so its content stays as it is. Otherwise opening and
// closing without a write leaves an empty file.
void CreateEmptyUnlessPresent(const std::u16string& path)
{
    if (FileExists(path.c_str()))
        return;
    CKvFile file(path.c_str());
    if (file.Open(kFileWrite | kFileCreate | kFileBinary))
        file.Close();
}

// Sets up the "syst" files under the dest folder: a configuration naming two data files, and the
// data files themselves. What is already there is kept, so the action can be run again without
// losing data.
WCHAR* WriteMonitorFile(Params* params, void* context)
{
    std::u16string dest = Text(params, u"dest", context);
    if (dest.empty())
        return nullptr;
    // The separator is added before the expansion, so that the file names below can simply be
    // appended.
    if (dest.back() != u'\\')
        dest += u'\\';
    dest = ScriptPath(dest, false);
    if (dest.empty())
        return nullptr;
    const std::u16string config = dest + u"syst\\monitor.cfg";
    if (!FileExists(config.c_str())) {
        CKvFile file(config.c_str());
        if (file.Open(kFileWrite | kFileCreate)) {
            const std::string folder = AnsiOf(dest);
            file.WriteLine(("*win: " + folder + "syst\\usr-all.dat").c_str());
            file.WriteLine(("!win: " + folder + "syst\\usr-con.dat").c_str());
            file.WriteLine("*unx: ");
            file.WriteLine("!unx: ");
            file.Close();
        }
    }
    // Done even if the configuration already existed or could not be written; each data file is
    // checked by itself.
    CreateEmptyUnlessPresent(dest + u"syst\\usr-all.dat");
    CreateEmptyUnlessPresent(dest + u"syst\\usr-con.dat");
    return nullptr;
}

WCHAR* SystemGetPathFromMask(Params* params, void* context)
{
    const std::u16string mask = PathParam(params, u"path", context);
    const bool onlyFolders = Bool(false, params, u"onlyFolders", context);
    const bool subFolders = Bool(false, params, u"subFolders", context);
    // A std::u16string, because it holds NULs between the paths and is passed on with its length;
    // as a plain pointer it would end after the first path. An empty mask or no match leaves it
    // empty.
    std::u16string list;
    if (!mask.empty()) {
        CKvPointerArray found(true);
        FindFilesByMask(mask.c_str(), nullptr, &found, onlyFolders, subFolders);
        for (INT i = 0; i < found.GetCount(); ++i) {
            // The 2 in the bound below counts this path's NUL and the one closing the list. With
            // 3900 units collected, a path of 98 makes 4000 units or 8000 bytes and still fits;
            // one of 99 does not.
            const std::u16string_view path(static_cast<const WCHAR*>(found.GetAt(i, true)));
            // Whole paths only: one that does not fit ends the list.
            if ((list.size() + path.size() + 2) * sizeof(WCHAR) > kPathListBytes)
                break;
            list += path;
            list += u'\0';
        }
    }
    // The paths, each ended by a NUL, then the empty text (the copy's terminator) ending the list.
    return NewText(list);
}

// The third column names the parameters a handler reads, with "arg*" for a numbered series; keep
// it in step with the handler. Two handlers appear under two names each: SystemOpenFile and
// WriteMonitorFile.
constexpr ActionRow kSystemRows[] = {
    {u"SystemIsWindowsNT", SystemIsWindowsNT, u""},
    {u"SystemIsWindowsXP", SystemIsWindowsXP, u""},
    {u"SystemIsQuicklaunch", SystemIsQuicklaunch, u""},
    {u"SystemIsAdmin", SystemIsAdmin, u"key where"},
    {u"SystemSelectFolder", SystemSelectFolder, u"parent title folder"},
    {u"SystemCopyFile", SystemCopyFile, u"from to failIfExists"},
    {u"SystemRegisterDLL", SystemRegisterDLL, u"dll"},
    {u"SystemRegistryRead", SystemRegistryRead, u"key where name length"},
    {u"SystemRegistryWrite", SystemRegistryWrite, u"key where name value"},
    {u"SystemGetFilesSize", SystemGetFilesSize, u"filesList format rootDir"},
    {u"SystemGetDriveFreeSpace", SystemGetDriveFreeSpace, u"drive format"},
    {u"SystemCreateLink", SystemCreateLink,
        u"shortcutFile workingDir link description arguments icon"},
    {u"SystemGetPathForAlias", SystemGetPathForAlias, u"shortcutFile"},
    {u"SystemSetKeyboardLayout", SystemSetKeyboardLayout, u"lang subLang device"},
    {u"SystemOpenFile", SystemOpenFile, u"fileName"},
    {u"OpenFile", SystemOpenFile, u"fileName"},
    {u"SystemWriteFile", SystemWriteFile, u"fileName content"},
    {u"SystemFileExist", SystemFileExist, u"fileName"},
    {u"SystemProcessRunning", SystemProcessRunning, u"process"},
    {u"SystemRunCommand", SystemRunCommand, u"executable workingDir show wait arg*"},
    {u"SystemExpandString", SystemExpandString, u"string"},
    {u"WriteMonitorFile", WriteMonitorFile, u"dest"},
    {u"SystemWriteMonitorFile", WriteMonitorFile, u"dest"},
    {u"SystemGetPathFromMask", SystemGetPathFromMask, u"path onlyFolders subFolders"},
};

} // namespace

void RegisterSystemActions(CKvAppSI& script)
{
    RegisterRows(script, kSystemRows);
}
