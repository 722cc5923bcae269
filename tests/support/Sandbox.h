#pragma once
// A sandbox for the tests of the small programs (lookup server, plug-in, installer, update
// center): a temporary root holding the registry folder, a drive "C:" mapped to a folder of it, a
// product tree ("syst", "lang", "data", "updates") with the sample dictionaries the build wrote,
// and registry values seeded from a table. The test process uses the registry folder directly;
// children inherit PDK_REGISTRY_DIR (and PDK_REGISTRY_READONLY for read-only roots), and they see
// only the default "Z:" drive, so paths handed to them are native or on "Z:". Everything is undone
// when the sandbox goes (the shared main's resets restore the registry and the drive table).

#include "tests/support/ScopedVariable.h"
#include "tests/support/TempDir.h"

#include "platform/reg/Registry.h"

#include <string>
#include <vector>

namespace testsupport {

struct RegistrySeed {
    DWORD type; // REG_SZ or REG_DWORD
    HKEY root;
    const char16_t* key;
    const char16_t* name; // null: the default value
    std::u16string text; // REG_SZ
    DWORD number = 0; // REG_DWORD
};

class Sandbox {
public:
    struct Options {
        bool sampleData = true; // the sample dictionaries linked into data/
        std::vector<HKEY> readOnlyRoots; // imitate a user without rights
    };

    Sandbox();
    explicit Sandbox(const Options& options);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::string& Root() const { return m_root.Path(); }
    std::string RegistryFolder() const { return m_root.File("registry"); }
    // The product tree's folder (native) and the same as the test process names it ("C:\").
    std::string ProductFolder() const { return m_root.File("product"); }
    std::u16string ProductOnC() const { return u"C:\\"; }
    // A native path as a child process may be handed it in Windows form ("Z:" + the path).
    static std::u16string OnZ(const std::string& nativePath);

    // Writes the values (keys made as needed); false on the first that fails.
    bool Seed(const std::vector<RegistrySeed>& values);
    // Makes a root read-only in this process and its children from now on (or writable again).
    void SetReadOnly(HKEY root, bool readOnly);

private:
    void PublishEnvironment();

    TempDir m_root;
    std::vector<HKEY> m_readOnly;
    // What children inherit: the registry folder and the read-only roots.
    ScopedVariable m_registryVariable {kRegistryFolderVariable, RegistryFolder()};
    ScopedVariable m_readOnlyVariable {kRegistryReadOnlyVariable, std::nullopt};
};

} // namespace testsupport
