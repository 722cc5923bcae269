#pragma once
// The text form of dictionary descriptions (read for user dictionaries): lines of a key and a
// value ("key: value" or "key=value") in sections "Group", "Help", "Title" and "View", a view's
// template sections "#item", "#mtra", "#emph", "#list", "#colo" and "#tabs". Spaces are dropped
// outside double quotes; a line counts only when it ends with a line feed.

#include "engine/dict/DictDescription.h"

#include <string_view>

// Reads the description text file `path` (engine text) into `description`. Returns 0, or -1 when
// the file cannot be opened (the description is left as it was).
int ParseDictDescription(const char* path, DictDescription& description);

// Reads description text held in memory.
void ParseDictDescriptionText(std::string_view text, DictDescription& description);
