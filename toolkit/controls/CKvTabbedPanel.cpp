/*
 * Leaves the pages and the selection to the layout and adds the telling. Tab buttons, callers and
 * the first AddTab meet in SetSelectedIndex, which switches and lays out before it informs the
 * listeners and scripts, so they find the change already made.
 */
#include "toolkit/controls/CKvTabbedPanel.h"

#include "toolkit/controls/CKvChangeListener.h"
#include "toolkit/layout/CKvTabbedLayout.h"

#include <algorithm>

CKvTabbedPanel::CKvTabbedPanel(INT id)
    : CKvPanel(id)
    , m_layout(std::make_unique<CKvTabbedLayout>())
{
    SetLayout(m_layout.get(), false);
}

CKvTabbedPanel::~CKvTabbedPanel()
{
    // The layout dies before the base class, which must not keep pointing to it.
    SetLayout(nullptr, false);
}

void CKvTabbedPanel::AddTab(CKvWndSimple* page)
{
    if (!page)
        return;
    // Read before the page is added, so the test below concerns the earlier state.
    const INT selected = GetSelectedIndex();
    AddChild(page, -1, false);
    if (page->GetSafeHwnd() && GetSafeHwnd())
        ::SetParent(page->GetSafeHwnd(), GetSafeHwnd());
    DoLayout();
    if (selected == -1)
        SetSelectedIndex(0, true);
}

CKvContainer* CKvTabbedPanel::GetSelectedPage()
{
    return m_layout->GetComponent(GetSelectedIndex());
}

INT CKvTabbedPanel::GetSelectedIndex()
{
    return m_layout->GetSelectedIndex();
}

void CKvTabbedPanel::SetSelectedIndex(INT index, bool notify)
{
    m_layout->SelectTab(index, notify);
    m_layout->LayoutContainer(this, -1, -1);
    // Copied because a listener may add or remove listeners while being told.
    const std::vector<CKvChangeListener*> listeners = m_listeners;
    for (CKvChangeListener* listener : listeners)
        listener->Changed(GetId(), index, notify ? 1 : 0);
    SetVariableInt(u"nNewState", index);
    FireEvent(u"stateChanged", this, false);
    FreeVariable(u"nNewState");
}

void CKvTabbedPanel::ClearSelection()
{
    m_layout->ClearSelection();
}

bool CKvTabbedPanel::HasSelection()
{
    return m_layout->HasSelection();
}

void CKvTabbedPanel::AddSelectionListener(CKvChangeListener* listener)
{
    if (listener)
        m_listeners.push_back(listener);
}

void CKvTabbedPanel::RemoveSelectionListener(CKvChangeListener* listener)
{
    std::erase(m_listeners, listener);
}

void CKvTabbedPanel::ButtonPressed(INT id)
{
    SetSelectedIndex(id - 1, true);
}
