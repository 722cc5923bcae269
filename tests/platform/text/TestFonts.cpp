// Every text test sees the same faces: the DejaVu fonts, through the fontconfig file beside this
// one, set before anything asks fontconfig.
#include <cstdlib>
#include <filesystem>

namespace {

// The compiler may name this file relative to the build folder it ran in, which is three levels
// above the test executable (<build>/tests/platform/platform_tests).
std::filesystem::path ThisFolder()
{
    const std::filesystem::path source(__FILE__);
    if (source.is_absolute())
        return source.parent_path();
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path buildRoot = executable.parent_path().parent_path().parent_path();
    return std::filesystem::weakly_canonical(buildRoot / source, error).parent_path();
}

const bool kFontConfigPinned = [] {
    const std::filesystem::path file = ThisFolder() / "fonts.conf";
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
    return true;
}();

} // namespace
