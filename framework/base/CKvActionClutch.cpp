#include "framework/base/CKvActionClutch.h"

#include "framework/base/CKvAppSI.h"

CKvActionClutch::~CKvActionClutch() = default;

bool CKvActionClutch::FireEvent(const WCHAR*, INT_PTR, INT_PTR)
{
    return false;
}

void CKvActionClutch::SetVariable(const WCHAR* name, const WCHAR* value)
{
    if (CKvAppSI* script = CKvAppSI::Get())
        script->SetVariable(name, value);
}
