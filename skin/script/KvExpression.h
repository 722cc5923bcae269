#pragma once
// The skins' small integer expressions: tokens separated by blanks, twelve binary operators, no
// parentheses, no unary operators. An expression is converted to postfix text and the postfix
// text is evaluated on a stack of texts. Arithmetic is 32-bit signed with wrap-around; a division
// by zero gives 0; an operand with more digits than fit saturates at the 32-bit bounds.

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>

class CKvAppSI;

// One operator of the fixed table; a smaller precedence number binds tighter.
struct KvExprOperator {
    std::u16string_view text;
    INT precedence;
};

// The operator whose text stands at position of text followed by a blank or the end; nullptr when
// none does.
const KvExprOperator* FindOperator(std::u16string_view text, std::size_t position);
// 1 when a binds tighter than b (smaller number), 0 when equal, -1 when looser; nullptr counts as
// precedence 1000.
INT CompareOperators(const KvExprOperator* a, const KvExprOperator* b);
// The postfix form: each token followed by one blank, the last blank dropped.
std::u16string InfixToPostfix(std::u16string_view expression);

struct KvExprResult {
    INT value = 0;
    // An operator without two operands, or nothing to evaluate: the value is 0.
    bool malformed = false;
};
// Evaluates the postfix text; "$name" operands read the variables of script (-1 when unset or
// without a script interface).
KvExprResult EvaluatePostfix(const CKvAppSI* script, std::u16string_view postfix);
// Both steps.
KvExprResult EvaluateInfix(const CKvAppSI* script, std::u16string_view expression);
