// A dictionary description from untrusted bytes, as an "LE" file (opened by name, as the program
// does) or as description text (a user dictionary's), then every view's templates expanded over a
// sample value, and its layouts parsed.
#include "engine/dict/DescriptionFile.h"
#include "engine/dict/DescriptionText.h"
#include "engine/dict/DictDescription.h"
#include "engine/dict/TemplateExpansion.h"
#include "fuzz/FuzzSupport.h"

#include <array>

namespace {

void Expand(const DictDescription& description)
{
    std::array<char16_t, 2048> out {};
    for (const auto& view : description.views) {
        for (const DictTemplate& t : view->templates) {
            EntrOutput state;
            state.out = out.data();
            state.end = out.data() + out.size() - 1;
            state.view = view.get();
            EntrExpandTemplate(t.code & 0xFF, state, t.text.c_str(), "word one", "two");
            DictFindFieldTemplate(view.get(), t.code & 0xFF);
        }
        for (const auto& layout : view->layouts) {
            if (!layout)
                continue;
            const char* cursor = layout->c_str();
            int stop = 0;
            for (int guard = 0; guard < 4096; ++guard) {
                EntrParseTemplateText(&stop, out.data(), out.data() + out.size() - 1, cursor, true);
                if (stop == kTemplateAtEnd || !*cursor)
                    break;
                ++cursor;
            }
        }
    }
    DictSetBestGroup(description, "en-de-sample.lld");
}

} // namespace


extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path
        = fuzzsupport::WriteScratch("fuzz.ddf", fuzzsupport::SealedCopy({data, size}));
    DictDescription binary;
    LoadDescriptionFile(path.c_str(), binary);
    Expand(binary);
    DictDescription text;
    ParseDictDescriptionText(std::string_view(reinterpret_cast<const char*>(data), size), text);
    Expand(text);
    return 0;
}
