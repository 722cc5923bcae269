#pragma once
// What components, borders and renderers paint as their picture: an optional name and background
// colour; CKvImageIcon adds an image it usually owns.

#include "framework/base/CKvEnumeration.h"
#include "platform/gdi/GdiTypes.h"

#include <string>

class CDC;
class CKvColor;

class CKvIcon : public CKvCloneable {
public:
    explicit CKvIcon(const WCHAR* name = nullptr);
    ~CKvIcon() override = default;
    CKvIcon(const CKvIcon&) = delete;
    CKvIcon& operator=(const CKvIcon&) = delete;

    CKvCloneable* Clone() const override { return nullptr; }
    // Name and background colour (deep: one reference added to the colour).
    void CopyFrom(const CKvCloneable* source, bool deep, bool skip) override;
    virtual INT GetWidth() const = 0;
    virtual INT GetHeight() const = 0;
    // Fills (x, y, x + width, y + height) with the background colour when one is set.
    virtual void Paint(CDC* dc, INT x, INT y, INT width, INT height, INT offsetX, INT offsetY);
    virtual void PaintTiled(CDC* dc, INT left, INT top, INT right, INT bottom, bool copyWithin) = 0;
    virtual CKvColor* GetPixel(INT x, INT y) const = 0;
    virtual void Reload(const INT* first, const INT* second) = 0;
    virtual void SetBackground(CKvColor* colour) { m_background = colour; }
    virtual bool IsValid() const { return true; }

    // nullptr without a name.
    const WCHAR* GetName() const { return m_hasName ? m_name.c_str() : nullptr; }
    CKvColor* GetBackground() const { return m_background; }

private:
    std::u16string m_name;
    bool m_hasName = false;
    CKvColor* m_background = nullptr;
};
