#pragma once
// The looks and actions that go to a part of an entry window rather than to a component: the
// head (1) or the body (2), chosen by "entryHead" and "entryBody" around the element.

#include "skin/loader/CKvSkinBuilder.h"

#include <string_view>

class CKvActionClutch;
class CKvBorderI;
class CKvColor;
class CKvFont;

namespace skinlooks {
// "colorForeground" or "colorBackground" (element) of the builder's entry part for the state;
// the other colour of the state stays.
void SetEntryPartColor(
    CKvSkinBuilder& builder, std::u16string_view element, INT state, CKvColor* colour);
void SetEntryPartFont(CKvSkinBuilder& builder, CKvFont* font);
// The part follows the application's font of that name.
void SetEntryPartFontByName(CKvSkinBuilder& builder, const WCHAR* name);
void SetEntryPartBorder(CKvSkinBuilder& builder, CKvBorderI* border);
// The drawing mode, and the builder's image under construction as the part (row, column) of the
// builder's image state, of the head (1) or body (2) view.
void SetEntryViewImageMode(CKvSkinBuilder& builder, INT view, INT mode);
void SetEntryViewImagePart(CKvSkinBuilder& builder, INT view, INT row, INT column);
// The action table of the head (1) or body (2) view of the current entry window; nullptr when the
// current container is not an entry window.
CKvActionClutch* EntryViewActions(CKvSkinBuilder& builder, INT view);
} // namespace skinlooks
