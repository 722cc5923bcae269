#pragma once
// A skin image or a picture from memory: a light view on a bitmap of the bitmap cache (never
// owned; images of one name share it), an optional part of it, an optional transparent colour and
// an inverted flag. An image that could not be loaded has no bitmap: size 0 x 0, nothing drawn.

#include "framework/graphics/CKvImage.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CKvBufferedImage : public CKvImage {
public:
    CKvBufferedImage() = default;
    // The named skin image; each of x, y, width and height that is not -1 selects a part.
    explicit CKvBufferedImage(
        const WCHAR* name, INT x = -1, INT y = -1, INT width = -1, INT height = -1);
    // A picture from bytes in memory, cached under key (a key of its own when nullptr).
    static std::unique_ptr<CKvBufferedImage> CreateFromMemory(
        const WCHAR* key, std::span<const std::uint8_t> bytes);
    ~CKvBufferedImage() override;
    CKvBufferedImage(const CKvBufferedImage&) = delete;
    CKvBufferedImage& operator=(const CKvBufferedImage&) = delete;

    INT GetWidth() const override;
    INT GetHeight() const override;
    void Draw(CDC* dc, INT x, INT y, INT width, INT height, INT offsetX, INT offsetY) override;
    void DrawTiled(CDC* dc, INT left, INT top, INT right, INT bottom, bool copyWithin,
        CKvColor* background) override;
    CKvColor* GetPixel(INT x, INT y) const override;
    void Reload(const INT* first, const INT* second, bool drop) override;
    // "XxY" takes that pixel's colour (nothing for negative or outside coordinates); any other
    // text is a colour text.
    void SetTransparentByText(const WCHAR* text) override;
    void SetTransparentFromPixel(INT x, INT y) override;
    void SetTransparentColor(CKvColor* colour) override { m_transparent = colour; }
    CKvColor* GetTransparentColor() const override { return m_transparent; }
    bool IsLoaded() const override { return m_bitmap != nullptr; }
    CKvImage* Clone() const override;
    // Copies every field; the clone shares the source's bitmap, so it shows the same pixels.
    void CopyFrom(const CKvImage* source, bool deep, bool skip) override;
    void GetBitmapInfo(BITMAP* info) const override;
    LONG GetBits(LONG byteCount, void* buffer) const override;

    void SetInverted(bool inverted) { m_inverted = inverted; }
    bool IsInverted() const { return m_inverted; }
    HBITMAP GetBitmap() const { return m_bitmap; }
    POINT GetOrigin() const { return m_origin; }
    // The part's size in bitmap pixels (unscaled).
    SIZE GetPartSize() const { return m_size; }
    const std::u16string& GetName() const { return m_name; }

private:
    void UseBitmap(HBITMAP bitmap, SIZE size);

    CKvColor* m_transparent = nullptr;
    bool m_inverted = false;
    HBITMAP m_bitmap = nullptr;
    POINT m_origin {0, 0};
    SIZE m_size {0, 0};
    std::u16string m_name;
};
