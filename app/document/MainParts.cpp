/*
 * Keeps one program-wide pointer to the parts block; setting another frees nothing.
 */
#include "app/document/MainParts.h"

namespace {

PdkMainParts* g_mainParts = nullptr;

} // namespace

PdkMainParts* PdkMainPartsBlock()
{
    return g_mainParts;
}

void SetPdkMainPartsBlock(PdkMainParts* parts)
{
    g_mainParts = parts;
}
