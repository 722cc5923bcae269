#pragma once
// The application's own script operations: one table of 82 rows {name, handler} in registration
// order, each with its handler in app/actions.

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
