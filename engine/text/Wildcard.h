#pragma once
// Wildcard patterns over engine text and over file names.
//
// Pattern syntax (bytes):
//   "*"          any run of characters, also none; a run of "*" counts as one
//   "?"          exactly one character of the word (a whole escape in engine text, one byte in a
//                file name)
//   "[set]"      one byte of the word inside the set; "[!set]" one byte outside it; "a-z" inside a
//                set is the range of signed byte values from "a" to "z"; a "-" just before "]" is a
//                plain byte; a "[" without a closing "]" is a plain byte
//   "|c"         the byte c taken literally, inside and outside sets
//   other bytes  themselves
//
// A "*" followed by a literal byte tries the rest of the pattern only where that byte stands at a
// character boundary; a "*" followed by "?" or a set tries it at every character boundary. The
// matcher visits each (star, word position) pair at most once, so its work is bounded by the
// pattern's star count times the word's length whatever the pattern.

#include <string_view>

// True when the whole engine-text word matches the whole pattern.
bool MatchWildcard(std::string_view word, std::string_view pattern);

// The same syntax over plain bytes: "?" takes one byte, "*" advances byte by byte, and capital and
// small letters differ. Used for file names.
bool MatchFileMask(std::string_view name, std::string_view mask);

// Returns the byte at the cursor and moves the cursor behind that character with its escape,
// never past the end of `text` (a backslash without a complete escape is one character). At the
// end it returns 0 and leaves the cursor there.
char TextNextCharAdvance(std::string_view text, std::size_t& cursor);
