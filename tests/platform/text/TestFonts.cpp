// Every text test sees the same faces: the DejaVu fonts, through the fontconfig file beside this
// one, set before anything asks fontconfig.
#include <cstdlib>
#include <filesystem>

namespace {

const bool kFontConfigPinned = [] {
    const std::filesystem::path file = std::filesystem::path(__FILE__).parent_path() / "fonts.conf";
    setenv("FONTCONFIG_FILE", file.c_str(), 1);
    return true;
}();

} // namespace
