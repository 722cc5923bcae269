#pragma once
// The element handlers of the skin's layouts, layout items and components, entered as rows of
// the builder's two element tables. Each component handler reads its attributes, makes its
// component and window inside the current container, registers it by name, adds it to its place
// and makes it the current container; its end handler returns to the parent.

#include "skin/loader/CKvSkinBuilder.h"

namespace skinelements {

// ---- Layouts (SkinLayouts.cpp) ----
void StartBorderLayout(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartFlowLayout(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartBoxLayout(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartGridLayout(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartPositionLayout(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartTabbedLayout(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartSplitLayout(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);

// ---- Layout items (SkinItems.cpp): one handler for every item element ----
void StartItem(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void EndDividerItem(CKvSkinBuilder& builder, const WCHAR* name);

// ---- Containers (SkinContainers.cpp) ----
void StartPanel(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartSplitPanel(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartTabbedPanel(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
// End of "panel" and "splitPanel": the parent window's container, and the record popped.
void EndPanel(CKvSkinBuilder& builder, const WCHAR* name);
void EndTabPanel(CKvSkinBuilder& builder, const WCHAR* name);
void EndTabbedPanel(CKvSkinBuilder& builder, const WCHAR* name);
// End of "edit", "listExt", "tree", "progressBar", "entryWnd": the parent window's container.
void EndToParent(CKvSkinBuilder& builder, const WCHAR* name);

// ---- Buttons, labels and check boxes (SkinButtons.cpp) ----
void StartLabel(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartCheckBox(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartPushButton(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartToggleButton(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
// End of "label", "checkBox", "pushButton", "toggleButton": the settings finished, the parent.
void EndControl(CKvSkinBuilder& builder, const WCHAR* name);
// The builder's image under construction, written inside "onBackground" or "offBackground",
// becomes that look's image part (by the enclosing part element) of the current two-state
// button, for the builder's image state.
void SetTwoStateBackground(CKvSkinBuilder& builder, bool on);

// ---- Edits, combo boxes, lists and trees (SkinLists.cpp) ----
void StartEdit(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartComboBox(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void EndComboBox(CKvSkinBuilder& builder, const WCHAR* name);
void StartListWnd(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void EndListWnd(CKvSkinBuilder& builder, const WCHAR* name);
void StartListExt(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartTree(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);

// ---- Bars (SkinBars.cpp) ----
void StartSlideBar(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void EndSlideBar(CKvSkinBuilder& builder, const WCHAR* name);
void StartProgressBar(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartScrollBar(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void EndScrollBar(CKvSkinBuilder& builder, const WCHAR* name);
void EndScrollBars(CKvSkinBuilder& builder, const WCHAR* name);

// ---- Entry windows (SkinEntryWindow.cpp): "entryWnd", "entryHead" and "entryBody" ----
void StartEntryWnd(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);

} // namespace skinelements
