#include "tools/entrywriter/PackedField.h"

#include "engine/text/PackedText.h"

std::vector<std::uint8_t> PackField(const std::string& text, int initialClass)
{
    // A character takes at most five codes (3.75 bytes); the end code and its zero byte follow.
    std::vector<std::uint8_t> packed(4 * text.size() + 16);
    const std::uint8_t* end = TextPack(text.c_str(), packed.data(), packed.data() + packed.size(),
        static_cast<unsigned>(initialClass));
    packed.resize(static_cast<std::size_t>(end - packed.data()));
    return packed;
}
