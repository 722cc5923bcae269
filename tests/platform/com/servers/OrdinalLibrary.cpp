// A library whose exports are found only by number: ordinals 2 and 5 (no 1), through the ordinal
// table the module loader reads.
#include "platform/com/ComServerModule.h"
#include "platform/module/Module.h"

namespace {

int Twice(int value)
{
    return 2 * value;
}

int Negate(int value)
{
    return -value;
}

} // namespace

PDK_SERVER_EXPORT const PdkModuleOrdinal PdkModuleOrdinals[] = {
    {2, AsExport(&Twice)},
    {5, AsExport(&Negate)},
    {0, nullptr},
};
