/*
 * Sets up and takes down the surroundings in which tests call the server's code directly. Start
 * empties the headless state, builds a new sandbox and points the library path into it, so the
 * later lookups of folders and settings begin there. MakeWord and Buffer supply the objects and
 * out arguments for the calls. TearDown expects the tests to have closed their sets, then undoes
 * what Start did.
 */
#include "tests/comserver/TessilInProcess.h"

#include "comserver/server/TessilIds.h"

#include "engine/doc/SettingsTable.h"

#include "platform/base/Utf.h"
#include "platform/headless/Headless.h"

namespace tessiltest {

void TessilInProcess::Start(const testsupport::Sandbox::Options& options, bool userFolder)
{
    headless::Reset();
    // The old sandbox goes before the new one is built, so two do not exist at once when a test
    // calls Start again after SetUp.
    m_sandbox.reset();
    m_sandbox = std::make_unique<testsupport::Sandbox>(options);
    ServerSetLibraryPath(Utf8ToWide(m_sandbox->ProductFolder() + "/syst/Tessil.dll"));
    DocConfigFree();
    // The user's dictionaries stay inside the sandbox.
    if (userFolder)
        m_sandbox->Seed({{REG_SZ, HKEY_CURRENT_USER, kProductKey, u"DirUsr",
        Utf8ToWide(m_sandbox->ProductFolder() + "/user/")}});
}

void TessilInProcess::TearDown()
{
    EXPECT_EQ(ServerSetUsers(), 0) << "every object closed its set";
    DocConfigFree();
    ServerSetLibraryPath(u"");
    m_sandbox.reset();
    for (const std::string& report : headless::TakeWouldBlockReports())
        ADD_FAILURE() << report;
    headless::Reset();
}

WordPtr TessilInProcess::MakeWord()
{
    IDispatch* object = nullptr;
    EXPECT_EQ(CPdkWord::Create(IID_IDispatch, reinterpret_cast<void**>(&object)), S_OK);
    return WordPtr(static_cast<CPdkWord*>(object));
}

VARIANT TessilInProcess::Buffer(UINT units)
{
    return MakeOutBuffer(units);
}

} // namespace tessiltest
