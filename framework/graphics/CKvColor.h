#pragma once
// A shared colour: a COLORREF and the solid brush of it, made on first request and kept.

#include "framework/graphics/CKvCacheAble.h"
#include "platform/gdi/GdiTypes.h"

class CKvColor : public CKvCacheAble {
public:
    explicit CKvColor(COLORREF colour)
        : m_colour(colour)
    {
    }
    ~CKvColor() override;

    COLORREF GetColor() const { return m_colour; }
    // The brush of the colour (made once); nullptr when it cannot be made.
    HBRUSH GetBrush();
    HBRUSH GetBrushHandle() { return GetBrush(); }

private:
    COLORREF m_colour;
    HBRUSH m_brush = nullptr;
};
