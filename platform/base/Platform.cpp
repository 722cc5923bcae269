/*
 * Keeps the registered resets in a list made on first use, so static initialisers can register in
 * any order.
 */
#include "platform/base/Platform.h"

#include <vector>

namespace {

std::vector<PlatformResetFunction>& Resets()
{
    static std::vector<PlatformResetFunction> resets;
    return resets;
}

} // namespace

void PlatformRegisterReset(PlatformResetFunction reset)
{
    Resets().push_back(reset);
}

void PlatformResetForTests()
{
    for (PlatformResetFunction reset : Resets())
        reset();
}
