#pragma once
// The four views every dictionary can fall back on ("vn_lst" list lines, "vn_def" the default
// entry view, "vn_tit" the title page, "vn_usr" user dictionary entries) and the default title.

#include "engine/dict/DictDescription.h"

// Replaces the description's built-in views with these four and sets its default title.
void DictInstallBuiltinViews(DictDescription& description);
