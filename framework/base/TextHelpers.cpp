/*
 * Collects text helpers for UTF-16 and 8-bit strings: copies, encoding conversion, path splitting,
 * escaping, attribute reading, word lists, replacement and line ends. The templates in the unnamed
 * namespace do the work for both character widths, and the W and A functions only choose the type.
 * Word matching for attributes, yes words and MIME types runs through ListItemAt, so its rules
 * decide what they accept. Engine text depends on the installed EngineHooks and comes out empty
 * without them. Functions that return a new buffer leave it to the caller to free, while the
 * in-place ones rely on the caller's room.
 */
#include "framework/base/TextHelpers.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvMapStringToString.h"
#include "framework/base/EngineHooks.h"
#include "framework/base/KvAlloc.h"
#include "platform/base/CodePage.h"

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// Longest engine-text form of one UTF-16 unit (a "\uXXXX" escape), with room to spare.
constexpr std::size_t kMaxEngineCharBytes = 8;

UINT CodePageOf(INT encoding)
{
    return encoding == kEncodingUtf8 ? CP_UTF8 : CP_ACP;
}

// Measures with a null output buffer, then converts into a string of exactly that size. The
// INT_MAX / 4 limit leaves room for a UTF-8 result, at most three bytes per unit, to be counted in
// an int.
std::string EncodeCodePage(std::u16string_view text, UINT codePage)
{
    std::string result;
    if (text.empty() || text.size() > INT_MAX / 4)
        return result;
    const int length = static_cast<int>(text.size());
    const int needed
        = WideCharToMultiByte(codePage, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (needed <= 0)
        return result;
    result.resize(static_cast<std::size_t>(needed));
    const int written = WideCharToMultiByte(
        codePage, 0, text.data(), length, result.data(), needed, nullptr, nullptr);
    result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return result;
}

// Same measure-then-convert pattern as EncodeCodePage. Each failure ends in an empty string, so
// callers can't tell it from empty input.
std::u16string DecodeCodePage(std::string_view text, UINT codePage)
{
    std::u16string result;
    if (text.empty() || text.size() > INT_MAX)
        return result;
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(codePage, 0, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return result;
    result.resize(static_cast<std::size_t>(needed));
    const int written
        = MultiByteToWideChar(codePage, 0, text.data(), length, result.data(), needed);
    result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return result;
}

// Copies as many whole characters of text as fit before the terminator (a UTF-8 sequence is one
// character; in a single-byte code page every byte is).
void CopyWholeCharacters(std::string_view text, UINT codePage, char* destination, std::size_t size)
{
    const bool utf8 = codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8);
    std::size_t used = 0;
    while (used < text.size()) {
        const auto lead = static_cast<unsigned char>(text[used]);
        std::size_t length = !utf8 || lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        // A sequence broken off at the end of text counts only the bytes that are there, which
        // keeps used within text.size() for the memcpy.
        if (length > text.size() - used)
            length = text.size() - used;
        if (used + length > size - 1)
            break;
        used += length;
    }
    std::memcpy(destination, text.data(), used);
    destination[used] = 0;
}

std::u16string DecodeNarrow(std::string_view text, INT encoding)
{
    if (encoding != kEncodingEngine)
        return DecodeCodePage(text, CodePageOf(encoding));
    std::u16string result;
    const EngineHooks& hooks = GetEngineHooks();
    if (!hooks.toWide || text.empty())
        return result;
    // An engine character never decodes to more units than it has bytes.
    result.resize(text.size() + 1);
    std::string terminated(text);
    // The third argument is the end of the output buffer. The string was zero-filled by resize, so
    // the length taken next finds a terminator after the decoded units.
    hooks.toWide(terminated.c_str(), result.data(), result.data() + result.size());
    result.resize(std::char_traits<WCHAR>::length(result.c_str()));
    return result;
}

template <typename Char> std::size_t Length(const Char* text)
{
    return text ? std::char_traits<Char>::length(text) : 0;
}

// The buffer needs room for one more character beyond the terminator: for "C:\skin", of length 7,
// indexes 7 and 8 are written. Null or empty text, and a path that already ends in either
// separator, is left alone and gives false.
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
    // The closing zero lets the view be built from a plain pointer and end after the two
    // separators. Static storage keeps the returned view valid after the call.
    static constexpr Char separators[] = {Char('\\'), Char('/'), Char(0)};
    return separators;
}

template <typename Char> std::size_t LastSeparator(std::basic_string_view<Char> path)
{
    return path.find_last_of(Separators<Char>());
}

// size counts characters, terminator included, so at most size - 1 are copied. A null destination
// is skipped, which lets callers of SplitUncPath leave out parts they don't want.
template <typename Char>
void CopyBounded(Char* destination, std::basic_string_view<Char> source, INT size)
{
    if (!destination || size <= 0)
        return;
    const std::size_t count = source.size() < static_cast<std::size_t>(size)
        ? source.size()
        : static_cast<std::size_t>(size) - 1;
    if (count > 0)
        std::memcpy(destination, source.data(), count * sizeof(Char));
    destination[count] = 0;
}

// Splits "\\srv\share\dir\sub\a.txt" into "srv", "share", "dir\sub" and "a.txt". A path that
// doesn't start with two separators leaves all four buffers untouched, so callers should
// initialise them. The one size applies to every buffer.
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
    // Each call cuts the next part off the front of rest, so server must be taken before share.
    // Once rest is used up, further parts come out empty.
    auto take = [&rest, separators]() {
        const std::size_t cut = rest.find_first_of(separators);
        const std::basic_string_view<Char> part = rest.substr(0, cut);
        rest = cut == rest.npos ? std::basic_string_view<Char>() : rest.substr(cut + 1);
        return part;
    };
    CopyBounded(server, take(), size);
    CopyBounded(share, take(), size);
    // What follows the share is split at its last separator. If there is none, the whole remainder
    // goes to folder and name becomes empty.
    const std::size_t cut = LastSeparator(rest);
    const std::basic_string_view<Char> folderPart = cut == rest.npos ? rest : rest.substr(0, cut);
    const std::basic_string_view<Char> namePart
        = cut == rest.npos ? std::basic_string_view<Char>() : rest.substr(cut + 1);
    CopyBounded(folder, folderPart, size);
    CopyBounded(name, namePart, size);
}

// Walks the list item by item and stores the zero-based position of the first item equal to word.
// Items are compared whole and with their spaces. index is written only on a match, so callers
// must rely on the return value.
bool ListItemAt(
    std::u16string_view list, WCHAR separator, std::u16string_view word, bool foldCase, INT& index)
{
    INT position = 0;
    std::size_t start = 0;
    // The <= lets an empty last item take part: "a," holds "a" at 0 and an empty item at 1. After
    // the last item start becomes size + 1, which ends the loop.
    while (start <= list.size()) {
        std::size_t end = list.find(separator, start);
        if (end == list.npos)
            end = list.size();
        const std::u16string_view item = list.substr(start, end - start);
        bool equal = item.size() == word.size();
        for (std::size_t i = 0; equal && i < item.size(); ++i) {
            WCHAR a = item[i];
            WCHAR b = word[i];
            if (foldCase) {
                // Folds ASCII letters only, 'A' (65) to 'a' (97); other letters must match
                // exactly.
                a = (a >= u'A' && a <= u'Z') ? WCHAR(a + 32) : a;
                b = (b >= u'A' && b <= u'Z') ? WCHAR(b + 32) : b;
            }
            equal = a == b;
        }
        if (equal) {
            index = position;
            return true;
        }
        ++position;
        start = end + 1;
    }
    return false;
}

} // namespace

WCHAR* DuplicateWide(const WCHAR* text)
{
    return text ? KvDuplicateWide(text) : nullptr;
}

WCHAR* DuplicateWideInto(const WCHAR* text, WCHAR** out)
{
    WCHAR* copy = DuplicateWide(text);
    if (out)
        *out = copy;
    return copy;
}

void CopyWideBounded(WCHAR* destination, const WCHAR* source, INT size)
{
    CopyBounded(destination, WideView(source), size);
}

char* WideToNarrow(const WCHAR* text, char* destination, INT size, INT encoding)
{
    // Nothing can be written without room for the terminator, so the destination comes back
    // unchanged.
    if (!destination || size <= 0)
        return destination;
    destination[0] = 0;
    const std::u16string_view wide = WideView(text);
    if (encoding != kEncodingEngine) {
        const UINT codePage = CodePageOf(encoding);
        CopyWholeCharacters(
            EncodeCodePage(wide, codePage), codePage, destination, static_cast<std::size_t>(size));
        return destination;
    }
    const EngineHooks& hooks = GetEngineHooks();
    if (!hooks.encodeChar)
        return destination;
    // Each character is encoded on its own and kept only when it fits whole before the
    // terminator, so an escape is never cut.
    std::size_t used = 0;
    char scratch[kMaxEngineCharBytes];
    for (const WCHAR unit : wide) {
        const char* end = hooks.encodeChar(scratch, unit, scratch + sizeof scratch);
        const auto length = static_cast<std::size_t>(end - scratch);
        // Stopping at the first character that doesn't fit keeps the result a true prefix of the
        // text; skipping it and going on would leave a gap.
        if (used + length > static_cast<std::size_t>(size) - 1)
            break;
        std::memcpy(destination + used, scratch, length);
        used += length;
    }
    destination[used] = 0;
    return destination;
}

char* WideToNarrowAlloc(const WCHAR* text, char** out, INT encoding)
{
    if (out)
        *out = nullptr;
    if (!text)
        return nullptr;
    const std::size_t length = WideLength(text);
    // Engine escapes take up to six bytes per unit, UTF-8 three (a surrogate pair four).
    const std::size_t perUnit = encoding == kEncodingEngine ? 6 : 3;
    // The division checks the limit without overflowing; the product computed next is then known
    // to fit.
    if (length > (INT_MAX - 1) / perUnit)
        return nullptr;
    const std::size_t size = length * perUnit + 1;
    char* buffer = KvAllocNarrow(size);
    if (!buffer)
        return nullptr;
    WideToNarrow(text, buffer, static_cast<INT>(size), encoding);
    if (out)
        *out = buffer;
    return buffer;
}

WCHAR* NarrowToWide(const char* text, WCHAR* destination, INT size, INT encoding)
{
    if (!destination || size <= 0)
        return destination;
    const std::u16string wide
        = DecodeNarrow(text ? std::string_view(text) : std::string_view(), encoding);
    std::u16string_view fitting(wide);
    if (fitting.size() >= static_cast<std::size_t>(size)) {
        fitting = fitting.substr(0, static_cast<std::size_t>(size) - 1);
        // 0xD800 to 0xDBFF are the high halves of surrogate pairs. One at the cut has lost its low
        // half, so it goes as well and the result is one unit shorter.
        if (!fitting.empty() && fitting.back() >= 0xD800 && fitting.back() <= 0xDBFF)
            fitting.remove_suffix(1); // never half a surrogate pair
    }
    CopyBounded(destination, fitting, size);
    return destination;
}

WCHAR* NarrowToWideAlloc(const char* text, WCHAR** out, INT encoding)
{
    if (out)
        *out = nullptr;
    if (!text)
        return nullptr;
    const std::size_t length = std::strlen(text);
    // length + 1 is passed on as an INT, so INT_MAX itself is already too long.
    if (length >= INT_MAX)
        return nullptr;
    WCHAR* buffer = KvAllocWide(length + 1);
    if (!buffer)
        return nullptr;
    NarrowToWide(text, buffer, static_cast<INT>(length + 1), encoding);
    if (out)
        *out = buffer;
    return buffer;
}

bool AppendBackslashW(WCHAR* path)
{
    return AppendBackslash(path);
}

bool AppendBackslashA(char* path)
{
    return AppendBackslash(path);
}

// Returns a new string without the last separator and what follows: "a\b\c" gives "a\b", and
// "a\b\" gives "a\b" too. Without a separator the result is a copy of the empty text, not nullptr.
WCHAR* GetParentFolderW(const WCHAR* path)
{
    const std::u16string_view text = WideView(path);
    const std::size_t cut = LastSeparator(text);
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

// Puts a backslash before each colon, so "a:b" becomes "a\:b". Backslashes already present are not
// doubled. The result is a new string.
WCHAR* EscapeColons(const WCHAR* text)
{
    if (!text)
        return nullptr;
    std::u16string result;
    for (const WCHAR unit : std::u16string_view(text)) {
        if (unit == u':')
            result += u'\\';
        result += unit;
    }
    return KvDuplicateWide(result);
}

// Gives a new string in which "a\b" has become "a\\b"; UndoubleBackslashes turns it back.
WCHAR* DoubleBackslashes(const WCHAR* text)
{
    if (!text)
        return nullptr;
    std::u16string result;
    for (const WCHAR unit : std::u16string_view(text)) {
        if (unit == u'\\')
            result += u'\\';
        result += unit;
    }
    return KvDuplicateWide(result);
}

// Works in place, since the write position can't overtake the read position. Pairs are taken from
// the left: three backslashes in a row become two, one from the pair and one left single.
void UndoubleBackslashes(WCHAR* text)
{
    if (!text)
        return;
    WCHAR* out = text;
    for (const WCHAR* in = text; *in; ++in) {
        *out++ = *in;
        if (in[0] == u'\\' && in[1] == u'\\')
            ++in;
    }
    *out = 0;
}

void SetMapString(CKvMapStringToPtr* map, const WCHAR* key, const WCHAR* value)
{
    if (!map || !key)
        return;
    // The copy is made before the old value goes: value may be the stored one.
    WCHAR* copy = DuplicateWide(value);
    void* old = nullptr;
    map->Lookup(key, &old);
    // When the map can't store the entry, the new copy still belongs to this function and is
    // freed, while the old value is not.
    if (map->SetAt(key, copy) == CKvMapStringToPtr::kOutOfMemory) {
        KvFree(copy);
        return;
    }
    KvFree(old);
}

// Skips leading blanks, accepts one sign and reads digits up to the first other character: "
// -12px" gives -12, and text without digits gives 0. Results outside the INT range are clamped to
// its ends.
INT WideToInt(const WCHAR* text)
{
    const std::u16string_view view = WideView(text);
    std::size_t at = 0;
    while (at < view.size()
        && (view[at] == u' ' || view[at] == u'\t' || view[at] == u'\n' || view[at] == u'\r'))
        ++at;
    bool negative = false;
    if (at < view.size() && (view[at] == u'-' || view[at] == u'+'))
        negative = view[at++] == u'-';
    long long value = 0;
    for (; at < view.size() && view[at] >= u'0' && view[at] <= u'9'; ++at) {
        // Digits stop adding once value passes 2147483648. The largest product is thus 2147483648
        // * 10 + 9, far inside long long, however many digits follow.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (view[at] - u'0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<INT>(value);
}

INT GetIntAttribute(const CKvMapStringToString* map, const WCHAR* name, INT defaultValue)
{
    const WCHAR* value = nullptr;
    if (!map || !(value = map->GetText(name)))
        return defaultValue;
    // The variable's text goes straight to WideToInt, so a '$' inside it is not followed a second
    // time.
    if (value[0] == u'$') {
        CKvAppSI* script = CKvAppSI::Get();
        return WideToInt(script ? script->GetVariable(value + 1) : nullptr);
    }
    return WideToInt(value);
}

INT GetChoiceAttribute(
    const CKvMapStringToString* map, const WCHAR* name, const WCHAR* list, INT defaultValue)
{
    const WCHAR* value = map ? map->GetText(name) : nullptr;
    if (!value)
        return defaultValue;
    return FindListWord(value, list, u',', defaultValue);
}

// The words are case-sensitive: "yes" is true, but "YES" is in neither list and gives
// defaultValue.
bool GetBoolAttribute(const CKvMapStringToString* map, const WCHAR* name, bool defaultValue)
{
    const WCHAR* value = map ? map->GetText(name) : nullptr;
    if (!value)
        return defaultValue;
    INT index = 0;
    if (ListItemAt(u"true,1,yes,+,y,ok", u',', value, false, index))
        return true;
    if (ListItemAt(u"false,0,no,-,n", u',', value, false, index))
        return false;
    return defaultValue;
}

const WCHAR* GetStringAttribute(const CKvMapStringToString* map, const WCHAR* name)
{
    static WCHAR buffer[kStringAttributeSize];
    const WCHAR* value = map ? map->GetText(name) : nullptr;
    if (!value)
        return nullptr;
    CopyWideBounded(buffer, value, static_cast<INT>(kStringAttributeSize));
    return buffer;
}

// Ignores ASCII case, unlike GetBoolAttribute, and doesn't know "+". Null is not a yes.
bool IsYesWord(const WCHAR* text)
{
    INT index = 0;
    return text && ListItemAt(u"1,true,yes,ok,y", u',', text, true, index);
}

INT FindListWord(const WCHAR* word, const WCHAR* list, WCHAR separator, INT defaultValue)
{
    // An empty list is turned away here because ListItemAt would see it as one empty item, and an
    // empty word would match at position 0.
    if (!word || !list || !*list)
        return defaultValue;
    INT index = 0;
    return ListItemAt(list, separator, word, false, index) ? index : defaultValue;
}

// Expects the main type alone, in any ASCII case: "Image" gives 4, while "image/png" equals no
// item and gives -1.
INT GetMimeTypeIndex(const WCHAR* type)
{
    INT index = 0;
    if (!type)
        return -1;
    return ListItemAt(
               u"text,multipart,message,application,image,audio,video", u',', type, true, index)
        ? index
        : -1;
}

// An empty prefix matches any text, but a null on either side gives false.
bool StartsWith(const WCHAR* text, const WCHAR* prefix)
{
    return text && prefix && std::u16string_view(text).starts_with(prefix);
}

bool EndsWith(const WCHAR* text, const WCHAR* suffix)
{
    return text && suffix && std::u16string_view(text).ends_with(suffix);
}

INT ReplaceChar(WCHAR* text, WCHAR from, WCHAR to)
{
    INT count = 0;
    for (WCHAR* at = text; at && *at; ++at) {
        if (*at == from) {
            *at = to;
            ++count;
        }
    }
    return count;
}

// Maps each character by its position in findSet. With "abc" and "xy", a becomes x, b becomes y,
// and c, having no partner, takes the last replacement, y. Each position is visited once, so "ab"
// to "ba" swaps the two letters.
INT TranslateChars(WCHAR* text, const WCHAR* findSet, const WCHAR* replaceSet)
{
    const std::u16string_view find = WideView(findSet);
    const std::u16string_view replace = WideView(replaceSet);
    if (!text || find.empty() || replace.empty())
        return 0;
    INT count = 0;
    for (WCHAR* at = text; *at; ++at) {
        const std::size_t position = find.find(*at);
        if (position == find.npos)
            continue;
        *at = position < replace.size() ? replace[position] : replace.back();
        ++count;
    }
    return count;
}

// Replaces matches from left to right without overlap and returns their number; "aa" to "b" in
// "aaa" gives "ba" and 1. With a null out it only counts. An empty pattern counts 0 and still
// gives a copy of the text.
INT ReplaceAll(const WCHAR* text, const WCHAR* what, const WCHAR* with, WCHAR** out)
{
    if (out)
        *out = nullptr;
    const std::u16string_view source = WideView(text);
    const std::u16string_view pattern = WideView(what);
    if (!text || pattern.empty()) {
        if (out && text)
            *out = KvDuplicateWide(source);
        return 0;
    }
    std::u16string result;
    INT count = 0;
    std::size_t start = 0;
    // The search resumes behind the match in the source, not in the result, so a replacement that
    // contains the pattern can't be matched again.
    for (std::size_t found; (found = source.find(pattern, start)) != source.npos;
         start = found + pattern.size()) {
        result.append(source.substr(start, found - start));
        result.append(WideView(with));
        ++count;
    }
    result.append(source.substr(start));
    if (out)
        *out = KvDuplicateWide(result);
    return count;
}

// Points at the first line break, which for a CR LF pair is the CR: "ab\r\ncd" gives text + 2. A
// negative count searches up to the terminator. With count 2 the same text gives nullptr.
const WCHAR* FindLineBreak(const WCHAR* text, INT count)
{
    if (!text)
        return nullptr;
    for (INT index = 0; (count < 0 || index < count) && text[index]; ++index) {
        if (text[index] == u'\n')
            return index > 0 && text[index - 1] == u'\r' ? text + index - 1 : text + index;
        if (text[index] == u'\r')
            return text + index;
    }
    return nullptr;
}

// Turns CR LF and lone CR into LF, so "a\r\nb\rc" becomes "a\nb\nc". The text can only shrink,
// which makes rewriting it in place possible.
void NormalizeNewlines(WCHAR* text)
{
    if (!text)
        return;
    WCHAR* out = text;
    for (const WCHAR* in = text; *in; ++in) {
        if (*in == u'\r') {
            *out++ = u'\n';
            // Skips the LF of a pair, which would otherwise be copied as a second line end.
            if (in[1] == u'\n')
                ++in;
        } else {
            *out++ = *in;
        }
    }
    *out = 0;
}

// Changes characters one for one and keeps the length, so a CR LF pair becomes two LFs;
// NormalizeNewlines makes it one.
void CrToLf(WCHAR* text)
{
    ReplaceChar(text, u'\r', u'\n');
}

// Expects bare LFs, because a CR already standing before one is not looked for. size is the
// buffer's full room in units, terminator included, and text that outgrows it is cut.
void LfToCrLfInPlace(WCHAR* buffer, INT size)
{
    if (!buffer || size <= 0)
        return;
    // Built in a separate string because the text grows; writing forward in the buffer would
    // overwrite units not yet read.
    std::u16string result;
    for (const WCHAR* in = buffer; *in; ++in) {
        if (*in == u'\n')
            result += u'\r';
        result += *in;
    }
    if (result.size() >= static_cast<std::size_t>(size)) {
        result.resize(static_cast<std::size_t>(size) - 1);
        // With size 4, "ab\n" grows to 4 units and is cut to "ab\r"; the stray CR is then removed,
        // leaving "ab".
        if (!result.empty() && result.back() == u'\r')
            result.pop_back(); // a line end is kept whole or not at all
    }
    std::memcpy(buffer, result.data(), result.size() * sizeof(WCHAR));
    buffer[result.size()] = 0;
}
