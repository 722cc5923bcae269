#include "platform/fs/ListingScope.h"

#include "platform/fs/FsInternal.h"
#include "platform/fs/NativePath.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

namespace {

thread_local FsListingScope::Listings* t_active = nullptr;

// A name folded to one case, as the lookups compare names.
std::string Folded(std::string_view name)
{
    std::string folded(name);
    for (char& c : folded)
        c = fsinternal::AsciiUpper(c);
    return folded;
}

// A name folded to one case for a lookup: in place for a name of a folder entry's length (no
// allocation), on the heap for a longer one.
class FoldedName {
public:
    explicit FoldedName(std::string_view name)
    {
        if (name.size() > sizeof m_short) {
            m_long = Folded(name);
            m_view = m_long;
            return;
        }
        for (std::size_t i = 0; i < name.size(); ++i)
            m_short[i] = fsinternal::AsciiUpper(name[i]);
        m_view = std::string_view(m_short, name.size());
    }
    FoldedName(const FoldedName&) = delete;
    FoldedName& operator=(const FoldedName&) = delete;

    std::string_view View() const { return m_view; }

private:
    char m_short[256];
    std::string m_long;
    std::string_view m_view;
};

// A folder as the listings are keyed: "." for the current one, no '/' at the end but the root's.
std::string_view FolderKey(std::string_view folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    return folder.empty() ? std::string_view(".") : folder;
}

// The folder of a native path, as NativeParentFolder gives it, and its name.
std::string_view ParentOf(std::string_view nativePath)
{
    const std::size_t slash = nativePath.rfind('/');
    if (slash == std::string_view::npos)
        return ".";
    return slash == 0 ? std::string_view("/") : nativePath.substr(0, slash);
}

std::string_view NativeFileName(std::string_view nativePath)
{
    const std::size_t slash = nativePath.rfind('/');
    return slash == std::string_view::npos ? nativePath : nativePath.substr(slash + 1);
}

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

} // namespace

struct FsListingScope::Listings {
    // A folder's names folded to one case -> the names that fold so.
    using Names = std::map<std::string, std::set<std::string>, std::less<>>;
    struct Listing {
        Names names;
        bool read = false; // the folder was there to be read
    };
    std::map<std::string, Listing, std::less<>> folders;
    int reads = 0;
    Listings* outer = nullptr; // the enclosing scope's, told of changes too
    bool searchesListed = false; // folder searches take their names from the listings

    void NoteCreated(const std::string& path)
    {
        ForgetBeneath(path);
        if (Names* names = Cached(FolderKey(ParentOf(path)))) {
            const std::string name(NativeFileName(path));
            (*names)[Folded(name)].insert(name);
        }
    }

    void NoteRemoved(const std::string& path)
    {
        ForgetBeneath(path);
        if (Names* names = Cached(FolderKey(ParentOf(path)))) {
            const std::string name(NativeFileName(path));
            const auto found = names->find(FoldedName(name).View());
            if (found != names->end()) {
                found->second.erase(name);
                if (found->second.empty())
                    names->erase(found);
            }
        }
    }

    Names* Cached(std::string_view folder)
    {
        const auto found = folders.find(folder);
        return found == folders.end() ? nullptr : &found->second.names;
    }

    Listing& Read(std::string_view folder)
    {
        // An enclosing scope's listing serves too: every change is told to it as well. A folder
        // read now is kept by the outermost scope, so the next scope inside it takes it too.
        Listings* outermost = this;
        for (Listings* listings = this; listings; listings = listings->outer) {
            const auto found = listings->folders.find(folder);
            if (found != listings->folders.end())
                return found->second;
            outermost = listings;
        }
        Listing& listing = outermost->folders.emplace(folder, Listing {}).first->second;
        ++reads;
        const std::unique_ptr<DIR, DirCloser> dir(::opendir(std::string(folder).c_str()));
        if (!dir)
            return listing;
        listing.read = true;
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name(entry->d_name);
            if (name != "." && name != "..")
                listing.names[Folded(name)].emplace(name);
        }
        return listing;
    }

    Names& Listed(std::string_view folder) { return Read(folder).names; }

    // Listings of `path` and of every folder beneath it, which a removal or a new folder of that
    // name makes stale.
    void ForgetBeneath(const std::string& path)
    {
        for (auto it = folders.lower_bound(path);
             it != folders.end() && it->first.compare(0, path.size(), path) == 0;) {
            const bool beneath = it->first.size() == path.size() || it->first[path.size()] == '/';
            it = beneath ? folders.erase(it) : std::next(it);
        }
    }
};

FsListingScope::FsListingScope(Searches searches)
    : m_outer(t_active)
    , m_listings(std::make_unique<Listings>())
{
    m_listings->outer = m_outer;
    m_listings->searchesListed
        = searches == Searches::FromListings || (m_outer && m_outer->searchesListed);
    t_active = m_listings.get();
}

FsListingScope::~FsListingScope()
{
    t_active = m_outer;
}

int FsListingScope::FolderReads() const
{
    return m_listings->reads;
}

namespace fsinternal {

std::optional<std::string> ListedIgnoringCase(const std::string& folder, const std::string& name)
{
    if (!t_active)
        return std::nullopt;
    const FsListingScope::Listings::Names& names = t_active->Listed(FolderKey(folder));
    const auto found = names.find(FoldedName(name).View());
    if (found == names.end() || found->second.empty())
        return std::string();
    return *found->second.begin(); // the smallest, as a search of the folder answers
}

namespace {

// The names of a folder the active scope, or one enclosing it, has read; null without a scope
// or such a listing.
const FsListingScope::Listings::Names* ReadListing(std::string_view folder)
{
    const std::string_view key = FolderKey(folder);
    for (const FsListingScope::Listings* listings = t_active; listings;
         listings = listings->outer) {
        const auto found = listings->folders.find(key);
        if (found != listings->folders.end())
            return found->second.read ? &found->second.names : nullptr;
    }
    return nullptr;
}

} // namespace

bool VisitListedNamesToSearch(
    const std::string& folder, const std::function<void(const std::string&)>& visit)
{
    if (!t_active || !t_active->searchesListed)
        return false;
    const FsListingScope::Listings::Listing& listing = t_active->Read(FolderKey(folder));
    if (!listing.read)
        return false;
    for (const auto& [folded, same] : listing.names) {
        for (const std::string& name : same)
            visit(name);
    }
    return true;
}

bool ListingHasRead(const std::string& folder)
{
    return ReadListing(folder) != nullptr;
}

ListedName ListedNameOf(const std::string& nativePath)
{
    const FsListingScope::Listings::Names* listed = ReadListing(ParentOf(nativePath));
    if (!listed)
        return ListedName::Unknown;
    const FsListingScope::Listings::Names& names = *listed;
    const auto name = names.find(FoldedName(NativeFileName(nativePath)).View());
    return name == names.end() || name->second.empty() ? ListedName::Absent
                                                       : ListedName::Present;
}

bool ListedAbsentToListedSearches(const std::string& nativePath)
{
    return t_active && t_active->searchesListed
        && ListedNameOf(nativePath) == ListedName::Absent;
}

void ListingNoteCreated(const std::string& nativePath)
{
    const std::string path(FolderKey(nativePath));
    for (FsListingScope::Listings* listings = t_active; listings; listings = listings->outer)
        listings->NoteCreated(path);
}

void ListingNoteRemoved(const std::string& nativePath)
{
    const std::string path(FolderKey(nativePath));
    for (FsListingScope::Listings* listings = t_active; listings; listings = listings->outer)
        listings->NoteRemoved(path);
}

} // namespace fsinternal
