#pragma once
// The small limit expressions of a view ("rsens", "rcoll", "rsamp", "ridis") that say how many
// senses or list items an entry shows, e.g. "n>10?M5;M8": five of more than ten, else eight.
//
// Clauses are separated by ';'. Operands: 'n' the count, 'p' the caller's second number, '@'
// the current result, or a decimal number; a bare 'n' or 'p' before any operator picks the left
// side of comparisons (else it is the result), and a bare number sets the result. Operators:
// '*', '+', '-', '/' change the result (division by 0 gives 0); '<', '=', '>' compare the left
// side with the operand and fail the clause when false; 'M' and 'm' set the maximum and minimum
// ('?' separates a test from its actions; after it they set the second maximum and minimum);
// 'f' does nothing. A failed clause skips to ';'; a clause whose test passed after '?' ends the
// evaluation. Maxima start at 10000, minima at 0; the result is held to the second limits, then
// the first, and never exceeds n.

// The number of items to show of `count`; a null or empty expression, or one beginning with 'F',
// gives `count`.
int LimitExpr(const char* expression, int count, int second);
