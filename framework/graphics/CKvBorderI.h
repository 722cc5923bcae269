#pragma once
// The frame around a component: four insets that its layout keeps free (left, right, top,
// bottom) and optionally something painted in them. Image borders keep an icon, its four slice
// sizes and an image-mode flag; the component paints them itself. The corner radii and the image
// give the component's window its shape.

#include "platform/gdi/GdiTypes.h"

#include <array>

class CKvComponentI;
class CKvIcon;

class CKvBorderI {
public:
    CKvBorderI() = default;
    // Deletes the image when the border owns it.
    virtual ~CKvBorderI();
    CKvBorderI(const CKvBorderI&) = delete;
    CKvBorderI& operator=(const CKvBorderI&) = delete;

    virtual void Paint(CKvComponentI* component, INT x, INT y, INT width, INT height) = 0;
    virtual void PaintRect(CKvComponentI* component, INT left, INT top, INT right, INT bottom);
    virtual void SetInset(INT inset);
    virtual INT GetInsetLeft() const { return m_insets[0]; }
    virtual void SetInsets(INT left, INT right, INT top, INT bottom);
    virtual void SetInsetsLTRB(INT left, INT top, INT right, INT bottom);
    virtual void GetInsets(INT* left, INT* right, INT* top, INT* bottom) const;
    virtual void GetInsetsRect(RECT* rect) const;
    // The icon stays the caller's: an image the border owned is deleted first.
    virtual void SetImage(CKvIcon* icon);
    // A new icon of the whole named skin image, owned by the border.
    virtual void SetImageByName(const WCHAR* name);
    virtual void SetImageSlices(INT left, INT top, INT right, INT bottom);
    virtual bool IsImageMode() const { return m_imageMode; }
    virtual void GetImageSlices(INT* left, INT* top, INT* right, INT* bottom) const;
    virtual const INT* GetImageSlicesPtr() const { return m_slices.data(); }
    // nullptr without an image.
    virtual const WCHAR* GetImageName() const;
    virtual CKvIcon* GetImage() const { return m_image; }
    // The corner radii that round the component's window (the skin's "shapeRect"): top-left,
    // top-right, bottom-left, bottom-right; 0 leaves a corner square.
    virtual void SetCornerRadii(INT topLeft, INT topRight, INT bottomLeft, INT bottomRight);
    virtual void GetCornerRadii(
        INT* topLeft, INT* topRight, INT* bottomLeft, INT* bottomRight) const;
    // Whether, in image mode, the area inside the border is the image's opaque pixels too.
    virtual void SetImageShape(bool on) { m_imageShape = on; }
    virtual bool IsImageShape() const { return m_imageShape; }

    bool OwnsImage() const { return m_ownsImage; }

private:
    void DropImage();

    bool m_imageMode = false;
    std::array<INT, 4> m_slices {}; // left, top, right, bottom
    std::array<INT, 4> m_insets {}; // left, right, top, bottom
    CKvIcon* m_image = nullptr;
    bool m_ownsImage = false;
    std::array<INT, 4> m_radii {}; // top-left, top-right, bottom-left, bottom-right
    bool m_imageShape = false;
};
