#include "skin/loader/SkinEntryParts.h"

namespace skinlooks {

void SetEntryPartColor(CKvSkinBuilder&, std::u16string_view, CKvColor*)
{
}

void SetEntryPartFont(CKvSkinBuilder&, CKvFont*)
{
}

void SetEntryPartBorder(CKvSkinBuilder&, CKvBorderI*)
{
}

void SetEntryViewImageMode(CKvSkinBuilder&, INT, INT)
{
}

void SetEntryViewImagePart(CKvSkinBuilder&, INT, INT, INT)
{
}

CKvActionClutch* EntryViewActions(CKvSkinBuilder&, INT)
{
    return nullptr;
}

} // namespace skinlooks
