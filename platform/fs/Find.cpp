// Listing folders: FindFirstFileW, FindNextFileW, FindClose.

#include "platform/fs/FileApi.h"

#include "platform/base/Utf.h"
#include "platform/fs/FsInternal.h"
#include "platform/fs/NativePath.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// The results of one search, taken when it starts and sorted; each entry's attributes are read
// when it is handed out.
class FindObject final : public KernelObject {
public:
    FindObject(std::string folder, std::vector<std::string> names)
        : m_folder(std::move(folder))
        , m_names(std::move(names))
    {
    }

    // Fills the next entry that still exists; false when none is left.
    bool Next(WIN32_FIND_DATAW& data)
    {
        while (m_next < m_names.size()) {
            const std::string& name = m_names[m_next++];
            if (Fill(name, data))
                return true;
        }
        return false;
    }

private:
    bool Fill(const std::string& name, WIN32_FIND_DATAW& data) const
    {
        const std::string path
            = m_folder.empty() || m_folder.back() == '/' ? m_folder + name : m_folder + "/" + name;
        // The entry itself first: a link's target is looked at only for a link (a link that
        // leads nowhere keeps its own status).
        struct stat status { };
        if (::lstat(path.c_str(), &status) != 0)
            return false; // removed since the search started
        const bool isLink = S_ISLNK(status.st_mode);
        if (isLink) {
            struct stat target { };
            if (::stat(path.c_str(), &target) == 0)
                status = target;
        }
        const std::u16string wideName = Utf8ToWide(name);
        if (wideName.size() >= MAX_PATH)
            return false; // cannot be named through this interface
        data = WIN32_FIND_DATAW {};
        data.dwFileAttributes = fsinternal::AttributesFromMode(status.st_mode);
        if (isLink)
            data.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        data.ftCreationTime
            = fsinternal::FileTimeFromUnix(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
        data.ftLastAccessTime
            = fsinternal::FileTimeFromUnix(status.st_atim.tv_sec, status.st_atim.tv_nsec);
        data.ftLastWriteTime = data.ftCreationTime;
        if (!S_ISDIR(status.st_mode)) {
            const auto size = static_cast<std::uint64_t>(status.st_size);
            data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
            data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFF);
        }
        std::copy(wideName.begin(), wideName.end(), data.cFileName);
        return true;
    }

    std::string m_folder;
    std::vector<std::string> m_names;
    std::size_t m_next = 0;
};

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

bool IsDotName(std::u16string_view name)
{
    return name == u"." || name == u"..";
}

} // namespace

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findFileData)
{
    if (!fileName || !findFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string_view pattern(fileName);
    // The folder keeps its separator, so "C:\*" searches the root "C:\", not "C:".
    std::size_t nameStart = FindLastPathSeparator(pattern);
    nameStart = nameStart == std::u16string_view::npos ? 0 : nameStart + 1;
    if (nameStart == 0 && pattern.size() >= 2 && pattern[1] == u':')
        nameStart = 2; // "C:*.txt": the drive's root
    const std::u16string_view namePattern = pattern.substr(nameStart);
    const std::u16string folderText(
        nameStart == 0 ? std::u16string_view(u".") : pattern.substr(0, nameStart));
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::optional<std::string> folder = NativePath(folderText);
    if (!folder)
        return INVALID_HANDLE_VALUE;
    struct Match {
        std::u16string wide;
        std::string name;
    };
    std::vector<Match> matches;
    const fsinternal::WildcardPattern wildcard(namePattern);
    const auto consider = [&](const char* name) {
        std::u16string wide = Utf8ToWide(name);
        if (wildcard.Matches(wide))
            matches.push_back({std::move(wide), name});
    };
    // The names the thread's listing scope holds, when its searches take them: the folder is
    // read once for the scope, not once a search.
    bool dotsConsidered = false;
    const auto considerDots = [&] {
        if (!dotsConsidered) {
            consider(".");
            consider("..");
        }
        dotsConsidered = true;
    };
    if (fsinternal::VisitListedNamesToSearch(*folder, [&](const std::string& name) {
            considerDots(); // first, as a folder's reading gives them
            consider(name.c_str());
        })) {
        considerDots();
    } else {
        std::unique_ptr<DIR, DirCloser> dir(::opendir(folder->c_str()));
        if (!dir) {
            SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PATH_NOT_FOUND);
            return INVALID_HANDLE_VALUE;
        }
        while (const dirent* entry = ::readdir(dir.get()))
            consider(entry->d_name);
    }
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (IsDotName(a.wide) != IsDotName(b.wide))
            return IsDotName(a.wide);
        return fsinternal::NameLess(a.wide, b.wide);
    });
    std::vector<std::string> names;
    names.reserve(matches.size());
    for (Match& match : matches)
        names.push_back(std::move(match.name));

    auto search = std::make_shared<FindObject>(*folder, std::move(names));
    if (!search->Next(*findFileData)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(NO_ERROR);
    return HandleTableInsert(std::move(search));
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findFileData)
{
    const std::shared_ptr<FindObject> search = HandleTableLookupAs<FindObject>(findFile);
    if (!search)
        return FALSE;
    if (!findFileData) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!search->Next(*findFileData)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE findFile)
{
    if (!HandleTableLookupAs<FindObject>(findFile))
        return FALSE;
    return HandleTableRemove(findFile) ? TRUE : FALSE;
}
