/*
 * Keeps a process-wide list of reset functions and calls them in the order in which they were
 * registered.
 */
#include "engine/EngineReset.h"

#include <vector>

namespace {

std::vector<EngineResetFunction>& Resets()
{
    // Made on first use, so registration from another file's static initialiser works in any
    // order.
    static std::vector<EngineResetFunction> resets;
    return resets;
}

} // namespace

void EngineResetForTests()
{
    for (EngineResetFunction reset : Resets())
        reset();
}

void EngineRegisterReset(EngineResetFunction reset)
{
    Resets().push_back(reset);
}
