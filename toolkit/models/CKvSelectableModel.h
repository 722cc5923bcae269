#pragma once
// A component with two states, selected or not (buttons, check boxes).

class CKvSelectableModel {
public:
    virtual ~CKvSelectableModel() = default;
    virtual void SetSelected(bool selected, bool repaint) = 0;
    virtual bool IsSelected() = 0;
};
