/*
 * Shows a bitmap of the cache, whole or in part, and keeps the cache's use count right while it
 * does. Loading, reloading and copying go through UseBitmap, the one place that changes the
 * bitmap, so the counting happens there and nowhere else. Drawing goes to CKvGUIUtils with the
 * part, the transparent colour and mode flags; without a bitmap the drawing methods do nothing and
 * the size methods answer 0.
 */
#include "framework/graphics/CKvBufferedImage.h"

#include "framework/graphics/CKvBmpCache.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/ScreenResolution.h"
#include "platform/base/WideFormat.h"
#include "platform/gdi/Gdi.h"

CKvBufferedImage::CKvBufferedImage(const WCHAR* name, INT x, INT y, INT width, INT height)
    : m_name(name ? name : u"")
{
    HBITMAP bitmap = nullptr;
    SIZE size {0, 0};
    GetBmpCache()->GetBitmap(name, -1, -1, &bitmap, &size);
    // Sets the size to the whole bitmap first, so a width or height of -1 keeps it. After a failed
    // load a given size is still stored, but GetWidth and GetHeight answer 0.
    UseBitmap(bitmap, size);
    if (x != -1)
        m_origin.x = x;
    if (y != -1)
        m_origin.y = y;
    if (width != -1)
        m_size.cx = width;
    if (height != -1)
        m_size.cy = height;
}

std::unique_ptr<CKvBufferedImage> CKvBufferedImage::CreateFromMemory(
    const WCHAR* key, std::span<const std::uint8_t> bytes)
{
    auto image = std::make_unique<CKvBufferedImage>();
    image->m_name = key ? key : u"";
    HBITMAP bitmap = nullptr;
    SIZE size {0, 0};
    GetBmpCache()->GetBitmapFromMemory(key, bytes, &bitmap, &size);
    image->UseBitmap(bitmap, size);
    return image;
}

CKvBufferedImage::~CKvBufferedImage()
{
    UseBitmap(nullptr, SIZE {0, 0});
}

void CKvBufferedImage::UseBitmap(HBITMAP bitmap, SIZE size)
{
    // Peeking matters at exit: an image that outlives the cache must not make a new one. Giving
    // the same bitmap again leaves its count unchanged, because it falls and rises with no
    // dropping in between.
    if (CKvBmpCache* cache = PeekBmpCache()) {
        if (m_bitmap)
            cache->ReleaseUse(m_bitmap);
        if (bitmap)
            cache->AddUse(bitmap);
    }
    m_bitmap = bitmap;
    m_size = size;
}

INT CKvBufferedImage::GetWidth() const
{
    return m_bitmap ? m_size.cx * GetScreenScale() : 0;
}

INT CKvBufferedImage::GetHeight() const
{
    return m_bitmap ? m_size.cy * GetScreenScale() : 0;
}

void CKvBufferedImage::Draw(CDC* dc, INT x, INT y, INT width, INT height, INT offsetX, INT offsetY)
{
    if (!m_bitmap)
        return;
    const UINT mode = (m_transparent ? CKvGUIUtils::kTransparentFromImage : 0)
        | (m_inverted ? CKvGUIUtils::kInvert : 0);
    const INT xSource = m_origin.x + offsetX < 0 ? 0 : m_origin.x;
    const INT ySource = m_origin.y + offsetY < 0 ? 0 : m_origin.y;
    const SIZE given {width, height};
    CKvGUIUtils::DrawImage(dc, m_bitmap, m_size, m_transparent, xSource, ySource, mode,
        POINT {x, y}, width || height ? &given : nullptr);
}

void CKvBufferedImage::DrawTiled(
    CDC* dc, INT left, INT top, INT right, INT bottom, bool copyWithin, CKvColor* background)
{
    if (!m_bitmap)
        return;
    const UINT mode = (copyWithin ? CKvGUIUtils::kCopyWithin : 0)
        | (m_transparent ? CKvGUIUtils::kTransparentFromImage : 0);
    CKvGUIUtils::DrawImageTiled(m_size, m_bitmap, mode, dc, RECT {left, top, right, bottom},
        m_transparent, background, &m_origin);
}

CKvColor* CKvBufferedImage::GetPixel(INT x, INT y) const
{
    SIZE whole {0, 0};
    // Coordinates count from the corner of the whole bitmap, not of the part. The dimension is the
    // one DecodePicture stored.
    if (!m_bitmap || !GetBitmapDimensionEx(m_bitmap, &whole) || x < 0 || y < 0 || x >= whole.cx
        || y >= whole.cy)
        return nullptr;
    const HDC memory = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(memory, m_bitmap);
    // Selecting fails when another DC holds the bitmap; the answer is then nullptr.
    const COLORREF colour = previous ? ::GetPixel(memory, x, y) : CLR_INVALID;
    if (previous)
        SelectObject(memory, previous);
    DeleteDC(memory);
    return colour == CLR_INVALID ? nullptr : GetColorFromColorRef(colour);
}

void CKvBufferedImage::Reload(const INT* first, const INT* second, bool drop)
{
    if (drop)
        UseBitmap(nullptr, SIZE {0, 0});
    HBITMAP bitmap = nullptr;
    SIZE size {0, 0};
    // The third element of each array is the margin, so a given array needs at least three.
    GetBmpCache()->GetBitmap(
        m_name.c_str(), first ? first[2] : -1, second ? second[2] : -1, &bitmap, &size);
    // Without drop, a failed load keeps the old bitmap.
    if (bitmap || drop)
        UseBitmap(bitmap, size);
}

void CKvBufferedImage::SetTransparentByText(const WCHAR* text)
{
    if (!text)
        return;
    if (std::u16string_view(text).find(u'x') != std::u16string_view::npos) {
        INT x = -1;
        INT y = -1;
        // "12x5" takes pixel (12, 5). Text with an x that does not parse leaves the colour as it
        // was and is not tried as a colour text.
        if (swscanf(text, u"%dx%d", &x, &y) == 2 && x >= 0 && y >= 0)
            SetTransparentFromPixel(x, y);
        return;
    }
    SetTransparentColor(GetColorByText(text));
}

void CKvBufferedImage::SetTransparentFromPixel(INT x, INT y)
{
    if (CKvColor* colour = GetPixel(x, y))
        SetTransparentColor(colour);
}

CKvImage* CKvBufferedImage::Clone() const
{
    auto* copy = new CKvBufferedImage();
    copy->CopyFrom(this, true, false);
    return copy;
}

void CKvBufferedImage::CopyFrom(const CKvImage* source, bool, bool skip)
{
    const auto* image = dynamic_cast<const CKvBufferedImage*>(source);
    // A source of another kind leaves this image unchanged.
    if (skip || !image || image == this)
        return;
    m_transparent = image->m_transparent;
    m_inverted = image->m_inverted;
    UseBitmap(image->m_bitmap, image->m_size);
    m_origin = image->m_origin;
    m_name = image->m_name;
}

void CKvBufferedImage::GetBitmapInfo(BITMAP* info) const
{
    if (m_bitmap && info)
        GetObjectW(m_bitmap, sizeof(BITMAP), info);
}

LONG CKvBufferedImage::GetBits(LONG byteCount, void* buffer) const
{
    if (!buffer || byteCount <= 0)
        return 0;
    *static_cast<BYTE*>(buffer) = 0;
    // Without a bitmap the answer is 0 and the buffer starts with a zero byte.
    return m_bitmap ? GetBitmapBits(m_bitmap, byteCount, buffer) : 0;
}
