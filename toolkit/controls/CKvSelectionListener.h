#pragma once
// A party that follows a text selection. It has no operations of its own: the edit capability
// derives from it and adds the notifications.

class CKvSelectionListener {
public:
    virtual ~CKvSelectionListener() = default;
};
