#pragma once
// RegKeyOwner: the one owner of an open registry key, closed (RegCloseKey) when the owner goes or
// is given another; Out() is where RegOpenKeyExW or RegCreateKeyExW writes the key it opens. A
// predefined root is never held: it is not opened, so nothing closes it; code that works on "a
// root or a key opened under it" borrows the root.

#include "platform/base/HandleOwner.h"
#include "platform/reg/Registry.h"

struct RegKeyCloser {
    void operator()(HKEY key) const { ::RegCloseKey(key); }
};

using RegKeyOwner = HandleOwner<HKEY, RegKeyCloser>;
