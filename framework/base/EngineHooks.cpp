/*
 * Keeps the one process-wide hook table, filled with the engine defaults on first use.
 */
#include "framework/base/EngineHooks.h"

namespace {

EngineHooks& Hooks()
{
    static EngineHooks hooks = EngineDefaultHooks();
    return hooks;
}

} // namespace

const EngineHooks& GetEngineHooks()
{
    return Hooks();
}

void SetEngineHooks(const EngineHooks& hooks)
{
    Hooks() = hooks;
}
