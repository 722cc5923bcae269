/*
 * Checks that bounded copies always end within the given size, and that a duplicated text is
 * returned and stored in the out parameter as the same pointer.
 */
#include "framework/base/TextCopies.h"

#include "framework/base/KvAlloc.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(TextCopies, CopiesAreBounded)
{
    WCHAR buffer[4] = {u'x', u'x', u'x', u'x'};
    CopyWideBounded(buffer, u"abcdef", 4);
    EXPECT_EQ(std::u16string(buffer), u"abc");
    CopyWideBounded(buffer, u"ab", 4);
    EXPECT_EQ(std::u16string(buffer), u"ab");
    buffer[0] = u'q';
    // Size 0 leaves no room even for a terminator.
    CopyWideBounded(buffer, u"zz", 0);
    EXPECT_EQ(buffer[0], u'q');

    WCHAR* out = nullptr;
    KvWideText copy(DuplicateWideInto(u"text", &out));
    EXPECT_EQ(out, copy.get());
    EXPECT_EQ(DuplicateWide(nullptr), nullptr);
}

} // namespace
