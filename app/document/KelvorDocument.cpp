#include "app/document/KelvorDocument.h"

#include "framework/base/CKvAppSI.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "skin/actions/KvDocActions.h"

struct SndBuffer {
};

namespace {

CKvKelvorDocument* g_currentKelvorDocument = nullptr;

} // namespace

bool ParsePdkInitEntry(const char*, PdkInitEntry&)
{
    return false;
}

CKvKelvorDocument::CKvKelvorDocument()
{
    g_currentKelvorDocument = this;
    if (CKvAppSI* script = CKvAppSI::Get())
        RegisterHistoryAlphaActions(*script);
}

CKvKelvorDocument::~CKvKelvorDocument()
{
    if (g_currentKelvorDocument == this)
        g_currentKelvorDocument = nullptr;
}

CKvKelvorDocument* CKvKelvorDocument::GetCurrentKelvorDocument()
{
    return g_currentKelvorDocument;
}

void CKvKelvorDocument::CloseDocument() {}
void CKvKelvorDocument::LoadSettings() {}
void CKvKelvorDocument::Copy(CKvBaseEntryWnd*) {}
void CKvKelvorDocument::AlphaPrev(CKvBaseEntryWnd*) {}
void CKvKelvorDocument::AlphaNext(CKvBaseEntryWnd*) {}
void CKvKelvorDocument::DrawEntry(EntryId, CKvBaseEntryWnd*, INT, bool, bool) {}
void CKvKelvorDocument::PlayEntrySound(CKvBaseEntryWnd*, INT, INT) {}
void CKvKelvorDocument::HistoryPrev(CKvBaseEntryWnd*) {}
void CKvKelvorDocument::HistoryNext(CKvBaseEntryWnd*) {}
INT CKvKelvorDocument::LoadOptions(INT, INT, INT, INT) { return 1; }
bool CKvKelvorDocument::OpenDocument() { return false; }
void CKvKelvorDocument::SaveSettings() {}
void CKvKelvorDocument::SaveOptions() {}
INT CKvKelvorDocument::FindWord(const WCHAR*, INT, INT, INT) { return 0; }
INT CKvKelvorDocument::QuickView(const WCHAR*, INT, INT, WCHAR* buffer, INT size, EntryId* entry)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    if (entry)
        *entry = 0;
    return 0;
}
void CKvKelvorDocument::ShowEntry(EntryId, INT, INT, CKvBaseEntryWnd*) {}
void CKvKelvorDocument::ShowRelations(CKvBaseEntryWnd*, EntryId) {}
EntryId CKvKelvorDocument::AddUserItem() { return 0; }
bool CKvKelvorDocument::MarkUserItem(EntryId) { return false; }
INT CKvKelvorDocument::SaveUserDictionaries() { return 0; }
void CKvKelvorDocument::FillNumberedList(CKvListExt*, INT) {}
WCHAR* CKvKelvorDocument::GetSourceLanguage(WCHAR* buffer, INT size, INT)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    return buffer;
}
std::unique_ptr<CKvBufferedImage> CKvKelvorDocument::GetEntryImage(
    CKvBaseEntry*, INT, const WCHAR*, INT)
{
    return nullptr;
}
void CKvKelvorDocument::OnPlayingFinished() { CKvDictDocument::OnPlayingFinished(); }
std::u16string CKvKelvorDocument::GetRegistryKey() const { return kDefaultRegKey; }
bool CKvKelvorDocument::ApplyPdkInitEntry(const char*) { return false; }
bool CKvKelvorDocument::ReadMediaItem(
    EntryId, const char*, std::uint32_t, int, std::vector<std::uint8_t>&, int&)
{
    return false;
}
void CKvKelvorDocument::AlphaStep(CKvBaseEntryWnd*, int) {}
void CKvKelvorDocument::BeginWait() {}
void CKvKelvorDocument::EndWait() {}
