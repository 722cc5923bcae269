#pragma once
// A fixture for the server's own code linked into the test: a sandbox product tree stands for the
// library's program folder, and objects are made and called directly.

#include "comserver/server/PdkWord.h"
#include "comserver/server/ServerEngine.h"
#include "tests/support/Sandbox.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tessiltest {

// An object reference that is released at the end.
struct WordReleaser {
    void operator()(CPdkWord* word) const
    {
        if (word)
            word->Release();
    }
};
using WordPtr = std::unique_ptr<CPdkWord, WordReleaser>;

class TessilInProcess : public testing::Test {
protected:
    void SetUp() override { Start({}); }
    void TearDown() override;
    // `userFolder`: "DirUsr" set inside the sandbox (else the defaults decide).
    void Start(const testsupport::Sandbox::Options& options, bool userFolder = true);
    WordPtr MakeWord();
    // A VARIANT holding a zeroed BSTR of `units` units; cleared by the caller.
    static VARIANT Buffer(UINT units);

    std::unique_ptr<testsupport::Sandbox> m_sandbox;
};

} // namespace tessiltest
