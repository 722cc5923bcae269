// The small programs' sandbox: its registry reaches a child, read-only roots too, and "C:" is the
// product tree.

#include "platform/fs/FileApi.h"
#include "platform/fs/NativePath.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <sys/wait.h>

namespace {

// Follows one sandbox from its construction to after its destruction. NativePath and Seed show
// what this process sees, and RunShell starts a child that compares the environment it inherited
// with the sandbox's own answers. The root path is copied out of the inner block so that the last
// two checks can run once the destructor has done its work.
int RunShell(const std::string& command)
{
    const int status = std::system(command.c_str());
    // A wait status is not an exit code, so it is unpacked first. A shell ended by a signal gives
    // -1, which no exit code equals.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Sandbox, SeedsTheRegistryMapsCAndTellsChildrenItsRoots)
{
    std::string root;
    {
        testsupport::Sandbox sandbox({false, {HKEY_CLASSES_ROOT}});
        root = sandbox.Root();
        EXPECT_TRUE(std::filesystem::is_directory(sandbox.ProductFolder() + "/updates"));
        EXPECT_EQ(NativePath(u"C:\\syst"), sandbox.ProductFolder() + "/syst");
        EXPECT_TRUE(sandbox.Seed({{REG_SZ, HKEY_CURRENT_USER, u"Software\\Pandrik", u"DirPdk", u"C:\\", 0},
            {REG_DWORD, HKEY_LOCAL_MACHINE, u"Software\\Pandrik", u"Version", u"", 7}}));
        EXPECT_FALSE(sandbox.Seed({{REG_SZ, HKEY_CLASSES_ROOT, u"CLSID", nullptr, u"x", 0}}));
        EXPECT_TRUE(std::filesystem::exists(sandbox.RegistryFolder() + "/HKCU.reg"));
        // A child sees the same folder and the read-only root.
        EXPECT_EQ(RunShell("test \"$PDK_REGISTRY_DIR\" = '" + sandbox.RegistryFolder()
                      + "' && test \"$PDK_REGISTRY_READONLY\" = HKCR"),
            0);
        sandbox.SetReadOnly(HKEY_CLASSES_ROOT, false);
        // The entry refused above now goes in, so the refusal came from the read-only root and not
        // from the entry.
        EXPECT_TRUE(sandbox.Seed({{REG_SZ, HKEY_CLASSES_ROOT, u"CLSID", nullptr, u"x", 0}}));
        EXPECT_NE(RunShell("test -n \"$PDK_REGISTRY_READONLY\""), 0);
        EXPECT_EQ(testsupport::Sandbox::OnZ("/tmp/a"), u"Z:/tmp/a");
    }
    EXPECT_FALSE(std::filesystem::exists(root));
    EXPECT_NE(NativePath(u"C:\\syst"), std::optional<std::string>(root + "/product/syst"));
}

} // namespace
