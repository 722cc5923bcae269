// The entry points of the server library "Tessil.dll".

#include "comserver/server/TessilApp.h"

// The four exports hold no state: they forward to the module object of CTessilApp and pass its
// HRESULT back unchanged.
PDK_SERVER_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    return CTessilApp::Module().GetClassObject(clsid, iid, object);
}

// S_OK lets COM unload the library.
PDK_SERVER_EXPORT HRESULT DllCanUnloadNow()
{
    return CTessilApp::Module().CanUnloadNow();
}

PDK_SERVER_EXPORT HRESULT DllRegisterServer()
{
    return CTessilApp::Module().RegisterServer();
}

PDK_SERVER_EXPORT HRESULT DllUnregisterServer()
{
    return CTessilApp::Module().UnregisterServer();
}
