#pragma once
// The user-dictionary answers of the search hooks: items and groups of the user dictionaries that
// the '+', '%' and '#' slots of a set hold, and saving them.

#include <cstddef>

struct SearchHooks;

// Bytes of engine text a user headword is read into, with its terminator.
inline constexpr std::size_t kUsrHeadwordTextSize = 1024;

// Fills the user-dictionary hooks of `hooks` with the engine's user dictionaries.
void UsrRegisterSearchHooks(SearchHooks& hooks);
