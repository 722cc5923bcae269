#pragma once
// A device context as the painting code holds it: an output handle that drawing goes to, an
// attribute handle that is asked for metrics and state (usually the same DC), and whether it
// prints. It never owns the DC it is attached to; classes derived from it may.

#include "platform/gdi/GdiTypes.h"

class CDC {
public:
    CDC() = default;
    explicit CDC(HDC dc) { Attach(dc); }
    virtual ~CDC() = default;
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // Both handles become dc; a printer DC makes the context a printing one.
    void Attach(HDC dc);
    // Clears both handles and answers the output handle.
    HDC Detach();
    // Selects the font into the output handle and, when it differs, into the attribute handle;
    // answers the font that the attribute handle held.
    virtual HFONT SelectObject(HFONT font);

    HDC GetSafeHdc() const { return m_outputDc; }
    HDC GetAttribDC() const { return m_attributeDc; }
    bool IsPrinting() const { return m_printing; }

protected:
    void SetHandles(HDC output, HDC attribute, bool printing);

private:
    HDC m_outputDc = nullptr;
    HDC m_attributeDc = nullptr;
    bool m_printing = false;
};
