/*
 * Declares the ids and the two abstract interfaces through which a shell link is filled in and
 * read back. Both carry the same methods in the same slots and differ in their text type, UTF-16
 * in one and ANSI in the other. A caller creates the object, sets its fields, then asks it through
 * QueryInterface for IPersistFile to save them.
 */
#pragma once
// The shell-link class: CoCreateInstance(CLSID_ShellLink, ..., IID_IShellLinkW or IID_IShellLinkA)
// answers a built-in object whose IPersistFile::Save writes the link as a desktop entry through
// ShellLinkSave (platform/shelllink/ShellLink.h), the one writer of links. Only the fields a
// desktop entry keeps are served (path, arguments, working folder, description, icon); the
// others answer E_NOTIMPL. The A forms convert through the ANSI code page.

#include "platform/com/Unknown.h"
#include "platform/win/WinUserTypes.h"

// Declared without a body because GetPath takes them by pointer; code that reads their fields
// needs the full definition.
struct WIN32_FIND_DATAW;
struct WIN32_FIND_DATAA;

// These ids are the values Windows publishes. Callers match on them bit for bit, so they must not
// change.
inline constexpr CLSID CLSID_ShellLink {
    0x00021401, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IShellLinkA {0x000214EE, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr IID IID_IShellLinkW {0x000214F9, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Slots follow declaration order after the three of IUnknown, so GetPath is the fourth. Moving or
// inserting a method changes the slot of each one after it, and every caller and implementer must
// then be rebuilt together.
class IShellLinkW : public IUnknown {
public:
    virtual HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW* data, DWORD flags) = 0;
    virtual HRESULT GetIDList(void** list) = 0;
    virtual HRESULT SetIDList(const void* list) = 0;
    virtual HRESULT GetDescription(LPWSTR name, int size) = 0;
    virtual HRESULT SetDescription(LPCWSTR name) = 0;
    virtual HRESULT GetWorkingDirectory(LPWSTR folder, int size) = 0;
    virtual HRESULT SetWorkingDirectory(LPCWSTR folder) = 0;
    virtual HRESULT GetArguments(LPWSTR arguments, int size) = 0;
    virtual HRESULT SetArguments(LPCWSTR arguments) = 0;
    virtual HRESULT GetHotkey(WORD* hotkey) = 0;
    virtual HRESULT SetHotkey(WORD hotkey) = 0;
    virtual HRESULT GetShowCmd(int* showCommand) = 0;
    virtual HRESULT SetShowCmd(int showCommand) = 0;
    virtual HRESULT GetIconLocation(LPWSTR iconPath, int size, int* index) = 0;
    virtual HRESULT SetIconLocation(LPCWSTR iconPath, int index) = 0;
    virtual HRESULT SetRelativePath(LPCWSTR path, DWORD reserved) = 0;
    virtual HRESULT Resolve(HWND window, DWORD flags) = 0;
    virtual HRESULT SetPath(LPCWSTR file) = 0;

protected:
    // Protected, so `delete` through an interface pointer does not compile and a holder has to
    // call Release.
    ~IShellLinkW() = default;
};

// Not related to IShellLinkW by inheritance, so a pointer to one must not be cast to the other;
// QueryInterface has to hand out the matching one. In a class that derives from both, methods
// without text such as GetHotkey need one override for both tables, while a plain conversion to
// IUnknown is ambiguous.
class IShellLinkA : public IUnknown {
public:
    virtual HRESULT GetPath(LPSTR file, int size, WIN32_FIND_DATAA* data, DWORD flags) = 0;
    virtual HRESULT GetIDList(void** list) = 0;
    virtual HRESULT SetIDList(const void* list) = 0;
    virtual HRESULT GetDescription(LPSTR name, int size) = 0;
    virtual HRESULT SetDescription(LPCSTR name) = 0;
    virtual HRESULT GetWorkingDirectory(LPSTR folder, int size) = 0;
    virtual HRESULT SetWorkingDirectory(LPCSTR folder) = 0;
    virtual HRESULT GetArguments(LPSTR arguments, int size) = 0;
    virtual HRESULT SetArguments(LPCSTR arguments) = 0;
    virtual HRESULT GetHotkey(WORD* hotkey) = 0;
    virtual HRESULT SetHotkey(WORD hotkey) = 0;
    virtual HRESULT GetShowCmd(int* showCommand) = 0;
    virtual HRESULT SetShowCmd(int showCommand) = 0;
    virtual HRESULT GetIconLocation(LPSTR iconPath, int size, int* index) = 0;
    virtual HRESULT SetIconLocation(LPCSTR iconPath, int index) = 0;
    virtual HRESULT SetRelativePath(LPCSTR path, DWORD reserved) = 0;
    virtual HRESULT Resolve(HWND window, DWORD flags) = 0;
    virtual HRESULT SetPath(LPCSTR file) = 0;

protected:
    ~IShellLinkA() = default;
};
