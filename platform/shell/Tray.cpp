/*
 * Keeps a description of each tray icon and passes changes on to the window backend. Requests from
 * the program update the list and the backend together; pointer reports come back from the backend
 * and are turned into posted messages using the stored callback message. A platform reset empties
 * the list without telling the backend.
 */
#include "platform/shell/Tray.h"

#include "platform/base/Platform.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"

#include <vector>

namespace {

std::vector<TrayIconDescription>& Icons()
{
    static auto* icons = new std::vector<TrayIconDescription>;
    return *icons;
}

void ResetTray()
{
    Icons().clear();
}

const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetTray);
    return true;
}();

// The window and id together name an icon. The result points into the vector, so adding or
// removing an icon invalidates it.
TrayIconDescription* Find(HWND window, UINT id)
{
    for (TrayIconDescription& icon : Icons()) {
        if (icon.window == window && icon.id == id)
            return &icon;
    }
    return nullptr;
}

// Only fields whose flag is set are taken over, so a modify that carries just NIF_TIP keeps the
// icon and the callback message.
void Apply(TrayIconDescription& icon, const NOTIFYICONDATAW& data)
{
    if ((data.uFlags & NIF_MESSAGE) != 0)
        icon.callbackMessage = data.uCallbackMessage;
    if ((data.uFlags & NIF_ICON) != 0)
        icon.icon = data.hIcon;
    if ((data.uFlags & NIF_TIP) != 0) {
        std::size_t length = 0;
        // The tip may fill all 128 units without a terminator; the bound then ends the scan.
        while (length < std::size(data.szTip) && data.szTip[length] != 0)
            ++length;
        icon.tip.assign(data.szTip, length);
    }
}

} // namespace

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data)
{
    WindowCore& core = WindowCore::Get();
    if (!data || data->cbSize == 0 || !core.Find(data->hWnd))
        return FALSE;
    WindowBackend* backend = core.Backend();
    switch (message) {
    case NIM_ADD: {
        if (Find(data->hWnd, data->uID) || !backend)
            return FALSE;
        TrayIconDescription icon;
        icon.window = data->hWnd;
        icon.id = data->uID;
        Apply(icon, *data);
        // The icon joins the list only after the backend took it, so a refused add leaves nothing
        // behind and can be tried again.
        if (!backend->AddTrayIcon(icon))
            return FALSE;
        Icons().push_back(icon);
        return TRUE;
    }
    case NIM_MODIFY: {
        TrayIconDescription* icon = Find(data->hWnd, data->uID);
        if (!icon)
            return FALSE;
        Apply(*icon, *data);
        // The whole merged description goes to the backend, not only the changed fields. Without a
        // backend the stored one still changes and the call succeeds.
        if (backend)
            backend->ModifyTrayIcon(*icon);
        return TRUE;
    }
    case NIM_DELETE:
        if (!Find(data->hWnd, data->uID))
            return FALSE;
        std::erase_if(Icons(), [&](const TrayIconDescription& icon) {
            return icon.window == data->hWnd && icon.id == data->uID;
        });
        if (backend)
            backend->RemoveTrayIcon(data->hWnd, data->uID);
        return TRUE;
    default:
        return FALSE;
    }
}

void DeliverTrayEvent(UINT id, UINT mouseMessage)
{
    // Loops over a copy, so changes to the list during the round cannot invalidate the iteration.
    // Icons without a callback message or whose window is gone are skipped.
    for (const TrayIconDescription& icon : std::vector<TrayIconDescription>(Icons())) {
        if (icon.id == id && icon.callbackMessage != 0 && IsWindow(icon.window))
            PostMessageW(icon.window, icon.callbackMessage, WPARAM(id), LPARAM(mouseMessage));
    }
}
