/*
 * Holds the layout behaviour shared by concrete layouts, which supply the children and their
 * placement. LayoutIfResized remembers the last measured size, and Invalidate forgets it.
 */
#include "toolkit/core/CKvLayoutManager.h"

#include "toolkit/core/CKvWndSimple.h"

CKvLayoutManager::~CKvLayoutManager() = default;

bool CKvLayoutManager::LayoutIfResized(CKvContainer* container, INT width, INT height)
{
    INT measuredWidth = width;
    INT measuredHeight = height;
    if (width == -1 || height == -1) {
        RECT client {};
        if (container)
            container->GetClientRect(&client);
        measuredWidth = client.right - client.left;
        measuredHeight = client.bottom - client.top;
    }
    // Runs even when the size is unchanged, and gets the caller's values, -1 included. With (300,
    // -1) and a 640 by 480 client area, 640 by 480 is what gets compared and remembered.
    LayoutContainer(container, width, height);
    if (measuredWidth == m_lastWidth && measuredHeight == m_lastHeight)
        return false;
    m_lastWidth = measuredWidth;
    m_lastHeight = measuredHeight;
    return true;
}

bool CKvLayoutManager::Invalidate()
{
    m_lastWidth = -1;
    m_lastHeight = -1;
    return true;
}

INT CKvLayoutManager::HeightForWidth(CKvContainer*, INT)
{
    return -1;
}

bool CKvLayoutManager::ReleaseBackBuffers()
{
    // GetComponent may answer nullptr for an index, which is skipped.
    for (INT index = 0; index < GetComponentCount(); ++index)
        if (CKvWndSimple* child = GetComponent(index))
            child->ReleaseBackBuffer();
    return true;
}
