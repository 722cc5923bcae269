/*
 * Drains the thread's message queue during long work, registers a plain window class once, and
 * passes installed font names to a list through a callback.
 */
#include "framework/system/Messages.h"

#include "platform/win/Cursors.h"
#include "platform/win/WinUser.h"

void PumpWaitingMessages()
{
    MSG message {};
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

bool RegisterSimpleWindowClass()
{
    WNDCLASSW existing {};
    // Registering an existing class name fails, so a repeated call has to stop here and report
    // success.
    if (GetClassInfoW(nullptr, kSimpleWindowClass, &existing))
        return true;
    WNDCLASSW windowClass {};
    windowClass.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kSimpleWindowClass;
    return RegisterClassW(&windowClass) != 0;
}

void FillFontList(HWND window, CKvListFillI* list)
{
    const HDC dc = GetDC(window);
    if (!dc)
        return;
    // A null face name makes Windows report one font per typeface; list travels through the LPARAM
    // to EnumFontsProc.
    EnumFontsW(dc, nullptr, EnumFontsProc, reinterpret_cast<LPARAM>(list));
    ReleaseDC(window, dc);
}

int EnumFontsProc(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    if (auto* list = reinterpret_cast<CKvListFillI*>(data); list && font)
        list->AddItem(font->lfFaceName, nullptr);
    return 1;
}
