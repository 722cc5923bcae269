/*
 * Widens UTF-8 to UTF-16, then encodes it unit by unit into a worst-case buffer that is trimmed at
 * the end; input stops at the first null character.
 */
#include "tools/morphbuilder/SourceText.h"

#include "engine/text/EngineText.h"

#include <vector>

std::string EngineTextOfUtf8(const std::string& utf8)
{
    std::vector<char16_t> wide(utf8.size() + 1);
    TextUtf8ToWide(utf8.c_str(), wide.data(), wide.data() + wide.size());
    std::string out(8 * utf8.size() + 1, '\0'); // an escape takes at most 8 bytes
    char* end = out.data();
    for (const char16_t* p = wide.data(); *p; ++p)
        end = TextEncodeChar(end, *p, out.data() + out.size() - 1);
    out.resize(static_cast<std::size_t>(end - out.data()));
    return out;
}
