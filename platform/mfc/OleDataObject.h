#pragma once
// The data of a drop or of the clipboard, as the MFC subset hands it to drop targets.

#include "platform/shell/FormatSet.h"
#include "platform/shell/GlobalMemory.h"

class COleDataObject {
public:
    COleDataObject() = default;
    explicit COleDataObject(FormatSet data)
        : m_data(std::move(data))
    {
    }

    // Takes the clipboard's current data.
    BOOL AttachClipboard();
    BOOL IsDataAvailable(UINT format) const;
    // A new block the caller frees (GlobalFree); text formats terminated, bounded by the data
    // and made from the other text format when needed. Null when the format is not there.
    HGLOBAL GetGlobalData(UINT format) const;

private:
    FormatSet m_data;
};
