/*
 * Replaces folder aliases written as "#name;" in paths and texts with the folders they stand for.
 * ResolveAlias is the centre: it splits off a leading part, hands configuration names to the
 * script object and looks up the others through FolderOf, which draws on the registry, the system
 * directory and the script's folder. An empty string means that no folder was found, and callers
 * treat it differently: ExpandPath empties the whole path, while ExpandStringAliases leaves the
 * alias as written. Folders read from the registry count only when IsAbsolutePath accepts them.
 */
#include "framework/system/FolderAliases.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/KvAlloc.h"
#include "framework/system/RegistryOps.h"
#include "platform/base/Utf.h"
#include "platform/base/WideString.h"
#include "platform/fs/FileApi.h"
#include "platform/sysinfo/SystemFolder.h"

#include <array>
#include <string>
#include <string_view>

namespace {

// Lengths here are in UTF-16 units with the terminator, while RegReadValue is given bytes, hence
// the sizeof at its calls.
constexpr INT kValueUnits = 260;
constexpr INT kVersionUnits = 128;
constexpr std::u16string_view kShellFolders
    = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr std::u16string_view kCurrentVersion = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr std::u16string_view kFirefox = u"SOFTWARE\\Mozilla\\Mozilla Firefox";

// The key path of a pattern with its "%d" replaced by the version.
std::u16string KeyForVersion(std::u16string_view pattern, int version)
{
    std::u16string key(pattern);
    // Only the first "%d" is replaced; a pattern without one gives the same key for each version.
    const std::size_t at = key.find(u"%d");
    if (at != std::u16string::npos)
        key.replace(at, 2, Utf8ToWide(std::to_string(version)));
    return key;
}

bool EndsWithSeparator(std::u16string_view text)
{
    return !text.empty() && (text.back() == u'\\' || text.back() == u'/');
}

void AppendFolder(std::u16string& folder, std::u16string_view name)
{
    // An empty folder would come out as "\name", so callers test for empty first.
    if (!EndsWithSeparator(folder))
        folder += u'\\';
    folder += name;
}

// A text value; empty when missing or when it is no absolute folder.
std::u16string ReadFolder(HKEY root, std::u16string_view key, const WCHAR* value)
{
    WCHAR buffer[kValueUnits];
    const std::u16string keyText(key);
    if (!RegReadValue(root, keyText.c_str(), value, buffer, sizeof buffer))
        return {};
    return IsAbsolutePath(buffer) ? std::u16string(buffer) : std::u16string();
}

std::u16string ReadText(HKEY root, std::u16string_view key, const WCHAR* value, INT units)
{
    std::u16string buffer(static_cast<std::size_t>(units), u'\0');
    const std::u16string keyText(key);
    if (!RegReadValue(root, keyText.c_str(), value, buffer.data(), units * sizeof(WCHAR)))
        return {};
    // The string was created at full length and filled with zeros; cutting it at the terminator
    // keeps those zeros out of the key path FirefoxFolder builds from it.
    buffer.resize(WideLength(buffer.c_str()));
    return buffer;
}

std::u16string Versioned(const WCHAR* pattern)
{
    WCHAR buffer[kValueUnits];
    RegReadVersionedString(pattern, buffer, kValueUnits);
    return IsAbsolutePath(buffer) ? std::u16string(buffer) : std::u16string();
}

std::u16string FirefoxFolder(const WCHAR* value)
{
    // The lookup takes two reads: the CurrentVersion value names the subkey that holds the folder,
    // so without it there is nothing more to ask for.
    const std::u16string version
        = ReadText(HKEY_LOCAL_MACHINE, kFirefox, u"CurrentVersion", kVersionUnits);
    if (version.empty())
        return {};
    std::u16string key(kFirefox);
    key += u'\\';
    key += version;
    key += u"\\Main";
    return ReadFolder(HKEY_LOCAL_MACHINE, key, value);
}

// Names are compared exactly here. FolderOf matches without regard to case and then passes on its
// own spelling, so a new name must be written alike in both places.
std::u16string ToolFolder(std::u16string_view name)
{
    if (name == u"MSSTART") {
        WCHAR buffer[kValueUnits];
        GetWordStartupFolder(buffer, kValueUnits);
        return buffer;
    }
    if (name == u"AcrobatReader")
        return Versioned(u"SOFTWARE\\Adobe\\Acrobat Reader\\%d.0\\InstallPath");
    if (name == u"Acrobat")
        return Versioned(u"SOFTWARE\\Adobe\\Adobe Acrobat\\%d.0\\InstallPath");
    if (name == u"OpenOfficeUNOPath") {
        constexpr std::u16string_view key = u"SOFTWARE\\OpenOffice.org\\UNO\\InstallPath";
        std::u16string folder = ReadFolder(HKEY_CURRENT_USER, key, nullptr);
        // The user's own entry wins over the one for the whole machine.
        return folder.empty() ? ReadFolder(HKEY_LOCAL_MACHINE, key, nullptr) : folder;
    }
    if (name == u"FIREFOX")
        return FirefoxFolder(u"PathToExe");
    if (name == u"FIREFOXDIR")
        return FirefoxFolder(u"Install Directory");
    return {};
}

struct ShellFolderAlias {
    std::u16string_view alias;
    // Selects HKEY_LOCAL_MACHINE instead of HKEY_CURRENT_USER as the root under which value is
    // read.
    bool machine;
    const WCHAR* value;
};

constexpr std::array kShellFolderAliases = {
    ShellFolderAlias {u"desktop", false, u"Desktop"},
    ShellFolderAlias {u"desktop_all", true, u"Common Desktop"},
    ShellFolderAlias {u"user", false, u"Programs"},
    ShellFolderAlias {u"user_all", true, u"Common Programs"},
    ShellFolderAlias {u"user_appdata", false, u"AppData"},
    ShellFolderAlias {u"start", false, u"Start Menu"},
    ShellFolderAlias {u"start_all", true, u"Common Start Menu"},
    ShellFolderAlias {u"startup", false, u"Startup"},
    ShellFolderAlias {u"#startup_all", true, u"Common Startup"},
    ShellFolderAlias {u"personal", false, u"Personal"},
    ShellFolderAlias {u"FONTS", false, u"Fonts"},
};

bool SameAlias(std::u16string_view a, std::u16string_view b)
{
    // The views need not end in a terminator, which _wcsicmp relies on, so both are copied into
    // strings first.
    const std::u16string left(a);
    const std::u16string right(b);
    return _wcsicmp(left.c_str(), right.c_str()) == 0;
}

// The folder of an alias without prefix; empty when it has none.
std::u16string FolderOf(std::u16string_view alias)
{
    for (const ShellFolderAlias& entry : kShellFolderAliases) {
        if (SameAlias(alias, entry.alias))
            return ReadFolder(
                entry.machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER, kShellFolders, entry.value);
    }
    if (SameAlias(alias, u"quicklaunch")) {
        // Built on another alias through a nested call. The rest is appended only when that base
        // was found; otherwise a path without its beginning would pass for a folder.
        std::u16string folder = FolderOf(u"user_appdata");
        if (!folder.empty())
            AppendFolder(folder, u"Microsoft\\Internet Explorer\\Quick Launch");
        return folder;
    }
    if (SameAlias(alias, u"ProgramFiles"))
        return ReadFolder(HKEY_LOCAL_MACHINE, kCurrentVersion, u"ProgramFilesDir");
    if (SameAlias(alias, u"CommonFiles"))
        return ReadFolder(HKEY_LOCAL_MACHINE, kCurrentVersion, u"CommonFilesDir");
    if (SameAlias(alias, u"MSPROOF")) {
        std::u16string folder = FolderOf(u"CommonFiles");
        if (!folder.empty())
            AppendFolder(folder, u"Microsoft Shared\\Proof");
        return folder;
    }
    if (SameAlias(alias, u"SYSTEM")) {
        WCHAR buffer[kValueUnits];
        const UINT length = GetSystemDirectoryW(buffer, kValueUnits);
        // GetSystemDirectoryW returns the length without terminator on success, the size needed
        // when the buffer is too small, and 0 on failure. The two tests let only the first case
        // through.
        return length > 0 && length < kValueUnits ? std::u16string(buffer, length)
                                                  : std::u16string();
    }
    if (SameAlias(alias, u"AppDir")) {
        const CKvAppSI* script = CKvAppSI::Get();
        return script && IsAbsolutePath(script->m_exeFolder.c_str()) ? script->m_exeFolder
                                                                     : std::u16string();
    }
    for (const std::u16string_view tool : {u"MSSTART", u"AcrobatReader", u"Acrobat",
             u"OpenOfficeUNOPath", u"FIREFOX", u"FIREFOXDIR"}) {
        if (SameAlias(alias, tool))
            return ToolFolder(tool);
    }
    return {};
}

bool IsConfigurationMacro(std::u16string_view alias)
{
    const auto startsWith = [&](std::u16string_view prefix) {
        // Case is ignored, so "app_data" counts as a configuration name, while "AppDir" lacks the
        // underscore and goes to FolderOf.
        return alias.size() >= prefix.size() && SameAlias(alias.substr(0, prefix.size()), prefix);
    };
    return startsWith(u"App_") || startsWith(u"CONF_") || startsWith(u"LOC_");
}

// The folder of an alias with its prefix kept; empty when the alias resolves to nothing.
std::u16string ResolveAlias(std::u16string_view alias, INT size)
{
    // The first backslash is preferred, and a slash is looked for only without one. "x\desktop" is
    // split into the prefix "x\" and the alias "desktop". The prefix returns in front of the
    // folder, or is dropped when no folder is found.
    std::size_t split = alias.find(u'\\');
    if (split == std::u16string_view::npos)
        split = alias.find(u'/');
    std::u16string prefix;
    if (split != std::u16string_view::npos) {
        prefix = alias.substr(0, split + 1);
        alias.remove_prefix(split + 1);
    }
    std::u16string folder;
    if (IsConfigurationMacro(alias)) {
        CKvAppSI* script = CKvAppSI::Get();
        if (script && size > 0) {
            std::u16string buffer(static_cast<std::size_t>(size), u'\0');
            const std::u16string name(alias);
            script->ResolveConfMacro(name.c_str(), buffer.data(), size);
            // The size bounds the macro's own value. The prefix is added later and can make the
            // total longer, so CopyWhole checks again where a caller's buffer is filled.
            buffer.resize(WideLength(buffer.c_str()));
            folder = std::move(buffer);
        }
    } else {
        folder = FolderOf(alias);
    }
    return folder.empty() ? std::u16string() : prefix + folder;
}

// Copies text into buffer when it fits with its terminator; else leaves the buffer empty.
bool CopyWhole(std::u16string_view text, WCHAR* buffer, INT size)
{
    if (!buffer || size <= 0)
        return false;
    // All or nothing: 259 units fit a buffer of 260, but 260 do not, and a shortened path could
    // name another folder. The buffer is cleared before the copy, so text must not point into it.
    buffer[0] = 0;
    if (text.size() >= static_cast<std::size_t>(size))
        return false;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return true;
}

} // namespace

// The alias comes bare, without "#" and ";". All size units are overwritten with zeros, so size
// must not exceed the real buffer.
void GetFolderForAlias(const WCHAR* alias, WCHAR* buffer, INT size)
{
    if (!buffer || size <= 0)
        return;
    std::fill_n(buffer, size, u'\0');
    if (alias)
        CopyWhole(ResolveAlias(alias, size), buffer, size);
}

// Rewrites path in place and returns the same pointer; size is the room in the buffer, not the
// length of the text. Only the first alias is expanded. The path ends up empty when the alias
// resolves to nothing or the result does not fit.
WCHAR* ExpandPath(INT size, WCHAR* path)
{
    if (!path || size <= 0)
        return path;
    std::u16string text(WideView(path));
    if (text.size() >= 2 && text[0] == u'.' && (text[1] == u'/' || text[1] == u'\\')) {
        std::size_t rest = 2;
        while (rest < text.size() && text[rest] == u'\\')
            ++rest;
        const CKvAppSI* script = CKvAppSI::Get();
        // No separator is put between the two parts, so m_workingFolder has to bring its own. For
        // ".\a.txt" rest is 2 and "a.txt" is appended; without a script object the text just loses
        // its ".\".
        text = (script ? script->m_workingFolder : std::u16string()) + text.substr(rest);
    }
    const std::size_t hash = text.find(u'#');
    if (hash != std::u16string::npos) {
        // A semicolon after the "#" ends the alias; only without one does the first backslash end
        // it, or failing that the first slash. With none of them the alias runs to the end of the
        // text.
        std::size_t end = text.find(u';', hash + 1);
        bool separatorEnds = false;
        if (end == std::u16string::npos) {
            end = text.find(u'\\', hash + 1);
            if (end == std::u16string::npos)
                end = text.find(u'/', hash + 1);
            separatorEnds = end != std::u16string::npos;
        }
        const std::u16string alias
            = text.substr(hash + 1, end == std::u16string::npos ? end : end - hash - 1);
        std::u16string folder = ResolveAlias(alias, kValueUnits);
        if (folder.empty()) {
            path[0] = 0;
            return path;
        }
        // The end mark is dropped with the alias. For "#desktop\a.txt" end is 8 and rest is
        // "a.txt", so the backslash has to be put back: the folder "C:\D" leads to "C:\D\a.txt".
        // After ";" nothing is inserted.
        std::u16string rest = end == std::u16string::npos ? std::u16string() : text.substr(end + 1);
        // A separator that ended the alias still separates the folder from the rest.
        if (separatorEnds && !rest.empty() && !EndsWithSeparator(folder))
            folder += text[end];
        // Keeps a folder such as "C:\" followed by "\a.txt" from giving a doubled separator.
        if (EndsWithSeparator(folder) && !rest.empty() && (rest[0] == u'\\' || rest[0] == u'/'))
            folder.pop_back();
        text = text.substr(0, hash) + folder + rest;
    }
    CopyWhole(text, path, size);
    return path;
}

// Goes through the whole text rather than stopping at one alias, and accepts only ";" as the end
// of an alias. The input stays as it is; the result is a new text.
WCHAR* ExpandStringAliases(const WCHAR* text)
{
    if (!text)
        return nullptr;
    const std::u16string_view source(text);
    std::u16string result;
    std::size_t at = 0;
    while (at < source.size()) {
        const std::size_t hash = source.find(u'#', at);
        const std::size_t end
            = hash == std::u16string_view::npos ? hash : source.find(u';', hash + 1);
        // Without a further "#", or without a ";" after it, no alias can follow, so the remaining
        // text is copied as it stands.
        if (end == std::u16string_view::npos) {
            result += source.substr(at);
            break;
        }
        result += source.substr(at, hash - at);
        std::u16string folder = ResolveAlias(source.substr(hash + 1, end - hash - 1), kValueUnits);
        if (folder.empty()) {
            // An alias that resolves to nothing is put back with its "#" and ";", so ordinary text
            // that merely looks like one survives.
            result += source.substr(hash, end + 1 - hash);
        } else {
            // The unit after ";" decides about a closing backslash: "C:\" loses it before "\a" and
            // keeps it before "a".
            const char16_t next = end + 1 < source.size() ? source[end + 1] : u'\0';
            if (folder.back() == u'\\' && (next == u'\\' || next == u'/'))
                folder.pop_back();
            result += folder;
        }
        at = end + 1;
    }
    return KvDuplicateWide(result);
}

bool IsAbsolutePath(const WCHAR* path)
{
    if (!path || !*path)
        return false;
    const std::u16string_view text(path);
    if (text[0] == u'/' || text.starts_with(u"\\\\"))
        return true;
    // A drive counts only with a backslash after the colon, so "C:\a" passes and "C:a" does not,
    // as it depends on the drive's current folder. The test below also accepts "://" at any place,
    // which lets URLs through.
    if (text.size() >= 3 && text[1] == u':' && text[2] == u'\\')
        return true;
    return text.find(u"://") != std::u16string_view::npos;
}

bool HasQuickLaunchFolder()
{
    WCHAR buffer[kValueUnits];
    GetFolderForAlias(u"quicklaunch", buffer, kValueUnits);
    // Tells only that the alias resolves, which rests on the registry; the folder itself is not
    // looked for on disk.
    return buffer[0] != 0;
}

void GetWordStartupFolder(WCHAR* buffer, INT size)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    constexpr std::array<std::u16string_view, 4> startupNames
        = {u"Startup", u"Spusteni", u"Starten", u"Po Spusteni"};
    // Versions are tried from the highest down, and the first with an answer ends the search. One
    // without PROGRAMDIR is skipped altogether. A Startup value is taken without a look at the
    // disk; otherwise the names above are tried in order below the program folder and must exist
    // as folders. With no answer the buffer stays empty.
    for (int version = 20; version >= 7; --version) {
        const std::u16string key
            = KeyForVersion(u"SOFTWARE\\Microsoft\\Office\\%d.0\\Word\\Options", version);
        std::u16string folder = ReadFolder(HKEY_CURRENT_USER, key, u"PROGRAMDIR");
        if (folder.empty())
            continue;
        if (!EndsWithSeparator(folder))
            folder += u'\\';
        const std::u16string startup = ReadFolder(HKEY_CURRENT_USER, key, u"Startup");
        if (!startup.empty()) {
            CopyWhole(startup, buffer, size);
            return;
        }
        // A version whose program folder has no startup folder lets an older one answer.
        for (const std::u16string_view name : startupNames) {
            const std::u16string candidate = folder + std::u16string(name);
            const DWORD attributes = GetFileAttributesW(candidate.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                CopyWhole(candidate, buffer, size);
                return;
            }
        }
    }
}

void RegReadVersionedString(const WCHAR* pattern, WCHAR* buffer, INT size)
{
    if (!buffer || size <= 0)
        return;
    buffer[0] = 0;
    if (!pattern)
        return;
    // The user's keys are searched through all versions before the machine's, so version 4 under
    // the user wins over 10 under the machine. An empty value counts as missing and the search
    // goes on.
    for (const HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        for (int version = 10; version >= 4; --version) {
            const std::u16string key = KeyForVersion(pattern, version);
            if (RegReadValue(root, key.c_str(), nullptr, buffer, size * sizeof(WCHAR))
                && buffer[0] != 0)
                return;
        }
    }
}

WCHAR* NormalizePathSlashes(WCHAR* path)
{
    // Each replacement keeps the length, so no buffer size is needed. A null path ends the loop at
    // once and is returned.
    for (WCHAR* at = path; at && *at; ++at) {
        if (*at == u'/')
            *at = u'\\';
    }
    return path;
}
