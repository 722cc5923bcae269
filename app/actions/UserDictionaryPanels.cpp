#include "app/actions/UserDictionaryPanels.h"

namespace pdkactions {
namespace {

PdkUserPanelsState* g_state = nullptr;

} // namespace

void SetUserPanelsRecord(PdkUserPanelsState* state)
{
    g_state = state;
}

PdkUserPanelsState* UserPanelsRecord()
{
    return g_state;
}

PdkUserPanel* UserPanelOf(INT kind)
{
    if (!g_state)
        return nullptr;
    if (kind == kUserDictionaryKind)
        return &g_state->dictionary;
    if (kind == kUserThemeKind)
        return &g_state->themes;
    return nullptr;
}

WCHAR* ShowUsrDict(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

WCHAR* ShowUsrThm(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

WCHAR* NewUsrThm(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

WCHAR* DoneUsrThm(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

WCHAR* DelUsrThm(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

WCHAR* AddUsrThm(CKvMapStringToPtr*, void*)
{
    return nullptr;
}

} // namespace pdkactions
