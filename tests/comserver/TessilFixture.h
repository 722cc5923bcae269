#pragma once
// What the lookup server's tests share: running the registration program and the host as
// processes with a sandbox registry, and a fixture that registers the built server library there
// and creates its objects by ProgID on the headless backend.

#include "comserver/server/TessilIds.h"

#include "platform/com/Com.h"
#include "platform/com/Dispatch.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace tessiltest {

struct ProgramRun {
    int exitCode = -1;
    std::string output; // standard output
    std::string errors; // standard error
};

// Runs `command` through the shell with the registry folder (and more of the environment) set.
ProgramRun RunProgram(const std::string& environment, const std::string& command,
    const std::string& input = "");

// The built server library's entry point `name` (the library stays loaded).
void* ServerEntry(const char* name);

class TessilServer : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Registers the built library through the registration program.
    void Register();
    IDispatch* Create();

    testsupport::TempDir m_registry;
};

// An out-string buffer of `length` units inside a larger block whose tail holds a guard pattern.
class GuardedBuffer {
public:
    explicit GuardedBuffer(UINT length);
    ~GuardedBuffer();
    GuardedBuffer(const GuardedBuffer&) = delete;
    GuardedBuffer& operator=(const GuardedBuffer&) = delete;
    VARIANT& Variant() { return m_variant; }
    std::u16string Text() const; // up to the first NUL
    std::u16string Units() const; // all `length` units
    bool GuardIntact() const;

private:
    VARIANT m_variant {};
    UINT m_length;
};

} // namespace tessiltest
