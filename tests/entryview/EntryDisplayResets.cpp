// The entry display's process-wide pointers (the current document, the document's entry
// listener) are empty before every test.

#include "entryview/document/CKvDictDocumentI.h"
#include "entryview/document/CKvKelvorEntryListener.h"
#include "tests/support/TestMain.h"

namespace {

const bool kRegistered = [] {
    testsupport::RegisterReset([] {
        CKvDictDocumentI::SetCurrent(nullptr);
        CKvKelvorEntryListener::SetDocumentListener(nullptr);
    });
    return true;
}();

} // namespace
