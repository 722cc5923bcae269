#pragma once
// Told by an entry view after each paint of an entry: the view's component id and the height
// the entry was laid out to. The entry window sizes its head view from it.

#include "platform/base/WinTypes.h"

class CKvEntryViewListener {
public:
    virtual ~CKvEntryViewListener() = default;
    virtual void ViewPainted(INT componentId, INT paintedHeight) = 0;
};
