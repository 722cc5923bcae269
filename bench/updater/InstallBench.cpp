// Walking and installing a large package (by default 2,000 files, 200 MB; the argument scales the
// file count at 100 KiB a file), so the archive reader and the installation passes stay linear.

#include "updater/UpdateInstall.h"
#include "updater/UpdatePackage.h"

#include "tools/updatepack/UpdatePackageWriter.h"
#include "updater/UpdateFormat.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Owns a temporary folder with the finished package and an empty product folder, and removes both
// at the end. The file count is part of the folder's name, so the runs with 200 and 2,000 files
// use different folders.
struct Workspace {
    explicit Workspace(int files)
    {
        root = fs::temp_directory_path() / ("orbund-bench-" + std::to_string(files));
        // Clears what an interrupted run with the same file count may have left.
        fs::remove_all(root);
        fs::create_directories(root / "product");
        UpdatePackageSource source;
        source.version = updateformat::PackVersion(1, 0, 0, 0);
        source.descriptor = "ID=BENCH\r\nTYPE=updall";
        std::vector<std::uint8_t> data(100 * 1024);
        for (int i = 0; i < files; ++i) {
            // Each byte is (31b + i) modulo 256: file 0 starts 0, 31, 62 and file 1 starts 1, 32,
            // 63. The contents need no random source and are the same in every run.
            for (std::size_t b = 0; b < data.size(); ++b)
                data[b] = std::uint8_t(b * 31 + std::size_t(i));
            source.entries.push_back({"file" + std::to_string(i) + ".dat", data,
                updateformat::PackTimeStamp(2099, 1, 1, 0, 0)});
        }
        const auto archive = BuildUpdatePackage(source, {}).value();
        // The stream is closed when the constructor returns, so the package is completely written
        // before a benchmark opens it.
        std::ofstream out(root / "big.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(archive.data()), std::streamsize(archive.size()));
    }
    ~Workspace() { fs::remove_all(root); }
    fs::path root;
};

void WalkLargePackage(benchmark::State& state)
{
    Workspace workspace(int(state.range(0)));
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        // Starting again at zero leaves the size of one walk after the loop, which is then
        // multiplied by the number of iterations.
        bytes = 0;
        orbund::WalkPackage(
            (workspace.root / "big.bin").string(), [&](const orbund::WalkStep& step) {
                bytes += step.data.size();
                return int(orbund::kWalkGoOn);
            });
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(std::int64_t(bytes) * state.iterations());
}

void InstallLargePackage(benchmark::State& state)
{
    Workspace workspace(int(state.range(0)));
    for (auto _ : state) {
        // Emptying the product folder is kept out of the time, and every installation starts
        // without files from the one before.
        state.PauseTiming();
        fs::remove_all(workspace.root / "product");
        fs::create_directories(workspace.root / "product");
        state.ResumeTiming();
        orbund::InstallTask task;
        task.folder = (workspace.root / "product").string();
        task.package = (workspace.root / "big.bin").string();
        task.type = orbund::kTypeUpdateAll;
        orbund::InstallReport report;
        if (orbund::InstallPackage(task, (workspace.root / "journal").string(), report) != 0)
            state.SkipWithError("installation failed");
    }
}

} // namespace

BENCHMARK(WalkLargePackage)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);
// Installs once per size. Both benchmarks run at 200 and 2,000 files, so linear cost shows as
// about ten times the time.
BENCHMARK(InstallLargePackage)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
