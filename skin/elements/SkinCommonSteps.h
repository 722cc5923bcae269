#pragma once
// The steps every component handler shares: sizes, texts with string references, tooltips,
// focus and visibility, window creation inside the current container and the return to the
// parent container at an element's end.

#include "skin/loader/CKvSkinBuilder.h"

#include <memory>
#include <string_view>

class CKvContainer;
class CKvString;
class CKvWndSimple;
class CWnd;

namespace skinelements {

// "width"/"height" (scaled, default -1) as preferred size when both are set, "minWidth"/
// "minHeight" (scaled, default 0) as minimum size, "doubleBuffering" and "transparent".
void ApplySizeAttributes(const CKvMapStringToString* attributes, CKvContainer& component);
// "text" with an optional leading string reference, set on the component's text.
void ApplyTextAttribute(CKvSkinBuilder& builder, const CKvMapStringToString* attributes,
    CKvContainer& target);
// The attribute's text with "\n" turned into the characters 10 and 13 and a named reference
// resolved from the "strings" section, put into *string (made when there is none), which keeps
// the reference. Returns the reference number (0 none, -1 by name); -2 when the attribute is
// absent (nothing is changed then).
INT LoadSkinString(CKvSkinBuilder& builder, const CKvMapStringToString* attributes,
    const WCHAR* attributeName, std::unique_ptr<CKvString>* string);
void ApplyTooltipAttribute(CKvSkinBuilder& builder, const CKvMapStringToString* attributes,
    CKvContainer& component);
// The tooltip, then "focusTraversable" and "visible".
void ApplyFocusAttributes(CKvSkinBuilder& builder, const CKvMapStringToString* attributes,
    CKvContainer& component);

// The window of the current container, nullptr outside a frame.
CWnd* CurrentParentWindow(CKvSkinBuilder& builder);
// Creates the component's window inside the current container with the rectangle (0, 0, width,
// height) and the script interface as mouse listener; false (and no window) outside a frame.
bool CreateChildWindow(CKvSkinBuilder& builder, CKvWndSimple& component, INT width, INT height,
    const WCHAR* typeName, const WCHAR* windowName, DWORD style);
// The shared tail of a component handler once the window exists: name (kept in the element's
// record when asked), the place in the parent, the focus attributes.
void PlaceComponent(CKvSkinBuilder& builder, const CKvMapStringToString* attributes,
    CKvWndSimple& component, bool keep);
// A component made while no window could be: destroyed at once, never added anywhere.
void DiscardComponent(CKvWndSimple* component);
// The current container becomes the container of its own parent window (none at a top level).
void ReturnToParentContainer(CKvSkinBuilder& builder);
// At an element's end: the current container becomes the component kept by the nearest
// enclosing element, else the parent window's container.
void RestoreEnclosingContainer(CKvSkinBuilder& builder);
// A choice attribute mapped to the code of its position; the default position for a missing or
// unknown word.
INT ChoiceCode(const CKvMapStringToString* attributes, const WCHAR* name, const WCHAR* list,
    INT defaultPosition, std::initializer_list<INT> codes);
// One line through the script diagnostic channel about this element.
void ReportElement(std::u16string_view element, std::string_view reason);

} // namespace skinelements
