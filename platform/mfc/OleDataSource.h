#pragma once
// Data offered to the clipboard by the MFC subset.

#include "platform/shell/FormatSet.h"
#include "platform/shell/GlobalMemory.h"

class COleDataSource {
public:
    // Takes the block (freed by the source).
    void CacheGlobalData(UINT format, HGLOBAL memory);
    // Puts everything cached on the clipboard.
    BOOL SetClipboard();

private:
    FormatSet m_data;
};
