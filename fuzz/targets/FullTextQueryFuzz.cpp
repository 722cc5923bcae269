// Full-text queries from untrusted text (the user types them, scripts pass them) over the sample
// set: operators, parentheses, distances, part names, morphology and style options. The set is
// opened once; each input is one query (UTF-8; a first line of options may precede it).
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextQuery.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Utf.h"

#include <array>
#include <string>

namespace {

DocOptions& Document()
{
    static DocOptions* options = [] {
        auto* opened = new DocOptions;
        DocConfigCreate(31, {}, Utf8ToWide(fuzzsupport::BuildFile("Pandrik")));
        OptLoadSettings(*opened);
        DocOpenDictionaries(*opened, nullptr, nullptr);
        return opened;
    }();
    return *options;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DictContext& context = Document().context;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::size_t split = text.find('\n');
    const std::u16string query = Utf8ToWide(split == std::string_view::npos ? text : text.substr(split + 1));
    const std::u16string morphology
        = split == std::string_view::npos ? u"" : Utf8ToWide(text.substr(0, split));
    const unsigned options = size > 0 ? data[0] & 0x3 : 0;
    context.searchFlags |= kSearchFullText;
    context.direction = size > 1 ? data[1] & 1 : 0;
    FtxSearch(context, options, query, morphology, morphology);
    std::array<char16_t, 4096> out {};
    const std::vector<std::uint32_t> ids = context.results;
    for (std::size_t i = 0; i < ids.size() && i < 4; ++i)
        EntrFormatById(context, ids[i], out);
    return 0;
}
