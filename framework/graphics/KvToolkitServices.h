#pragma once
// What the graphics resources need of the component toolkit beyond a component: its default cell
// renderers and its default focus manager. The toolkit registers them; until it does, there are
// no renderers and nothing to delete.

#include "platform/base/WinTypes.h"
#include "platform/win/WinUserTypes.h"

class CWnd;

struct KvToolkitServices {
    // The list renderer of that class name (nullptr when the name is unknown), or the plain
    // default one for nullptr; the caller owns it and gives it back to deleteCellRenderer.
    void* (*makeListCellRenderer)(const WCHAR* className) = nullptr;
    void* (*makeTreeCellRenderer)() = nullptr;
    void (*deleteCellRenderer)(void* renderer) = nullptr;
    // The toolkit window (CKvWndSimple) of a window handle, nullptr for any other window.
    CWnd* (*wndSimpleOf)(HWND window) = nullptr;
    // Deletes the process-wide default focus manager, if one was made, and clears its pointer.
    void (*deleteDefaultFocusManager)() = nullptr;
};

const KvToolkitServices& GetToolkitServices();
void SetToolkitServices(const KvToolkitServices& services);
