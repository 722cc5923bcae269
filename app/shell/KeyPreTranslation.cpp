#include "app/shell/KeyPreTranslation.h"

#include "app/shell/PdkApp.h"

void PdkSelectTabOfGroup(INT, INT, bool)
{
}

BOOL CKvPdkApp::PreTranslateMessage(MSG* message)
{
    return CWinApp::PreTranslateMessage(message);
}

BOOL CPdkApp::PreTranslateMessage(MSG* message)
{
    if (message && !message->hwnd && OnMessageHook(message))
        return TRUE;
    return CKvPdkApp::PreTranslateMessage(message);
}
