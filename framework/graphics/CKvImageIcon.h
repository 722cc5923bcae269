#pragma once
// An icon that draws an image, which it owns from its constructor on (and after a deep copy)
// unless told otherwise.

#include "framework/graphics/CKvIcon.h"

class CKvBufferedImage;

class CKvImageIcon : public CKvIcon {
public:
    // The named skin image or a part of it (-1 = whole image).
    explicit CKvImageIcon(
        const WCHAR* name, INT x = -1, INT y = -1, INT width = -1, INT height = -1);
    ~CKvImageIcon() override;

    CKvCloneable* Clone() const override;
    // Deep: the image is cloned and owned; else the image pointer and owns flag are shared.
    void CopyFrom(const CKvCloneable* source, bool deep, bool skip) override;
    INT GetWidth() const override;
    INT GetHeight() const override;
    void Paint(CDC* dc, INT x, INT y, INT width, INT height, INT offsetX, INT offsetY) override;
    void PaintTiled(CDC* dc, INT left, INT top, INT right, INT bottom, bool copyWithin) override;
    CKvColor* GetPixel(INT x, INT y) const override;
    void Reload(const INT* first, const INT* second) override;
    bool IsValid() const override;
    void SetOwnsImage(bool owns) { m_ownsImage = owns; }

    CKvBufferedImage* GetImage() const { return m_image; }

private:
    CKvImageIcon() = default;
    void DropImage();

    CKvBufferedImage* m_image = nullptr;
    bool m_ownsImage = false;
};
