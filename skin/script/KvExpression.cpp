/*
 * Evaluates an expression in two passes: the infix text is rewritten as postfix text, which is
 * then run on a stack of strings. Both passes recognise operators through FindOperator, which
 * hands out pointers into one constant table; those pointers serve as the operators' identity.
 * Values stay text between steps and become integers only inside an arithmetic or logical operator
 * and at the very end, which lets text comparisons see operands as written.
 */
#include "skin/script/KvExpression.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/TextValues.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Larger than each number in the table, so a missing operator binds loosest.
constexpr INT kNoOperatorPrecedence = 1000;

enum class Op {
    And,
    Or,
    Greater,
    Less,
    Equal,
    TextEqual,
    NotEqual,
    TextNotEqual,
    Add,
    Subtract,
    Multiply,
    Divide
};

struct Row {
    KvExprOperator op;
    Op code;
};

// Precedence differs from C. "&&" and "||" share one level and run left to right: "1 || 0 && 0" is
// 0. Equality binds tighter than ">" and "<": "5 > 3 == 3" compares 5 with the result 1.
constexpr std::array<Row, 12> kOperators {{
    {{u"&&", 400}, Op::And},
    {{u"||", 400}, Op::Or},
    {{u">", 350}, Op::Greater},
    {{u"<", 350}, Op::Less},
    {{u"==", 300}, Op::Equal},
    {{u"eq", 300}, Op::TextEqual},
    {{u"!=", 300}, Op::NotEqual},
    {{u"ne", 300}, Op::TextNotEqual},
    {{u"+", 200}, Op::Add},
    {{u"-", 200}, Op::Subtract},
    {{u"*", 100}, Op::Multiply},
    {{u"/", 100}, Op::Divide},
}};

// Compares addresses, not texts, so it needs a pointer from FindOperator; a copy of an operator
// would match no row and come out as And.
Op CodeOf(const KvExprOperator* op)
{
    for (const Row& row : kOperators)
        if (&row.op == op)
            return row.code;
    return Op::And;
}

// 64-bit result wrapped to 32 bits.
INT Wrap(std::int64_t value)
{
    // Goes through unsigned types to keep the low 32 bits: 2147483647 + 1 gives 2147483648, which
    // becomes -2147483648.
    return static_cast<INT>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::u16string Decimal(INT value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

INT Apply(Op code, const std::u16string& left, const std::u16string& right)
{
    // Text comparisons come before the conversion to numbers, so "01" and "1" are different here.
    if (code == Op::TextEqual)
        return left == right ? 1 : 0;
    if (code == Op::TextNotEqual)
        return left != right ? 1 : 0;
    // Widened to 64 bits, where no sum, difference or product of two 32-bit values can overflow
    // before Wrap cuts it.
    const std::int64_t a = WideToInt(left);
    const std::int64_t b = WideToInt(right);
    switch (code) {
    case Op::And:
        return a != 0 && b != 0 ? 1 : 0;
    case Op::Or:
        return a != 0 || b != 0 ? 1 : 0;
    case Op::Greater:
        return a > b ? 1 : 0;
    case Op::Less:
        return a < b ? 1 : 0;
    case Op::Equal:
        return a == b ? 1 : 0;
    case Op::NotEqual:
        return a != b ? 1 : 0;
    case Op::Add:
        return Wrap(a + b);
    case Op::Subtract:
        return Wrap(a - b);
    case Op::Multiply:
        return Wrap(a * b);
    case Op::Divide:
        return b == 0 ? 0 : Wrap(a / b); // INT_MIN / -1 wraps to INT_MIN
    default:
        return 0;
    }
}

// An operand without its quote marks: a leading "&quot;", then a leading '"'; an ending
// "&quot;" when at least six units remain, then one ending '"'.
std::u16string_view StripQuotes(std::u16string_view text)
{
    constexpr std::u16string_view kQuot = u"&quot;";
    if (text.starts_with(kQuot))
        text.remove_prefix(kQuot.size());
    // Not an alternative to the step above: an operand that starts with both kinds of mark loses
    // both.
    if (text.starts_with(u'"'))
        text.remove_prefix(1);
    if (text.size() >= kQuot.size() && text.ends_with(kQuot))
        text.remove_suffix(kQuot.size());
    if (text.ends_with(u'"'))
        text.remove_suffix(1);
    return text;
}

} // namespace

const KvExprOperator* FindOperator(std::u16string_view text, std::size_t position)
{
    // Also keeps substr from throwing for a position past the end.
    if (position >= text.size())
        return nullptr;
    const std::u16string_view rest = text.substr(position);
    for (const Row& row : kOperators) {
        if (!rest.starts_with(row.op.text))
            continue;
        // The blank or end keeps "-5" an operand and "equal" from being read as "eq". It also
        // means no operator can hide another, whatever the table order.
        if (rest.size() == row.op.text.size() || rest[row.op.text.size()] == u' ')
            return &row.op;
    }
    return nullptr;
}

INT CompareOperators(const KvExprOperator* a, const KvExprOperator* b)
{
    const INT left = a ? a->precedence : kNoOperatorPrecedence;
    const INT right = b ? b->precedence : kNoOperatorPrecedence;
    return left < right ? 1 : left == right ? 0 : -1;
}

std::u16string InfixToPostfix(std::u16string_view expression)
{
    std::u16string output;
    // Tokens are already separated by blanks, so the output outgrows the input by one blank at
    // most.
    output.reserve(expression.size() + 2);
    std::vector<const KvExprOperator*> stack;
    std::size_t at = 0;
    while (at < expression.size()) {
        if (expression[at] == u' ') {
            ++at;
            continue;
        }
        if (const KvExprOperator* op = FindOperator(expression, at)) {
            // Operators that bind as tightly or tighter go out first. "8 - 2 - 1" becomes "8 2 - 1
            // -", which is 5, while in "2 + 3 * 4" the "+" waits and the result is "2 3 4 * +".
            while (!stack.empty() && CompareOperators(op, stack.back()) <= 0) {
                output += stack.back()->text;
                output += u' ';
                stack.pop_back();
            }
            stack.push_back(op);
            at += op->text.size();
            continue;
        }
        std::size_t end = expression.find(u' ', at);
        if (end == std::u16string_view::npos)
            end = expression.size();
        output += expression.substr(at, end - at);
        output += u' ';
        at = end;
    }
    // What is left binds tighter towards the top, so emptying from the top keeps the order of
    // evaluation.
    while (!stack.empty()) {
        output += stack.back()->text;
        output += u' ';
        stack.pop_back();
    }
    if (!output.empty())
        output.pop_back();
    return output;
}

KvExprResult EvaluatePostfix(const CKvAppSI* script, std::u16string_view postfix)
{
    std::vector<std::u16string> stack;
    stack.reserve(postfix.size() / 2 + 1); // one place per token at most
    KvExprResult result;
    std::size_t at = 0;
    while (at < postfix.size()) {
        if (postfix[at] == u' ') {
            ++at;
            continue;
        }
        std::size_t end = postfix.find(u' ', at);
        if (end == std::u16string_view::npos)
            end = postfix.size();
        const std::u16string_view token = postfix.substr(at, end - at);
        at = end;
        if (const KvExprOperator* op = FindOperator(token, 0)) {
            if (stack.size() < 2) {
                result.malformed = true;
                return result;
            }
            // The right operand was pushed last and comes off first; the order matters for "-",
            // "/", "<" and ">".
            const std::u16string right = std::move(stack.back());
            stack.pop_back();
            const INT value = Apply(CodeOf(op), stack.back(), right);
            // The result replaces the left operand as decimal text, so "1 + 1 eq 2" compares "2"
            // with "2".
            stack.back() = Decimal(value);
            continue;
        }
        // Tested before the quotes are stripped, so a quoted "$name" stays text. The stored value
        // is pushed as it is, neither unquoted nor read as an operator.
        if (token.starts_with(u'$')) {
            const std::u16string name(token.substr(1));
            const WCHAR* stored = script ? script->GetVariable(name.c_str()) : nullptr;
            stack.emplace_back(stored ? std::u16string(stored) : std::u16string(u"-1"));
            continue;
        }
        stack.emplace_back(StripQuotes(token));
    }
    // Reached with an empty stack only when the text held no token at all.
    if (stack.empty()) {
        result.malformed = true;
        return result;
    }
    // The top of the stack is the answer; operands left below it are ignored, so "3 4" gives 4.
    result.value = WideToInt(stack.back());
    return result;
}

KvExprResult EvaluateInfix(const CKvAppSI* script, std::u16string_view expression)
{
    return EvaluatePostfix(script, InfixToPostfix(expression));
}
