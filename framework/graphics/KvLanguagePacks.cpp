/*
 * Keeps the registered table by value; each registration replaces it whole.
 */
#include "framework/graphics/KvLanguagePacks.h"

namespace {

KvLanguagePacks g_packs;

} // namespace

const KvLanguagePacks& GetLanguagePacks()
{
    return g_packs;
}

void SetLanguagePacks(const KvLanguagePacks& packs)
{
    g_packs = packs;
}
