// "skin", "mbx" and "wbx" URLs from untrusted text (skins and scripts write them), one a line in
// UTF-8: taken apart, and made relative to a base URL and to the URL before them.
#include "framework/base/CKvURL.h"
#include "platform/base/Utf.h"

#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CKvURL base(u"mbx://skin/main.xml");
    std::unique_ptr<CKvURL> previous;
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::u16string line = Utf8ToWide(text.substr(at, end - at));
        at = end + 1;
        ParseURL(line);
        CKvURL relative(&base, line.c_str());
        auto alone = std::make_unique<CKvURL>(previous.get(), line.c_str());
        CKvURL again(alone.get(), u"images/back.bmp");
        previous = std::move(alone);
    }
    return 0;
}
