#include "engine/search/SearchHooks.h"

#include "engine/EngineReset.h"
#include "engine/search/MorphologySearch.h"

namespace {

SearchHooks InitialHooks()
{
    SearchHooks hooks;
    InstallMorphologyHooks(hooks);
    return hooks;
}

SearchHooks g_hooks = InitialHooks();

void ResetHooks()
{
    g_hooks = InitialHooks();
}

const bool kResetRegistered = [] {
    EngineRegisterReset(&ResetHooks);
    return true;
}();

} // namespace

SearchHooks& EngineSearchHooks()
{
    return g_hooks;
}
