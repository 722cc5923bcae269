/*
 * Forwards measuring, drawing and reloading to one image and answers zero, null or false when
 * there is none. The ownership flag decides whether DropImage deletes the image or just forgets
 * it, and the destructor and CopyFrom both go through it. An icon that shares an image must not
 * use it after the owner is gone.
 */
#include "framework/graphics/CKvImageIcon.h"

#include "framework/graphics/CKvBufferedImage.h"

CKvImageIcon::CKvImageIcon(const WCHAR* name, INT x, INT y, INT width, INT height)
    : CKvIcon(name)
    , m_image(new CKvBufferedImage(name, x, y, width, height))
    , m_ownsImage(true)
{
}

CKvImageIcon::~CKvImageIcon()
{
    DropImage();
}

void CKvImageIcon::DropImage()
{
    if (m_ownsImage)
        delete m_image;
    m_image = nullptr;
    m_ownsImage = false;
}

CKvCloneable* CKvImageIcon::Clone() const
{
    // The private constructor starts without an image, so the deep copy has nothing to drop.
    auto* copy = new CKvImageIcon();
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvImageIcon::CopyFrom(const CKvCloneable* source, bool deep, bool skip)
{
    // The test for this must come before DropImage, or a self-copy would lose the image it is
    // about to copy.
    const auto* icon = dynamic_cast<const CKvImageIcon*>(source);
    if (skip || !icon || icon == this)
        return;
    CKvIcon::CopyFrom(source, deep, skip);
    DropImage();
    if (deep) {
        m_image = icon->m_image ? static_cast<CKvBufferedImage*>(icon->m_image->Clone()) : nullptr;
        m_ownsImage = m_image != nullptr;
    } else {
        // A shallow copy shares the image; only one of the two may own it.
        m_image = icon->m_image;
        m_ownsImage = false;
    }
}

INT CKvImageIcon::GetWidth() const
{
    return m_image ? m_image->GetWidth() : 0;
}

INT CKvImageIcon::GetHeight() const
{
    return m_image ? m_image->GetHeight() : 0;
}

void CKvImageIcon::Paint(CDC* dc, INT x, INT y, INT width, INT height, INT offsetX, INT offsetY)
{
    // The background goes first so that the image lies on top of it and shows it through
    // transparent parts.
    CKvIcon::Paint(dc, x, y, width, height, offsetX, offsetY);
    if (m_image)
        m_image->Draw(dc, x, y, width, height, offsetX, offsetY);
}

void CKvImageIcon::PaintTiled(CDC* dc, INT left, INT top, INT right, INT bottom, bool copyWithin)
{
    if (m_image)
        m_image->DrawTiled(dc, left, top, right, bottom, copyWithin, GetBackground());
}

CKvColor* CKvImageIcon::GetPixel(INT x, INT y) const
{
    return m_image ? m_image->GetPixel(x, y) : nullptr;
}

void CKvImageIcon::Reload(const INT* first, const INT* second)
{
    // The true argument has the image forget its picture before it loads again.
    if (m_image)
        m_image->Reload(first, second, true);
}

bool CKvImageIcon::IsValid() const
{
    return m_image && m_image->IsLoaded();
}
