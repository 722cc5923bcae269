#include "comserver/server/TessilApp.h"

#include "comserver/server/PdkWord.h"
#include "comserver/server/ServerResources.h"
#include "comserver/server/TessilIds.h"

namespace {

constexpr ComServerModule::ServerClass kClasses[]
    = {{CLSID_PdkWord, kPdkWordProgId, u"Pandrik word lookup", &CPdkWord::Create}};

} // namespace

ComServerModule& CTessilApp::Module()
{
    static ComServerModule module(kClasses);
    // The library's images under its own module handle, once at its start.
    static const bool registered = (RegisterServerResources(ServerModuleHandle()), true);
    (void)registered;
    return module;
}
