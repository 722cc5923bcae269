#include "engine/dict/FieldCodes.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Every code that has a name gives that name, and the name gives the code back.
TEST(FieldCodes, NamesAndCodesGoBothWays)
{
    int named = 0;
    for (int code = 0; code < 256; ++code) {
        const std::string_view name = DictFieldName(code);
        if (name.empty())
            continue;
        ++named;
        EXPECT_EQ(DictFieldCode(name), code) << name;
    }
    EXPECT_GT(named, 0);
}

// Only a whole name, in its own case, names a field: prefixes, longer names, other cases and
// names that go on past their text (zero characters) name none.
TEST(FieldCodes, OnlyWholeNamesMatch)
{
    struct Case {
        std::string_view name;
        int code;
    };
    const Case cases[] = {
        {"entr", kFieldEntr},
        {"equi", kFieldEqui},
        {"numb", kFieldNumb},
        {"wsnd", kFieldWsnd},
        {"trans", 'T'},
        {"hypo1", ':'},
        {"hit", '@'},
        {"/H", '1'},
        {"", -1},
        {"ent", -1},
        {"entrx", -1},
        {"entr ", -1},
        {" entr", -1},
        {"ENTR", -1},
        {"Entr", -1},
        {"/h", -1},
        {"H", -1},
        {"/", -1},
        {"trans1", -1},
        {"transcription", -1},
        {"hypo12345", -1},
        {std::string_view("entr\0", 5), -1},
        {std::string_view("hit\0\0\0\0", 7), -1},
        {std::string_view("hit\0\0\0\0\0", 8), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictFieldCode(c.name), c.code) << '"' << c.name << '"';
}

} // namespace
