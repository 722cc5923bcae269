/*
 * Holds the name and background colour common to icons and paints that colour as a plain
 * rectangle, over which a derived icon can draw.
 */
#include "framework/graphics/CKvIcon.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvGUIUtils.h"

// The flag lets GetName tell a null name from an empty one, since both are stored as an empty
// string.
CKvIcon::CKvIcon(const WCHAR* name)
    : m_name(name ? name : u"")
    , m_hasName(name != nullptr)
{
}

void CKvIcon::CopyFrom(const CKvCloneable* source, bool deep, bool skip)
{
    const auto* icon = dynamic_cast<const CKvIcon*>(source);
    if (skip || !icon || icon == this)
        return;
    m_name = icon->m_name;
    m_hasName = icon->m_hasName;
    m_background = icon->m_background;
    if (deep && m_background)
        m_background->AddRef();
}

void CKvIcon::Paint(CDC* dc, INT x, INT y, INT width, INT height, INT, INT)
{
    if (!m_background)
        return;
    const RECT area {x, y, x + width, y + height};
    CKvGUIUtils::FillRect(dc, &area, m_background);
}
