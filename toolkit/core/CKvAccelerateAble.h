#pragma once
// A component's keyboard accelerators: a singly linked list of records, searched in the
// component's own list first and then up its parent windows (a popup's parent is its owner).

#include "platform/win/WinUser.h"

class CKvAccelerateAble {
public:
    struct Record {
        BYTE modifiers = 0;
        WORD key = 0;
        INT command = 0;
        // The window of the component that fires "onAccelerator"; a destroyed one fires nothing.
        HWND target = nullptr;
        Record* next = nullptr;
    };

    CKvAccelerateAble() = default;
    virtual ~CKvAccelerateAble();
    CKvAccelerateAble(const CKvAccelerateAble&) = delete;
    CKvAccelerateAble& operator=(const CKvAccelerateAble&) = delete;

    // Adds a record at the head of the list; the list owns it.
    void AddAccelerator(BYTE modifiers, WORD key, INT command, HWND target);
    // The first record of this list for the key and modifiers, else of the component windows up
    // from window's parent; nullptr when none.
    const Record* FindAccelerator(HWND window, WORD key, BYTE modifiers) const;
    const Record* GetAccelerators() const { return m_head; }
    // Replaces this list by copies of the other's records (deep), or by the other's list itself,
    // borrowed and never freed here.
    void CopyAcceleratorsFrom(const CKvAccelerateAble& other, bool deep);

private:
    void FreeRecords();

    Record* m_head = nullptr;
    bool m_borrowed = false;
};
