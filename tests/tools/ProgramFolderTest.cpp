// The build's program folder: the name the small programs start and look for leads to the main
// program.

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(ProgramFolder, PandrikExeIsALinkToTheMainProgram)
{
    namespace fs = std::filesystem;
    const fs::path root = PDK_BUILD_ROOT;
    if (!fs::exists(root / "Pandrik"))
        GTEST_SKIP() << "the main program is not part of this build";
    ASSERT_TRUE(fs::is_symlink(root / "Pandrik.exe"));
    EXPECT_EQ(fs::read_symlink(root / "Pandrik.exe"), fs::path("Pandrik"))
        << "relative, so the folder can move";
    EXPECT_TRUE(fs::equivalent(root / "Pandrik.exe", root / "Pandrik"));
}

} // namespace
