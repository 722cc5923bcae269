/*
 * Checks path helpers that accept both '\' and '/' as separators: adding a trailing backslash,
 * cutting a path down to its parent, splitting a UNC path into four parts, and escaping colons or
 * backslashes. Tables of cases drive the wide form first and then the narrow form on the same
 * text, so the two cannot drift apart. Returned texts are held in owning wrappers that free them
 * at the end of their scope.
 */
#include "framework/base/PathText.h"

#include "framework/base/KvAlloc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(std::u16string_view text)
{
    // Each unit is cut to one char, which keeps the text only while it is ASCII, as all the paths
    // here are.
    return std::string(text.begin(), text.end());
}

TEST(PathText, PathHelpersTakeEitherSeparator)
{
    WCHAR path[32] = u"/home/user";
    EXPECT_TRUE(AppendBackslashW(path));
    EXPECT_EQ(std::u16string(path), u"/home/user\\");
    EXPECT_FALSE(AppendBackslashW(path));
    WCHAR native[32] = u"/tmp/";
    // A trailing '/' counts as a separator too, so nothing is added after it.
    EXPECT_FALSE(AppendBackslashW(native));
    WCHAR empty[4] = u"";
    EXPECT_FALSE(AppendBackslashW(empty));
    char narrow[16] = "C:\\data";
    EXPECT_TRUE(AppendBackslashA(narrow));
    EXPECT_EQ(std::string(narrow), "C:\\data\\");

    struct Case {
        std::u16string path;
        std::u16string parent;
    };
    // The cut falls at the last separator of either kind and removes it; with no separator the
    // parent is empty, not null.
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
    // Eight units hold seven characters and the terminator: "dir\sub" just fits, "file.txt" loses
    // its last letter. A single part after the share is taken as the folder, leaving the name
    // empty.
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
    // The marker shows that a path without two leading separators leaves the outputs untouched.
    server[0] = u'q';
    SplitUncPathW(u"C:\\dir", server, nullptr, nullptr, nullptr, 8);
    EXPECT_EQ(server[0], u'q');

    KvWideText escaped(EscapeColons(u"kv:text:x"));
    EXPECT_EQ(std::u16string(escaped.get()), u"kv\\:text\\:x");
    KvWideText doubled(DoubleBackslashes(u"a\\b"));
    EXPECT_EQ(std::u16string(doubled.get()), u"a\\\\b");
    UndoubleBackslashes(doubled.get());
    EXPECT_EQ(std::u16string(doubled.get()), u"a\\b");
}

} // namespace
