#pragma once
// Command lines in the Windows form: one text that the started program splits into its
// arguments. The rules are those a Windows program's start-up code applies, so a caller that
// quotes for Windows gets the arguments it meant.

#include <string>
#include <string_view>
#include <vector>

// Splits a command line into arguments:
// - arguments are separated by runs of spaces and tabs outside double quotes;
// - the first argument (the program) ends at the first space or tab outside quotes, and its
//   quotes are removed with no other processing (a backslash is a path separator there);
// - in the others, 2n backslashes before a double quote give n backslashes and the quote opens
//   or closes a quoted part; 2n + 1 backslashes before it give n backslashes and a literal
//   quote; backslashes before anything else stay as written; inside a quoted part two double
//   quotes give one literal quote.
std::vector<std::u16string> SplitCommandLine(std::u16string_view commandLine);

// The inverse for the arguments after the program: each argument quoted when it is empty or holds
// a space, a tab or a double quote (backslashes before a quote and at the end doubled, the quote
// escaped), joined by single spaces, so SplitCommandLine of "program " + the result gives back
// exactly these arguments.
std::u16string JoinCommandLineArguments(const std::vector<std::u16string>& arguments);
