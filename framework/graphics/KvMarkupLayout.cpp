/*
 * Keeps the registered layout functions by value; each registration replaces all of them.
 */
#include "framework/graphics/KvMarkupLayout.h"

namespace {

KvLayoutOperations g_operations;

} // namespace

const KvLayoutOperations& GetLayoutOperations()
{
    return g_operations;
}

void SetLayoutOperations(const KvLayoutOperations& operations)
{
    g_operations = operations;
}
