#include "platform/base/Utf.h"
#include "platform/fs/FaultInjection.h"
#include "platform/fs/FileApi.h"
#include "platform/fs/NativePath.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A folder under the temporary folder with one 64 KiB file, removed at the end.
struct BenchFolder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "pdk-fs-bench";
    BenchFolder()
    {
        std::filesystem::create_directories(path / "Dict");
        std::ofstream(path / "Dict" / "Words.ld", std::ios::binary) << std::string(65536, 'x');
    }
    ~BenchFolder() { std::filesystem::remove_all(path); }
};

// Reads 4 KiB records at scattered offsets, with no fault set (arg 0) or with a fault set that
// does not match the file (arg 1): the price of the fault check on the read path.
void BM_ReadFileAt(benchmark::State& state)
{
    BenchFolder folder;
    FsFaultClear();
    if (state.range(0))
        FsFaultAdd({FsOperation::Read, u"*.tmp", ERROR_DISK_FULL, kFaultAlways, std::nullopt});
    const std::u16string name = Utf8ToWide((folder.path / "Dict" / "Words.ld").string());
    const HANDLE file = CreateFileW(
        name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::vector<char> buffer(4096);
    ULONGLONG offset = 0;
    for (auto _ : state) {
        DWORD done = 0;
        benchmark::DoNotOptimize(ReadFileAt(file, offset, buffer.data(), 4096, &done));
        offset = (offset + 12288) % 61440;
    }
    CloseHandle(file);
    FsFaultClear();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4096);
}
BENCHMARK(BM_ReadFileAt)->Arg(0)->Arg(1);

// Maps a path given in its stored case (arg 0) and in another case (arg 1), which lists folders.
void BM_NativePath(benchmark::State& state)
{
    BenchFolder folder;
    const std::u16string base = Utf8ToWide(folder.path.string());
    const std::u16string path = base + (state.range(0) ? u"\\DICT\\WORDS.LD" : u"\\Dict\\Words.ld");
    for (auto _ : state)
        benchmark::DoNotOptimize(NativePath(path));
}
BENCHMARK(BM_NativePath)->Arg(0)->Arg(1);

} // namespace
