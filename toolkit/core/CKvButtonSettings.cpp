/*
 * Builds, copies and parses the button's part of the settings, on top of the base class.
 * InitButton sets the starting values for both the constructor and Init, and SetCursor later fills
 * either the cursor name or the size. Clone starts from an empty object and lets CopyFrom fill it.
 */
#include "toolkit/core/CKvButtonSettings.h"

#include "framework/base/CKvString.h"
#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvUIManager.h"
#include "framework/graphics/CKvWndColor.h"

#include <string_view>

namespace {

constexpr INT kDisabledState = 3;

// The added reference goes to the caller along with the colour; a missing default stays nullptr.
CKvColor* ReferencedDefault(const WCHAR* key)
{
    CKvColor* colour = GetUIDefault(key).AsColor();
    if (colour)
        colour->AddRef();
    return colour;
}

// A decimal number of the whole text, or nullopt.
bool ParseNumber(std::u16string_view text, INT* value)
{
    // Nine digits at most keep the sum within an INT: 999999999 still fits. The caller's value is
    // written only on success, and a sign counts as no digit.
    if (text.empty() || text.size() > 9)
        return false;
    INT number = 0;
    for (const char16_t digit : text) {
        if (digit < u'0' || digit > u'9')
            return false;
        number = number * 10 + (digit - u'0');
    }
    *value = number;
    return true;
}

} // namespace

CKvButtonSettings::CKvButtonSettings(INT id, const WCHAR* text)
    : CKvWndSettings(id)
{
    InitButton();
    if (text) {
        CKvString own(text);
        SetText(&own, false);
    }
}

void CKvButtonSettings::Init()
{
    CKvWndSettings::Init();
    InitButton();
}

void CKvButtonSettings::InitButton()
{
    if (CKvWndColor* colours = GetColorSet())
        colours->SetColors(kDisabledState, ReferencedDefault(u"button.text_dis.color"),
            ReferencedDefault(u"button.background_dis.color"));
    m_firstFlag = m_secondFlag = m_thirdFlag = false;
    m_cursor.clear();
    m_width = m_height = -1;
    m_hasSize = false;
}

CKvCloneable* CKvButtonSettings::Clone() const
{
    auto* copy = new CKvButtonSettings(0, nullptr);
    copy->CopyFrom(this, true, false);
    return copy;
}

// With releaseOnly just the base acts. A source of another type still gives its base part, and
// copying from itself leaves the button's fields alone.
void CKvButtonSettings::CopyFrom(const CKvCloneable* source, bool deep, bool releaseOnly)
{
    CKvWndSettings::CopyFrom(source, deep, releaseOnly);
    if (const auto* other = dynamic_cast<const CKvButtonSettings*>(source);
        !releaseOnly && other && other != this)
        CopyButtonSettings(*other, deep);
}

void CKvButtonSettings::CopyButtonSettings(const CKvButtonSettings& source, bool)
{
    m_firstFlag = source.m_firstFlag;
    m_secondFlag = source.m_secondFlag;
    m_thirdFlag = source.m_thirdFlag;
    m_cursor = source.m_cursor;
    m_width = source.m_width;
    m_height = source.m_height;
    m_hasSize = source.m_hasSize;
}

// "16x24" gives width 16 and height 24. "12xa" fails to parse and changes nothing, and a null text
// clears the cursor name. Setting one form leaves the other as it was.
void CKvButtonSettings::SetCursor(const WCHAR* text)
{
    const std::u16string_view view = text ? std::u16string_view(text) : std::u16string_view();
    const size_t cross = view.find(u'x');
    if (cross == std::u16string_view::npos) {
        m_cursor = view;
        return;
    }
    INT width = -1;
    INT height = -1;
    if (!ParseNumber(view.substr(0, cross), &width)
        || !ParseNumber(view.substr(cross + 1), &height))
        return;
    m_width = width;
    m_height = height;
    m_hasSize = width >= 0 && height >= 0;
}
