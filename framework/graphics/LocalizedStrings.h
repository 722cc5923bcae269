#pragma once
// Localised texts of the user interface: language strings by number from the current language
// table, and skin texts that refer to a localised string ("#12;Open", "#title;Open").

#include "platform/base/WinTypes.h"

#include <memory>

class CKvString;
struct LanguageStrings;

// The language string of that number, at most capacity - 1 units and a terminator: numbers above
// 4,000,000 from the second table, above 2,000,000 the part after "|" of the third table's entry,
// else the first table's text (its two-part text's first part, its group, or its plain text), of
// which only the part after a first "|" stays. Every "&" is removed. Without a table the buffer
// is only emptied.
void GetLanguageString(INT number, const LanguageStrings* table, WCHAR* buffer, INT capacity);
// A leading "#digits;" gives the number, "#name;" the number -1 and the name (cut to
// nameCapacity - 1 units); anything else the number 0 and an empty name. Answers the text after
// the reference.
const WCHAR* ParseStringReference(const WCHAR* text, INT* number, WCHAR* name, INT nameCapacity);
// Makes or sets the string of a skin text: a named reference takes its text from the "strings"
// section when present and becomes the string's key; a numbered one loads its language string.
void CreateLocalizedString(std::unique_ptr<CKvString>* string, INT* number, const WCHAR* text);

// The table of the user-interface language now current (nullptr when none).
const LanguageStrings* GetCurrentLanguageTable();
void SetCurrentLanguageTable(const LanguageStrings* table);
