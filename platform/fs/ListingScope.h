#pragma once
// Folder listings kept for the length of one operation. A name that does not exist as written is
// looked up in its folder ignoring ASCII case, and that reads the whole folder: an operation that
// creates or renames many files in one folder (an installation of thousands of files) would read
// the folder once for every file. While an FsListingScope lives on a thread, the file calls of
// that thread read each folder they search at most once and keep its names; their own creations,
// renames and deletions (files, links and folders) keep those names current. A name another
// thread or process makes meanwhile is found when asked for in its exact case, as always, but not
// in another case until the scope ends. Scopes nest: a folder is read once for the outermost
// scope, and the scopes inside it, one after another, take its listing.

#include <memory>

class FsListingScope {
public:
    // Whether the folder searches (FindFirstFileW) of the scope's thread read the folder each
    // time, or take the names the scope has listed (reading the folder once for the scope). A
    // scope inside one whose searches take the listings does so too. For an operation that
    // reads only: a name another process makes meanwhile is not found by such a search, nor by
    // the scope's other file calls (opening, status) when its folder's listing lacks it in every
    // case: an optional file probed for in a listed folder costs no system call.
    enum class Searches { ReadFolder, FromListings };

    explicit FsListingScope(Searches searches = Searches::ReadFolder);
    ~FsListingScope();
    FsListingScope(const FsListingScope&) = delete;
    FsListingScope& operator=(const FsListingScope&) = delete;

    // How many folders this scope has read so far.
    int FolderReads() const;

    struct Listings;

private:
    Listings* m_outer;
    std::unique_ptr<Listings> m_listings;
};
