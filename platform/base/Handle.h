#pragma once
// Kernel objects and the one table of their handles. Every kind of object a HANDLE stands for
// (open files, directory searches, later processes and events) derives from KernelObject and is
// entered into the table; CloseHandle then closes any kind. Handle values are never reused, so a
// handle that was closed (or never issued) is rejected with ERROR_INVALID_HANDLE instead of
// reaching another object.

#include "platform/base/WinError.h"
#include "platform/base/WinTypes.h"

#include <memory>

class KernelObject {
public:
    virtual ~KernelObject() = default;
    // Releases what the object holds when its handle is closed; false, with the last error set,
    // when releasing reports an error (a file whose last writes failed).
    virtual bool Close() { return true; }
};

// Enters the object into the table and returns its new handle (never null, never
// INVALID_HANDLE_VALUE).
HANDLE HandleTableInsert(std::shared_ptr<KernelObject> object);

// The object a handle stands for, or null (last error ERROR_INVALID_HANDLE) when the handle is
// not open. The shared pointer keeps the object alive while the caller uses it, even if another
// thread closes the handle meanwhile.
std::shared_ptr<KernelObject> HandleTableLookup(HANDLE handle);

// The object of one kind a handle stands for, or null (ERROR_INVALID_HANDLE) when the handle is
// not open or stands for another kind of object.
template <typename T> std::shared_ptr<T> HandleTableLookupAs(HANDLE handle);

// Removes the handle from the table; the object is destroyed once no caller uses it any more.
// False (ERROR_INVALID_HANDLE) when the handle is not open.
bool HandleTableRemove(HANDLE handle);

// Closes a handle of any kind. FALSE with ERROR_INVALID_HANDLE for a null, invalid, unknown or
// already closed handle, and FALSE with the object's error when closing it reports one (the
// handle is closed all the same).
BOOL CloseHandle(HANDLE handle);

template <typename T> std::shared_ptr<T> HandleTableLookupAs(HANDLE handle)
{
    std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(HandleTableLookup(handle));
    if (!object)
        SetLastError(ERROR_INVALID_HANDLE);
    return object;
}
