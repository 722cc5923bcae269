#pragma once
// A device context as the painting code holds it: the handle drawing goes to and the one that is
// asked for metrics (usually the same DC). Attach takes the DC over (the destructor deletes it)
// until Detach gives it back.

#include "platform/gdi/GdiTypes.h"

class CDC {
public:
    CDC() = default;
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    HDC GetSafeHdc() const { return m_hDC; }
    // FALSE for a null DC or when a DC is attached already.
    BOOL Attach(HDC dc);
    HDC Detach();
    // Whether the DC draws on a printer's page.
    BOOL IsPrinting() const;
    // Into the output handle; the object selected before.
    HGDIOBJ SelectObject(HGDIOBJ object);

    HDC m_hDC = nullptr;
    HDC m_hAttribDC = nullptr;

protected:
    // Whether the destructor deletes the DC (one that was attached).
    bool m_owned = false;
};
