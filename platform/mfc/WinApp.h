#pragma once
// The application object of the MFC subset: the message loop with PreTranslateMessage and idle
// time, and the main window.

#include "platform/mfc/Wnd.h"

class CWinThread {
public:
    CWinThread() = default;
    virtual ~CWinThread() = default;
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The loop: OnIdle while the queue is empty, then PumpMessage until WM_QUIT; answers
    // ExitInstance.
    virtual int Run();
    // Asks the message's window and then its ancestors (their PreTranslateMessage).
    virtual BOOL PreTranslateMessage(MSG* message);
    // Count 0 frees the temporary wrappers; answers whether more idle work remains.
    virtual BOOL OnIdle(LONG count);
    // One message: PreTranslateMessage, else TranslateMessage and DispatchMessageW. FALSE for
    // WM_QUIT (or a failed wait).
    virtual BOOL PumpMessage();

    CWnd* m_pMainWnd = nullptr;
    MSG m_msgCur {};
};

class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    LPCWSTR m_pszAppName = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// A message box owned by the main window, captioned with the program's name.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK, UINT helpId = 0);
