/*
 * Edits and splits paths and escapes text, with shared templates serving the wide and narrow forms
 * of the path functions. The append and undouble functions change the caller's buffer, the parent
 * and escape functions return new copies, and the split fills buffers that the caller provides.
 */
#include "framework/base/PathText.h"

#include "framework/base/KvAlloc.h"
#include "framework/base/TextCopies.h"

#include <string>
#include <string_view>

namespace {

template <typename Char> std::size_t Length(const Char* text)
{
    return text ? std::char_traits<Char>::length(text) : 0;
}

// Returns true only when a backslash was added. A null or empty path is left alone, so it does not
// turn into a path to the root.
template <typename Char> bool AppendBackslash(Char* path)
{
    const std::size_t length = Length(path);
    if (length == 0 || path[length - 1] == Char('\\') || path[length - 1] == Char('/'))
        return false;
    path[length] = Char('\\');
    path[length + 1] = 0;
    return true;
}

// The path separators: '\\', and the native '/'.
template <typename Char> std::basic_string_view<Char> Separators()
{
    static constexpr Char separators[] = {Char('\\'), Char('/'), Char(0)};
    return separators;
}

template <typename Char> std::size_t LastSeparator(std::basic_string_view<Char> path)
{
    return path.find_last_of(Separators<Char>());
}

template <typename Char>
void SplitUncPath(const Char* path, Char* server, Char* share, Char* folder, Char* name, INT size)
{
    if (!path)
        return;
    const std::basic_string_view<Char> text(path);
    const std::basic_string_view<Char> separators = Separators<Char>();
    if (text.size() < 2 || separators.find(text[0]) == separators.npos
        || separators.find(text[1]) == separators.npos)
        return;
    std::basic_string_view<Char> rest = text.substr(2);
    // Each call removes one part and its separator from rest, so the calls must run in the order
    // server, share. When no separator is left, the part is all of rest, and later calls yield
    // empty parts.
    auto take = [&rest, separators]() {
        const std::size_t cut = rest.find_first_of(separators);
        const std::basic_string_view<Char> part = rest.substr(0, cut);
        rest = cut == rest.npos ? std::basic_string_view<Char>() : rest.substr(cut + 1);
        return part;
    };
    CopyBounded(server, take(), size);
    CopyBounded(share, take(), size);
    // The last separator divides what remains: for "//srv/pub/a/b/c.txt" rest is now "a/b/c.txt",
    // giving folder "a/b" and name "c.txt". Without a separator the remainder counts as the folder
    // and the name is empty, as in "//srv/pub/a".
    const std::size_t cut = LastSeparator(rest);
    const std::basic_string_view<Char> folderPart = cut == rest.npos ? rest : rest.substr(0, cut);
    const std::basic_string_view<Char> namePart
        = cut == rest.npos ? std::basic_string_view<Char>() : rest.substr(cut + 1);
    CopyBounded(folder, folderPart, size);
    CopyBounded(name, namePart, size);
}

// A new copy of text with a '\\' before every `escaped` unit; nullptr for nullptr.
WCHAR* CopyWithBackslashBefore(const WCHAR* text, WCHAR escaped)
{
    if (!text)
        return nullptr;
    std::u16string result;
    for (const WCHAR unit : std::u16string_view(text)) {
        // "C:" becomes "C\:" when the colon is escaped; when the backslash itself is the escaped
        // unit, each one comes out doubled.
        if (unit == escaped)
            result += u'\\';
        result += unit;
    }
    return KvDuplicateWide(result);
}

} // namespace

bool AppendBackslashW(WCHAR* path)
{
    return AppendBackslash(path);
}

bool AppendBackslashA(char* path)
{
    return AppendBackslash(path);
}

WCHAR* GetParentFolderW(const WCHAR* path)
{
    const std::u16string_view text = WideView(path);
    const std::size_t cut = LastSeparator(text);
    // A path without a separator gives a new empty text, not nullptr, so the caller still has
    // something to free. "a\b\" gives "a\b", since only the trailing separator is cut.
    return KvDuplicateWide(cut == text.npos ? std::u16string_view() : text.substr(0, cut));
}

char* GetParentFolderA(const char* path)
{
    const std::string_view text = path ? std::string_view(path) : std::string_view();
    const std::size_t cut = LastSeparator(text);
    return KvDuplicateNarrow(cut == text.npos ? std::string_view() : text.substr(0, cut));
}

void SplitUncPathW(
    const WCHAR* path, WCHAR* server, WCHAR* share, WCHAR* folder, WCHAR* name, INT size)
{
    SplitUncPath(path, server, share, folder, name, size);
}

void SplitUncPathA(const char* path, char* server, char* share, char* folder, char* name, INT size)
{
    SplitUncPath(path, server, share, folder, name, size);
}

WCHAR* EscapeColons(const WCHAR* text)
{
    return CopyWithBackslashBefore(text, u':');
}

WCHAR* DoubleBackslashes(const WCHAR* text)
{
    return CopyWithBackslashBefore(text, u'\\');
}

void UndoubleBackslashes(WCHAR* text)
{
    if (!text)
        return;
    // out never gets ahead of in, so writing into the same buffer does not destroy units still to
    // be read.
    WCHAR* out = text;
    for (const WCHAR* in = text; *in; ++in) {
        *out++ = *in;
        // Pairs are taken from the left, so three backslashes in a row become two. Reading in[1]
        // is within the text because in[0] is not the terminator.
        if (in[0] == u'\\' && in[1] == u'\\')
            ++in;
    }
    *out = 0;
}
