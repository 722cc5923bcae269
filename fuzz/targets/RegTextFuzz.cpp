// The registry's ".reg" text from untrusted bytes: parsed, written back, parsed again; the
// second reading must give the same text.
#include "platform/reg/RegKey.h"
#include "platform/reg/RegText.h"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto root = ParseRegText("HKEY_CURRENT_USER", text);
    if (!root)
        return 0;
    const std::string written = FormatRegText("HKEY_CURRENT_USER", **root);
    auto again = ParseRegText("HKEY_CURRENT_USER", written);
    if (!again || FormatRegText("HKEY_CURRENT_USER", **again) != written)
        __builtin_trap(); // what the registry writes it must read back the same
    return 0;
}
