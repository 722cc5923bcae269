/*
 * Keeps one page of a stack selected and carries that selection through insertions, removals and
 * script calls. The pages themselves live in the base list layout; this code holds just an index
 * into them, so AddComponent and RemoveAt let the base change the list first and then shift the
 * index to match. SelectTab changes nothing on screen: the new page appears at the container's
 * next layout, when LayoutContainer places the pages and then switches their visibility.
 */
#include "toolkit/layout/CKvTabbedLayout.h"

#include "framework/base/CKvAppSI.h"
#include "toolkit/core/CKvWndSimple.h"

namespace {

constexpr const WCHAR* kSelectTabAction = u"TabbedLayoutSelectTab";

WCHAR* SelectTabAction(CKvMapStringToPtr* params, void* context)
{
    CKvAppSI* script = CKvAppSI::Get();
    const KvWideText name = EvaluateActionParam(params, u"component", context);
    if (!script || !name)
        return nullptr;
    const INT index = GetActionParamInt(-1, params, u"index", context);
    auto* component = dynamic_cast<CKvContainer*>(script->FindComponent(name.get()));
    auto* layout = component ? dynamic_cast<CKvTabbedLayout*>(component->GetLayout()) : nullptr;
    if (!layout)
        return nullptr;
    layout->SelectTab(index, false);
    // SelectTab moves only the index, so this layout run is what brings the new page into view.
    component->DoLayout();
    return nullptr;
}

} // namespace

CKvTabbedLayout::CKvTabbedLayout()
{
    CKvAppSI* script = CKvAppSI::Get();
    if (script && !script->GetActionHandler(kSelectTabAction))
        script->RegisterAction(kSelectTabAction, &SelectTabAction);
}

INT CKvTabbedLayout::AddComponent(CKvWndSimple* page, INT position)
{
    const INT index = CKvListLayout::AddComponent(page, position);
    if (index == 0 && !HasSelection())
        SelectTab(0, false);
    else if (index <= m_selected)
        ++m_selected; // the selected page moved down the list
    return index;
}

INT CKvTabbedLayout::RemoveAt(INT index)
{
    const INT removed = CKvListLayout::RemoveAt(index);
    if (removed == -1 || m_selected == -1)
        return removed;
    // With page 2 selected, removing page 0 makes it page 1. When the selected page itself goes,
    // the index stays and names the page that moved up; past the end it steps back, from 2 to 1
    // when two pages are left, or to -1 when none are.
    if (removed < m_selected)
        --m_selected;
    else if (removed == m_selected && m_selected >= GetComponentCount())
        m_selected = GetComponentCount() - 1;
    return removed;
}

void CKvTabbedLayout::SelectTab(INT index, bool)
{
    if (index >= 0 && index < GetComponentCount())
        m_selected = index;
}

void CKvTabbedLayout::LayoutContainer(CKvContainer* container, INT, INT)
{
    if (!container)
        return;
    const RECT inner = ContentRectOf(container);
    HDWP batch = BeginDeferWindowPos(GetComponentCount());
    for (INT i = 0; i < GetComponentCount(); ++i)
        if (CKvWndSimple* page = GetComponent(i))
            batch = DeferWindowPos(batch, page->GetSafeHwnd(), nullptr, inner.left, inner.top,
                inner.right - inner.left, inner.bottom - inner.top,
                SWP_NOZORDER | SWP_NOACTIVATE | (i == m_selected ? 0 : SWP_NOREDRAW));
    EndDeferWindowPos(batch);
    // Showing or hiding a page may run actions that remove pages: the count is read anew.
    for (INT i = 0; i < GetComponentCount(); ++i) {
        CKvWndSimple* page = GetComponent(i);
        if (!page)
            continue;
        if (i == m_selected && !page->IsVisible())
            page->SetVisible(true, false, true);
        else if (i != m_selected && page->IsVisible())
            page->SetVisible(false, false, false);
    }
}
