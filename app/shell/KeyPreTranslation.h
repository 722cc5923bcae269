#pragma once
// The program-wide keys: every message of the user-interface thread passes the application's
// PreTranslateMessage before it is dispatched (CKvPdkApp's and CPdkApp's, app/shell/PdkApp.h).
// This header holds the tab groups the keys and the translate actions select in.

#include "platform/base/WinTypes.h"

// Selects the tab `index` of a group (0: the side tabs, six; 1: the section tabs, four; -1 in
// group 0: the first visible), each tab's state changed without its events; the shown entry is
// refreshed unless `noRefresh`.
void PdkSelectTabOfGroup(INT group, INT index, bool noRefresh = false);
