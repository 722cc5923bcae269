// The expression language: conversion to postfix, evaluation with variables, and the inputs that
// must not trap (division by zero, overflow, missing operands, quote marks alone).

#include "skin/script/KvExpression.h"
#include "tests/skin/SkinFixture.h"

#include <climits>

namespace skintest {
namespace {

// Checks how expressions are read, ranked and evaluated. One table runs texts through
// EvaluateInfix, with variables set on the script beforehand, and compares both the value and the
// malformed flag. Further checks pin the postfix text and the operator lookup and ranking. The
// last test fires an event to show what a malformed condition does to the action that carries it.
class Expression : public SkinTest { };

TEST_F(Expression, TableOfExpressions)
{
    // The table also uses $missing, which is deliberately not set here: an unset variable reads as
    // -1.
    m_script.SetVariable(u"a", u"abc");
    m_script.SetVariable(u"n", u"7");
    m_script.SetVariable(u"big", u"2147483647");
    struct Case {
        const char16_t* expression;
        INT value;
        // Tells a computed 0 from a meaningless one: "5 / 0" gives 0 and is well formed, "1 +"
        // gives 0 and is not.
        bool malformed;
    };
    // Arithmetic wraps while literals clamp: 2147483647 * 2 is 4294967294, which wraps to -2, but
    // a literal of forty digits stops at INT_MAX or INT_MIN. Blanks separate the tokens, so "1+2"
    // is one operand, read as its leading number 1.
    const Case cases[] = {
        // Every operator.
        {u"1 && 2", 1, false},
        {u"1 && 0", 0, false},
        {u"0 || 3", 1, false},
        {u"0 || 0", 0, false},
        {u"3 > 2", 1, false},
        {u"-3 > 2", 0, false},
        {u"3 < 2", 0, false},
        {u"5 == 5", 1, false},
        {u"5 != 5", 0, false},
        {u"abc eq abc", 1, false},
        {u"abc eq Abc", 0, false},
        {u"abc ne Abc", 1, false},
        {u"2 + 3", 5, false},
        {u"2 - 3", -1, false},
        {u"4 * 5", 20, false},
        {u"7 / 2", 3, false},
        {u"-7 / 2", -3, false},
        // Precedence and grouping from the left.
        {u"1 + 2 * 3", 7, false},
        {u"8 - 2 - 1", 5, false},
        {u"1 == 1 > 0", 1, false},
        {u"2 > 1 && 3 > 2", 1, false},
        {u"1+2", 1, false}, // no blanks: one operand
        // Variables.
        {u"$missing == -1", 1, false},
        {u"$missing > 0", 0, false},
        {u"$a eq abc", 1, false},
        {u"$n * 2", 14, false},
        // Quote forms.
        {u"$a eq &quot;abc&quot;", 1, false},
        {u"$a eq \"abc\"", 1, false},
        {u"&quot;abc&quot; ne abc", 0, false},
        // Single operands.
        {u"5", 5, false},
        {u"abc", 0, false},
        {u"  42  ", 42, false},
        // Bad input: decided values, nothing read outside the stack.
        {u"5 / 0", 0, false},
        {u"2147483647 + 1", INT_MIN, false},
        {u"$big * 2", -2, false},
        {u"-2147483648 / -1", INT_MIN, false},
        {u"1234567890123456789012345678901234567890", INT_MAX, false},
        {u"-1234567890123456789012345678901234567890", INT_MIN, false},
        {u"", 0, true},
        {u"   ", 0, true},
        {u"&&", 0, true},
        {u"1 +", 0, true},
        {u"+ 1", 0, true},
        {u"\"", 0, false},
        {u"&quot;", 0, false},
        {u"\" eq &quot;", 1, false},
    };
    for (const Case& test : cases) {
        // Adds the expression to any failure message of this round, as the rows share the same two
        // checks.
        SCOPED_TRACE(toolkittest::Narrow(test.expression));
        const KvExprResult result = EvaluateInfix(&m_script, test.expression);
        EXPECT_EQ(result.value, test.value);
        EXPECT_EQ(result.malformed, test.malformed);
    }
}

TEST_F(Expression, PostfixForm)
{
    // The * outranks the + already waiting, so + is written last. In the next line the two minus
    // signs rank equal, so the first is written before 1 is read, which groups from the left.
    EXPECT_EQ(InfixToPostfix(u"1 + 2 * 3"), u"1 2 3 * +");
    EXPECT_EQ(InfixToPostfix(u"8 - 2 - 1"), u"8 2 - 1 -");
    EXPECT_EQ(InfixToPostfix(u"x > 0 && y > 0"), u"x 0 > y 0 > &&");
    EXPECT_EQ(InfixToPostfix(u""), u"");
    // Conversion does not judge: an operator without operands passes through, and it is evaluation
    // that marks it malformed.
    EXPECT_EQ(InfixToPostfix(u"&&"), u"&&");
    // An operator must be a whole word, so "==" with a letter attached is not found.
    EXPECT_EQ(FindOperator(u"==x", 0), nullptr);
    ASSERT_NE(FindOperator(u"a == b", 2), nullptr);
    EXPECT_EQ(FindOperator(u"a == b", 2)->precedence, 300);
    // The result is 1 when the first operator binds tighter, 0 for equal rank and -1 when it binds
    // looser; no operator ranks below "||".
    EXPECT_EQ(CompareOperators(FindOperator(u"*", 0), FindOperator(u"+", 0)), 1);
    EXPECT_EQ(CompareOperators(FindOperator(u"eq", 0), FindOperator(u"==", 0)), 0);
    EXPECT_EQ(CompareOperators(nullptr, FindOperator(u"||", 0)), -1);
}

TEST_F(Expression, MalformedExpressionIsReportedOnceAndCountsAsZero)
{
    auto* action = toolkittest::MakeAction(u"go", u"Record", u"x", u"1 +");
    m_script.AddAction(action);
    // Fired twice so that the count below proves the report is not repeated.
    m_script.FireEvent(u"go", nullptr, false);
    m_script.FireEvent(u"go", nullptr, false);
    EXPECT_TRUE(m_recorder.calls.empty());
    EXPECT_EQ(CountDiagnostics("malformed expression"), 1u);
}

} // namespace
} // namespace skintest
