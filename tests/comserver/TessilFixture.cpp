/*
 * Runs programs through the shell, loads the built server library and gives each test its own
 * registry in a temporary folder. SetUp points this process at that folder and starts COM.
 * Register passes the same folder to a child process and rereads it afterwards, because Create can
 * resolve the ProgID only once the child's entries are visible here. GuardedBuffer stands apart
 * from this: it poses as a caller's string buffer and shows whether a callee wrote past the length
 * it was told.
 */
#include "tests/comserver/TessilFixture.h"

#include "platform/base/Utf.h"
#include "platform/com/Automation.h"
#include "platform/headless/Headless.h"
#include "platform/module/Module.h"
#include "platform/reg/Registry.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace tessiltest {

namespace {

constexpr char16_t kGuard = 0xBEEF;
constexpr UINT kGuardUnits = 16;

// A file that can't be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The assignments in `environment` precede the command on the shell line, so they hold for the
// child alone. The outputs are read before `files` goes out of scope and removes the folder.
ProgramRun RunProgram(const std::string& environment, const std::string& command, const std::string& input)
{
    testsupport::TempDir files;
    const std::string in = files.File("in");
    const std::string out = files.File("out");
    const std::string err = files.File("err");
    // The temporary stream is closed at the end of this statement, so the input is complete before
    // the child opens it.
    std::ofstream(in, std::ios::binary) << input;
    const std::string line = environment + " " + command + " <'" + in + "' >'" + out + "' 2>'"
        + err + "'";
    const int status = std::system(line.c_str());
    ProgramRun run;
    // The shell's status: the exit code in its second byte.
    run.exitCode = status == -1 ? -1 : (status >> 8) & 0xff;
    run.output = ReadFile(out);
    run.errors = ReadFile(err);
    return run;
}

void* ServerEntry(const char* name)
{
    // Loaded on the first call only. If that load fails, every later call returns null too.
    static const HMODULE library = LoadLibraryW(Utf8ToWide(PDK_TESSIL_LIBRARY).c_str());
    return library ? reinterpret_cast<void*>(GetProcAddress(library, name)) : nullptr;
}

void TessilServer::SetUp()
{
    headless::Reset();
    RegistrySetFolder(m_registry.Path());
    // The user's dictionaries stay inside the test's folder.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &key, nullptr),
        ERROR_SUCCESS);
    // The size passed below is in bytes and includes the final NUL: 10 characters give 22.
    const std::u16string user = Utf8ToWide(m_registry.Path() + "/user/");
    RegSetValueExW(key, u"DirUsr", 0, REG_SZ, reinterpret_cast<const BYTE*>(user.c_str()),
        DWORD((user.size() + 1) * 2));
    RegCloseKey(key);
    // S_FALSE would mean that COM was already initialized on this thread, so it fails here too.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
}

void TessilServer::TearDown()
{
    CoUninitialize();
    // The reports are collected before the reset, and each one fails the test.
    for (const std::string& report : headless::TakeWouldBlockReports())
        ADD_FAILURE() << report;
    headless::Reset();
}

void TessilServer::Register()
{
    // The child doesn't share this process's RegistrySetFolder, so it gets the folder through its
    // environment.
    const ProgramRun run = RunProgram("PDK_REGISTRY_DIR='" + m_registry.Path() + "'",
        std::string(PDK_REGSVR_PROGRAM) + " /s " PDK_TESSIL_LIBRARY);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    RegistrySetFolder(m_registry.Path()); // reread what the child wrote
}

// The caller owns the returned reference.
IDispatch* TessilServer::Create()
{
    CLSID clsid {};
    EXPECT_EQ(CLSIDFromProgID(kPdkWordProgId, &clsid), S_OK);
    IDispatch* server = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                  reinterpret_cast<void**>(&server)),
        S_OK);
    return server;
}

// With a length of 4, 20 units are allocated: 0 to 3 hold 'x', 4 to 19 the guard. The prefix then
// drops from 40 bytes to 8, so SysStringLen gives 4.
GuardedBuffer::GuardedBuffer(UINT length) : m_length(length)
{
    // A BSTR of length + guard units whose visible length is then cut down to `length`.
    std::u16string filler(length + kGuardUnits, u'x');
    for (UINT i = length; i < length + kGuardUnits; ++i)
        filler[i] = kGuard;
    BSTR text = SysAllocStringLen(filler.data(), UINT(filler.size()));
    // The length prefix of a BSTR is the byte count before its first unit.
    std::uint32_t bytes = length * 2;
    std::memcpy(reinterpret_cast<char*>(text) - 4, &bytes, 4);
    m_variant.vt = VT_BSTR;
    m_variant.bstrVal = text;
}

GuardedBuffer::~GuardedBuffer()
{
    // The full byte count goes back before the string is freed, so the block is released with the
    // length it was allocated with.
    if (m_variant.vt == VT_BSTR && m_variant.bstrVal) {
        std::uint32_t bytes = (m_length + kGuardUnits) * 2;
        std::memcpy(reinterpret_cast<char*>(m_variant.bstrVal) - 4, &bytes, 4);
    }
    VariantClear(&m_variant);
}

std::u16string GuardedBuffer::Text() const
{
    return std::u16string(m_variant.bstrVal);
}

std::u16string GuardedBuffer::Units() const
{
    return std::u16string(m_variant.bstrVal, m_length);
}

// For a length of 4 this checks units 5 to 19.
bool GuardedBuffer::GuardIntact() const
{
    // The unit right after the visible length may hold the BSTR's own NUL; the rest is guarded.
    for (UINT i = m_length + 1; i < m_length + kGuardUnits; ++i)
        if (m_variant.bstrVal[i] != kGuard)
            return false;
    return true;
}

} // namespace tessiltest
