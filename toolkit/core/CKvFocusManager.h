#pragma once
// Finds the component that Tab or Shift+Tab moves the focus to and gives it the focus.

class CKvContainer;
class CWnd;

class CKvFocusManager {
public:
    virtual ~CKvFocusManager() = default;
    // The component that received the focus, or nullptr (the focus stays).
    virtual CKvContainer* GetNextFocusable(CWnd* window) = 0;
    virtual CKvContainer* GetPreviousFocusable(CWnd* window) = 0;
};
