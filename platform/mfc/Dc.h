/*
 * Declares a base wrapper with two handles and an ownership flag, plus three scoped classes that
 * pair an acquiring call with its release. A CDC starts empty, takes one DC through Attach or
 * CreateCompatibleDC, and must be emptied by Detach or DeleteDC before it can take another. The
 * scoped classes fill the same handles directly, so the inherited drawing members work on them
 * unchanged.
 */
#pragma once
// Device-context wrappers of the MFC subset: thin members over the graphics calls. CPaintDC,
// CClientDC and CWindowDC acquire their DC in the constructor and give it back in the
// destructor.

#include "platform/gdi/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "platform/text/Text.h"

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    // Copying is barred because two wrappers owning one DC would both delete it.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC dc);
    // Gives the handle up without deleting it; the caller becomes responsible for it.
    HDC Detach();
    // A temporary wrapper, freed at idle time.
    static CDC* FromHandle(HDC dc);
    // A null reference passes a null DC to the global call.
    BOOL CreateCompatibleDC(CDC* reference);
    BOOL DeleteDC();
    BOOL IsPrinting() const;

    HGDIOBJ SelectObject(HGDIOBJ object);
    int SaveDC();
    BOOL RestoreDC(int saved);
    int SetBkMode(int mode);
    COLORREF SetBkColor(COLORREF colour);
    COLORREF SetTextColor(COLORREF colour);
    int SetROP2(int mode);
    POINT SetViewportOrg(int x, int y);
    POINT OffsetViewportOrg(int dx, int dy);
    int GetClipBox(RECT* rect) const;
    int IntersectClipRect(int left, int top, int right, int bottom);
    int ExcludeClipRect(int left, int top, int right, int bottom);
    int SelectClipRgn(HRGN region);
    int GetDeviceCaps(int index) const;
    void FillRect(const RECT* rect, HBRUSH brush);
    void FillSolidRect(const RECT* rect, COLORREF colour);
    void FrameRect(const RECT* rect, HBRUSH brush);
    void InvertRect(const RECT* rect);
    void DrawFocusRect(const RECT* rect);
    BOOL Rectangle(int left, int top, int right, int bottom);
    POINT MoveTo(int x, int y);
    BOOL LineTo(int x, int y);
    BOOL TextOut(int x, int y, LPCWSTR text, int length);
    int DrawText(LPCWSTR text, int length, RECT* rect, UINT format);
    SIZE GetTextExtent(LPCWSTR text, int length) const;
    BOOL GetTextMetrics(TEXTMETRICW* metrics) const;
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSrc, int ySrc, DWORD rop);
    COLORREF GetPixel(int x, int y) const;
    COLORREF SetPixel(int x, int y, COLORREF colour);

    HDC m_hDC = nullptr;
    // Used for capability and text queries; shown setters keep it equal to m_hDC.
    HDC m_hAttribDC = nullptr;

protected:
    // Whether the destructor deletes the DC (a DC this object created).
    bool m_owned = false;
};

class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* window);
    ~CPaintDC() override;

    // Filled by BeginPaint and needed unchanged by EndPaint, so treat it as read-only.
    PAINTSTRUCT m_ps {};

private:
    HWND m_window;
};

class CClientDC : public CDC {
public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

private:
    HWND m_window;
};

class CWindowDC : public CDC {
public:
    explicit CWindowDC(CWnd* window);
    ~CWindowDC() override;

private:
    HWND m_window;
};
