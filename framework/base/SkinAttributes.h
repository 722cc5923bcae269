#pragma once
// Typed readers of skin attributes from an attribute map; each gives the default when the map is
// nullptr or the name absent.

#include "platform/base/WinTypes.h"

#include <cstddef>

class CKvMapStringToString;

// A value that begins with '$' names a script variable, whose value is read instead.
INT GetIntAttribute(const CKvMapStringToString* map, const WCHAR* name, INT defaultValue);
// The position of the value in the comma-separated list.
INT GetChoiceAttribute(
    const CKvMapStringToString* map, const WCHAR* name, const WCHAR* list, INT defaultValue);
bool GetBoolAttribute(const CKvMapStringToString* map, const WCHAR* name, bool defaultValue);
// The value in one shared buffer that the next call overwrites (values longer than
// kStringAttributeSize - 1 units are cut); nullptr when absent.
inline constexpr std::size_t kStringAttributeSize = 4096;
const WCHAR* GetStringAttribute(const CKvMapStringToString* map, const WCHAR* name);
