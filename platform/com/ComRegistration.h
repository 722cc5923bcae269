#pragma once
// Registration of an in-process server's class in HKEY_CLASSES_ROOT:
//   CLSID\{...}                  default value: the description
//   CLSID\{...}\InprocServer32   default value: the library's absolute path; ThreadingModel
//                                "Apartment"
//   CLSID\{...}\ProgID           default value: the ProgID
//   <ProgID>\CLSID               default value: {...}
// Registering twice leaves one copy. Unregistering removes both keys with everything under them;
// what is missing already is fine (S_OK). A write, or a delete of a key that is there, that fails
// answers SELFREG_E_CLASS.

#include "platform/com/Guid.h"

#include "platform/base/WinTypes.h"

#include <string_view>

HRESULT ComRegisterClass(REFCLSID clsid, std::u16string_view progId,
    std::u16string_view description, std::u16string_view libraryPath);
HRESULT ComUnregisterClass(REFCLSID clsid, std::u16string_view progId);

// The absolute path of the shared object that holds `address` (a function or object of the
// library), through GetModuleHandleExW and GetModuleFileNameW; empty when it cannot be told.
std::u16string ComLibraryPathOf(const void* address);
