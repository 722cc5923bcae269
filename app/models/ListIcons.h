#pragma once
// The pictures the application's tree and list painters draw before an item's text, asked for
// by icon number (a tree item's `tree_data` value, a list row's `CListIconItem` number). The
// numbers are positions in the image list the application fills from the skin folder's icons;
// whoever holds that list installs the source, and a number it has no picture for (or no source
// at all) draws nothing and leaves the text where it was.

#include "platform/base/WinTypes.h"
#include "platform/gdi/GdiTypes.h"
#include "toolkit/models/CKvListDataItem.h"
#include "toolkit/models/CKvTreeDataItem.h"

class IPicture;

namespace pdkmodels {

// The side of the box an icon is drawn into (a larger picture is scaled down to fit, a smaller
// one drawn as it is, centred) and the gap between the icon and the text.
inline constexpr INT kListIconSide = 16;
inline constexpr INT kListIconGap = 3;

// The picture of icon `number`, nullptr for none.
using ListIconSource = const IPicture* (*)(INT number);
// Installs the source (nullptr uninstalls).
void SetListIconSource(ListIconSource source);
// The picture of icon `number` from the installed source; nullptr without one, for a number
// below 0 and for one the source has no picture for.
const IPicture* ListIcon(INT number);
// The icon a tree item shows: an item with an id (an entry or a lesson) and an icon number of 0 or
// more; group labels (id 0) and outline records (-1) show none.
const IPicture* TreeItemIcon(CKvTreeDataItem* data);
// Draws `picture` into the box of kListIconSide whose left edge is `left`, centred on the row
// from `top` to `bottom` (scaled down, keeping its proportions, when it is larger).
void DrawListIcon(HDC dc, const IPicture& picture, INT left, INT top, INT bottom);

} // namespace pdkmodels

// A list row's data that names an icon.
class CListIconItem : public CKvListDataItem {
public:
    explicit CListIconItem(INT number)
        : m_number(number)
    {
    }
    INT GetIconNumber() const { return m_number; }

private:
    INT m_number;
};
