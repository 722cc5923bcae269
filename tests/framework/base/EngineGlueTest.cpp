// The framework's text helpers over the engine's own text services.

#include "framework/base/CKvString.h"
#include "framework/base/KvAlloc.h"
#include "framework/base/TextCollation.h"
#include "framework/base/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EngineGlue, ConvertsEngineTextBothWays)
{
    const std::u16string texts[] = {u"plain", u"caf\u00e9 \u20ac", u"back\\slash", u"\u0416\u4e2d"};
    for (const std::u16string& text : texts) {
        // Units above 255 lose their high bits here, which affects only the label printed on
        // failure.
        SCOPED_TRACE(std::string(text.begin(), text.end()));
        KvNarrowText narrow(WideToNarrowAlloc(text.c_str(), nullptr, kEncodingEngine));
        ASSERT_NE(narrow, nullptr);
        // Each wide unit needs at least one narrow character, and escaped ones need more, so the
        // encoded text cannot be shorter.
        EXPECT_GE(std::char_traits<char>::length(narrow.get()), text.size());
        KvWideText back(NarrowToWideAlloc(narrow.get(), nullptr, kEncodingEngine));
        EXPECT_EQ(std::u16string(back.get()), text);
    }
    // A backslash is doubled in the encoded form: the 3 units of a\b become 4 characters.
    KvNarrowText slash(WideToNarrowAlloc(u"a\\b", nullptr, kEncodingEngine));
    EXPECT_EQ(std::string(slash.get()), "a\\\\b");
}

TEST(EngineGlue, CapitalsComeFromTheEngineTables)
{
    // Capitals are switched on before the text is set, and GetText then returns the converted
    // text.
    CKvString string;
    string.SetCapitals(true);
    string.SetText(u"upper case 1");
    EXPECT_EQ(std::u16string(string.GetText()), u"UPPER CASE 1");
    // Accented letters lie outside a to z, so a conversion limited to ASCII would leave them
    // small.
    string.SetText(u"caf\u00e9 \u00e4");
    EXPECT_EQ(std::u16string(string.GetText()), u"CAF\u00c9 \u00c4");
}

TEST(EngineGlue, OrdersWordsByTheEngineCollation)
{
    struct Case {
        const char16_t* a;
        const char16_t* b;
        INT expected;
    };
    // Results are exactly -1, 0 or 1. A prefix sorts first, and a hyphen or a difference in case
    // alone counts as equal.
    const Case cases[] = {
        {u"apple", u"banana", -1},
        {u"banana", u"apple", 1},
        {u"word", u"word", 0},
        {u"ab", u"abc", -1},
        {u"co-op", u"coop", 0},
        {u"pear", u"Pear", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(
            testing::Message() << std::string(c.a, c.a + std::char_traits<char16_t>::length(c.a)));
        EXPECT_EQ(CollateCompareIgnoring(c.a, c.b), c.expected);
    }
}

} // namespace
