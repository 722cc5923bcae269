#include "app/shell/ActionRegistry.h"

std::span<const PdkActionRow> PdkApplicationActions()
{
    return {};
}

void RegisterApplicationActions(CKvAppSI&)
{
}

void ReportActionNotAvailable(const WCHAR*)
{
}
