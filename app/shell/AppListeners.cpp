#include "app/shell/AppListeners.h"

#include "app/shell/MouseHookBinding.h"
#include "app/shell/PdkApp.h"

void CPdkApp::OnFrameActivated(CKvFrame*, bool)
{
}

BOOL CPdkApp::OnMessageHook(MSG* message)
{
    if (message && message->message == WM_USER)
        Quit();
    return FALSE;
}

LRESULT CPdkApp::ClipboardViewerProc(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

void CPdkApp::BindIntegrations(CKvFrame*)
{
}

void CPdkApp::SetMiniFrame(CKvFrame* frame)
{
    m_miniFrame = frame;
}

void CPdkApp::TreeSelectionChanged(CKvTree*, KvTreeNode, KvTreeNode)
{
}

void CPdkApp::ListItemClicked(CKvListExt*, INT, INT)
{
}

void CPdkApp::ListSelectionChanged(CKvListExt*, INT, INT)
{
}

void CPdkApp::ComboItemSelected(CKvComboBox*, INT)
{
}

void CPdkApp::KeyTyped(INT, UINT, UINT, UINT)
{
}

void CPdkApp::ButtonReleased(INT id)
{
    if (id == kListenQuitButton)
        Quit();
}

void CPdkApp::Activated(CWnd*, UINT, CWnd*, bool)
{
}

void CPdkApp::VisibilityChanged(CWnd*, bool, bool, bool)
{
}

bool CPdkApp::CloseRequested(CWnd*)
{
    return false;
}

void CPdkApp::SetFontDefaults(
    const WCHAR* face, INT height, INT charset, INT weight, INT width, INT italic)
{
    CKvSkinAppSI::SetFontDefaults(face, height, charset, weight, width, italic);
}
