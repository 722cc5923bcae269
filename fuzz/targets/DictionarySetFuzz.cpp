// One file of the sample dictionary set replaced by untrusted bytes, the set opened the way the
// program opens it: the first byte picks the file (the entries' container, its full-text index,
// the set description), the rest is the file. Then a lookup formatted as the entry view shows it,
// a full-text search whose hits are formatted, and the set closed. Slow (a whole set a run): the
// finer targets reach the same readers faster; this one reaches what lies between them.
#include "engine/dict/DictionarySet.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/SettingsTable.h"
#include "engine/search/DictContext.h"
#include "engine/search/FullTextQuery.h"
#include "fuzz/FuzzSupport.h"
#include "platform/base/Utf.h"

#include <array>
#include <filesystem>

namespace {

constexpr const char* kFiles[] = {"en-de-sample.lld", "en-de-sample.ftx", "sample.ddf"};

// The program folder of the scratch folder, holding a copy of the built sample data.
const std::string& ProgramFolder()
{
    static const std::string folder = [] {
        const std::string program = fuzzsupport::ScratchFolder() + "/program";
        std::error_code error;
        std::filesystem::create_directories(program, error);
        std::filesystem::copy(fuzzsupport::BuildFile("data"), program + "/data",
            std::filesystem::copy_options::recursive
                | std::filesystem::copy_options::overwrite_existing,
            error);
        std::filesystem::copy(fuzzsupport::BuildFile("lang"), program + "/lang",
            std::filesystem::copy_options::recursive
                | std::filesystem::copy_options::overwrite_existing,
            error);
        return program;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::string program = ProgramFolder();
    const std::string name = kFiles[data[0] % std::size(kFiles)];
    const std::string path = program + "/data/" + name;
    const std::string original = fuzzsupport::BuildFile("data/" + name);
    fuzzsupport::WriteScratch("program/data/" + name, fuzzsupport::SealedCopy({data + 1, size - 1}));

    DocOptions options;
    DocConfigCreate(31, {}, Utf8ToWide(program + "/Pandrik"));
    OptLoadSettings(options);
    if (DocOpenDictionaries(options, nullptr, nullptr)) {
        DictContext& context = options.context;
        std::array<char16_t, 8192> out {};
        for (const char16_t* word : {u"house", u"Haus", u"go", u"mouse"})
            EntrLookupAndFormat(context, word, out, false);
        context.searchFlags |= kSearchFullText;
        for (const char16_t* query : {u"house", u"Haus & Karte", u"go | went"}) {
            FtxSearch(context, kFtxOptionBothDirections, query, u"", u"");
            const std::vector<std::uint32_t> ids = context.results;
            for (std::size_t i = 0; i < ids.size() && i < 8; ++i)
                EntrFormatById(context, ids[i], out);
        }
        DocCloseDictionaries(options);
    }
    std::error_code error;
    std::filesystem::copy_file(
        original, path, std::filesystem::copy_options::overwrite_existing, error);
    return 0;
}
