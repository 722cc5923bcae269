/*
 * Holds the single set of toolkit callbacks, all null until SetToolkitServices replaces the whole
 * set.
 */
#include "framework/graphics/KvToolkitServices.h"

namespace {

KvToolkitServices g_services;

} // namespace

const KvToolkitServices& GetToolkitServices()
{
    return g_services;
}

void SetToolkitServices(const KvToolkitServices& services)
{
    g_services = services;
}
