#pragma once
// The one place where the user interface draws with the platform directly. The operations are
// static and declared by subject: windows (KvWindowOps.h), DCs and regions (KvDcOps.h), text
// (KvTextOps.h), entry mark-up (KvMarkupOps.h), images (KvImageOps.h) and private fonts
// (KvFontOps.h); CKvGUIUtils gathers them under one name. Its one instance holds the
// process-wide state (the functions bound at run time, the private fonts, the scratch DC, the
// shared layout state).

#include "framework/base/CKvMapStringToString.h"
#include "framework/graphics/KvDcOps.h"
#include "framework/graphics/KvFontOps.h"
#include "framework/graphics/KvImageOps.h"
#include "framework/graphics/KvMarkupLayout.h"
#include "framework/graphics/KvMarkupOps.h"
#include "framework/graphics/KvTextOps.h"
#include "framework/graphics/KvWindowOps.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/module/Module.h"

class CKvGUIUtils : public KvWindowOps,
                    public KvDcOps,
                    public KvTextOps,
                    public KvMarkupOps,
                    public KvImageOps,
                    public KvFontOps {
public:
    CKvGUIUtils();
    ~CKvGUIUtils();
    CKvGUIUtils(const CKvGUIUtils&) = delete;
    CKvGUIUtils& operator=(const CKvGUIUtils&) = delete;

    // The instance, made on first use.
    static CKvGUIUtils* Get();
    static void Destroy();

    KvLayoutState& SharedLayout() { return m_layout; }

private:
    friend struct KvWindowOps;
    friend struct KvDcOps;
    friend struct KvTextOps;
    friend struct KvMarkupOps;
    friend struct KvImageOps;
    friend struct KvFontOps;

    int AddOwnFontFile(const WCHAR* fileName);
    void FreeScratch();

    using TransparentBltFunction = BOOL (*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

    HMODULE m_msimg32 = nullptr;
    HMODULE m_user32 = nullptr;
    TransparentBltFunction m_transparentBlt = nullptr;
    HMONITOR (*m_monitorFromPoint)(POINT, DWORD) = nullptr;
    BOOL (*m_getMonitorInfo)(HMONITOR, MONITORINFO*) = nullptr;
    POINT m_roundCorrection {0, 0};
    CKvMapStringToString m_fontFiles;
    HDC m_scratchDc = nullptr;
    HBITMAP m_scratchBitmap = nullptr;
    HGDIOBJ m_scratchPrevious = nullptr;
    int m_scratchWidth = 0;
    int m_scratchHeight = 0;
    KvLayoutState m_layout;
};
