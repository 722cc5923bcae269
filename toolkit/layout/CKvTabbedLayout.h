#pragma once
// Tab pages: every page gets the whole content rectangle and only the selected one is shown.
// The first page added to a layout without a selection becomes the selected one. The script
// operation "TabbedLayoutSelectTab" (parameters "component" and "index") selects a page of a
// named component's tabbed layout; it is registered with the script interface by the first
// layout made while that interface does not know it.

#include "toolkit/layout/CKvListLayout.h"

class CKvTabbedLayout : public CKvListLayout {
public:
    CKvTabbedLayout();

    INT AddComponent(CKvWndSimple* page, INT position) override;
    // A page before the selected one keeps the same page selected; removing the selected page
    // selects the page that takes its place, else the new last page, else none.
    INT RemoveAt(INT index) override;
    // Showing and hiding the pages lays the container out again from inside this call; the
    // nested layout finds the pages already placed and ends.
    void LayoutContainer(CKvContainer* container, INT width, INT height) override;

    virtual INT GetSelectedIndex() const { return m_selected; }
    // An index outside the pages changes nothing; the flag has no effect.
    virtual void SelectTab(INT index, bool flag);
    virtual void SetOwnerValue(INT value) { m_ownerValue = value; }
    virtual void ClearSelection() { m_selected = -1; }
    virtual bool HasSelection() const { return m_selected > -1; }

    INT GetOwnerValue() const { return m_ownerValue; }

private:
    INT m_selected = -1;
    INT m_ownerValue = 0;
};
