#pragma once
// The back buffer of a double-buffered window: a DC over a DIB section that the window keeps from
// one paint to the next, so painting neither flickers nor allocates. A paint on a printer goes
// straight to the printer's DC. One memory DC serves the buffer for its whole life.

#include "platform/mfc/Dc.h"

class CKvComponentI;
class CKvFont;

class CKvBackPersDC : public CDC {
public:
    explicit CKvBackPersDC(CKvComponentI* window);
    ~CKvBackPersDC() override;

    // Attaches to the paint's target: the buffer (made or reused at the client size) or, for a
    // printing target, the target itself. A paint begun while another paint of this buffer is
    // going on is nested: its clip box joins the rectangle to be copied.
    void BeginPaint(CDC* target);
    // Lets the window paint its last layer on the target, then copies the painted rectangle. The
    // end of the outermost paint lets the target go (it lives only as long as that paint).
    void EndPaint();

    // Selects the font into the output handle, when it differs, and into the attribute handle;
    // answers the font the attribute handle held.
    HFONT SelectObject(HFONT font);

    // The font last selected through the GUI utilities, read for its shadow tag; not owned.
    CKvFont* GetCurrentFont() const { return m_currentFont; }
    void SetCurrentFont(CKvFont* font) { m_currentFont = font; }

    bool IsBackBufferMode() const { return m_backBufferMode; }
    const RECT& GetPaintedRect() const { return m_paintedRect; }
    HBITMAP GetBackBuffer() const { return m_dibSection; }
    HDC GetMemoryDC() const { return m_memoryDc; }

private:
    void DetachFromTarget();
    void DeselectBackBuffer();

    HDC m_memoryDc = nullptr;
    HBITMAP m_dibSection = nullptr;
    HGDIOBJ m_previousBitmap = nullptr;
    bool m_backBufferSelected = false;
    RECT m_clientRect {};
    RECT m_paintedRect {};
    bool m_backBufferMode = false;
    int m_keptWidth = 0;
    int m_keptHeight = 0;
    CKvComponentI* m_window;
    CKvFont* m_currentFont = nullptr;
    CDC* m_target = nullptr;
    int m_paintDepth = 0; // paints begun and not ended
};
