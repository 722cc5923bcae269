#pragma once
// A panel showing one page at a time. Its tabbed layout keeps the pages; the panel selects them by
// index for scripts and tab buttons (a button with id n shows page n - 1), tells its selection
// listeners and fires "stateChanged" with "nNewState" on every selection, even one that keeps the
// page (an index out of range leaves the page but is still announced).

#include "toolkit/controls/CKvButtonListener.h"
#include "toolkit/models/CKvSingleSelectionModel.h"
#include "toolkit/windows/CKvPanel.h"

#include <memory>
#include <vector>

class CKvChangeListener;
class CKvTabbedLayout;

class CKvTabbedPanel : public CKvPanel, public CKvSingleSelectionModel, public CKvButtonListener {
public:
    explicit CKvTabbedPanel(INT id);
    ~CKvTabbedPanel() override;

    // Adds the page and, when none was selected, selects page 0.
    void AddTab(CKvWndSimple* page);
    virtual CKvContainer* GetSelectedPage();

    INT GetSelectedIndex() override;
    void SetSelectedIndex(INT index, bool notify) override;
    void ClearSelection() override;
    bool HasSelection() override;
    void AddSelectionListener(CKvChangeListener* listener) override;
    void RemoveSelectionListener(CKvChangeListener* listener) override;
    CKvSingleSelectionModel* AsSingleSelectionModel() override { return this; }

    void ButtonPressed(INT id) override;

private:
    std::unique_ptr<CKvTabbedLayout> m_layout;
    std::vector<CKvChangeListener*> m_listeners;
};
