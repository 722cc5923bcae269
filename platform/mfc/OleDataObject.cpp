/*
 * Answers format queries from the held FormatSet, which AttachClipboard replaces; GetGlobalData
 * renders a format to bytes, then builds a global block.
 */
#include "platform/mfc/OleDataObject.h"

#include "platform/shell/Clipboard.h"

BOOL COleDataObject::AttachClipboard()
{
    m_data = ClipboardContents();
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(UINT format) const
{
    return m_data.IsAvailable(format) ? TRUE : FALSE;
}

HGLOBAL COleDataObject::GetGlobalData(UINT format) const
{
    const std::optional<std::vector<std::uint8_t>> bytes = m_data.Render(format);
    return bytes ? GlobalFromBytes(*bytes) : nullptr;
}
