// The slide bar, scroll bar and split panel actions over small skins, and the arithmetic
// actions as tables: wrap-around, shifts by any count, variadic bitwise operands, conditions and
// random numbers within their bounds.

#include "platform/base/Random.h"
#include "tests/skin/ActionLibraryFixture.h"
#include "toolkit/controls/CKvSlideBar.h"
#include "toolkit/controls/CKvSplitPanel.h"

#include <gtest/gtest.h>

namespace {

using actiontest::Narrow;

class BarActions : public actiontest::ActionTest {
};

// The steps build on each other: each action changes a control that the next expectation reads
// directly from the object.
TEST_F(BarActions, SlideBarsAndSplitPanels)
{
    ASSERT_NE(BuildF("<skin><components><frame name=\"F\"><slideBar name=\"S\" width=\"100\" height=\"20\"/>"
                     "<splitPanel name=\"P\" width=\"200\" height=\"100\" orientation=\"1\">"
                     "<panel name=\"A\"/><panel name=\"B\"/></splitPanel></frame></components></skin>"),
        nullptr);
    // The cast gives null both for a missing component and for one of another class, so the
    // assertion covers the two.
    auto* slide = dynamic_cast<CKvSlideBar*>(Find(u"S"));
    ASSERT_NE(slide, nullptr);
    Run(u"SlideBarSetRange", {{u"slidebar", u"S"}, {u"min", u"0"}, {u"max", u"50"}});
    Run(u"SlideBarSetValue", {{u"slidebar", u"S"}, {u"value", u"20"}});
    EXPECT_EQ(slide->GetValue(), 20);
    // The value is relative and may be negative: 20 - 5 leaves 15.
    Run(u"SlideBarAddValue", {{u"slidebar", u"S"}, {u"value", u"-5"}});
    EXPECT_EQ(slide->GetValue(), 15);
    // A range of min = max = -1 is taken and divides nothing by 0.
    Run(u"SlideBarSetRange", {{u"slidebar", u"S"}});
    EXPECT_EQ(slide->GetMinimum(), -1);
    EXPECT_EQ(slide->GetMaximum(), -1);
    // With minimum and maximum equal the span is 0, which is the case where placing the thumb
    // could divide by zero.
    Run(u"SlideBarSetValue", {{u"slidebar", u"S"}, {u"value", u"3"}});
    // Invalidating and then updating makes the window paint at once, so the drawing code meets the
    // empty range inside this test.
    InvalidateRect(slide->GetSafeHwnd(), nullptr, TRUE);
    UpdateWindow(slide->GetSafeHwnd());

    auto* split = dynamic_cast<CKvSplitPanel*>(Find(u"P"));
    ASSERT_NE(split, nullptr);
    Run(u"SplitSetDividerLocation", {{u"splitPanel", u"P"}, {u"location", u"60"}});
    // Compares the action's text with the control's own value; the next line then pins that value
    // to 60.
    EXPECT_EQ(Run(u"SplitGetDividerLocation", {{u"splitPanel", u"P"}}), std::to_string(split->GetDividerLocation()));
    EXPECT_EQ(split->GetDividerLocation(), 60);
    // The location lies far beyond the panel's width of 200, so the layout has to pull it back.
    Run(u"SplitSetDividerLocation", {{u"splitPanel", u"P"}, {u"location", u"100000"}});
    EXPECT_LT(split->GetDividerLocation(), 200); // clamped by the layout
    // The name exists but belongs to the wrong class. The action answers "0" and leaves exactly
    // one diagnostic, which names both the action and the component.
    EXPECT_EQ(Run(u"SplitGetDividerLocation", {{u"splitPanel", u"S"}}), "0"); // a slide bar
    EXPECT_EQ(CountDiagnostics("action SplitGetDividerLocation component \"S\""), 1u);
    // No scroll bar has this name; the step only requires that the action returns without one.
    Run(u"ScrollBarShowInfo", {{u"scrollbar", u"Nothing"}, {u"text", u"12"}});
}

class MathActions : public actiontest::ActionTest {
};

// Every row is run on its own and compared as text, since actions answer text. Operands are read
// leniently: "12abc" counts as 12, "abc" and a missing operand of MathPlus as 0, and a number too
// large for 32 bits stops at 2147483647.
TEST_F(MathActions, ArithmeticTable)
{
    struct Case {
        const WCHAR* action;
        actiontest::Params params;
        const char* result;
    };
    // Shift counts keep their low five bits: 33 acts as 1, so 1 becomes 2, and -1 acts as 31.
    // Right shifts keep the sign, so -16 by 33 gives -8. The bitwise operands are read from oper1
    // upward until one is missing: 1, 2 and 4 give 7, and oper5 is not reached after the gap at
    // oper4. "Yes" is a true condition, "on" is not.
    const std::vector<Case> cases {
        {u"MathPlus", {}, "0"},
        {u"MathPlus", {{u"oper1", u"2"}, {u"oper2", u"40"}}, "42"},
        {u"MathPlus", {{u"oper1", u"2147483647"}, {u"oper2", u"1"}}, "-2147483648"},
        {u"MathMinus", {{u"oper1", u"-2147483648"}, {u"oper2", u"1"}}, "2147483647"},
        {u"MathPlus", {{u"oper1", u"99999999999"}, {u"oper2", u"0"}}, "2147483647"}, // clamped operand
        {u"MathPlus", {{u"oper1", u"12abc"}, {u"oper2", u"1"}}, "13"},
        {u"MathPlus", {{u"oper1", u"abc"}, {u"oper2", u"1"}}, "1"},
        {u"MathPlus", {{u"oper1", u"?2 + 3"}, {u"oper2", u"1"}}, "6"},
        {u"MathMin", {{u"oper1", u"-3"}, {u"oper2", u"2"}}, "-3"},
        {u"MathMax", {{u"oper1", u"-3"}, {u"oper2", u"2"}}, "2"},
        {u"MathEq", {{u"oper1", u"4"}, {u"oper2", u"4"}}, "true"},
        {u"MathEq", {{u"oper1", u"4"}}, "false"},
        {u"MathBitwiseAND", {{u"oper1", u"12"}, {u"oper2", u"10"}}, "8"},
        {u"MathBitwiseOR", {{u"oper1", u"12"}, {u"oper2", u"10"}}, "14"},
        {u"MathBitwiseOR", {{u"oper1", u"1"}, {u"oper2", u"2"}, {u"oper3", u"4"}, {u"oper5", u"64"}}, "7"},
        {u"MathBitwiseOR", {{u"oper2", u"2"}}, "0"},
        {u"MathBitwiseAND", {{u"oper1", u"-1"}}, "-1"},
        {u"MathBitwiseLShift", {{u"oper1", u"1"}, {u"oper2", u"33"}}, "2"},
        {u"MathBitwiseLShift", {{u"oper1", u"1"}, {u"oper2", u"-1"}}, "-2147483648"},
        {u"MathBitwiseLShift", {{u"oper1", u"-1"}, {u"oper2", u"4"}}, "-16"},
        {u"MathBitwiseRShift", {{u"oper1", u"-16"}, {u"oper2", u"2"}}, "-4"},
        {u"MathBitwiseRShift", {{u"oper1", u"-16"}, {u"oper2", u"33"}}, "-8"},
        {u"MathBitwiseRShift", {{u"oper1", u"-1"}, {u"oper2", u"-1"}}, "-1"},
        {u"MathBitwiseRShift", {{u"oper1", u"256"}, {u"oper2", u"4"}}, "16"},
        {u"MathIf", {{u"condition", u"Yes"}, {u"value1", u"4"}, {u"value2", u"7"}}, "4"},
        {u"MathIf", {{u"condition", u"on"}, {u"value1", u"4"}, {u"value2", u"7"}}, "7"},
        {u"MathRand", {{u"min", u"5"}, {u"max", u"5"}}, "5"},
    };
    for (const Case& c : cases) {
        // Collects the parameters for the failure message, because many rows share one action
        // name.
        std::string params;
        for (const auto& [key, value] : c.params)
            params += " " + Narrow(key) + "=" + Narrow(value);
        EXPECT_EQ(Run(c.action, c.params), c.result) << Narrow(c.action) << params;
    }
}

TEST_F(MathActions, RandomNumbersStayWithinTheirBounds)
{
    // A fixed seed makes a failing sequence repeatable.
    SeedRandom(1234);
    for (int i = 0; i < 200; ++i) {
        // The bounds are given in reverse, 10 before 3, and the result must still lie from 3 to
        // 10.
        const long value = std::stol(Run(u"MathRand", {{u"min", u"10"}, {u"max", u"3"}}));
        EXPECT_GE(value, 3);
        EXPECT_LE(value, 10);
        // This range holds 4294967296 values, one more than an unsigned 32-bit number can express,
        // so a span computed in 32 bits would wrap to 0. The result is parsed as a 64-bit number
        // so that a text outside the bounds fails the checks below instead of being out of range
        // for the parser.
        const long long wide = std::stoll(Run(u"MathRand", {{u"min", u"-2147483648"}, {u"max", u"2147483647"}}));
        EXPECT_GE(wide, -2147483648LL);
        EXPECT_LE(wide, 2147483647LL);
    }
}

} // namespace
