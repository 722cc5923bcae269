#pragma once
// The skin's element tables: 67 start rows and 29 end rows of {element name, handler}, in their
// fixed order, walked once by the builder's constructor into its two maps. A row whose handler is
// nullptr names an element whose handler is not built in (its children are still dispatched).
// The handlers of the configuration and looks family (SkinLooks.cpp) and of the action family
// (SkinActions.cpp) are declared here beside the builder's own.

#include "skin/loader/CKvSkinBuilder.h"

#include <span>
#include <string_view>

struct KvSkinStartRow {
    std::u16string_view name;
    KvSkinStartHandler handler;
};
struct KvSkinEndRow {
    std::u16string_view name;
    KvSkinEndHandler handler;
};

std::span<const KvSkinStartRow> SkinStartTable();
std::span<const KvSkinEndRow> SkinEndTable();

namespace skinlooks {
void StartBorder(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartColor(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartFont(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartConfiguration(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString*);
void StartSection(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartDefine(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartBackgroundImage(
    CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartIconImage(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void EndConfiguration(CKvSkinBuilder& builder, const WCHAR* name);
void EndSection(CKvSkinBuilder& builder, const WCHAR* name);
void EndDefine(CKvSkinBuilder& builder, const WCHAR* name);
void EndBorder(CKvSkinBuilder& builder, const WCHAR* name);
// Not a table row: the end dispatch calls it for "iconImage", whose image under construction
// ends with the element.
void EndIconImage(CKvSkinBuilder& builder);
} // namespace skinlooks

namespace skinactions {
void StartAction(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void EndAction(CKvSkinBuilder& builder, const WCHAR* name);
void StartActionParam(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
void StartAccelerator(CKvSkinBuilder& builder, const WCHAR* name, CKvMapStringToString* attributes);
} // namespace skinactions
