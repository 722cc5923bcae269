/*
 * Switches the user-interface language through the language-pack callbacks and keeps the current
 * string table in step. Both setters record the language code, ask the packs to switch and finish
 * with TakeCurrentTable, which stores the new table and makes it current. Each callback is checked
 * before use, and a missing one gives a neutral result. Codes are converted to the engine's narrow
 * encoding on the way out.
 */
#include "framework/graphics/CKvUILocalization.h"

#include "framework/base/EngineHooks.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/KvLanguagePacks.h"
#include "framework/graphics/LocalizedStrings.h"

namespace {

void RecordActLang(const char* code)
{
    if (GetEngineHooks().setActLang)
        GetEngineHooks().setActLang(code);
}

} // namespace

CKvUILocalization::~CKvUILocalization()
{
    if (!m_table)
        return;
    // The table is detached before its pack closes, so the current pointer does not outlive the
    // strings. A different table made current meanwhile is left alone.
    if (GetCurrentLanguageTable() == m_table)
        SetCurrentLanguageTable(nullptr);
    if (GetLanguagePacks().closeLanguage)
        GetLanguagePacks().closeLanguage();
}

void CKvUILocalization::TakeCurrentTable()
{
    const KvLanguagePacks& packs = GetLanguagePacks();
    const LanguageStrings* table = packs.currentTable ? packs.currentTable() : nullptr;
    if (!table)
        return; // the document has no current pack: the table stays as it was
    m_table = table;
    SetCurrentLanguageTable(table);
}

INT CKvUILocalization::SetLanguage(const WCHAR* code)
{
    char engineCode[kCodeBytes];
    WideToNarrow(code ? code : u"", engineCode, kCodeBytes, kEncodingEngine);
    // The code is recorded before the pack is opened and whatever the outcome; a null code is
    // recorded as an empty one.
    RecordActLang(engineCode);
    const KvLanguagePacks& packs = GetLanguagePacks();
    const INT result = packs.openLanguage ? packs.openLanguage(engineCode) : 0;
    TakeCurrentTable();
    return result;
}

INT CKvUILocalization::SetLanguageByIndex(INT index)
{
    WCHAR name[kNameUnits];
    // Read before the switch but recorded after it. When no code is found the name is empty, and
    // that empty code is what gets recorded.
    GetLanguageName(index, kNameUnits, name);
    const KvLanguagePacks& packs = GetLanguagePacks();
    const INT result = packs.switchLanguage ? packs.switchLanguage(index) : 0;
    char engineCode[kCodeBytes];
    WideToNarrow(name, engineCode, kCodeBytes, kEncodingEngine);
    RecordActLang(engineCode);
    TakeCurrentTable();
    return result;
}

INT CKvUILocalization::FindLanguage(const WCHAR* code) const
{
    const KvLanguagePacks& packs = GetLanguagePacks();
    if (!code || !packs.findLanguageCode)
        return -1;
    char engineCode[kCodeBytes];
    WideToNarrow(code, engineCode, kCodeBytes, kEncodingEngine);
    return packs.findLanguageCode(engineCode);
}

WCHAR* CKvUILocalization::GetLanguageName(INT index, INT length, WCHAR* buffer) const
{
    if (!buffer || length <= 0)
        return buffer;
    // Terminated first, so a failed lookup leaves an empty string rather than old contents.
    buffer[0] = 0;
    const KvLanguagePacks& packs = GetLanguagePacks();
    char engineCode[kCodeBytes] = {};
    if (packs.getLanguageCode && packs.getLanguageCode(index, engineCode, kCodeBytes))
        NarrowToWide(engineCode, buffer, length, kEncodingEngine);
    return buffer;
}
