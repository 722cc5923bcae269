#pragma once
// A component with at most one selected index (lists, drop-downs, tabbed panels).

#include "platform/base/WinTypes.h"

class CKvChangeListener;

class CKvSingleSelectionModel {
public:
    virtual ~CKvSingleSelectionModel() = default;
    // -1 when nothing is selected.
    virtual INT GetSelectedIndex() = 0;
    virtual void SetSelectedIndex(INT index, bool notify) = 0;
    virtual void ClearSelection();
    virtual bool HasSelection() = 0;
    // Only components that keep selection listeners (the tabbed panel) do anything here.
    virtual void AddSelectionListener(CKvChangeListener* listener);
    virtual void RemoveSelectionListener(CKvChangeListener* listener);
};
