#pragma once
// The application's list model for its user lists: a basic list with room for 100 items that
// grows by 10, whose items compare with a text without regard to case.

#include "toolkit/models/CKvBasicListDataModel.h"

#include <string_view>

class CPdkListDataModel : public CKvBasicListDataModel {
public:
    static constexpr INT kInitialCapacity = 100;
    static constexpr INT kGrowthStep = 10;

    CPdkListDataModel();

    // Item index's text against text, letters compared without regard to case: negative, zero or
    // positive. An index without an item compares as the empty text.
    INT CompareItem(INT index, const WCHAR* text, INT flags) override;

    // The comparison itself, over whole UTF-16 texts (null reads as empty).
    static INT CompareIgnoringCase(std::u16string_view left, std::u16string_view right);
    // The small letter of a capital of the Latin, Greek and Cyrillic alphabets; others unchanged.
    static char16_t FoldCase(char16_t unit);
};
