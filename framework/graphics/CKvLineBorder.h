#pragma once
// A border that frames the component's shape (or client rectangle) united with its window region
// in a colour, as thick as the left inset.

#include "framework/graphics/CKvBorderI.h"

class CKvColor;

class CKvLineBorder : public CKvBorderI {
public:
    explicit CKvLineBorder(CKvColor* colour = nullptr)
        : m_colour(colour)
    {
    }

    void Paint(CKvComponentI* component, INT x, INT y, INT width, INT height) override;

    CKvColor* GetColor() const { return m_colour; }
    void SetColor(CKvColor* colour) { m_colour = colour; }

private:
    CKvColor* m_colour;
};
