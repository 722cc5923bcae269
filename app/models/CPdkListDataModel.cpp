/*
 * Compares list texts without regard to case by folding each UTF-16 unit to its small letter.
 * CompareItem fetches the stored text and leaves the rest to CompareIgnoringCase. The order is
 * that of the folded code units, not of a language, so accented letters sort after z.
 */
#include "app/models/CPdkListDataModel.h"

#include "framework/base/KvAlloc.h"

#include <algorithm>

CPdkListDataModel::CPdkListDataModel()
    : CKvBasicListDataModel(kInitialCapacity, kGrowthStep)
{
}

INT CPdkListDataModel::CompareItem(INT index, const WCHAR* text, INT)
{
    // The index is checked first, so GetItemText is never asked for a row that does not exist.
    const WCHAR* stored
        = index >= 0 && index < GetCount() ? GetItemText(index, nullptr, 0) : nullptr;
    return CompareIgnoringCase(WideView(stored), WideView(text));
}

char16_t CPdkListDataModel::FoldCase(char16_t unit)
{
    if (unit >= u'A' && unit <= u'Z')
        return char16_t(unit + 0x20);
    if (unit < 0xC0)
        return unit;
    // Latin-1: À..Þ without the multiplication sign.
    if (unit <= 0xDE)
        return unit == 0xD7 ? unit : char16_t(unit + 0x20);
    // Latin Extended-A: capitals and small letters alternate, in two runs of different parity.
    if (unit >= 0x0100 && unit <= 0x0137)
        return char16_t(unit | 1);
    // In this run the capitals are odd: U+0139 becomes U+013A, while U+013A stays as it is.
    if (unit >= 0x0139 && unit <= 0x0148)
        return (unit & 1) ? char16_t(unit + 1) : unit;
    if (unit >= 0x014A && unit <= 0x0177)
        return char16_t(unit | 1);
    // The small form of this capital lies back in Latin-1, so no offset rule of the block fits it.
    if (unit == 0x0178)
        return 0x00FF;
    if (unit >= 0x0179 && unit <= 0x017E)
        return (unit & 1) ? char16_t(unit + 1) : unit;
    // Greek capitals (U+03A2 is unassigned) and Cyrillic capitals.
    if (unit >= 0x0391 && unit <= 0x03AB && unit != 0x03A2)
        return char16_t(unit + 0x20);
    if (unit >= 0x0400 && unit <= 0x040F)
        return char16_t(unit + 0x50);
    if (unit >= 0x0410 && unit <= 0x042F)
        return char16_t(unit + 0x20);
    return unit;
}

INT CPdkListDataModel::CompareIgnoringCase(std::u16string_view left, std::u16string_view right)
{
    const std::size_t common = std::min(left.size(), right.size());
    for (std::size_t at = 0; at < common; ++at) {
        const char16_t a = FoldCase(left[at]);
        const char16_t b = FoldCase(right[at]);
        if (a != b)
            return a < b ? -1 : 1;
    }
    // With an equal common part the shorter text comes first: "car" sorts before "Card".
    if (left.size() == right.size())
        return 0;
    return left.size() < right.size() ? -1 : 1;
}
