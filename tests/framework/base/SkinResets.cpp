// Puts the configuration store and the media layer back before every test.

#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvMediaSet.h"
#include "tests/support/TestMain.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        DestroyConfigFile();
        CKvMediaSet::Set(nullptr);
    });
    return true;
}();

} // namespace
