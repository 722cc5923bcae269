#include "app/document/DictDocument.h"

namespace {

CKvDictDocument* g_currentDictDocument = nullptr;

} // namespace

CKvDictDocument::CKvDictDocument()
{
    g_currentDictDocument = this;
    CKvDictDocumentI::SetCurrent(this);
}

CKvDictDocument::~CKvDictDocument()
{
    if (CKvDictDocumentI::GetCurrent() == this)
        CKvDictDocumentI::SetCurrent(nullptr);
    if (g_currentDictDocument == this)
        g_currentDictDocument = nullptr;
}

CKvDictDocument* CKvDictDocument::GetCurrentDictDocument()
{
    return g_currentDictDocument;
}

void CKvDictDocument::AlphaPrev(CKvBaseEntryWnd*) {}
void CKvDictDocument::AlphaNext(CKvBaseEntryWnd*) {}
INT CKvDictDocument::LookupWord(const WCHAR*, INT, INT, INT, INT, INT, INT, INT) { return 0; }
INT CKvDictDocument::GetHeadword(WCHAR* buffer, INT size, INT)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}
INT CKvDictDocument::GetEntryText(WCHAR* buffer, INT size, EntryId, INT, INT)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}
bool CKvDictDocument::HasSound(EntryId) { return false; }
INT CKvDictDocument::GetSlotTableIndex() const { return m_open ? m_options.context.setIndex : -1; }
void CKvDictDocument::SetSearchFlag(BYTE) {}
void CKvDictDocument::DrawEntry(EntryId, CKvBaseEntryWnd*, INT, bool, bool) {}
INT CKvDictDocument::SetLookupDirection(INT) { return -1; }
bool CKvDictDocument::GetVolumeRange(INT*, INT*) { return false; }
bool CKvDictDocument::GetVolumeOut(INT*) { return false; }
bool CKvDictDocument::SetVolumeOut(INT) { return false; }
void CKvDictDocument::Copy(CKvBaseEntryWnd*) {}
void CKvDictDocument::Paste() { CKvDocument::Paste(); }
void CKvDictDocument::Save(CKvBaseEntryWnd*, CKvContainer*) {}
INT CKvDictDocument::GetEntryHead(WCHAR* buffer, INT size, INT)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}
void CKvDictDocument::PlayEntrySound(CKvBaseEntryWnd*, INT, INT) {}
void CKvDictDocument::StopEntrySound() {}
void CKvDictDocument::Record(CKvBaseEntryWnd*, INT, INT) {}
void CKvDictDocument::LoadSearchOptions() {}
void CKvDictDocument::HistoryPrev(CKvBaseEntryWnd*) {}
void CKvDictDocument::HistoryNext(CKvBaseEntryWnd*) {}
INT CKvDictDocument::GetHeadwordAlloc(WCHAR** text, INT)
{
    if (text)
        *text = nullptr;
    return 0;
}
INT CKvDictDocument::GetEntryTextNarrow(char* buffer, INT size, EntryId, INT, INT)
{
    if (buffer && size > 0)
        buffer[0] = 0;
    return 0;
}
INT CKvDictDocument::RecordCommand(INT command, INT) { return command - 2; }
INT CKvDictDocument::GetDirection() const { return 0; }
INT CKvDictDocument::ToggleDirection() { return -1; }
bool CKvDictDocument::HasCurrentDictionary() const { return false; }
