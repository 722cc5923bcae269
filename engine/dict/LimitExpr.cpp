/*
 * Evaluates a limit expression in one pass over its characters, without building a syntax tree. An
 * operator is remembered until the next operand, which applies it to the running result, the
 * comparison or a limit. The result and both pairs of limits carry over from clause to clause and
 * are brought together only at the end.
 */
#include "engine/dict/LimitExpr.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Applies even when no 'M' is given: the expression "n" with a count of 20000 gives 10000.
constexpr int kNoMaximum = 10000;
constexpr char kOperators[] = "*+-/<=>Mmf";

struct Limits {
    int maximum = kNoMaximum;
    int minimum = 0;
};

// Adds without overflowing: results far outside any list size are clamped at the end anyway.
int Saturate(long long value)
{
    return static_cast<int>(std::clamp<long long>(
        value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

int LimitExpr(const char* expression, int count, int second)
{
    if (!expression || expression[0] == 0 || expression[0] == 'F')
        return count;
    int result = count;
    Limits first;
    Limits afterTest;
    const char* s = expression;
    // Each turn handles one clause. For "n>10?M5;M8", a count of 12 passes the test, sets the
    // second maximum to 5 and stops at the ';', giving 5. A count of 9 fails, skips the '?' as
    // well and goes on to M8, where the first maximum of 8 decides.
    for (;;) {
        // Unless a bare 'n' or 'p' replaces it, the left side is the result the earlier clauses
        // left.
        int left = result;
        char op = 0;
        bool sawOperator = false;
        bool afterQuestion = false;
        bool failed = false;
        while (*s && *s != ';') {
            const char c = *s;
            if (failed) {
                ++s;
                continue;
            }
            // strchr would also match the string's closing zero; the loop condition keeps that
            // character out. Of several operators in a row the last one counts.
            if (std::strchr(kOperators, c)) {
                op = c;
                sawOperator = true;
                ++s;
                continue;
            }
            if (c == '?') {
                afterQuestion = true;
                op = 0;
                ++s;
                continue;
            }
            long long value = 0;
            if (c >= '0' && c <= '9') {
                while (*s >= '0' && *s <= '9') {
                    // Capping after each digit keeps the product within long long however many
                    // digits follow.
                    value = std::min<long long>(
                        value * 10 + (*s - '0'), std::numeric_limits<int>::max());
                    ++s;
                }
            } else if (c == 'n' || c == 'p' || c == '@') {
                value = c == 'n' ? count : c == 'p' ? second : result;
                ++s;
            } else {
                ++s; // not part of the language
                continue;
            }
            const int operand = static_cast<int>(value);
            switch (op) {
            case 0:
                if ((c == 'n' || c == 'p') && !sawOperator)
                    left = operand;
                else
                    result = operand;
                break;
            case '*':
                result = Saturate(static_cast<long long>(result) * operand);
                break;
            case '+':
                result = Saturate(static_cast<long long>(result) + operand);
                break;
            case '-':
                result = Saturate(static_cast<long long>(result) - operand);
                break;
            case '/':
                result = operand == 0 ? 0 : result / operand;
                break;
            case '<':
                failed = !(left < operand);
                break;
            case '=':
                failed = !(left == operand);
                break;
            case '>':
                failed = !(left > operand);
                break;
            case 'M':
                (afterQuestion ? afterTest : first).maximum = operand;
                break;
            case 'm':
                (afterQuestion ? afterTest : first).minimum = operand;
                break;
            default:
                break; // 'f'
            }
            // An operator serves one operand only.
            op = 0;
        }
        if (*s == ';')
            ++s;
        if ((!failed && afterQuestion) || *s == 0)
            break;
    }
    // Within each pair the minimum is applied last and so wins over a smaller maximum.
    result = std::max(std::min(result, afterTest.maximum), afterTest.minimum);
    result = std::max(std::min(result, first.maximum), first.minimum);
    // A negative count is raised to 0 because std::clamp needs an upper bound not below the lower
    // one.
    return std::clamp(result, 0, std::max(count, 0));
}
