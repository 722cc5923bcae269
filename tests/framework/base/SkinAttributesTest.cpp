/*
 * Fills a string map with attribute texts as a skin would give them and reads them back as
 * numbers, list choices, booleans and strings. A value that begins with '$' is looked up as a
 * script variable, so the same entry gives a different number once a script interface is
 * installed.
 */
#include "framework/base/SkinAttributes.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvMapStringToString.h"
#include "framework/base/TextCopies.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SkinAttributes, ReadsSkinAttributes)
{
    CKvMapStringToString map(10);
    const std::pair<const char16_t*, const char16_t*> values[]
        = {{u"width", u" 42px"}, {u"neg", u"-7"}, {u"var", u"$size"}, {u"align", u"right"},
            {u"yes", u"Yes"}, {u"plus", u"+"}, {u"no", u"n"}, {u"long", u"0123456789"}};
    for (const auto& [name, value] : values)
        SetMapString(&map, name, value);

    // Leading blanks are skipped and reading stops at the first non-digit, so " 42px" gives 42.
    EXPECT_EQ(GetIntAttribute(&map, u"width", 5), 42);
    EXPECT_EQ(GetIntAttribute(&map, u"neg", 5), -7);
    EXPECT_EQ(GetIntAttribute(&map, u"missing", 5), 5);
    EXPECT_EQ(GetIntAttribute(nullptr, u"width", 5), 5);
    EXPECT_EQ(GetIntAttribute(&map, u"var", 5), 0); // no script interface, no variable
    CKvAppSI script;
    CKvAppSI::Set(&script);
    script.SetVariableInt(u"size", 17);
    EXPECT_EQ(GetIntAttribute(&map, u"var", 5), 17);

    // The result is the zero-based place in the list; a value outside it, such as " 42px", gives
    // the default.
    EXPECT_EQ(GetChoiceAttribute(&map, u"align", u"left,center,right", -1), 2);
    EXPECT_EQ(GetChoiceAttribute(&map, u"width", u"left,center,right", -1), -1);
    EXPECT_EQ(GetBoolAttribute(&map, u"yes", false), false); // exact case: the default
    EXPECT_EQ(GetBoolAttribute(&map, u"plus", false), true);
    EXPECT_EQ(GetBoolAttribute(&map, u"no", true), false);
    EXPECT_EQ(GetStringAttribute(&map, u"missing"), nullptr);
    EXPECT_EQ(std::u16string(GetStringAttribute(&map, u"long")), u"0123456789");

    // Twice the limit is stored, and the read keeps one unit less than the limit to leave room for
    // the terminator.
    const std::u16string huge(kStringAttributeSize * 2, u'h');
    SetMapString(&map, u"huge", huge.c_str());
    EXPECT_EQ(WideLength(GetStringAttribute(&map, u"huge")), kStringAttributeSize - 1);
}

} // namespace
