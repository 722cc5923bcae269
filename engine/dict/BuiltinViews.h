#pragma once
// The four views every dictionary can fall back on ("vn_lst" list lines, "vn_def" the default
// entry view, "vn_tit" the title page, "vn_usr" user dictionary entries) and the default title.

#include "engine/dict/DictDescription.h"

#include <memory>
#include <vector>

// Replaces the description's built-in views with these four and sets its default title. The views
// are made when a lookup of a view first reaches them (DictFindView): most sets describe the views
// they show, and their opening makes none.
void DictInstallBuiltinViews(DictDescription& description);

// The four views, made anew.
std::vector<std::unique_ptr<DictView>> DictMakeBuiltinViews();
