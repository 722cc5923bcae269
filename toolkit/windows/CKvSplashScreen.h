#pragma once
// The application's one splash window: a popup showing the skin image "splash" for a number of
// seconds. It hides once both the time is over and a hide was asked for, in either order.

#include "toolkit/windows/CKvWndPopup.h"

class CKvSplashScreen : public CKvWndPopup {
public:
    static constexpr INT kId = 4001;
    static constexpr UINT_PTR kTimerId = 101;
    static constexpr UINT kTickMilliseconds = 1000;
    static constexpr INT kDefaultSeconds = 3;

    CKvSplashScreen();
    ~CKvSplashScreen() override;

    // The splash screen, made and created on first use.
    static CKvSplashScreen* GetInstance();
    static void DestroyInstance();

    // Sized to the image (0 x 0 without one).
    BOOL Create(CWnd* parent) override;
    // Shows it centred on the screen, on top, for the seconds given (a negative number keeps the
    // last duration, 0 keeps it until Hide).
    void Show(INT seconds);
    void Hide();
    void OnTimer(UINT_PTR id) override;

    INT GetDuration() const { return m_duration; }
    bool IsTimeOver() const { return m_timeOver; }

private:
    INT m_ticks = 0;
    INT m_duration = kDefaultSeconds;
    UINT_PTR m_timer = 0;
    bool m_hideRequested = false;
    bool m_timeOver = false;
};
