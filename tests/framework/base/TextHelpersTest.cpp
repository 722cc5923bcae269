/*
 * Runs the text helpers together through one header: bounded copies, encodings, path splitting,
 * skin attributes, list lookups and in-place rewriting. Most tests compare a result with a
 * literal, and marker values in the buffers show what a call must leave alone. Engine conversions
 * depend on hooks installed at the start of their test, and '$' attributes on the process-wide
 * script interface, so those two tests set up shared state before they call the helpers.
 */
#include "framework/base/TextHelpers.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvMapStringToString.h"
#include "framework/base/KvAlloc.h"
#include "tests/framework/base/FakeEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Drops the high byte of each unit, so use it for ASCII text only; it turns a wide case into the
// narrow one and labels failures.
std::string Narrow(std::u16string_view text)
{
    return std::string(text.begin(), text.end());
}

TEST(TextHelpers, CopiesAreBounded)
{
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    // Size 4 counts the terminator, so three of the six letters are kept.
    CopyWideBounded(buffer, u"abcdef", 4);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    CopyWideBounded(buffer, u"ab", 4);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    buffer[0] = u'q';
    // With size 0 the call may not write even a terminator, so the marker stays.
    CopyWideBounded(buffer, u"zz", 0);
    EXPECT_EQ(buffer[0], u'q');

    WCHAR* out = nullptr;
    // Both results name one allocation; only the wrapper frees it, and out must not be freed as
    // well.
    KvWideText copy(DuplicateWideInto(u"text", &out));
    EXPECT_EQ(out, copy.get());
    EXPECT_EQ(DuplicateWide(nullptr), nullptr);
}

TEST(TextHelpers, ConvertsEachEncodingWithoutCuttingACharacter)
{
    // Without these hooks the expected engine texts below would depend on whichever engine is
    // installed.
    ScopedEngineHooks engine(fakeengine::Hooks());
    struct Case {
        const char* what;
        std::u16string wide;
        INT encoding;
        INT size;
        std::string narrow;
    };
    // A cut never leaves half a character. For "a" and an e-acute at size 6, the escape alone
    // needs six chars and only four are free, so just "a" is written. ANSI has one byte for each
    // character here, so "plain" at size 3 becomes "pl".
    const Case cases[] = {
        {"engine plain", u"abc", kEncodingEngine, 10, "abc"},
        {"engine escape", u"a\u00e9", kEncodingEngine, 10, "a\\u00e9"},
        {"engine backslash", u"a\\b", kEncodingEngine, 10, "a\\\\b"},
        {"engine escape does not fit", u"a\u00e9", kEncodingEngine, 6, "a"},
        {"utf-8", u"a\u20ac", kEncodingUtf8, 10, "a\xe2\x82\xac"},
        {"utf-8 sequence does not fit", u"a\u20ac", kEncodingUtf8, 3, "a"},
        {"ansi", u"pl\u00e9", kEncodingAnsi, 10, "pl\xe9"},
        {"ansi cut", u"plain", kEncodingAnsi, 3, "pl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char buffer[16];
        // Filling the buffer first makes any write beyond the given size visible in its last byte.
        std::memset(buffer, 'Z', sizeof buffer);
        EXPECT_EQ(WideToNarrow(c.wide.c_str(), buffer, c.size, c.encoding), buffer);
        EXPECT_EQ(std::string(buffer), c.narrow);
        EXPECT_EQ(buffer[sizeof buffer - 1], 'Z'); // nothing written past size
    }

    // The allocating forms have room for every character.
    const std::u16string quotes(100, u'\u201c');
    // This covers the two encodings where a curly quote takes more than one char, so a buffer
    // sized by the count of wide units would be too small.
    for (const INT encoding : {kEncodingEngine, kEncodingUtf8}) {
        char* out = nullptr;
        KvNarrowText text(WideToNarrowAlloc(quotes.c_str(), &out, encoding));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(out, text.get());
        KvWideText back(NarrowToWideAlloc(text.get(), nullptr, encoding));
        EXPECT_EQ(std::u16string(back.get()), quotes);
    }

    WCHAR wide[8] = {u'x', 0};
    NarrowToWide("", wide, 8, kEncodingEngine);
    EXPECT_EQ(wide[0], 0); // the empty text is written, not left stale
    // The emoji becomes two UTF-16 units. With "a" and the terminator that makes four, one more
    // than the size allows, and half a pair is not written.
    NarrowToWide("a\xf0\x9f\x98\x80", wide, 3, kEncodingUtf8);
    EXPECT_EQ(std::u16string(wide), u"a"); // the pair does not fit whole
    // Reading reverses the engine's writing: the six-char escape becomes one unit and the doubled
    // backslash a single one.
    NarrowToWide("\\u00e9t\\\\e", wide, 8, kEncodingEngine);
    EXPECT_EQ(std::u16string(wide), u"\u00e9t\\e");
}

TEST(TextHelpers, PathHelpersTakeEitherSeparator)
{
    WCHAR path[32] = u"/home/user";
    // The result tells whether a backslash was added: true here, false on the second call because
    // the text already ends in one.
    EXPECT_TRUE(AppendBackslashW(path));
    EXPECT_EQ(std::u16string(path), u"/home/user\\");
    EXPECT_FALSE(AppendBackslashW(path));
    WCHAR native[32] = u"/tmp/";
    EXPECT_FALSE(AppendBackslashW(native));
    WCHAR empty[4] = u"";
    // An empty path stays empty; adding a backslash would turn it into a root path.
    EXPECT_FALSE(AppendBackslashW(empty));
    char narrow[16] = "C:\\data";
    EXPECT_TRUE(AppendBackslashA(narrow));
    EXPECT_EQ(std::string(narrow), "C:\\data\\");

    struct Case {
        std::u16string path;
        std::u16string parent;
    };
    // Mixed separators are allowed in one path: in "C:\a/b" the '/' is the last one, so the parent
    // is "C:\a".
    const Case parents[] = {{u"C:\\a\\b.txt", u"C:\\a"}, {u"/usr/share/x", u"/usr/share"},
        {u"name", u""}, {u"C:\\a/b", u"C:\\a"}};
    for (const Case& c : parents) {
        SCOPED_TRACE(Narrow(c.path));
        KvWideText parent(GetParentFolderW(c.path.c_str()));
        EXPECT_EQ(std::u16string(parent.get()), c.parent);
        KvNarrowText parentA(GetParentFolderA(Narrow(c.path).c_str()));
        EXPECT_EQ(std::string(parentA.get()), Narrow(c.parent));
    }

    struct UncCase {
        std::u16string path;
        std::u16string server, share, folder, name;
    };
    // After server and share, the last separator divides folder from name and those inside the
    // folder keep their kind. With "\\srv" alone the other three parts come back empty, not left
    // over from the case before.
    const UncCase uncs[] = {
        {u"\\\\srv\\pub\\dir\\sub\\file.txt", u"srv", u"pub", u"dir\\sub", u"file.tx"}, // cut
        {u"//srv/pub/dir/sub/f.txt", u"srv", u"pub", u"dir/sub", u"f.txt"},
        {u"\\\\srv/pub\\f", u"srv", u"pub", u"f", u""},
        {u"\\\\srv", u"srv", u"", u"", u""},
    };
    WCHAR server[8], share[8], folder[8], name[8];
    for (const UncCase& c : uncs) {
        SCOPED_TRACE(Narrow(c.path));
        SplitUncPathW(c.path.c_str(), server, share, folder, name, 8);
        EXPECT_EQ(std::u16string(server), c.server);
        EXPECT_EQ(std::u16string(share), c.share);
        EXPECT_EQ(std::u16string(folder), c.folder);
        EXPECT_EQ(std::u16string(name), c.name);
        char serverA[8], shareA[8], folderA[8], nameA[8];
        SplitUncPathA(Narrow(c.path).c_str(), serverA, shareA, folderA, nameA, 8);
        EXPECT_EQ(std::string(folderA), Narrow(c.folder));
        EXPECT_EQ(std::string(nameA), Narrow(c.name));
    }
    server[0] = u'q';
    // A drive path is no UNC path, so server keeps its marker. The null outputs show that a caller
    // may leave out parts.
    SplitUncPathW(u"C:\\dir", server, nullptr, nullptr, nullptr, 8);
    EXPECT_EQ(server[0], u'q');

    KvWideText escaped(EscapeColons(u"kv:text:x"));
    EXPECT_EQ(std::u16string(escaped.get()), u"kv\\:text\\:x");
    KvWideText doubled(DoubleBackslashes(u"a\\b"));
    EXPECT_EQ(std::u16string(doubled.get()), u"a\\\\b");
    // Works in the text's own storage, which is enough because the result is never longer.
    UndoubleBackslashes(doubled.get());
    EXPECT_EQ(std::u16string(doubled.get()), u"a\\b");
}

TEST(TextHelpers, ReadsSkinAttributes)
{
    CKvMapStringToString map(10);
    // The values hold the awkward forms on purpose: a leading blank, a unit suffix, a sign, a
    // variable name and a capitalised "Yes".
    const std::pair<const char16_t*, const char16_t*> values[]
        = {{u"width", u" 42px"}, {u"neg", u"-7"}, {u"var", u"$size"}, {u"align", u"right"},
            {u"yes", u"Yes"}, {u"plus", u"+"}, {u"no", u"n"}, {u"long", u"0123456789"}};
    for (const auto& [name, value] : values)
        SetMapString(&map, name, value);

    EXPECT_EQ(GetIntAttribute(&map, u"width", 5), 42);
    EXPECT_EQ(GetIntAttribute(&map, u"neg", 5), -7);
    EXPECT_EQ(GetIntAttribute(&map, u"missing", 5), 5);
    EXPECT_EQ(GetIntAttribute(nullptr, u"width", 5), 5);
    // A variable that cannot be resolved gives 0, not the default 5; the default is for a missing
    // name or map.
    EXPECT_EQ(GetIntAttribute(&map, u"var", 5), 0); // no script interface, no variable
    CKvAppSI script;
    // From here on "$size" can be resolved, so the same map entry now gives 17.
    CKvAppSI::Set(&script);
    script.SetVariableInt(u"size", 17);
    EXPECT_EQ(GetIntAttribute(&map, u"var", 5), 17);

    EXPECT_EQ(GetChoiceAttribute(&map, u"align", u"left,center,right", -1), 2);
    EXPECT_EQ(GetChoiceAttribute(&map, u"width", u"left,center,right", -1), -1);
    EXPECT_EQ(GetBoolAttribute(&map, u"yes", false), false); // exact case: the default
    EXPECT_EQ(GetBoolAttribute(&map, u"plus", false), true);
    EXPECT_EQ(GetBoolAttribute(&map, u"no", true), false);
    EXPECT_EQ(GetStringAttribute(&map, u"missing"), nullptr);
    EXPECT_EQ(std::u16string(GetStringAttribute(&map, u"long")), u"0123456789");

    const std::u16string huge(kStringAttributeSize * 2, u'h');
    SetMapString(&map, u"huge", huge.c_str());
    // An overlong value is cut rather than refused, and its last unit is kept for the terminator.
    EXPECT_EQ(WideLength(GetStringAttribute(&map, u"huge")), kStringAttributeSize - 1);
}

TEST(TextHelpers, FindsListWordsAndMimeTypes)
{
    EXPECT_EQ(FindListWord(u"right", u"left,center,right", u',', -1), 2);
    // Only a whole word matches; "cen" is just the start of "center".
    EXPECT_EQ(FindListWord(u"cen", u"left,center,right", u',', -1), -1);
    EXPECT_EQ(FindListWord(u"b", u"a|b", u'|', -1), 1);
    // A null or empty word gives the caller's default, even when the list is empty too.
    EXPECT_EQ(FindListWord(nullptr, u"a", u',', 9), 9);
    EXPECT_EQ(FindListWord(u"", u"", u',', 9), 9);
    // Case is ignored and the result is a place in a fixed list, where "text" is 0; unknown or
    // shortened names give -1.
    EXPECT_EQ(GetMimeTypeIndex(u"Image"), 4);
    EXPECT_EQ(GetMimeTypeIndex(u"text"), 0);
    EXPECT_EQ(GetMimeTypeIndex(u"model"), -1);
    EXPECT_EQ(GetMimeTypeIndex(u"tex"), -1);
}

TEST(TextHelpers, RewritesText)
{
    EXPECT_TRUE(StartsWith(u"prefix", u"pre"));
    EXPECT_FALSE(StartsWith(u"prefix", u"Pre"));
    EXPECT_FALSE(EndsWith(nullptr, u"x"));
    EXPECT_TRUE(EndsWith(u"file.xml", u".xml"));

    WCHAR text[] = u"a-b-c";
    EXPECT_EQ(ReplaceChar(text, u'-', u'+'), 2);
    EXPECT_EQ(std::u16string(text), u"a+b+c");
    WCHAR translate[] = u"xyz-q";
    // The target set has one unit for three searched ones, so x, y and z all become '_'; '-' and
    // 'q' are in neither set and stay.
    EXPECT_EQ(TranslateChars(translate, u"xyz", u"_"), 3);
    EXPECT_EQ(std::u16string(translate), u"___-q");

    WCHAR* replaced = nullptr;
    // The search goes on after each match: "aaa" holds one "aa" at the start, and the last 'a' is
    // copied as it is.
    EXPECT_EQ(ReplaceAll(u"aaa", u"aa", u"b", &replaced), 1);
    EXPECT_EQ(std::u16string(replaced), u"ba");
    KvFree(replaced);
    // With no place for the result the call only counts the matches.
    EXPECT_EQ(ReplaceAll(u"x.y.z", u".", u"::", nullptr), 2);

    const WCHAR* lines = u"ab\r\ncd";
    EXPECT_EQ(FindLineBreak(lines, -1), lines + 2);
    // The second argument limits the search, with -1 for no limit. The break is at index 2, just
    // outside the first two units.
    EXPECT_EQ(FindLineBreak(lines, 2), nullptr);
    const WCHAR* lf = u"ab\ncd";
    EXPECT_EQ(FindLineBreak(lf, -1), lf + 2);

    WCHAR mixed[] = u"a\r\nb\rc\nd";
    // A CR LF pair becomes one LF, and a lone CR becomes one as well, so eight units shrink to
    // seven.
    NormalizeNewlines(mixed);
    EXPECT_EQ(std::u16string(mixed), u"a\nb\nc\nd");
    WCHAR cr[] = u"a\rb";
    CrToLf(cr);
    EXPECT_EQ(std::u16string(cr), u"a\nb");

    WCHAR small[4] = u"\n\n";
    // Four units leave three for text. The first LF takes two as CR LF; the second would need two
    // more and is dropped, so no lone CR is left at the end.
    LfToCrLfInPlace(small, 4);
    EXPECT_EQ(std::u16string(small), u"\r\n");
    WCHAR room[8] = u"a\nb";
    LfToCrLfInPlace(room, 8);
    EXPECT_EQ(std::u16string(room), u"a\r\nb");

    EXPECT_EQ(WideToInt(u"  -12x"), -12);
    EXPECT_EQ(WideToInt(u"abc"), 0);
    // A number too large for an int stops at the largest int instead of wrapping round.
    EXPECT_EQ(WideToInt(u"99999999999"), 2147483647);
}

} // namespace
