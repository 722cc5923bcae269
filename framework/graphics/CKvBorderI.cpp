/*
 * Stores a border's insets, slices and corner radii as plain arrays and leaves the painting to
 * derived classes. Two orders meet here: insets are kept left, right, top, bottom, slices left,
 * top, right, bottom, so values must not be copied between the arrays as they stand. The image
 * pointer is either borrowed or owned, and each change of it also sets the flag that tells which.
 */
#include "framework/graphics/CKvBorderI.h"

#include "framework/graphics/CKvImageIcon.h"

CKvBorderI::~CKvBorderI()
{
    DropImage();
}

void CKvBorderI::DropImage()
{
    if (m_ownsImage)
        delete m_image;
    m_image = nullptr;
    m_ownsImage = false;
}

void CKvBorderI::PaintRect(CKvComponentI* component, INT left, INT top, INT right, INT bottom)
{
    Paint(component, left, top, right - left, bottom - top);
}

void CKvBorderI::SetInset(INT inset)
{
    m_insets = {inset, inset, inset, inset};
}

void CKvBorderI::SetInsets(INT left, INT right, INT top, INT bottom)
{
    m_insets = {left, right, top, bottom};
}

void CKvBorderI::SetInsetsLTRB(INT left, INT top, INT right, INT bottom)
{
    SetInsets(left, right, top, bottom);
}

void CKvBorderI::GetInsets(INT* left, INT* right, INT* top, INT* bottom) const
{
    if (left)
        *left = m_insets[0];
    if (right)
        *right = m_insets[1];
    if (top)
        *top = m_insets[2];
    if (bottom)
        *bottom = m_insets[3];
}

void CKvBorderI::GetInsetsRect(RECT* rect) const
{
    // Insets of 1, 2, 3, 4 (left, right, top, bottom) come out as RECT {1, 3, 2, 4}.
    if (rect)
        *rect = RECT {m_insets[0], m_insets[2], m_insets[1], m_insets[3]};
}

void CKvBorderI::SetImage(CKvIcon* icon)
{
    // Setting the icon the border already owns must not delete it; it then passes to the caller,
    // since the flag is cleared below.
    if (icon != m_image)
        DropImage();
    m_image = icon;
    m_ownsImage = false;
    m_imageMode = true;
}

void CKvBorderI::SetImageByName(const WCHAR* name)
{
    DropImage();
    m_image = new CKvImageIcon(name);
    m_ownsImage = true;
    m_imageMode = true;
}

void CKvBorderI::SetImageSlices(INT left, INT top, INT right, INT bottom)
{
    m_slices = {left, top, right, bottom};
    // Ends image mode, so slices set after an image leave the mode off until an image is set
    // again.
    m_imageMode = false;
}

void CKvBorderI::GetImageSlices(INT* left, INT* top, INT* right, INT* bottom) const
{
    if (left)
        *left = m_slices[0];
    if (top)
        *top = m_slices[1];
    if (right)
        *right = m_slices[2];
    if (bottom)
        *bottom = m_slices[3];
}

const WCHAR* CKvBorderI::GetImageName() const
{
    return m_image ? m_image->GetName() : nullptr;
}

void CKvBorderI::SetCornerRadii(INT topLeft, INT topRight, INT bottomLeft, INT bottomRight)
{
    m_radii = {topLeft, topRight, bottomLeft, bottomRight};
}

void CKvBorderI::GetCornerRadii(
    INT* topLeft, INT* topRight, INT* bottomLeft, INT* bottomRight) const
{
    if (topLeft)
        *topLeft = m_radii[0];
    if (topRight)
        *topRight = m_radii[1];
    if (bottomLeft)
        *bottomLeft = m_radii[2];
    if (bottomRight)
        *bottomRight = m_radii[3];
}
