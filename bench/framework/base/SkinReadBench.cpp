// The configuration store's lookups, and reading skin entries from a packed skin container: by
// plain name (each index cell read from the file, as skin containers are opened) and through an
// "mbx" URL (one connection made and deleted per read).

#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/CKvURL.h"
#include "platform/base/Utf.h"
#include "tools/ldbuilder/LdFolderPacker.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kEntries = 200;

std::u16string EntryName(int n)
{
    return u"images/picture" + Utf8ToWide(std::to_string(n)) + u".gif";
}

// A skin folder of kEntries pictures of 2 KB, packed once into a container in the temporary
// folder.
class PackedSkin {
public:
    // Leftovers of an interrupted run are removed first so they cannot end up in the container.
    // The container is written beside `src`, not inside it, so it is not packed into itself. If
    // packing fails, its path is left empty.
    PackedSkin()
    {
        m_folder = std::filesystem::temp_directory_path() / "pdk-bench-skin";
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder / "src" / "images");
        for (int n = 0; n < kEntries; ++n) {
            // The stream closes at the end of each pass, so the pictures are fully written before
            // the folder is packed.
            std::ofstream out(m_folder / "src" / WideToUtf8(EntryName(n)), std::ios::binary);
            out << std::string(2048, char('a' + n % 26));
        }
        m_container = Utf8ToWide((m_folder / "skin.mbx").string());
        if (!LdPackFolderToFile(Utf8ToWide((m_folder / "src").string()), m_container))
            m_container.clear();
    }
    ~PackedSkin() { std::filesystem::remove_all(m_folder); }

    const std::u16string& Container() const { return m_container; }

private:
    std::filesystem::path m_folder;
    std::u16string m_container;
};

void BM_ConfigLookup(benchmark::State& state)
{
    CKvConfigFile store;
    const auto keys = static_cast<int>(state.range(0));
    std::vector<std::u16string> names;
    for (int n = 0; n < keys; ++n) {
        names.push_back(u"name" + Utf8ToWide(std::to_string(n)));
        store.SetInt(u"section", names.back().c_str(), n);
    }
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.Lookup(u"section", names[n].c_str()));
        // Walks the names in turn and wraps, so with 100 keys the index runs from 0 to 99 and a
        // lookup does not repeat the key before it.
        n = (n + 1) % keys;
    }
}
BENCHMARK(BM_ConfigLookup)->Arg(100)->Arg(10000);

void BM_LoaderReadByName(benchmark::State& state)
{
    const PackedSkin skin;
    CKvDirMBXLoader loader(u"", skin.Container().c_str());
    std::vector<BYTE> buffer(kMaxResourceBytes);
    int n = 0;
    for (auto _ : state) {
        INT size = 0;
        // The name is built inside the timed loop, so its cost is part of the result.
        const std::u16string name = EntryName(n);
        loader.ReadFile(name.c_str(), nullptr, buffer.data(), &size, kMaxResourceBytes);
        benchmark::DoNotOptimize(size);
        n = (n + 1) % kEntries;
    }
}
BENCHMARK(BM_LoaderReadByName);

void BM_ReadMbxUrl(benchmark::State& state)
{
    const PackedSkin skin;
    CKvDirMBXLoader loader(u"", skin.Container().c_str());
    loader.AddContainer(skin.Container().c_str(), u"pics");
    CKvAppSI script;
    // The application object is a local variable published through a global pointer, so the
    // pointer is cleared at the end, before `script` goes out of scope.
    CKvAppSI::Set(&script);
    script.SetSkinLoader(&loader);
    std::vector<BYTE> buffer(kMaxResourceBytes);
    int n = 0;
    for (auto _ : state) {
        // A new URL object is built for each read, so parsing the address is timed along with the
        // read.
        CKvURL url((u"mbx://pics/" + EntryName(n)).c_str());
        benchmark::DoNotOptimize(ReadURL(&url, buffer.data(), kMaxResourceBytes, nullptr));
        n = (n + 1) % kEntries;
    }
    CKvAppSI::Set(nullptr);
}
BENCHMARK(BM_ReadMbxUrl);

} // namespace
