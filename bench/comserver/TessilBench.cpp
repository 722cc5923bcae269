// The lookup server's dispatch layer against the engine it wraps: for each word of a fixed list,
// EntrFind followed by TranList through IDispatch (one object, pre-allocated out strings, calls
// by DISPID after one GetIDsOfNames), beside the same lookup and translation list made directly
// on the engine in this process. Run on the sample set, and on the FreeDict set when the build
// tree holds freedict/ (target make_freedict_data). Also: the time from starting tessil-lookup to
// its first printed line. Run by hand; the registry is a temporary folder of the run.

#include "comserver/server/PdkWord.h"
#include "comserver/server/ServerEngine.h"
#include "comserver/server/TessilIds.h"

#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocSearch.h"

#include "platform/base/Utf.h"
#include "platform/com/Automation.h"
#include "platform/com/Com.h"
#include "platform/com/Dispatch.h"
#include "platform/fs/FileApi.h"
#include "platform/module/Module.h"
#include "platform/proc/Process.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One iteration of either lookup benchmark is a pass over the whole list, so a changed list alters
// the time per iteration; the "per word" counter divides by its size.
const std::vector<std::u16string> kWords = {u"house", u"hair", u"home", u"building", u"tree",
    u"water", u"hous", u"xyzzy"};

// Empty until the first PrepareRegistry call, then the same folder for the rest of the process;
// LookupProgramStart also hands it to its child process.
std::string g_registry;

// A temporary registry with the server registered and the product folders set.
void PrepareRegistry(const std::string& productRoot)
{
    // Later calls keep the first folder and only rewrite its values. The process id in the name
    // keeps runs going on side by side apart.
    if (g_registry.empty()) {
        const auto folder = std::filesystem::temp_directory_path()
            / ("tessil-bench-" + std::to_string(GetCurrentProcessId()));
        std::filesystem::create_directories(folder);
        g_registry = folder.string();
        setenv("HOME", g_registry.c_str(), 1);
    }
    RegistrySetFolder(g_registry);
    // The statics load the library and find its entry point once per process, while the
    // registration itself is repeated on every call.
    static const HMODULE library = LoadLibraryW(Utf8ToWide(PDK_TESSIL_LIBRARY).c_str());
    static const auto reg = reinterpret_cast<HRESULT (*)()>(
        library ? GetProcAddress(library, "DllRegisterServer") : nullptr);
    if (reg)
        reg();
    RegKeyOwner key;
    RegCreateKeyExW(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, key.Out(),
        nullptr);
    // The size given with each value is in bytes and counts the terminator: a folder of 10 units
    // is stored as (10 + 1) * 2 = 22 bytes.
    const std::u16string folder = Utf8ToWide(productRoot + "/");
    for (const char16_t* name : {u"DirPdk", u"DirBin"})
        RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
            DWORD((folder.size() + 1) * 2));
    // The key outlives a single benchmark, so a value set while the other tree was in use would
    // otherwise carry over to this one.
    RegDeleteValueW(key.Get(), u"Dict1");
}

std::string TreeOf(int set)
{
    return set == 0 ? std::string(PDK_BUILD_ROOT) : std::string(PDK_BUILD_ROOT) + "/freedict";
}

// Asked before PrepareRegistry, so a skipped set leaves the registry as it was.
bool TreeExists(int set)
{
    return std::filesystem::exists(TreeOf(set) + "/data");
}

void ThroughDispatch(benchmark::State& state)
{
    const int set = int(state.range(0));
    if (!TreeExists(set)) {
        state.SkipWithError("no FreeDict tree (build make_freedict_data)");
        return;
    }
    PrepareRegistry(TreeOf(set));
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CLSID clsid {};
    IDispatch* object = nullptr;
    if (FAILED(CLSIDFromProgID(kPdkWordProgId, &clsid))
        || FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
            reinterpret_cast<void**>(&object)))) {
        state.SkipWithError("the server could not be created");
        CoUninitialize();
        return;
    }
    DispatchClient client(object);
    VARIANT opened {};
    client.Call(u"InitData", {DispatchArgument(u"")}, &opened);
    // Both ids are fetched ahead of the loop, which keeps the name lookups out of the measured
    // time.
    const DISPID find = client.IdOf(u"EntrFind");
    const DISPID list = client.IdOf(u"TranList");
    VARIANT translations = MakeOutBuffer(kTranslationOutUnits);
    std::vector<BSTR> words;
    for (const std::u16string& word : kWords)
        words.push_back(SysAllocStringLen(word.data(), UINT(word.size())));
    // Passed to EntrFind by reference and then to TranList by value, so the second call works with
    // whatever the first left here.
    std::int32_t index = 0;
    for (auto _ : state) {
        for (BSTR word : words) {
            // IDispatch takes arguments last first: the word in slot 1 is the first parameter, the
            // index in slot 0 the second.
            VARIANT findArgs[2] {};
            findArgs[1].vt = VT_BSTR;
            findArgs[1].bstrVal = word;
            findArgs[0].vt = VT_BYREF | VT_I4;
            findArgs[0].plVal = reinterpret_cast<LONG*>(&index);
            DISPPARAMS findParams {findArgs, nullptr, 2, 0};
            VARIANT result {};
            object->Invoke(find, IID_NULL, 0, DISPATCH_METHOD, &findParams, &result, nullptr, nullptr);
            // Reversed again: the out buffer is the first parameter, the index the second and the
            // short 0 the last.
            VARIANT listArgs[3] {};
            listArgs[2].vt = VT_BYREF | VT_VARIANT;
            listArgs[2].pvarVal = &translations;
            listArgs[1].vt = VT_I4;
            listArgs[1].lVal = index;
            listArgs[0].vt = VT_I2;
            listArgs[0].iVal = 0;
            DISPPARAMS listParams {listArgs, nullptr, 3, 0};
            object->Invoke(list, IID_NULL, 0, DISPATCH_METHOD, &listParams, &result, nullptr, nullptr);
            benchmark::DoNotOptimize(result);
        }
    }
    // A rate turned upside down gives seconds per word: 1000 iterations of 8 words in 2 s are 4000
    // words a second, shown as 0.00025 s.
    state.counters["per word"] = benchmark::Counter(double(state.iterations() * kWords.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // The argument arrays only borrowed these strings, so they are freed once, after the last
    // call.
    for (BSTR word : words)
        SysFreeString(word);
    VariantClear(&translations);
    client.Call(u"DoneData", {});
    // The object has to go before CoUninitialize, which ends the apartment it was created in.
    object->Release();
    CoUninitialize();
}

void EngineDirectly(benchmark::State& state)
{
    const int set = int(state.range(0));
    if (!TreeExists(set)) {
        state.SkipWithError("no FreeDict tree (build make_freedict_data)");
        return;
    }
    PrepareRegistry(TreeOf(set));
    // This process's own copy of the server's code and engine, over the same tree.
    ServerSetLibraryPath(Utf8ToWide(TreeOf(set) + "/syst/Tessil.dll"));
    IDispatch* made = nullptr;
    CPdkWord::Create(IID_IDispatch, reinterpret_cast<void**>(&made));
    // The downcast holds because Create has just made a CPdkWord; it gives access to Options(),
    // which IDispatch does not offer.
    auto* word = static_cast<CPdkWord*>(made);
    if (word->InitData(u"") < 0) {
        state.SkipWithError("no dictionary opened");
        word->Release();
        return;
    }
    // A reference obtained through the object, used until the loop ends, so DoneData and Release
    // come only afterwards.
    DocOptions& options = word->Options();
    std::vector<char16_t> buffer(kTranslationOutUnits);
    for (auto _ : state) {
        for (const std::u16string& text : kWords) {
            int direction = 0;
            DocLookupWord(options, text, 0, kInputTyped, &direction);
            // A word without results still goes on to the translation list, with id 0, so each
            // word costs two engine calls just as it costs two Invoke calls in ThroughDispatch.
            const std::uint32_t id
                = options.context.results.empty() ? 0 : options.context.results.front();
            int count = 0;
            EntrGetTranslationList(options.context, id, buffer.data(), buffer.size(), &count);
            benchmark::DoNotOptimize(count);
        }
    }
    state.counters["per word"] = benchmark::Counter(double(state.iterations() * kWords.size()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    word->DoneData();
    word->Release();
}

// From the start of tessil-lookup to its first printed line (one process a run).
void LookupProgramStart(benchmark::State& state)
{
    PrepareRegistry(TreeOf(0));
    // The assignments in front of the program set its environment alone, pointing it at the
    // registry prepared above; the quotes keep a path with blanks in one piece.
    const std::string command = "HOME='" + g_registry + "' PDK_REGISTRY_DIR='" + g_registry
        + "' PANDRIK_BACKEND=headless " PDK_TESSIL_LOOKUP " house";
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // popen runs the command through a shell, whose own start is therefore part of the
        // measured time.
        FILE* pipe = ::popen(command.c_str(), "r");
        char line[512] = {};
        if (!pipe || !std::fgets(line, sizeof line, pipe)) {
            state.SkipWithError("tessil-lookup printed nothing");
            if (pipe)
                ::pclose(pipe);
            return;
        }
        // fgets returns once a line has arrived, so the clock is read before pclose, which waits
        // for the program to end.
        const auto first = std::chrono::steady_clock::now();
        ::pclose(pipe);
        state.SetIterationTime(std::chrono::duration<double>(first - start).count());
    }
}

} // namespace

BENCHMARK(ThroughDispatch)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(EngineDirectly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// With UseManualTime the reported time is what SetIterationTime was given, which leaves out the
// wait for the program's exit; ten iterations mean ten processes.
BENCHMARK(LookupProgramStart)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
