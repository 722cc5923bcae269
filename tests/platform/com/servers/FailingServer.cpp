// A server library whose registration entries fail and which has no DllGetClassObject.

#include "platform/com/ComServerModule.h"

PDK_SERVER_EXPORT HRESULT DllRegisterServer()
{
    return E_FAIL;
}

PDK_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    return E_FAIL;
}
