/*
 * Keeps a single splash window and decides when it may disappear. GetInstance makes the object and
 * its window, Show resets the state and starts the ticks, and OnTimer counts them. Hide records a
 * request, and whichever of Hide and the last tick comes second takes the window off the screen.
 */
#include "toolkit/windows/CKvSplashScreen.h"

#include "framework/graphics/CKvImageIcon.h"
#include "toolkit/core/CKvWndSettings.h"

namespace {

CKvSplashScreen* g_splash = nullptr;

} // namespace

CKvSplashScreen::CKvSplashScreen()
    : CKvWndPopup(u"Splash Screen", kId)
{
    SetName(KvDuplicateWide(u"Splash Screen"));
    if (CKvAppSI* script = CKvAppSI::Get())
        script->AddWindow(this);
    if (CKvWndSettings* settings = GetSettings())
        settings->SetImagePartByName(u"splash", 0, -1, -1);
    SetDoubleBuffered(false);
}

CKvSplashScreen::~CKvSplashScreen()
{
    if (g_splash == this)
        g_splash = nullptr;
}

CKvSplashScreen* CKvSplashScreen::GetInstance()
{
    if (!g_splash) {
        g_splash = new CKvSplashScreen;
        g_splash->Create(nullptr);
    }
    return g_splash;
}

void CKvSplashScreen::DestroyInstance()
{
    if (!g_splash)
        return;
    // Without a live window the object is deleted directly, and its destructor clears g_splash so
    // that GetInstance can make a new one.
    if (IsWindow(g_splash->GetSafeHwnd()))
        g_splash->DestroyWindow();
    else
        delete g_splash;
}

BOOL CKvSplashScreen::Create(CWnd* parent)
{
    const CKvWndSettings* settings = GetSettings();
    const CKvImageIcon* image = settings ? settings->GetStateImage(0) : nullptr;
    // The size must be set before the base Create, which reads it; 0 is not the -1 that selects
    // the minimum size.
    SetPreferredSize(image ? image->GetWidth() : 0, image ? image->GetHeight() : 0);
    return CKvWndPopup::Create(parent);
}

void CKvSplashScreen::Show(INT seconds)
{
    const HWND window = GetSafeHwnd();
    // A timer of an earlier Show must not tick on into this one.
    if (m_timer) {
        ::KillTimer(window, m_timer);
        m_timer = 0;
    }
    m_ticks = 0;
    m_hideRequested = false;
    if (seconds >= 0)
        m_duration = seconds;
    m_timeOver = m_duration == 0;
    if (!m_timeOver && IsWindow(window))
        m_timer = ::SetTimer(window, kTimerId, kTickMilliseconds, nullptr);
    if (!IsWindow(window))
        return;
    CenterWindow();
    SetOnTop(true);
    SetVisible(true, false, false);
    InvalidateWindow(true);
    ::UpdateWindow(window);
}

void CKvSplashScreen::Hide()
{
    m_hideRequested = true;
    if (m_timeOver)
        SetVisible(false, false, false);
}

void CKvSplashScreen::OnTimer(UINT_PTR id)
{
    if (!m_timer || id != m_timer) {
        CKvWndPopup::OnTimer(id);
        return;
    }
    // With a duration of 3 the ticks count 1, 2, 3, and the third, about three seconds after Show,
    // ends the time.
    if (++m_ticks != m_duration)
        return;
    ::KillTimer(GetSafeHwnd(), m_timer);
    m_timer = 0;
    m_timeOver = true;
    if (m_hideRequested)
        SetVisible(false, false, false);
}
