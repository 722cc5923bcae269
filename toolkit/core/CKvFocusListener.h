#pragma once
// Told when a component gains or loses the focus; both take the pair (from, to).

class CWnd;

class CKvFocusListener {
public:
    virtual ~CKvFocusListener() = default;
    virtual void FocusGained(CWnd* from, CWnd* to);
    virtual void FocusLost(CWnd* from, CWnd* to);
};
