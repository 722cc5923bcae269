/*
 * Builds a test's folder tree, points the registry and the drive table at it, and publishes the
 * same registry settings as environment variables for child processes. The list of read-only roots
 * ties the steps together: the constructor and SetReadOnly change it, PublishEnvironment turns it
 * into text, and the destructor walks it to lift the marks again.
 */
#include "tests/support/Sandbox.h"

#include "tests/support/SampleTree.h"

#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/fs/Drives.h"

#include <filesystem>

namespace testsupport {

namespace {

const char* RootName(HKEY root)
{
    if (root == HKEY_LOCAL_MACHINE)
        return "HKLM";
    if (root == HKEY_CLASSES_ROOT)
        return "HKCR";
    return "HKCU";
}

} // namespace

Sandbox::Sandbox() : Sandbox(Options {}) {}

Sandbox::Sandbox(const Options& options)
{
    namespace fs = std::filesystem;
    fs::create_directories(RegistryFolder());
    for (const char* folder : {"syst", "lang", "data", "updates"})
        fs::create_directories(ProductFolder() + "/" + folder);
#ifdef PDK_SAMPLE_DATA_FOLDER
    // The sample set alone: other sets the build tree's data/ may hold stay out.
    if (options.sampleData)
        LinkSampleData(PDK_SAMPLE_DATA_FOLDER, ProductFolder() + "/data");
#endif
    RegistrySetFolder(RegistryFolder());
    DriveTableAdd(DriveEntry {u'C', ProductFolder(), DriveKind::Fixed, u"Sandbox", u""});
    m_readOnly = options.readOnlyRoots;
    for (const HKEY root : m_readOnly)
        RegistrySetReadOnly(root, true);
    PublishEnvironment();
}

Sandbox::~Sandbox()
{
    for (const HKEY root : m_readOnly)
        RegistrySetReadOnly(root, false);
    DriveTableReset();
}

std::u16string Sandbox::OnZ(const std::string& nativePath)
{
    return u"Z:" + Utf8ToWide(nativePath);
}

bool Sandbox::Seed(const std::vector<RegistrySeed>& values)
{
    for (const RegistrySeed& value : values) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(value.root, value.key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
            != ERROR_SUCCESS)
            return false;
        // Stays as it is for a type other than the two below, so such a seed makes the call return
        // false. Seeds written before a failing one remain.
        LSTATUS status = ERROR_INVALID_PARAMETER;
        // Sizes are in bytes, and a text counts its terminator: "abc" is written as (3 + 1) * 2 =
        // 8 bytes.
        if (value.type == REG_DWORD)
            status = RegSetValueExW(key, value.name, 0, REG_DWORD,
                reinterpret_cast<const BYTE*>(&value.number), sizeof(DWORD));
        else if (value.type == REG_SZ)
            status = RegSetValueExW(key, value.name, 0, REG_SZ,
                reinterpret_cast<const BYTE*>(value.text.c_str()),
                DWORD((value.text.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return false;
    }
    return true;
}

void Sandbox::SetReadOnly(HKEY root, bool readOnly)
{
    // Erasing first keeps a root from being listed twice when it is made read-only again.
    std::erase(m_readOnly, root);
    if (readOnly)
        m_readOnly.push_back(root);
    RegistrySetReadOnly(root, readOnly);
    PublishEnvironment();
}

void Sandbox::PublishEnvironment()
{
    m_registryVariable.Set(RegistryFolder());
    // Two roots give "HKLM,HKCR"; with none the variable is removed, not set to an empty text.
    std::string roots;
    for (const HKEY root : m_readOnly)
        roots += std::string(roots.empty() ? "" : ",") + RootName(root);
    m_readOnlyVariable.Set(roots.empty() ? std::nullopt : std::optional<std::string>(roots));
}

} // namespace testsupport
