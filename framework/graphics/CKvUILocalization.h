#pragma once
// The user-interface language: switched by code or by index among the installed language packs
// of the document; the pack made current becomes the table that language strings come from.

#include "platform/base/WinTypes.h"

struct LanguageStrings;

class CKvUILocalization {
public:
    // Bytes of an engine-text language code.
    static constexpr INT kCodeBytes = 510;
    // Units of a language code read by index.
    static constexpr INT kNameUnits = 8;

    CKvUILocalization() = default;
    // Closes the current language pack when one was opened.
    virtual ~CKvUILocalization();
    CKvUILocalization(const CKvUILocalization&) = delete;
    CKvUILocalization& operator=(const CKvUILocalization&) = delete;

    // Records the code as the "ActLang" setting and opens its pack; the document's result.
    INT SetLanguage(const WCHAR* code);
    INT SetLanguageByIndex(INT index);
    // -1 when no installed language has the code.
    INT FindLanguage(const WCHAR* code) const;
    // The code of the n-th installed language (at most length - 1 units); empty when none.
    WCHAR* GetLanguageName(INT index, INT length, WCHAR* buffer) const;

    const LanguageStrings* GetTable() const { return m_table; }

private:
    void TakeCurrentTable();

    const LanguageStrings* m_table = nullptr;
};
