#include "engine/search/SearchHooks.h"

#include "engine/EngineReset.h"

namespace {

SearchHooks g_hooks;

void ResetHooks()
{
    g_hooks = SearchHooks {};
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
