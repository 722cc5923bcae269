#pragma once
// The list of a list component, as the framework fills it: the toolkit's list components
// implement it (the font list fills a combo box's list through it).

#include "platform/base/WinTypes.h"

class CKvListExt {
public:
    CKvListExt() = default;
    virtual ~CKvListExt() = default;
    CKvListExt(const CKvListExt&) = delete;
    CKvListExt& operator=(const CKvListExt&) = delete;

    // Appends an item with its text (copied) and data; its index.
    virtual INT AddItem(const WCHAR* text, void* data) = 0;
};
