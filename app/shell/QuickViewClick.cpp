// The application's mouse listener: the left button going down hides the hint list and may start
// moving the frame (app/shell/FrameDrag.h); going up it ends such a move, and over the main entry
// window's view with Alt held it opens the quick view for the word under the pointer; the capture
// the press may have started ends with the button in every case.

#include "app/actions/MiniWindow.h"
#include "app/actions/TranslateActions.h"
#include "app/document/MainParts.h"
#include "app/shell/PdkApp.h"
#include "entryview/record/CKvBaseEntry.h"
#include "entryview/view/CKvEntryView.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "platform/win/WinUser.h"
#include "toolkit/lists/CKvListWnd.h"

#include <array>
#include <string>

namespace {

// The head or body view of the main entry window ("DictEntry") whose window that is; nullptr
// for any other window.
CKvBaseEntryView* MainEntryViewOf(CWnd* window)
{
    PdkMainParts* parts = PdkMainPartsBlock();
    CKvBaseEntryWnd* entry = parts ? parts->dictEntry : nullptr;
    const HWND handle = window ? window->GetSafeHwnd() : nullptr;
    if (!entry || !handle)
        return nullptr;
    for (CKvBaseEntryView* view :
        {static_cast<CKvBaseEntryView*>(entry->GetBodyView()), static_cast<CKvBaseEntryView*>(entry->GetHeadView())})
        if (view && view->GetSafeHwnd() == handle)
            return view;
    return nullptr;
}

// The word the view shows at a screen point (its record's hit test: a single word, mark-up left
// out); empty over anything else.
std::u16string WordAt(CKvBaseEntryView* view, POINT screenPoint)
{
    CKvBaseEntry* record = view->GetEntryObject(0);
    POINT point = screenPoint;
    if (!record || !ScreenToClient(view->GetSafeHwnd(), &point))
        return {};
    std::array<WCHAR, CKvBaseEntryView::kWordUnits + 1> word {};
    if (!record->HitTest(point.x + view->GetScrollX(), point.y + view->GetScrollY(), word.data()))
        return {};
    return std::u16string(word.data());
}

// Whether the window is the hint list or one of its parts (its own row click closes it).
bool InHintList(CWnd* window)
{
    CKvListWnd* whisper = pdkactions::Whisper();
    const HWND list = whisper ? whisper->GetSafeHwnd() : nullptr;
    const HWND handle = window ? window->GetSafeHwnd() : nullptr;
    return list && handle && (handle == list || IsChild(list, handle));
}

} // namespace

void CPdkApp::MouseButton(CWnd* window, UINT message, UINT keyFlags, POINT screenPoint)
{
    CKvSkinAppSI::MouseButton(window, message, keyFlags, screenPoint);
    if (message == WM_LBUTTONDOWN) {
        if (!InHintList(window))
            pdkactions::HideWhisper();
        m_frameDrag.Pressed(window, screenPoint);
        return;
    }
    if (message != WM_LBUTTONUP)
        return;
    m_frameDrag.Released();
    CKvBaseEntryView* view = MainEntryViewOf(window);
    if (!view)
        return;
    if (GetAsyncKeyState(VK_MENU) < 0) {
        const std::u16string word = WordAt(view, screenPoint);
        if (!word.empty())
            pdkactions::ViewMiniForWord(word);
    }
    if (GetCapture())
        ReleaseCapture();
}
