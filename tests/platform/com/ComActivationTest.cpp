// The component runtime end to end: a server library built like the lookup server is registered
// by the registration program into a sandbox, created by its ProgID and called by name.

#include "platform/com/Com.h"
#include "platform/com/Dispatch.h"
#include "platform/fs/FileApi.h"
#include "platform/headless/Headless.h"
#include "platform/module/Module.h"
#include "platform/reg/Registry.h"
#include "platform/win/ResourceTables.h"
#include "platform/win/WinUser.h"
#include "tests/platform/com/servers/TestServerIds.h"
#include "tests/support/TempDir.h"

#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <sys/wait.h>

// The host's copy of the function the test server also defines.
extern "C" long PdkIsolationProbe()
{
    return kHostProbe;
}

namespace {

const std::u16string kServerPath = Utf8ToWide(PDK_TEST_SERVER);

// An exit code of -1 means that the program could not be started or did not end by itself, for
// example after a signal.
struct ProgramRun {
    int exitCode = -1;
    std::string output; // standard error
};

// Runs the registration program with the sandbox registry (and read-only roots, when named).
ProgramRun RunRegistration(const std::string& registryFolder, const std::string& arguments,
    const std::string& readOnlyRoots = "")
{
    // The variables are set in front of the command, so they reach the child only and this process
    // keeps its own environment. The arguments are added unquoted so that the shell can split "/u
    // /s path" into three; a caller that needs quotes puts them into the argument text.
    std::string command = "PDK_REGISTRY_DIR='" + registryFolder + "' ";
    if (!readOnlyRoots.empty())
        command += "PDK_REGISTRY_READONLY=" + readOnlyRoots + " ";
    // Standard error is folded into the pipe, so the output holds both streams, and a check for
    // empty output covers both.
    command += std::string(PDK_REGSVR_PROGRAM) + " " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[256];
    // A line longer than the buffer arrives in pieces, which are simply joined again.
    while (std::fgets(buffer, sizeof buffer, pipe))
        run.output += buffer;
    // Reading runs to the end first, so the child can write all its output; pclose then waits for
    // it and returns a wait status, from which the exit code still has to be extracted.
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Returns -1 when the key cannot be opened and 0 when it exists but is empty. The tests rely on
// that difference to tell a removed key from an emptied one.
int SubkeyCount(HKEY root, const char16_t* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return -1;
    int count = 0;
    for (;; ++count) {
        WCHAR name[256];
        // The size goes in as the capacity and comes back as the length of the name, so it has to
        // be set again for each key.
        DWORD size = 256;
        if (RegEnumKeyExW(key, DWORD(count), name, &size, nullptr, nullptr, nullptr, nullptr)
            != ERROR_SUCCESS)
            break;
    }
    RegCloseKey(key);
    return count;
}

// Writes the default value of a key below HKEY_CLASSES_ROOT, creating the key if needed. A failed
// assertion ends this helper only, and the calling test goes on.
void SetClassesText(const std::u16string& path, const std::u16string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // Registry sizes are in bytes and include the terminator: the 13 units of "no server key" are
    // stored as (13 + 1) * 2 = 28 bytes.
    RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
        DWORD((value.size() + 1) * 2));
    RegCloseKey(key);
}

std::u16string ClassKeyOf(REFCLSID clsid)
{
    // A GUID in braces has 32 digits, 4 hyphens and 2 braces, 38 units, plus the terminator.
    OLECHAR text[39];
    StringFromGUID2(clsid, text, 39);
    return std::u16string(u"CLSID\\") + text;
}

// Gives each test an empty registry folder of its own and an initialised apartment on the test's
// thread. Tests that need the server registered call RegisterServer first, because CreateServer
// finds it through that registry.
class ComActivation : public testing::Test {
protected:
    void SetUp() override
    {
        headless::Reset();
        RegistrySetFolder(m_registry.Path());
        // S_OK, and not S_FALSE, means this is the first initialisation on the thread. A test that
        // left an extra one behind would make the next test fail here.
        ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    }
    void TearDown() override
    {
        CoUninitialize();
        // Reports gathered while the test ran become failures of that test before the headless
        // state is reset.
        for (const std::string& report : headless::TakeWouldBlockReports())
            ADD_FAILURE() << report;
        headless::Reset();
    }
    // Registers the test server through the registration program, as an installer does.
    void RegisterServer()
    {
        const ProgramRun run = RunRegistration(m_registry.Path(), "/s " PDK_TEST_SERVER);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        RegistrySetFolder(m_registry.Path()); // reread what the child wrote
    }
    // Looks up the ProgID, then creates the object, and hands its reference to the caller, who
    // must release it. The checks inside do not stop a test, so the callers test the pointer for
    // null.
    IDispatch* CreateServer()
    {
        CLSID clsid {};
        EXPECT_EQ(CLSIDFromProgID(kTestServerProgId, &clsid), S_OK);
        IDispatch* server = nullptr;
        EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                      reinterpret_cast<void**>(&server)),
            S_OK);
        return server;
    }

    testsupport::TempDir m_registry;
};

TEST_F(ComActivation, ARegisteredServerIsCreatedByItsProgIdAndCalledByName)
{
    RegisterServer();
    IDispatch* server = CreateServer();
    ASSERT_NE(server, nullptr);
    DispatchClient client(server);

    // Starts at a value that is no valid index, so the 1 afterwards must have been written through
    // the reference.
    std::int32_t index = -5;
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(client.Call(u"entrfind", {u"PEAR", DispatchArgument::LongRef(&index)}, &result), S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 1);
    EXPECT_EQ(index, 1);

    VARIANT word = MakeOutBuffer(257);
    EXPECT_EQ(client.Call(u"WordRead", {DispatchArgument::VariantRef(&word), std::int32_t(2)},
                  &result),
        S_OK);
    EXPECT_EQ(result.vt, VT_I2);
    EXPECT_EQ(result.iVal, 4);
    EXPECT_EQ(std::u16string(word.bstrVal), u"plum");
    VariantClear(&word);

    EXPECT_EQ(client.Call(u"Version", {}, &result), S_OK);
    EXPECT_EQ(result.lVal, kServerVersion);

    // The call allocates the text, and the caller returns it with CoTaskMemFree.
    LPOLESTR progId = nullptr;
    EXPECT_EQ(ProgIDFromCLSID(CLSID_TestServer, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), kTestServerProgId);
    CoTaskMemFree(progId);
    server->Release();

    // The library's path was written absolute, with the apartment model.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (ClassKeyOf(CLSID_TestServer) + u"\\InprocServer32").c_str(), 0,
                  KEY_READ, &key),
        ERROR_SUCCESS);
    WCHAR value[1024] = {};
    DWORD size = sizeof value;
    ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(value), kServerPath);
    // The first query replaced the size with the number of bytes it stored, so the full capacity
    // is set again before the next one.
    size = sizeof value;
    ASSERT_EQ(RegQueryValueExW(key, u"ThreadingModel", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(value), u"Apartment");
    RegCloseKey(key);
}

TEST_F(ComActivation, RegisteringTwiceKeepsOneCopyAndUnregisteringTwiceLeavesNoKey)
{
    RegisterServer();
    RegisterServer();
    EXPECT_EQ(SubkeyCount(HKEY_CLASSES_ROOT, u"CLSID"), 1);
    // The second round finds nothing left to remove and must still end with exit code 0.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const ProgramRun run = RunRegistration(m_registry.Path(), "/u /s " PDK_TEST_SERVER);
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
    // The child changed the files, so the folder is read again before counting. The counts then
    // differ by design: the shared CLSID key stays and is empty, 0, while the server's own ProgID
    // key is gone, -1.
    RegistrySetFolder(m_registry.Path());
    EXPECT_EQ(SubkeyCount(HKEY_CLASSES_ROOT, u"CLSID"), 0);
    EXPECT_EQ(SubkeyCount(HKEY_CLASSES_ROOT, kTestServerProgId), -1);
}

TEST_F(ComActivation, AReadOnlyClassesRootRefusesUnregistrationWithoutLooping)
{
    RegisterServer();
    // Applies to this process only. The child started further down has its own state and is told
    // through the environment with "HKCR".
    RegistrySetReadOnly(HKEY_CLASSES_ROOT, true);
    const HMODULE library = LoadLibraryW(kServerPath.c_str());
    ASSERT_NE(library, nullptr);
    const auto unregister = FromFarProc<HRESULT()>(GetProcAddress(library, "DllUnregisterServer"));
    ASSERT_NE(unregister, nullptr);
    // The entry point is called in this process, so it meets the read-only root and has to give up
    // with an error after the refused deletion. The class key is still counted below.
    EXPECT_EQ(unregister(), SELFREG_E_CLASS);
    FreeLibrary(library);
    EXPECT_EQ(RegDeleteTreeW(HKEY_CLASSES_ROOT, ClassKeyOf(CLSID_TestServer).c_str()),
        LSTATUS(ERROR_ACCESS_DENIED));
    EXPECT_EQ(SubkeyCount(HKEY_CLASSES_ROOT, u"CLSID"), 1);

    // Run without /s, because the test also looks for the message that the silent switch would
    // suppress.
    const ProgramRun child = RunRegistration(m_registry.Path(), "/u " PDK_TEST_SERVER, "HKCR");
    EXPECT_EQ(child.exitCode, 5);
    EXPECT_NE(child.output.find("registration failed"), std::string::npos) << child.output;
    RegistrySetReadOnly(HKEY_CLASSES_ROOT, false);
    EXPECT_EQ(SubkeyCount(HKEY_CLASSES_ROOT, u"CLSID"), 1);
}

TEST_F(ComActivation, TheRegistrationProgramTellsEachFailureByItsExitCode)
{
    testsupport::TempDir files;
    // The unnamed stream is destroyed at the end of this statement, so the text is in the file
    // before a program tries to load it.
    std::ofstream(files.File("text.dll")) << "not a library";
    // The codes separate the stages: 3 for a file that does not load, 4 for a library without the
    // entry, 5 for an entry that returns failure. The single quotes in the last row are for the
    // shell and are not part of the path.
    const struct {
        const char* what;
        std::string library;
        int exitCode;
        const char* reason;
    } cases[] = {
        {"registered", PDK_TEST_SERVER, 0, nullptr},
        {"missing file", files.File("missing.dll"), 3, "cannot be loaded"},
        {"not a library", files.File("text.dll"), 3, "cannot be loaded"},
        {"no entry point", PDK_TEST_EMPTY_LIBRARY, 4, "no registration export"},
        {"the entry fails", PDK_TEST_FAILING_SERVER, 5, "registration failed"},
        {"Windows form on Z:", "'Z:" + std::string(PDK_TEST_SERVER) + "'", 0, nullptr},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        const ProgramRun loud = RunRegistration(m_registry.Path(), entry.library);
        EXPECT_EQ(loud.exitCode, entry.exitCode);
        if (entry.reason)
            EXPECT_NE(loud.output.find(entry.reason), std::string::npos) << loud.output;
        else
            EXPECT_EQ(loud.output, "");
        // The silent switch may change the output only, so each row runs twice and must give the
        // same exit code.
        const ProgramRun silent = RunRegistration(m_registry.Path(), "/s " + entry.library);
        EXPECT_EQ(silent.exitCode, entry.exitCode);
        EXPECT_EQ(silent.output, "");
    }
    // With no library named at all the program ends with 1, a code that no row above uses.
    EXPECT_EQ(RunRegistration(m_registry.Path(), "").exitCode, 1);
}

TEST_F(ComActivation, EachActivationFailureAnswersItsOwnCodeANullObjectAndOneLine)
{
    testsupport::TempDir files;
    std::ofstream(files.File("text.dll")) << "not a library";
    // This and the three made-up class ids below differ in their last byte only, so each names a
    // separate registry key that breaks activation at a different stage.
    const CLSID unknown {0x5E1C0DE0, 0x1234, 0x4A5B, {0x9C, 0x0D, 0, 0, 0, 0, 0xA0, 0x09}};
    RegisterServer();
    SetClassesText(ClassKeyOf(unknown), u"no server key");
    const CLSID missingFile {0x5E1C0DE0, 0x1234, 0x4A5B, {0x9C, 0x0D, 0, 0, 0, 0, 0xA0, 0x0A}};
    SetClassesText(ClassKeyOf(missingFile) + u"\\InprocServer32", files.WideFile("missing.dll"));
    const CLSID textFile {0x5E1C0DE0, 0x1234, 0x4A5B, {0x9C, 0x0D, 0, 0, 0, 0, 0xA0, 0x0B}};
    SetClassesText(ClassKeyOf(textFile) + u"\\InprocServer32", files.WideFile("text.dll"));
    const CLSID noEntry {0x5E1C0DE0, 0x1234, 0x4A5B, {0x9C, 0x0D, 0, 0, 0, 0, 0xA0, 0x0C}};
    // The library used here does load, so activation gets as far as looking for DllGetClassObject
    // and fails there.
    SetClassesText(ClassKeyOf(noEntry) + u"\\InprocServer32", Utf8ToWide(PDK_TEST_FAILING_SERVER));
    // Points a second class id at the working server. The library loads and its entry point runs,
    // but it refuses this class.
    SetClassesText(ClassKeyOf(CLSID_TestServerMissing) + u"\\InprocServer32", kServerPath);

    const struct {
        const char* what;
        CLSID clsid;
        bool aggregate;
        HRESULT expected;
    } cases[] = {
        {"CLSID without InprocServer32", unknown, false, REGDB_E_CLASSNOTREG},
        {"a path that does not exist", missingFile, false, CO_E_DLLNOTFOUND},
        {"a file that is not a library", textFile, false, CO_E_ERRORINDLL},
        {"no DllGetClassObject", noEntry, false, HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND)},
        {"the factory refuses the class", CLSID_TestServerMissing, false, CLASS_E_CLASSNOTAVAILABLE},
        {"aggregation asked for", CLSID_TestServer, true, CLASS_E_NOAGGREGATION},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        // A non-null start value shows that a failed activation sets the caller's pointer to null
        // and does not merely leave it alone.
        void* object = reinterpret_cast<void*>(1);
        testing::internal::CaptureStderr();
        const HRESULT result = CoCreateInstance(entry.clsid,
            entry.aggregate ? reinterpret_cast<IUnknown*>(&object) : nullptr, CLSCTX_INPROC_SERVER,
            IID_IDispatch, &object);
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, entry.expected);
        EXPECT_EQ(object, nullptr);
        // Exactly one line is expected: a silent failure and a repeated message would both fail.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }

    CLSID clsid {};
    EXPECT_EQ(CLSIDFromProgID(u"No.Such.Class", &clsid), CO_E_CLASSSTRING);

    // Another context and an uninitialised thread.
    void* object = reinterpret_cast<void*>(1);
    testing::internal::CaptureStderr();
    // The class is registered, but only as an in-process server, so asking for a local server
    // finds nothing.
    EXPECT_EQ(CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object),
        REGDB_E_CLASSNOTREG);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(object, nullptr);
    HRESULT onOtherThread = S_OK;
    // Initialisation counts per thread, and this new thread has none although the test's thread
    // does. Joining before the result is read also keeps the two threads from capturing standard
    // error at the same time.
    std::thread([&] {
        void* other = reinterpret_cast<void*>(1);
        testing::internal::CaptureStderr();
        onOtherThread = CoCreateInstance(CLSID_TestServer, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, &other);
        testing::internal::GetCapturedStderr();
    }).join();
    EXPECT_EQ(onOtherThread, CO_E_NOTINITIALIZED);

    // A changed model is refused without raising the count.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    // The refused call above needs no matching CoUninitialize. This one succeeds with S_FALSE and
    // raises the count to two, so it is balanced here and TearDown balances the one from SetUp.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();
}

TEST_F(ComActivation, ALibraryKnowsItsOwnHandlePathAndResources)
{
    RegisterServer();
    // Uses the same id as a string of the server. The module handle passed to LoadStringW must
    // then decide which of the two texts comes back.
    static constexpr StringTableEntry kHostStrings[] = {{kServerStringId, u"from the host"}};
    RegisterStringTable(nullptr, kHostStrings);

    const HMODULE library = LoadLibraryW(kServerPath.c_str());
    ASSERT_NE(library, nullptr);
    HMODULE found = nullptr;
    // With this flag the second argument is an address inside the module and not a name, hence the
    // cast of a function pointer to a string pointer.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
        reinterpret_cast<LPCWSTR>(GetProcAddress(library, "DllGetClassObject")), &found));
    EXPECT_EQ(found, library);
    // The lookup took a reference of its own, so this balances it and the handle from LoadLibraryW
    // stays valid.
    FreeLibrary(found);
    WCHAR path[1024];
    ASSERT_GT(GetModuleFileNameW(library, path, 1024), 0u);
    EXPECT_EQ(std::u16string(path), kServerPath);

    IDispatch* server = CreateServer();
    ASSERT_NE(server, nullptr);
    DispatchClient client(server);
    VARIANT result;
    VariantInit(&result);
    // The server registers its string table only when asked to, so this must come before the first
    // LoadStringW.
    ASSERT_EQ(client.Call(u"RegisterStrings", {}, &result), S_OK);
    WCHAR text[64];
    EXPECT_GT(LoadStringW(library, kServerStringId, text, 64), 0);
    EXPECT_EQ(std::u16string(text), kServerString);
    EXPECT_GT(LoadStringW(nullptr, kServerStringId, text, 64), 0);
    EXPECT_EQ(std::u16string(text), u"from the host");
    server->Release();

    // Freed and loaded again, the library still works (it was never unmapped).
    const auto canUnload = FromFarProc<HRESULT()>(GetProcAddress(library, "DllCanUnloadNow"));
    FreeLibrary(library);
    const HMODULE again = LoadLibraryW(kServerPath.c_str());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
    FreeLibrary(again);
}

TEST_F(ComActivation, TheLibraryKeepsItsOwnCopiesAndExportsOnlyItsEntryPoints)
{
    RegisterServer();
    IDispatch* server = CreateServer();
    ASSERT_NE(server, nullptr);
    DispatchClient client(server);
    VARIANT result;
    VariantInit(&result);
    // Host and server both define PdkIsolationProbe. If the loader bound the server's call to the
    // host's function, the answer would be kHostProbe.
    ASSERT_EQ(client.Call(u"Probe", {}, &result), S_OK);
    EXPECT_EQ(result.lVal, kServerProbe);
    EXPECT_EQ(PdkIsolationProbe(), kHostProbe);
    server->Release();

    FILE* pipe = ::popen("nm -D --defined-only '" PDK_TEST_SERVER "' 2>/dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> exported;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        char address[64], kind[8], name[400];
        // Each line holds an address, a type letter and a name; 'T' marks a global function. The
        // widths are one less than the arrays, which leaves room for the terminator. Symbols of
        // other kinds are not part of this check.
        if (std::sscanf(line, "%63s %7s %399s", address, kind, name) == 3 && kind[0] == 'T')
            exported.emplace_back(name);
    }
    ::pclose(pipe);
    // Sorted so that the comparison with the alphabetical list does not depend on the order nm
    // prints.
    std::sort(exported.begin(), exported.end());
    EXPECT_EQ(exported, (std::vector<std::string> {"DllCanUnloadNow", "DllGetClassObject",
                            "DllRegisterServer", "DllUnregisterServer"}));
}

TEST_F(ComActivation, CanUnloadFollowsObjectsAndLocksAndAWindowOutlivesFreeing)
{
    RegisterServer();
    const HMODULE library = LoadLibraryW(kServerPath.c_str());
    const auto canUnload = FromFarProc<HRESULT()>(GetProcAddress(library, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_OK);

    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_TestServer, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                  reinterpret_cast<void**>(&factory)),
        S_OK);
    IDispatch* first = nullptr;
    IDispatch* second = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_NE(first, second); // one object per call
    // A lock is separate from the reference to the factory, so releasing the factory on the next
    // line does not undo it.
    factory->LockServer(TRUE);
    factory->Release();
    EXPECT_EQ(canUnload(), S_FALSE);
    DispatchClient client(first);
    VARIANT result;
    VariantInit(&result);
    // Made while an object exists, but meant to outlive it: both objects are released before the
    // window is used.
    ASSERT_EQ(client.Call(u"MakeWindow", {}, &result), S_OK);
    first->Release();
    second->Release();
    EXPECT_EQ(canUnload(), S_FALSE); // still locked
    IClassFactory* again = nullptr;
    // The lock belongs to the library and not to one factory pointer, so a factory obtained later
    // can remove it.
    CoGetClassObject(CLSID_TestServer, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
        reinterpret_cast<void**>(&again));
    again->LockServer(FALSE);
    again->Release();
    // Neither objects nor locks remain. The window still exists but does not count, so the library
    // reports that it may be unloaded.
    EXPECT_EQ(canUnload(), S_OK);

    // Both ways of giving up the library are used before the window is touched.
    CoFreeUnusedLibraries();
    FreeLibrary(library);
    const HWND window = FindWindowW(nullptr, kServerWindowTitle);
    ASSERT_NE(window, nullptr);
    // Sending the message runs the window's procedure, so the right answer after the calls above
    // shows that its code is still mapped.
    EXPECT_EQ(SendMessageW(window, kServerWindowQuery, 0, 0), kServerWindowAnswer);
    DestroyWindow(window);
}

} // namespace
