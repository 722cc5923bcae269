#pragma once
// What an in-place editor of a tree reports when the user ends editing. Both do nothing by
// default.

#include "platform/base/WinTypes.h"

class CKvTreeEditorListener {
public:
    virtual ~CKvTreeEditorListener() = default;
    virtual void EditingCommitted(const WCHAR* text);
    virtual void EditingCanceled();
};
