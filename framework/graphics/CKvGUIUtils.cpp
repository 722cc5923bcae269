#include "framework/graphics/CKvGUIUtils.h"

#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/StringServices.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"

// The instance and its process-wide state; the operations are in one file per subject
// (KvWindowOps.cpp, KvDcOps.cpp, KvTextOps.cpp, KvMarkupOps.cpp, KvImageOps.cpp, KvFontOps.cpp).

namespace {

// Made on first use, deleted only by its destroy operation: never by the exit's static
// destructors, which would run in no fixed order.
CKvGUIUtils* g_utils = nullptr;

} // namespace

CKvGUIUtils::CKvGUIUtils()
    : m_fontFiles(20)
{
    const HRGN round = ::CreateRoundRectRgn(0, 0, 100, 100, 5, 5);
    RECT box {};
    GetRgnBox(round, &box);
    DeleteObject(round);
    m_roundCorrection = {100 - box.right, 100 - box.bottom};

    m_msimg32 = LoadLibraryW(u"MSIMG32.DLL");
    m_user32 = LoadLibraryW(u"USER32.DLL");
    if (m_msimg32)
        m_transparentBlt
            = FromFarProc<BOOL(HDC, int, int, int, int, HDC, int, int, int, int, UINT)>(
                GetProcAddress(m_msimg32, "TransparentBlt"));
    if (m_user32) {
        m_monitorFromPoint
            = FromFarProc<HMONITOR(POINT, DWORD)>(GetProcAddress(m_user32, "MonitorFromPoint"));
        m_getMonitorInfo = FromFarProc<BOOL(HMONITOR, MONITORINFO*)>(
            GetProcAddress(m_user32, "GetMonitorInfoW"));
    }
    GetColorCache();
    GetFontCache();

    const std::u16string folder = PhoneticFontFolder();
    for (const WCHAR* file : kPhoneticFiles)
        if (!folder.empty())
            AddOwnFontFile((folder + u"/" + file).c_str());

    const KvLayoutOperations& layout = GetLayoutOperations();
    if (layout.initGdiCallbacks)
        layout.initGdiCallbacks(&m_layout, nullptr);
    m_layout.selectFont = &CKvGUIUtils::MarkupSelectFont;
    m_layout.textOut = &CKvGUIUtils::MarkupTextOut;
    InstallStringServices();
}

CKvGUIUtils::~CKvGUIUtils()
{
    if (m_msimg32)
        FreeLibrary(m_msimg32);
    if (m_user32)
        FreeLibrary(m_user32);
    FreeScratch();
    const KvLayoutOperations& layout = GetLayoutOperations();
    if (layout.releaseFonts)
        layout.releaseFonts(&m_layout);
    if (layout.releaseLayout)
        layout.releaseLayout(&m_layout);
    DestroyColorCache();
    DestroyFontCache();
    // Each file added is removed once; files that failed to add were never remembered.
    for (CKvMapStringToPtr::Node* head : m_fontFiles.Buckets())
        for (CKvMapStringToPtr::Node* node = head; node; node = node->next)
            RemoveFontResourceW(node->key.c_str());
}

CKvGUIUtils* CKvGUIUtils::Get()
{
    if (!g_utils)
        g_utils = new CKvGUIUtils();
    return g_utils;
}

void CKvGUIUtils::Destroy()
{
    delete g_utils;
    g_utils = nullptr;
}

void CKvGUIUtils::FreeScratch()
{
    if (m_scratchDc) {
        SelectObject(m_scratchDc, m_scratchPrevious);
        DeleteDC(m_scratchDc);
    }
    if (m_scratchBitmap)
        DeleteObject(m_scratchBitmap);
    m_scratchDc = nullptr;
    m_scratchBitmap = nullptr;
    m_scratchWidth = m_scratchHeight = 0;
}
