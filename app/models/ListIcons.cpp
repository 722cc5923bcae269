/*
 * Finds the picture for an item's icon number through one installed callback shared by the whole
 * process, and draws it scaled and centred in a fixed box. Until a source is installed, lookups
 * give nullptr.
 */
#include "app/models/ListIcons.h"

#include "app/models/tree_data.h"
#include "platform/image/Picture.h"

#include <algorithm>

namespace pdkmodels {
namespace {

ListIconSource g_source = nullptr;

} // namespace

void SetListIconSource(ListIconSource source)
{
    g_source = source;
}

const IPicture* ListIcon(INT number)
{
    if (!g_source || number < 0)
        return nullptr;
    return g_source(number);
}

const IPicture* TreeItemIcon(CKvTreeDataItem* data)
{
    // The cast yields null for null data and for data of another type, so both show no icon.
    const auto* item = dynamic_cast<const tree_data*>(data);
    if (!item || item->GetId() == 0)
        return nullptr;
    return ListIcon(item->GetValue());
}

void DrawListIcon(HDC dc, const IPicture& picture, INT left, INT top, INT bottom)
{
    const DecodedImage& image = picture.Image();
    if (!dc || image.width <= 0 || image.height <= 0)
        return;
    INT width = image.width;
    INT height = image.height;
    if (width > kListIconSide || height > kListIconSide) {
        // Scaled down by the larger side, the other side at least one pixel.
        if (width >= height) {
            // A 48 x 32 picture becomes 16 x 10; a 64 x 2 one would round to height 0, hence the
            // minimum.
            height = std::max<INT>(1, height * kListIconSide / width);
            width = kListIconSide;
        } else {
            width = std::max<INT>(1, width * kListIconSide / height);
            height = kListIconSide;
        }
    }
    OLE_XSIZE_HIMETRIC himetricWidth = 0;
    OLE_YSIZE_HIMETRIC himetricHeight = 0;
    picture.get_Width(&himetricWidth);
    picture.get_Height(&himetricHeight);
    const INT x = left + (kListIconSide - width) / 2;
    const INT y = top + (bottom - top - height) / 2;
    // HIMETRIC coordinates of a picture run upwards from its bottom edge, so the source starts at
    // the full height and its extent is negative; otherwise the picture would come out upside
    // down.
    picture.Render(dc, x, y, width, height, 0, himetricHeight, himetricWidth, -himetricHeight,
        nullptr);
}

} // namespace pdkmodels
