/*
 * Runs the message loop and keeps the one current application object. Run alternates between idle
 * work and PumpMessage, which offers a message to the CWnd objects before dispatching it; WM_QUIT
 * ends the loop through ExitInstance.
 */
#include "platform/mfc/WinApp.h"

namespace {

CWinApp* g_application = nullptr;

} // namespace

BOOL CWinThread::InitInstance()
{
    return TRUE;
}

int CWinThread::ExitInstance()
{
    // m_msgCur still holds WM_QUIT here, whose wParam is the code given to PostQuitMessage.
    return int(m_msgCur.wParam);
}

BOOL CWinThread::PreTranslateMessage(MSG* message)
{
    for (HWND window = message->hwnd; window; window = ::GetParent(window)) {
        CWnd* object = CWnd::FromHandlePermanent(window);
        if (object && object->PreTranslateMessage(message))
            return TRUE;
        // GetParent answers the owner for a popup, so without this stop a key typed in an owned
        // dialog would also be offered to the owner's object.
        if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) == 0)
            break;
    }
    return FALSE;
}

BOOL CWinThread::OnIdle(LONG count)
{
    if (count == 0)
        AfxDeleteTemporaryObjects();
    return FALSE;
}

BOOL CWinThread::PumpMessage()
{
    // GetMessageW answers 0 for WM_QUIT and -1 for an error.
    if (GetMessageW(&m_msgCur, nullptr, 0, 0) <= 0)
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        TranslateMessage(&m_msgCur);
        DispatchMessageW(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    LONG idleCount = 0;
    bool idle = true;
    for (;;) {
        while (idle && !PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Timer and paint messages do not restart idle work, or a ticking timer would trigger
            // it each time.
            if (m_msgCur.message != WM_TIMER && m_msgCur.message != WM_PAINT) {
                idle = true;
                idleCount = 0;
            }
        } while (PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

CWinApp::CWinApp(LPCWSTR appName)
    : m_pszAppName(appName)
{
    g_application = this;
}

CWinApp::~CWinApp()
{
    // A later application object may have taken the place; it is left alone.
    if (g_application == this)
        g_application = nullptr;
}

CWinApp* AfxGetApp()
{
    return g_application;
}

CWnd* AfxGetMainWnd()
{
    return g_application ? g_application->m_pMainWnd : nullptr;
}

int AfxMessageBox(LPCWSTR text, UINT type, UINT)
{
    const CWnd* main = AfxGetMainWnd();
    const LPCWSTR caption
        = g_application && g_application->m_pszAppName ? g_application->m_pszAppName : u"";
    return MessageBoxW(main ? main->m_hWnd : nullptr, text, caption, type);
}
