/*
 * Finds dictionary files by scanning folders and collects their names in NUL-separated lists held
 * in fixed buffers. DictScanFolder does the searching and DictListAppendName the shaping and
 * bounds check, and the other functions chain them by passing the position one scan returns to the
 * next, which overwrites the closing zero and carries on the same list. DictFindDirectionFiles
 * also merges what was found into the lists a set already has. The appending function does not
 * close a list, so whoever calls it must write the final zero.
 */
#include "engine/dict/InstalledFiles.h"

#include "engine/files/DataFile.h"
#include "engine/text/EngineText.h"
#include "engine/text/Wildcard.h"
#include "platform/fs/FileApi.h"

#include <cstring>
#include <string>

namespace {

// A mask's plain head: the ASCII letters, digits, '-' and '_' before its one '*' at the end
// ("en-de-" of "en-de-*"); empty for any other mask.
std::string PlainHead(const char* mask)
{
    const std::size_t length = std::strlen(mask);
    if (length < 2 || mask[length - 1] != '*')
        return {};
    for (std::size_t i = 0; i + 1 < length; ++i) {
        const char c = mask[i];
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '-' || c == '_';
        if (!plain)
            return {};
    }
    return std::string(mask, length - 1);
}

// The search path as UTF-16 in one buffer of the engine's path length; false when it does not
// fit (a cut path would list another folder). A mask's plain head goes into the search, so the
// folder search looks at the names that can match only (a search ignores case: it finds every
// name the mask takes, and the mask still judges each).
bool SearchPath(
    const char* folder, const char* mask, const char* suffix, char16_t (&wide)[kScanPathChars + 1])
{
    return DataFileWideName((std::string(folder) + PlainHead(mask) + "*" + suffix).c_str(), wide);
}

// A found name as engine text; false when it does not fit the engine's name buffer.
bool EncodeFoundName(const char16_t* wide, char (&name)[kScanNameSize])
{
    // The last byte of the buffer is held back for the zero. An encoder that returns the position
    // it was given has written nothing, which is taken as a full buffer.
    char* out = name;
    const char* end = name + kScanNameSize - 1;
    for (std::size_t i = 0; i < MAX_PATH && wide[i]; ++i) {
        char* next = TextEncodeChar(out, wide[i], end);
        if (next == out)
            return false;
        out = next;
    }
    *out = 0;
    return true;
}

// Compares bytes exactly, so names differing in case count as different. The list must already be
// closed by its empty name, or the walk runs past its end.
bool ListHolds(const char* list, const char* name)
{
    for (const char* item = list; *item; item += std::strlen(item) + 1) {
        if (std::strcmp(item, name) == 0)
            return true;
    }
    return false;
}

// Joins the languages without a separator: "en" and "de" with "-usr" give "ende-usr". A set with
// one language names it once, as in "en-usr".
std::string UserFileName(const char* source, const char* target, const char* suffix)
{
    std::string name = source;
    if (std::strcmp(source, target) != 0)
        name += target;
    return name + suffix;
}

// A name too long for the field leaves it empty instead of cut, as a cut name would refer to
// another file.
void CopyUserName(char (&out)[kSetSpecUserNameSize], const std::string& name)
{
    out[0] = 0;
    if (name.size() < sizeof out)
        std::memcpy(out, name.c_str(), name.size() + 1);
}

// The data files of the pair in every folder, "*" + name without extension.
int ScanPair(
    const char* source, const char* target, const char* folders, char*& position, const char* end)
{
    // The hyphen after the target ends the language code, so "en-de-*" does not take a name
    // beginning "en-deu-".
    const std::string mask = std::string(source) + "-" + target + "-*";
    int count = 0;
    for (const char* folder = folders; folder && *folder; folder += std::strlen(folder) + 1)
        position = DictScanFolder(
            position, &count, folder, mask.c_str(), kDataFileSuffix, '*', end, kListNameCutAtDot);
    return count;
}

} // namespace

// Shapes a copy of the name first and writes only once the whole entry is known to fit, so a
// refusal leaves the buffer as it was. `position` moves behind the entry's zero, ready for the
// next name.
bool DictListAppendName(
    char*& position, const char* end, const char* name, char kind, unsigned flags)
{
    if (!position || !name || position >= end)
        return false;
    std::string shaped = name;
    // The part up to the underscore goes first, so the hyphen is looked for only behind it:
    // "a-b_en-de" becomes "en-de" and then "en".
    if (flags & kListNameLanguagePart) {
        const std::size_t underscore = shaped.rfind('_');
        if (underscore != std::string::npos)
            shaped.erase(0, underscore + 1);
        const std::size_t hyphen = shaped.find('-');
        if (hyphen != std::string::npos)
            shaped.erase(hyphen);
    }
    if (flags & kListNameCutAtDot) {
        const std::size_t dot = shaped.find('.');
        if (dot != std::string::npos)
            shaped.erase(dot);
    }
    if (flags & kListNameLowerCase) {
        for (char& c : shaped) {
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
    }
    // Tested before the kind is added: with it, a nameless entry would look like a real one, and
    // without a kind it would end the list early.
    if (shaped.empty())
        return false;
    if (kind != 0)
        shaped.insert(shaped.begin(), kind);
    // The entry, its zero, and two bytes still free behind it for the list's end.
    if (shaped.size() + 1 + 2 > static_cast<std::size_t>(end - position))
        return false;
    std::memcpy(position, shaped.c_str(), shaped.size() + 1);
    position += shaped.size() + 1;
    return true;
}

// The list is closed before the other arguments are looked at, so each later return leaves a
// readable list, even if the search fails. An `out` already at `end` is returned untouched.
char* DictScanFolder(char* out, int* count, const char* folder, const char* mask,
    const char* suffix, char kind, const char* end, unsigned flags)
{
    if (!out || out >= end)
        return out;
    *out = 0;
    if (!folder || !mask || !suffix)
        return out;
    char16_t searchPath[kScanPathChars + 1];
    if (!SearchPath(folder, mask, suffix, searchPath))
        return out;
    const std::string fileMask = std::string(mask) + suffix;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(searchPath, &found);
    if (search == INVALID_HANDLE_VALUE)
        return out;
    // A `continue` in this loop goes to the FindNextFileW condition, so skipped names still
    // advance the search. A name too long for the remaining space is passed over too, and a
    // shorter one after it may still be listed.
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            continue;
        char name[kScanNameSize];
        if (!EncodeFoundName(found.cFileName, name) || !MatchFileMask(name, fileMask))
            continue;
        if (DictListAppendName(out, end, name, kind, flags) && count)
            ++*count;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    *out = 0;
    return out;
}

int DictFindPairFiles(
    const char* source, const char* target, const char* folders, char* out, std::size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    char* position = out;
    *position = 0;
    if (!source || !target)
        return 0;
    return ScanPair(source, target, folders, position, out + capacity);
}

// Rebuilds the direction's lists in local buffers, because the old lists are read while the new
// ones are written. Items already present keep their order and their place in `extra` or `files`;
// '*' items no longer found are dropped, and newly found names go to the end of `files`. The
// returned count is of files seen, so a name present in two folders counts twice though it is
// listed once.
int DictFindDirectionFiles(SetSpec& spec, int direction, const char* folders, unsigned flags)
{
    if (direction < 0 || direction > 1)
        return 0;
    // Direction 1 swaps the languages, which turns both the search masks and the user file names
    // round: "ende-usr" becomes "deen-usr".
    const char* source = direction == 0 ? spec.lang1 : spec.lang2;
    const char* target = direction == 0 ? spec.lang2 : spec.lang1;
    SetSpecDirection& lists = spec.directions[direction];

    char found[kSetSpecFilesSize * 2];
    char* position = found;
    const char* end = found + sizeof found;
    *position = 0;
    int count = 0;
    if (flags & kFindThisDirection)
        count += ScanPair(source, target, folders, position, end);
    if (flags & kFindReverseDirection)
        count += ScanPair(target, source, folders, position, end);

    // Items of other kinds (user dictionaries) are not in the data folders: they stay.
    auto keep = [&found](const char* item) { return item[0] != '*' || ListHolds(found, item); };
    char extra[kSetSpecExtraSize];
    char* extraEnd = extra;
    for (const char* item = lists.extra; *item; item += std::strlen(item) + 1) {
        // Kind 0 is passed because the items already carry their kind character.
        if (keep(item))
            DictListAppendName(extraEnd, extra + sizeof extra, item, 0, 0);
    }
    *extraEnd = 0;
    char files[kSetSpecFilesSize];
    char* filesEnd = files;
    for (const char* item = lists.files; *item; item += std::strlen(item) + 1) {
        if (keep(item))
            DictListAppendName(filesEnd, files + sizeof files, item, 0, 0);
    }
    *filesEnd = 0;
    // `files` is closed again after each item, since ListHolds reads it on the next pass. That
    // also keeps out a name found in several folders.
    for (const char* item = found; *item; item += std::strlen(item) + 1) {
        if (!ListHolds(files, item) && !ListHolds(extra, item))
            DictListAppendName(filesEnd, files + sizeof files, item, 0, 0);
        *filesEnd = 0;
    }
    std::memcpy(lists.files, files, sizeof files);
    std::memcpy(lists.extra, extra, sizeof extra);
    CopyUserName(lists.userDictionary, UserFileName(source, target, "-usr"));
    CopyUserName(lists.userRelations, UserFileName(source, target, "-rel"));
    return count;
}

int DictFindSetFiles(SetSpec& spec, const char* folders, unsigned flags)
{
    int count = DictFindDirectionFiles(spec, 0, folders, flags);
    // With equal languages the second direction would search for the same pair again, so its lists
    // are left alone.
    if (std::strcmp(spec.lang1, spec.lang2) != 0)
        count += DictFindDirectionFiles(spec, 1, folders, flags);
    return count;
}

int DictScanInstalled(const char* folders, const char* userFolder, char* out)
{
    if (!out)
        return 0;
    char* position = out;
    const char* end = out + kInstalledListSize;
    *position = 0;
    int count = 0;
    for (const char* folder = folders; folder && *folder; folder += std::strlen(folder) + 1)
        position
            = DictScanFolder(position, &count, folder, "*", kSetDescriptionSuffix, '*', end, 0);
    // strcmp stops at the first zero of the folder list, so only the first data folder is
    // compared.
    const bool userIsFirstData = folders && userFolder && std::strcmp(folders, userFolder) == 0;
    if (userFolder && *userFolder && !userIsFirstData)
        position = DictScanFolder(
            position, &count, userFolder, "*", kUserDescriptionSuffix, '+', end, 0);
    return count;
}

int DictListInstalledLanguages(
    const char* folders, const char* userFolder, char* out, std::size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    *out = 0;
    char names[kInstalledListSize * 4];
    char* position = names;
    const char* end = names + sizeof names;
    *position = 0;
    for (const char* folder = folders; folder && *folder; folder += std::strlen(folder) + 1)
        position = DictScanFolder(position, nullptr, folder, "*", kDataFileSuffix, 0, end, 0);
    // The whole folder list is passed, but DictScanFolder reads it as one string and so sees just
    // its first folder.
    if (folders && *folders)
        position
            = DictScanFolder(position, nullptr, folders, "*", kUserDictionarySuffix, 0, end, 0);
    if (userFolder && *userFolder)
        position
            = DictScanFolder(position, nullptr, userFolder, "*", kUserDictionarySuffix, 0, end, 0);

    char* languages = out;
    int count = 0;
    // Only the start of a name counts: "en-de-a.lld" yields "en", and "de" appears only if another
    // name begins with it. Repeated file names need no care here, as each code is checked against
    // the output list before it is added.
    for (const char* name = names; *name; name += std::strlen(name) + 1) {
        if (std::strlen(name) < 2)
            continue;
        const char code[3] = {name[0], name[1], 0};
        if (ListHolds(out, code) || !DictListAppendName(languages, out + capacity, code, 0, 0))
            continue;
        *languages = 0;
        ++count;
    }
    return count;
}
