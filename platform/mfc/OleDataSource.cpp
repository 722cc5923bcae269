/*
 * Copies global memory blocks into a format set, which then feeds either the clipboard or a drag.
 */
#include "platform/mfc/OleDataSource.h"

#include "platform/shell/Clipboard.h"
#include "platform/shell/DragSource.h"

void COleDataSource::CacheGlobalData(UINT format, HGLOBAL memory)
{
    const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(memory));
    if (!bytes)
        return;
    m_data.Set(format, std::vector<std::uint8_t>(bytes, bytes + GlobalSize(memory)));
    GlobalFree(memory);
}

BOOL COleDataSource::SetClipboard()
{
    if (!OpenClipboard(nullptr))
        return FALSE;
    EmptyClipboard();
    // Each entry gets a new global block, because the clipboard owns what SetClipboardData
    // accepts; the cached bytes stay available for another call.
    for (const FormatData& data : m_data.Data())
        SetClipboardData(data.format, GlobalFromBytes(data.bytes));
    return CloseClipboard();
}

DROPEFFECT COleDataSource::DoDragDrop(DWORD effects, const RECT*, void*)
{
    return RunDragSource(m_data, effects);
}
