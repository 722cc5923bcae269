#pragma once
// Paints a component's text in place of the component (a skin may give a label one).

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"

class CKvContainer;

class CKvTextPainter {
public:
    virtual ~CKvTextPainter() = default;
    virtual void PaintText(HDC dc, const WCHAR* text, CKvContainer* owner) = 0;
};
