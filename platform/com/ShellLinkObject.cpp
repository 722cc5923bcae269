/*
 * Implements the shell link COM object in memory and writes it out on request. The wide and ANSI
 * setters fill the same set of UTF-16 fields, with ANSI text converted on the way in and out, so a
 * value set through one interface can be read through the other. Nothing reaches the disk until
 * Save passes the whole set to ShellLinkSave. The class is registered as a built-in during static
 * initialisation, and its factory makes the objects.
 */
#include "platform/com/ShellLinkObject.h"

#include "platform/base/CodePage.h"
#include "platform/base/RefCounted.h"
#include "platform/com/Com.h"
#include "platform/com/StaticClassFactory.h"
#include "platform/shelllink/ShellLink.h"

#include <algorithm>
#include <string>

namespace {

std::u16string FromAnsi(LPCSTR text)
{
    if (!text)
        return {};
    // With -1 as the source length the count includes the NUL: "abc" gives 4, the second call
    // fills 4 units, and the resize drops the last so that the string's size is 3.
    const int length = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        return {};
    std::u16string wide(std::size_t(length), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), length);
    wide.resize(std::size_t(length - 1));
    return wide;
}

HRESULT CopyOut(const std::u16string& text, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return E_INVALIDARG;
    // One unit is kept back for the NUL and longer text is cut without an error: "hello" into a
    // buffer of 4 gives "hel" and S_OK.
    const std::size_t count = std::min<std::size_t>(text.size(), std::size_t(size - 1));
    std::copy_n(text.begin(), count, buffer);
    buffer[count] = 0;
    return S_OK;
}

HRESULT CopyOut(const std::u16string& text, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return E_INVALIDARG;
    // The source length is given explicitly, so the conversion adds no terminator and it is
    // written separately.
    const int length = WideCharToMultiByte(
        CP_ACP, 0, text.c_str(), int(text.size()), buffer, size - 1, nullptr, nullptr);
    buffer[std::max(0, length)] = 0;
    return S_OK;
}

// Three interfaces over one reference count and one set of fields.
class ShellLinkObject final
    : public RefCounted<ULONG, 1, ShellLinkObject, IShellLinkW, IShellLinkA, IPersistFile> {
public:
    // ---- IUnknown ----
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        // Each of the three bases brings its own IUnknown, so a plain cast would be ambiguous.
        // IID_IUnknown gets the same IShellLinkW pointer every time, which COM needs because
        // clients compare that pointer to tell whether two interfaces belong to one object.
        if (iid == IID_IUnknown || iid == IID_IShellLinkW)
            *object = static_cast<IShellLinkW*>(this);
        else if (iid == IID_IShellLinkA)
            *object = static_cast<IShellLinkA*>(this);
        else if (iid == IID_IPersistFile || iid == IID_IPersist)
            *object = static_cast<IPersistFile*>(this);
        else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }

    // ---- IShellLinkW ----
    HRESULT GetPath(LPWSTR file, int size, WIN32_FIND_DATAW*, DWORD) override
    {
        // Answers the target as it was stored; the find data and the flags are ignored.
        return CopyOut(m_spec.target, file, size);
    }
    HRESULT GetIDList(void**) override { return E_NOTIMPL; }
    HRESULT SetIDList(const void*) override { return E_NOTIMPL; }
    HRESULT GetDescription(LPWSTR name, int size) override
    {
        return CopyOut(m_spec.description, name, size);
    }
    HRESULT SetDescription(LPCWSTR name) override { return Set(m_spec.description, name); }
    HRESULT GetWorkingDirectory(LPWSTR folder, int size) override
    {
        return CopyOut(m_spec.workingFolder, folder, size);
    }
    HRESULT SetWorkingDirectory(LPCWSTR folder) override { return Set(m_spec.workingFolder, folder); }
    HRESULT GetArguments(LPWSTR arguments, int size) override
    {
        return CopyOut(m_spec.arguments, arguments, size);
    }
    HRESULT SetArguments(LPCWSTR arguments) override { return Set(m_spec.arguments, arguments); }
    HRESULT GetHotkey(WORD*) override { return E_NOTIMPL; }
    HRESULT SetHotkey(WORD) override { return E_NOTIMPL; }
    HRESULT GetShowCmd(int*) override { return E_NOTIMPL; }
    // Accepted so that callers which set it can go on, but the value is not kept, and GetShowCmd
    // answers E_NOTIMPL.
    HRESULT SetShowCmd(int) override { return S_OK; }
    HRESULT GetIconLocation(LPWSTR iconPath, int size, int* index) override
    {
        // SetIconLocation keeps only the file, so the index reads back as 0.
        if (index)
            *index = 0;
        return CopyOut(m_spec.iconFile, iconPath, size);
    }
    HRESULT SetIconLocation(LPCWSTR iconPath, int) override { return Set(m_spec.iconFile, iconPath); }
    HRESULT SetRelativePath(LPCWSTR, DWORD) override { return E_NOTIMPL; }
    // Reports success without searching for the target or changing the stored path.
    HRESULT Resolve(HWND, DWORD) override { return S_OK; }
    HRESULT SetPath(LPCWSTR file) override { return Set(m_spec.target, file); }

    // ---- IShellLinkA ----
    HRESULT GetPath(LPSTR file, int size, WIN32_FIND_DATAA*, DWORD) override
    {
        return CopyOut(m_spec.target, file, size);
    }
    HRESULT GetDescription(LPSTR name, int size) override
    {
        return CopyOut(m_spec.description, name, size);
    }
    HRESULT SetDescription(LPCSTR name) override { return SetAnsi(m_spec.description, name); }
    HRESULT GetWorkingDirectory(LPSTR folder, int size) override
    {
        return CopyOut(m_spec.workingFolder, folder, size);
    }
    HRESULT SetWorkingDirectory(LPCSTR folder) override
    {
        return SetAnsi(m_spec.workingFolder, folder);
    }
    HRESULT GetArguments(LPSTR arguments, int size) override
    {
        return CopyOut(m_spec.arguments, arguments, size);
    }
    HRESULT SetArguments(LPCSTR arguments) override { return SetAnsi(m_spec.arguments, arguments); }
    HRESULT GetIconLocation(LPSTR iconPath, int size, int* index) override
    {
        if (index)
            *index = 0;
        return CopyOut(m_spec.iconFile, iconPath, size);
    }
    HRESULT SetIconLocation(LPCSTR iconPath, int) override { return SetAnsi(m_spec.iconFile, iconPath); }
    HRESULT SetRelativePath(LPCSTR, DWORD) override { return E_NOTIMPL; }
    HRESULT SetPath(LPCSTR file) override { return SetAnsi(m_spec.target, file); }

    // ---- IPersistFile ----
    HRESULT GetClassID(CLSID* clsid) override
    {
        if (!clsid)
            return E_POINTER;
        *clsid = CLSID_ShellLink;
        return S_OK;
    }
    // In COM, S_OK here means the object has changes to save, and that is the answer even straight
    // after a Save.
    HRESULT IsDirty() override { return S_OK; }
    HRESULT Load(LPCOLESTR, DWORD) override { return E_NOTIMPL; }
    HRESULT Save(LPCOLESTR fileName, BOOL) override
    {
        if (!fileName)
            return E_INVALIDARG;
        if (!ShellLinkSave(fileName, m_spec)) {
            // The error is read right after the failure, before another call can replace it. Zero
            // is handled apart because HRESULT_FROM_WIN32(0) is S_OK, which would report the
            // failed save as a success.
            const DWORD error = GetLastError();
            return error != 0 ? HRESULT_FROM_WIN32(error) : E_FAIL;
        }
        // Set only after a successful save, so GetCurFile keeps naming the last file actually
        // written.
        m_file = fileName;
        return S_OK;
    }
    HRESULT SaveCompleted(LPCOLESTR) override { return S_OK; }
    HRESULT GetCurFile(LPOLESTR* fileName) override
    {
        if (!fileName)
            return E_POINTER;
        // The caller owns the copy and frees it with CoTaskMemFree. Before the first save it still
        // gets an allocated empty string, together with S_FALSE.
        auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc((m_file.size() + 1) * sizeof(OLECHAR)));
        if (!copy)
            return E_OUTOFMEMORY;
        std::copy(m_file.begin(), m_file.end(), copy);
        copy[m_file.size()] = 0;
        *fileName = copy;
        return m_file.empty() ? S_FALSE : S_OK;
    }

private:
    // The destructor is private, so only the counting base can delete the object, once its last
    // reference is released.
    friend RefCounted;
    ~ShellLinkObject() = default;

    static HRESULT Set(std::u16string& field, LPCWSTR text)
    {
        // A null text clears the field; SetAnsi does the same, since FromAnsi turns null into an
        // empty string.
        field = text ? text : u"";
        return S_OK;
    }
    static HRESULT SetAnsi(std::u16string& field, LPCSTR text)
    {
        field = FromAnsi(text);
        return S_OK;
    }

    ShellLinkSpec m_spec;
    std::u16string m_file;
};

HRESULT ShellLinkClassObject(REFIID iid, void** object)
{
    static StaticClassFactory<ShellLinkObject> factory;
    return factory.QueryInterface(iid, object);
}

[[maybe_unused]] const bool kRegistered = (CoSetBuiltinClass(CLSID_ShellLink, &ShellLinkClassObject), true);

} // namespace
