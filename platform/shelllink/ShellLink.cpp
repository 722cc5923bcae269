/*
 * Writes desktop entries for shell links. A save derives the entry's path from the link's name,
 * clears leftovers of dead writers, builds the full text in memory, writes it to a temporary in
 * the same folder and renames that over the entry. Text passes through up to two layers of
 * escaping, first for Exec arguments and then for entry values. The temporary's name carries the
 * writer's process id, which is how a later save recognises leftovers.
 */
#include "platform/shelllink/ShellLink.h"

#include "platform/base/UniqueFd.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/fs/NativePath.h"
#include "platform/proc/CommandLine.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Keeps temporaries apart when several saves run in one process, also on different threads.
std::atomic<unsigned> g_counter {0};

// The suffix must be given in lower case, since only the text is folded, and only for A to Z.
bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix)
{
    if (text.size() < suffix.size())
        return false;
    for (std::size_t index = 0; index < suffix.size(); ++index) {
        char16_t c = text[text.size() - suffix.size() + index];
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != suffix[index])
            return false;
    }
    return true;
}

// A path without a native form is used as plain UTF-8 instead of failing the save.
std::string Native(std::u16string_view path)
{
    std::optional<std::string> native = NativePath(path);
    return native ? *native : WideToUtf8(path);
}

// One argument of Exec: quoted when it holds a reserved character, with '"', '`', '$' and '\'
// escaped inside the quotes; '%' doubled in any case (a single one starts a field code).
std::string ExecArgument(const std::string& argument)
{
    constexpr std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string text;
    // An empty argument needs quotes too, or it would vanish from the command line. For example,
    // 50% becomes 50%% without quotes, and a\b becomes "a\\b" with them.
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string::npos;
    if (quote)
        text += '"';
    for (const char c : argument) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\'))
            text += '\\';
        text += c;
        if (c == '%')
            text += '%';
    }
    if (quote)
        text += '"';
    return text;
}

// A value as an entry stores it: backslashes doubled (the escape character of every value).
std::string EntryValue(const std::string& value)
{
    std::string text;
    for (const char c : value) {
        text += c;
        if (c == '\\')
            text += '\\';
    }
    return text;
}

std::string FileUrl(const std::string& path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    // The unsigned type matters: a negative char would break isalnum and the index into hex. Byte
    // 0xC3 gives %C3, and a space gives %20.
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

// Folders usually carry the execute bit as well, so the regular file test is what keeps them from
// becoming launchers.
bool IsProgram(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode)
        && ::access(path.c_str(), X_OK) == 0;
}

std::string EntryText(std::u16string_view entryPath, const ShellLinkSpec& spec)
{
    std::u16string name(PathFileName(entryPath));
    // Relies on the path coming from ShellLinkEntryPath, which guarantees the ending; a shorter
    // name would make the size wrap. Tools.desktop gives the name Tools.
    name.resize(name.size() - std::u16string_view(u".desktop").size());
    std::string text = "[Desktop Entry]\nVersion=1.0\n";
    const std::string target = Native(spec.target);
    const bool program = !spec.target.empty() && IsProgram(target);
    text += program ? "Type=Application\n" : "Type=Link\n";
    text += "Name=" + EntryValue(WideToUtf8(name)) + "\n";
    if (ShellLinkFieldValid(spec.description) && !spec.description.empty())
        text += "Comment=" + EntryValue(WideToUtf8(spec.description)) + "\n";
    if (ShellLinkFieldValid(spec.iconFile) && !spec.iconFile.empty())
        text += "Icon=" + EntryValue(Native(spec.iconFile)) + "\n";
    if (program) {
        std::string exec = ExecArgument(target);
        if (ShellLinkFieldValid(spec.arguments)) {
            // The arguments are a command line without its program.
            std::vector<std::u16string> arguments = SplitCommandLine(u"x " + spec.arguments);
            // Starts at 1 to skip the "x" put in as the program name.
            for (std::size_t index = 1; index < arguments.size(); ++index) {
                exec += ' ';
                exec += ExecArgument(WideToUtf8(arguments[index]));
            }
        }
        // The value escaping goes over the finished command, because a reader undoes it first. The
        // argument a\b is "a\\b" after quoting and "a\\\\b" in the file.
        text += "Exec=" + EntryValue(exec) + "\n";
        if (ShellLinkFieldValid(spec.workingFolder) && !spec.workingFolder.empty())
            text += "Path=" + EntryValue(Native(spec.workingFolder)) + "\n";
    } else if (ShellLinkFieldValid(spec.target)) {
        text += "URL=" + EntryValue(FileUrl(target)) + "\n";
    }
    return text;
}

// The hidden temporary's name before its process id: ".<entry file>.tmp-".
std::string TemporaryPrefix(const std::string& entry)
{
    const std::size_t slash = entry.rfind('/');
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the folder part is empty.
    // /d/a.desktop gives /d/.a.desktop.tmp-.
    return entry.substr(0, slash + 1) + "." + entry.substr(slash + 1) + ".tmp-";
}

} // namespace

bool ShellLinkFieldValid(std::u16string_view text)
{
    // The literal passed to find_first_of ends at its own terminator, so NUL needs a search of its
    // own. An empty text is valid, and callers test for it separately.
    return text.find_first_of(u"\r\n") == std::u16string_view::npos
        && text.find(u'\0') == std::u16string_view::npos;
}

std::u16string ShellLinkEntryPath(std::u16string_view linkFile)
{
    std::u16string path(linkFile);
    // The two steps also cover mixed names: Tool.LNK and Tool both give Tool.desktop, and
    // a.desktop.lnk gives a.desktop.
    if (EndsWithIgnoringCase(path, u".lnk"))
        path.resize(path.size() - 4);
    if (!EndsWithIgnoringCase(path, u".desktop"))
        path += u".desktop";
    return path;
}

void ShellLinkRemoveStaleTemporaries(std::u16string_view linkFile)
{
    const std::optional<std::string> entry = NativePath(ShellLinkEntryPath(linkFile));
    if (!entry)
        return;
    const std::string prefix = TemporaryPrefix(*entry);
    const std::size_t slash = prefix.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : prefix.substr(0, slash);
    const std::string start = prefix.substr(slash + 1);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    std::vector<std::string> stale;
    while (const dirent* item = ::readdir(listing)) {
        const std::string name = item->d_name;
        if (name.compare(0, start.size(), start) != 0)
            continue;
        // "<pid>-<count>": a writer whose process is gone never finishes its file.
        char* end = nullptr;
        // The prefix ends right before the process id, so 812-3 gives 812 and leaves end at the
        // dash.
        const long pid = std::strtol(name.c_str() + start.size(), &end, 10);
        // Signal 0 only asks whether the process exists. Only ESRCH means it is gone; a refusal
        // for lack of rights means it is alive. Zero and negative numbers would address process
        // groups, so they are ruled out first.
        if (pid > 0 && *end == '-' && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            stale.push_back(folder + "/" + name);
    }
    ::closedir(listing);
    // The files are removed after the listing is closed, so the folder does not change while it is
    // being read.
    for (const std::string& path : stale)
        ::unlink(path.c_str());
}

BOOL ShellLinkSave(std::u16string_view linkFile, const ShellLinkSpec& spec)
{
    if (linkFile.empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string entryPath = ShellLinkEntryPath(linkFile);
    const std::optional<std::string> native = NativePath(entryPath);
    if (!native)
        return FALSE;
    ShellLinkRemoveStaleTemporaries(linkFile);
    const std::string text = EntryText(entryPath, spec);
    // The process id and the counter make the name unique among running writers, for example
    // .a.desktop.tmp-812-0.
    const std::string temporary = TemporaryPrefix(*native) + std::to_string(::getpid()) + "-"
        + std::to_string(g_counter.fetch_add(1));
    // O_EXCL refuses a name that already exists, so another file is never overwritten here.
    UniqueFd file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0755));
    if (!file.Valid()) {
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A short write counts as a failure; the rest is not retried.
    bool written
        = ::write(file.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // The mode given to open is reduced by the umask, so it is set again: 077 would leave 0700.
    // The sync comes before the rename so that the entry's name does not point to data not yet on
    // disk.
    written = written && ::fchmod(file.Get(), 0755) == 0 && ::fsync(file.Get()) == 0;
    // Close stands first so that it runs even after a failed write; its own error also fails the
    // save.
    written = file.Close() == 0 && written;
    // The rename stays within one folder and replaces an older entry in one step, so readers see
    // either the old or the new entry. On failure the temporary is removed and the old entry
    // stays.
    if (!written || ::rename(temporary.c_str(), native->c_str()) != 0) {
        ::unlink(temporary.c_str());
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    return TRUE;
}
