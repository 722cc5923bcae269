#include "engine/search/SearchHooks.h"

#include "engine/EngineReset.h"
#include "engine/search/MorphologySearch.h"
#include "engine/search/SimilarWords.h"
#include "engine/search/UserSearchHooks.h"

namespace {

// The morphology, the similar words and the user dictionaries are part of the engine, so their
// hooks are always answered; the other subsystems register themselves.
SearchHooks EngineHooks()
{
    SearchHooks hooks;
    InstallMorphologyHooks(hooks);
    UsrRegisterSearchHooks(hooks);
    hooks.similarWords = &SimilarFindIds;
    return hooks;
}

SearchHooks g_hooks = EngineHooks();

void ResetHooks()
{
    g_hooks = EngineHooks();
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
