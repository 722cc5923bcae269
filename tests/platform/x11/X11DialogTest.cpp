// A dialog of the update center's kind shown for real on a private X server and answered with
// xdotool: a click on a radio button checks it and unchecks its group, typed text reaches the
// edit, Return presses the default button. The dialog is transient for its owner, and a
// screenshot of it is written as a test artefact ($PDK_TEST_ARTEFACTS, else test-artefacts/ in
// the working folder).

#include "platform/dlg/Dialogs.h"
#include "platform/gdi/Surface.h"
#include "platform/image/Image.h"
#include "platform/win/WinUser.h"
#include "tests/platform/x11/X11TestSupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

namespace x11test {
namespace {

enum : int {
    kLabel = 231,
    kEdit = 244,
    kFirstRadio = 235,
    kSecondRadio = 236,
    kThirdRadio = 237,
};
constexpr UINT_PTR kSafetyTimer = 1;
constexpr UINT kSafetyMilliseconds = 40000;
constexpr INT_PTR kGaveUp = 999;

constexpr DialogItemTemplate kItems[] = {
    {u"STATIC", kLabel, u"Choose how to install the update:", SS_LEFT, 7, 7, 180, 8},
    {u"EDIT", kEdit, u"", ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER, 7, 20, 180, 12},
    {u"BUTTON", kFirstRadio, u"Now", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 12, 40, 80, 10},
    {u"BUTTON", kSecondRadio, u"At the next start", BS_AUTORADIOBUTTON, 12, 54, 80, 10},
    {u"BUTTON", kThirdRadio, u"Never", BS_AUTORADIOBUTTON, 12, 68, 80, 10},
    {u"BUTTON", IDOK, u"OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 82, 88, 50, 14},
    {u"BUTTON", IDCANCEL, u"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 137, 88, 50, 14},
};
constexpr DialogTemplate kDialog {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME,
    0, 0, 0, 195, 110, u"Update offer", u"MS Shell Dlg", 8, kItems};

// What the dialog saw when OK came, and where its controls lie on the screen.
struct Outcome {
    std::u16string text;
    UINT checks[3] = {};
    bool transientForOwner = false;
    bool screenshotWritten = false;
};

class X11Dialog;
X11Dialog* g_test = nullptr;
HWND g_dialog = nullptr;

class X11Dialog : public X11Test {
public:
    // The dialog's top-level on the server: its owner as transient-for and its pixels.
    void AtOk(HWND dialog)
    {
        auto* reader = static_cast<Display*>(m_reader);
        const ::Window host = XWindowOf(dialog);
        ::Window owner = 0;
        m_outcome.transientForOwner
            = XGetTransientForHint(reader, host, &owner) && owner == XWindowOf(m_owner);
        RECT area;
        GetWindowRect(dialog, &area);
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        XImage* image
            = XGetImage(reader, host, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
        if (!image)
            return;
        std::unique_ptr<Surface> shot = Surface::Create(width, height, PixelFormat::Xrgb32);
        for (int y = 0; shot && y < height; ++y) {
            for (int x = 0; x < width; ++x)
                shot->SetPixel(x, y, std::uint32_t(XGetPixel(image, x, y) & 0xFFFFFF));
        }
        XDestroyImage(image);
        const char* folder = std::getenv("PDK_TEST_ARTEFACTS");
        const std::string target = folder && *folder ? folder : "test-artefacts";
        std::error_code error;
        std::filesystem::create_directories(target, error);
        m_outcome.screenshotWritten
            = shot && WritePngFile(*shot, target + "/X11DialogUpdateOffer.png");
    }

    Outcome m_outcome;
    HWND m_owner = nullptr;
    std::promise<std::string> m_clicks; // the xdotool commands, once the controls are placed
};

// The screen point at the middle of a control's left part (a radio's circle and text).
std::string PointOf(HWND dialog, int id)
{
    RECT area;
    GetWindowRect(GetDlgItem(dialog, id), &area);
    return std::to_string(area.left + 10) + " " + std::to_string((area.top + area.bottom) / 2);
}

INT_PTR OfferProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        g_dialog = dialog;
        CheckRadioButton(dialog, kFirstRadio, kThirdRadio, kFirstRadio);
        g_test->m_clicks.set_value("xdotool mousemove " + PointOf(dialog, kEdit)
            + " click 1 && sleep 0.3 && xdotool type --delay 30 later && sleep 0.3 && xdotool "
              "mousemove "
            + PointOf(dialog, kSecondRadio) + " click 1 && sleep 0.3 && xdotool key Return");
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            WCHAR text[64] = {};
            GetDlgItemTextW(dialog, kEdit, text, 64);
            g_test->m_outcome.text = text;
            for (int i = 0; i < 3; ++i)
                g_test->m_outcome.checks[i] = IsDlgButtonChecked(dialog, kFirstRadio + i);
            g_test->AtOk(dialog);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}

// The owner ends a dialog that input never reached, so a lost event fails the test instead of
// hanging it.
LRESULT OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kSafetyTimer && g_dialog) {
        EndDialog(g_dialog, kGaveUp);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(X11Dialog, ClicksTypingAndReturnReachTheDialogShownForReal)
{
    g_test = this;
    g_dialog = nullptr;
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &OwnerProcedure;
    windowClass.lpszClassName = u"X11DialogOwner";
    RegisterClassW(&windowClass);
    m_owner = CreateWindowExW(0, u"X11DialogOwner", u"Update center",
        WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 500, 400, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(m_owner, nullptr);
    PumpFor(100);
    SetTimer(m_owner, kSafetyTimer, kSafetyMilliseconds, nullptr);

    std::future<std::string> clicks = m_clicks.get_future();
    // Without a window manager the test gives the dialog the input focus, as one would.
    std::future<int> input = std::async(std::launch::async, [&] {
        if (clicks.wait_for(std::chrono::seconds(30)) != std::future_status::ready)
            return -1;
        return Run("sh -c 'timeout 30 xdotool search --sync --onlyvisible --name \"Update offer\" "
                   "windowfocus --sync "
                   ">/dev/null && sleep 0.3 && "
            + clicks.get() + "'");
    });
    const INT_PTR result = DialogBoxIndirectParamW(nullptr, &kDialog, m_owner, &OfferProcedure, 0);
    EXPECT_EQ(input.get(), 0);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(m_outcome.text, u"later");
    EXPECT_EQ(m_outcome.checks[0], UINT(BST_UNCHECKED));
    EXPECT_EQ(m_outcome.checks[1], UINT(BST_CHECKED));
    EXPECT_EQ(m_outcome.checks[2], UINT(BST_UNCHECKED));
    EXPECT_TRUE(m_outcome.transientForOwner);
    EXPECT_TRUE(m_outcome.screenshotWritten);
    EXPECT_TRUE(IsWindowEnabled(m_owner)) << "the owner is enabled again after the dialog";
    KillTimer(m_owner, kSafetyTimer);
    DestroyWindow(m_owner);
    g_test = nullptr;
    g_dialog = nullptr;
}

} // namespace
} // namespace x11test
