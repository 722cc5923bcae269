/*
 * Turns text values from an attribute map into ints, list positions, booleans and strings. Each
 * reader looks the name up with GetText and hands back its fallback when map or name is missing;
 * word values are then matched through FindListWord.
 */
#include "framework/base/SkinAttributes.h"

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvMapStringToString.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextValues.h"

INT GetIntAttribute(const CKvMapStringToString* map, const WCHAR* name, INT defaultValue)
{
    const WCHAR* value = nullptr;
    if (!map || !(value = map->GetText(name)))
        return defaultValue;
    if (value[0] == u'$') {
        // A '$' value no longer falls back to defaultValue: "$width" asks the script for "width",
        // and whatever comes back is parsed as the number.
        CKvAppSI* script = CKvAppSI::Get();
        return WideToInt(script ? script->GetVariable(value + 1) : nullptr);
    }
    return WideToInt(value);
}

INT GetChoiceAttribute(
    const CKvMapStringToString* map, const WCHAR* name, const WCHAR* list, INT defaultValue)
{
    const WCHAR* value = map ? map->GetText(name) : nullptr;
    if (!value)
        return defaultValue;
    return FindListWord(value, list, u',', defaultValue);
}

bool GetBoolAttribute(const CKvMapStringToString* map, const WCHAR* name, bool defaultValue)
{
    const WCHAR* value = map ? map->GetText(name) : nullptr;
    if (!value)
        return defaultValue;
    if (FindListWord(value, u"true,1,yes,+,y,ok", u',', -1) >= 0)
        return true;
    if (FindListWord(value, u"false,0,no,-,n", u',', -1) >= 0)
        return false;
    // A word found in neither list counts as absent.
    return defaultValue;
}

const WCHAR* GetStringAttribute(const CKvMapStringToString* map, const WCHAR* name)
{
    // Copy one result before asking for another; an absent name leaves the buffer as it was.
    static WCHAR buffer[kStringAttributeSize];
    const WCHAR* value = map ? map->GetText(name) : nullptr;
    if (!value)
        return nullptr;
    CopyWideBounded(buffer, value, static_cast<INT>(kStringAttributeSize));
    return buffer;
}
