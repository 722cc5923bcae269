// The skin builder over arbitrary skin text, as the program meets its "skin" file: parsed with
// its includes (a scratch folder of include files before the sample skin container), then every
// frame the text names built, shown and painted on the headless window system, and the sample
// skin's events fired on each, so the actions the text attached run through the script engine.

#include "fuzz/SkinSession.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// The program's skin buffer holds 512,000 bytes; larger texts never reach the builder whole.
constexpr std::size_t kMaxSkinBytes = 512000;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxSkinBytes)
        return -1;
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzzsupport::SkinSession session;
    session.Parse(text);
    session.BuildAndFire(text,
        {u"onFrameCreated", u"pushButtonUp", u"selected", u"itemSelected", u"textChanged",
            u"enterPressed", u"a", u"b"});
    return 0;
}
