#pragma once
// The document's language packs as the user-interface language uses them: open one by code,
// switch by index, find and list the installed ones, close the current one, and the current
// pack's string tables. The document layer registers these; until it does, no language is
// installed and no pack is current.

#include "platform/base/WinTypes.h"

struct LanguageStrings;

struct KvLanguagePacks {
    // The document's result of opening the pack of an engine-text language code.
    INT (*openLanguage)(const char* code) = nullptr;
    INT (*switchLanguage)(INT index) = nullptr;
    // The index of the installed language with that code, -1 when none.
    INT (*findLanguageCode)(const char* code) = nullptr;
    // The engine-text code of the n-th installed language into buffer (size bytes); 0 when there
    // is no such language.
    INT (*getLanguageCode)(INT index, char* buffer, INT size) = nullptr;
    void (*closeLanguage)() = nullptr;
    // The current pack's tables, nullptr when none is open.
    const LanguageStrings* (*currentTable)() = nullptr;
};

const KvLanguagePacks& GetLanguagePacks();
void SetLanguagePacks(const KvLanguagePacks& packs);
