/*
 * Connects the framework's strings to drawing, configuration and language lookup by filling two
 * sets of function pointers, which InstallStringServices hands over. The drawing functions wrap
 * the raw HDC in a CDC for the length of the call and forward to CKvGUIUtils. The current language
 * table is fetched at each lookup, so a change of language needs no new installation.
 */
#include "framework/graphics/StringServices.h"

#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvString.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/LocalizedStrings.h"
#include "platform/mfc/Dc.h"

namespace {

INT DrawStringText(HDC dc, const WCHAR* text, INT length, RECT* rect, UINT flags, CKvFont* font)
{
    CDC target;
    target.Attach(dc);
    CKvFont* previous = font ? CKvGUIUtils::SelectFont(&target, font) : nullptr;
    const INT bottom = CKvGUIUtils::DrawText(&target, text, length, rect, flags);
    // The former font goes back while the CDC still holds the handle. Detach then follows because
    // the HDC belongs to the caller, and the CDC's destructor would delete it.
    if (previous)
        CKvGUIUtils::SelectFont(&target, previous);
    target.Detach();
    return bottom;
}

SIZE MeasureStringText(const WCHAR* text, INT length, CKvFont* font)
{
    SIZE size {0, 0};
    // No DC is passed, so the extent is the screen's, not that of the DC the text is later drawn
    // on.
    CKvGUIUtils::GetTextExtent(text, length, font, nullptr, &size);
    return size;
}

// The flags are taken only to match the painter's signature; mark-up drawing ignores them.
INT DrawStringMarkup(HDC dc, const WCHAR* markup, RECT* rect, UINT, CKvFont* font)
{
    CDC target;
    target.Attach(dc);
    const INT height = CKvGUIUtils::DrawFormattedText(nullptr, &target, markup, font, rect);
    target.Detach();
    return height;
}

SIZE MeasureStringMarkup(const WCHAR* markup, CKvFont* font)
{
    SIZE size {0, 0};
    CKvGUIUtils::MeasureFormattedText(nullptr, markup, font, &size);
    return size;
}

bool ConfigString(const WCHAR* section, const WCHAR* name, WCHAR* buffer, INT size)
{
    const CKvConfigFile* config = GetConfigFile();
    if (!config || !buffer || size <= 0)
        return false;
    const INT needed = config->GetString(section, name, buffer, size);
    if (needed < 0)
        return false;
    // A value that needs more than the buffer counts as a failure and leaves no cut text behind:
    // needing 40 with size 32 gives false and an empty buffer.
    if (needed > size) {
        buffer[0] = 0;
        return false;
    }
    return true;
}

void LanguageString(INT number, WCHAR* buffer, INT size)
{
    GetLanguageString(number, GetCurrentLanguageTable(), buffer, size);
}

} // namespace

void InstallStringServices()
{
    KvStringPainter painter;
    painter.drawText = &DrawStringText;
    painter.measureText = &MeasureStringText;
    painter.drawFormattedText = &DrawStringMarkup;
    painter.measureFormattedText = &MeasureStringMarkup;
    SetStringPainter(painter);
    KvLocalizationHooks hooks;
    hooks.getConfigString = &ConfigString;
    hooks.getLanguageString = &LanguageString;
    SetLocalizationHooks(hooks);
}
