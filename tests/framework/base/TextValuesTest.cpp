/*
 * Pins how a word's zero-based place in a separated list is found, with the caller's fallback for
 * no match, and which index a MIME type name maps to.
 */
#include "framework/base/TextValues.h"

#include <gtest/gtest.h>

namespace {

TEST(TextValues, FindsListWordsAndMimeTypes)
{
    EXPECT_EQ(FindListWord(u"right", u"left,center,right", u',', -1), 2);
    EXPECT_EQ(FindListWord(u"cen", u"left,center,right", u',', -1), -1);
    EXPECT_EQ(FindListWord(u"b", u"a|b", u'|', -1), 1);
    EXPECT_EQ(FindListWord(nullptr, u"a", u',', 9), 9);
    // An empty word does not match an empty list.
    EXPECT_EQ(FindListWord(u"", u"", u',', 9), 9);
    EXPECT_EQ(GetMimeTypeIndex(u"Image"), 4);
    EXPECT_EQ(GetMimeTypeIndex(u"text"), 0);
    EXPECT_EQ(GetMimeTypeIndex(u"model"), -1);
    EXPECT_EQ(GetMimeTypeIndex(u"tex"), -1);
}

} // namespace
