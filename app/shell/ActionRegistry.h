#pragma once
// The application's own script operations: one table of 82 rows {name, handler} in registration
// order. Rows whose handlers are not built yet point at a handler that reports the action as not
// available yet (ReportActionNotAvailable).

#include "framework/base/CKvAppSI.h"

#include <cstddef>
#include <span>

struct PdkActionRow {
    const WCHAR* name;
    KvActionHandler handler;
};

// The table, in registration order.
std::span<const PdkActionRow> PdkApplicationActions();
// Registers every row with the script interface (a later row of a name replaces an earlier
// registration of it), then seeds the program's random generator once from the clock.
void RegisterApplicationActions(CKvAppSI& script);
// What the handler of an action that is not available yet does: one line "action <name> is not
// available yet" on standard error. The handler answers no result, as a failing one does.
void ReportActionNotAvailable(const WCHAR* name);
