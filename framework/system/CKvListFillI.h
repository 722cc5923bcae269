#pragma once
// The list of a list component, as the framework fills it: the toolkit's list components
// implement it (the font list fills a combo box's list through it).

#include "platform/base/WinTypes.h"

class CKvListFillI {
public:
    CKvListFillI() = default;
    virtual ~CKvListFillI() = default;
    CKvListFillI(const CKvListFillI&) = delete;
    CKvListFillI& operator=(const CKvListFillI&) = delete;

    // Appends an item with its text (copied) and data; its index.
    virtual INT AddItem(const WCHAR* text, void* data) = 0;
};
