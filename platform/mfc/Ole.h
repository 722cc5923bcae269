#pragma once
// The framework's OLE start-up calls. Our programs need nothing started for OLE: both succeed and
// do nothing more. A test switch makes AfxOleInit fail, so a program's failure path is tested.

#include "platform/base/WinTypes.h"

BOOL AfxOleInit();
void AfxEnableControlContainer();

// For tests: AfxOleInit answers FALSE while set.
void AfxSetOleInitFailsForTests(bool fails);
