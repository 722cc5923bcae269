/*
 * Connects the entry windows and the engine through one option block: read methods let the engine
 * format into the caller's buffer, and the direction and search methods change the context those
 * reads use. Methods that need a dictionary set check the open flag first, which a derived class
 * sets through SetOpen. Volume and recorder calls go to the player owned by the base class and do
 * not depend on that flag. A file-level pointer follows the document made last, so the shell hooks
 * can find it.
 */
#include "app/document/DictDocument.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/doc/OptionLetters.h"
#include "framework/base/KvAlloc.h"
#include "platform/base/Utf.h"
#include "platform/sound/Sonvel.h"
#include "toolkit/core/KvToolkitState.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

CKvDictDocument* g_currentDictDocument = nullptr;

// The hook takes no argument, so the document is found through the current pointer. The null
// window leaves the choice of entry to the document's virtual Copy.
void CopyCurrentDocument()
{
    if (CKvDictDocument* document = CKvDictDocument::GetCurrentDictDocument())
        document->Copy(nullptr);
}

void PasteCurrentDocument()
{
    if (CKvDictDocument* document = CKvDictDocument::GetCurrentDictDocument())
        document->Paste();
}

// Expects size to be at least 1, which the callers check. The reported length may exceed the
// buffer: with size 100, a length of 250 puts the zero at index 99 and returns 99, while a length
// of 40 is kept.
INT Terminated(WCHAR* buffer, INT size, std::size_t length)
{
    const std::size_t end = std::min(length, std::size_t(size - 1));
    buffer[end] = 0;
    return INT(end);
}

} // namespace

CKvDictDocument::CKvDictDocument()
{
    g_currentDictDocument = this;
    CKvDictDocumentI::SetCurrent(this);
    // The hooks are read, changed and written back as a whole, so the other hooks in the set stay
    // as they were.
    KvShellHooks hooks = GetShellHooks();
    hooks.copyDocument = &CopyCurrentDocument;
    hooks.pasteDocument = &PasteCurrentDocument;
    SetShellHooks(hooks);
}

CKvDictDocument::~CKvDictDocument()
{
    // Each pointer is compared first because a document made later may have taken over. Destroying
    // the older one then leaves the newer one's registration and hooks in place.
    if (CKvDictDocumentI::GetCurrent() == this)
        CKvDictDocumentI::SetCurrent(nullptr);
    if (g_currentDictDocument == this) {
        g_currentDictDocument = nullptr;
        KvShellHooks hooks = GetShellHooks();
        hooks.copyDocument = nullptr;
        hooks.pasteDocument = nullptr;
        SetShellHooks(hooks);
    }
}

CKvDictDocument* CKvDictDocument::GetCurrentDictDocument()
{
    return g_currentDictDocument;
}

void CKvDictDocument::AlphaPrev(CKvBaseEntryWnd*)
{
}

void CKvDictDocument::AlphaNext(CKvBaseEntryWnd*)
{
}

INT CKvDictDocument::LookupWord(const WCHAR*, INT, INT, INT, INT, INT, INT, INT)
{
    return 0;
}

INT CKvDictDocument::GetHeadword(WCHAR* buffer, INT size, INT index)
{
    // Both the first write and the one at size - 1 need room for at least one character.
    if (!buffer || size < 1)
        return 0;
    buffer[0] = 0;
    if (!m_open)
        return 0;
    // An index of -1 stands for the context's current entry; any other value is used as an entry
    // id.
    const EntryId id = index == -1 ? m_options.context.currentEntry : EntryId(index);
    const std::uint32_t tag = EntrGetHeadwordText(m_options.context, id, buffer, std::size_t(size));
    // The last character is zeroed whatever the engine wrote. The returned value is the engine's
    // own result, not a length.
    buffer[size - 1] = 0;
    return INT(tag);
}

INT CKvDictDocument::GetEntryText(WCHAR* buffer, INT size, EntryId id, INT width, INT)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = 0;
    if (!m_open)
        return 0;
    // This is a reference, so the marker flag set below stays on in the document's context after
    // the call.
    DictContext& context = m_options.context;
    // The header items the entry display reads ("d=", "e=", "w=1").
    context.flags |= kContextMarkers;
    // Special ids have their own formatter, and the width has no effect on them.
    if (EntryIdDecode(id).special)
        return Terminated(
            buffer, size, FtxFormatHitEntry(context, id, buffer, std::size_t(size), 0));
    FormatRequest request;
    request.view = width == -1 ? m_defaultViewWidth : width;
    return Terminated(
        buffer, size, EntrFormatView(context, request, id, buffer, std::size_t(size)));
}

bool CKvDictDocument::HasSound(EntryId)
{
    return false;
}

INT CKvDictDocument::GetSlotTableIndex() const
{
    return m_open ? m_options.context.setIndex : -1;
}

void CKvDictDocument::SetSearchFlag(BYTE flag)
{
    m_searchFlag = flag;
}

void CKvDictDocument::DrawEntry(EntryId, CKvBaseEntryWnd*, INT, bool, bool)
{
}

INT CKvDictDocument::SetLookupDirection(INT direction)
{
    if (!m_open)
        return -1;
    // Toggling flips between two values, so it runs only when the wanted direction differs. The
    // old value is returned so that a caller can restore it. ToggleDirection may refuse, for
    // example when both languages are equal, so the direction can remain unchanged afterwards.
    const INT before = GetDirection();
    if (before != direction)
        ToggleDirection();
    return before;
}

bool CKvDictDocument::GetVolumeRange(INT* low, INT* high)
{
    Sonvel* player = GetPlayer();
    if (!player)
        return false;
    unsigned long min = 0;
    unsigned long max = 0;
    player->GetVolumeRange(&min, &max);
    if (low)
        *low = INT(min);
    if (high)
        *high = INT(max);
    return true;
}

bool CKvDictDocument::GetVolumeOut(INT* volume)
{
    Sonvel* player = GetPlayer();
    if (!player)
        return false;
    if (volume)
        *volume = INT(player->GetVolumeOut());
    return true;
}

bool CKvDictDocument::SetVolumeOut(INT volume)
{
    Sonvel* player = GetPlayer();
    if (!player)
        return false;
    // Clamping comes before the cast, since a negative value would otherwise turn into a huge
    // unsigned one: -5 becomes 0 and 70000 becomes 65535.
    player->SetVolumeOut(static_cast<unsigned long>(std::clamp(volume, 0, 65535)));
    return true;
}

void CKvDictDocument::Copy(CKvBaseEntryWnd*)
{
}

void CKvDictDocument::Paste()
{
    // The base is named explicitly because a plain Paste() would call this override again without
    // end.
    CKvDocument::Paste();
}

void CKvDictDocument::Save(CKvBaseEntryWnd*, CKvContainer*)
{
}

INT CKvDictDocument::GetEntryHead(WCHAR* buffer, INT size, INT index)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = 0;
    if (!m_open)
        return 0;
    const EntryId id = index == -1 ? m_options.context.currentEntry : EntryId(index);
    EntrFormatListItem(m_options.context, id, buffer, std::size_t(size));
    buffer[size - 1] = 0;
    // Unlike GetHeadword, this returns the length of the text up to its first zero.
    return INT(std::u16string_view(buffer).size());
}

void CKvDictDocument::PlayEntrySound(CKvBaseEntryWnd*, INT, INT)
{
}

void CKvDictDocument::StopEntrySound()
{
}

void CKvDictDocument::Record(CKvBaseEntryWnd*, INT command, INT index)
{
    RecordCommand(command, index);
}

void CKvDictDocument::LoadSearchOptions()
{
    if (!m_open)
        return;
    // Both settings hold option letters, as the options record stores them.
    m_options.findMask = OptGetFlags("OptFind", kAlphabetFind);
    m_options.fullMask = OptGetFlags("OptFull", kAlphabetFull);
    m_options.searchFlags = m_options.findMask | kSearchFlagsAdded;
    m_options.fullTextBits = FullTextBitsOfMask(m_options.fullMask);
    // The context holds its own copies of both values, so they are renewed together with the
    // options; otherwise it would keep the old ones.
    m_options.context.searchFlags = m_options.searchFlags;
    m_options.context.fullTextBits = m_options.fullTextBits;
}

void CKvDictDocument::HistoryPrev(CKvBaseEntryWnd*)
{
}

void CKvDictDocument::HistoryNext(CKvBaseEntryWnd*)
{
}

INT CKvDictDocument::GetHeadwordAlloc(WCHAR** text, INT index)
{
    if (!text)
        return 0;
    *text = KvAllocWide(std::size_t(kHeadwordAllocSize));
    // Once this succeeds the caller owns the text, even if the result is 0: a closed document
    // still yields an allocated, empty string.
    if (!*text)
        return 0;
    return GetHeadword(*text, kHeadwordAllocSize, index);
}

INT CKvDictDocument::GetEntryTextNarrow(char* buffer, INT size, EntryId id, INT width, INT flags)
{
    if (!buffer || size < 1)
        return 0;
    buffer[0] = 0;
    std::u16string wide(std::size_t(kWorkBufferSize / 2), u'\0');
    GetEntryText(wide.data(), INT(wide.size()), id, width, flags);
    // Drops the unused zeros after the text, which would otherwise be converted too.
    wide.resize(std::u16string_view(wide.data()).size());
    std::string narrow = WideToUtf8(wide);
    // Cut between whole UTF-8 characters.
    std::size_t length = std::min(narrow.size(), std::size_t(size - 1));
    // If the first byte left out is a continuation byte, the cut falls inside a character and
    // moves back to its lead byte. For "abc" plus a two-byte character and size 5, length goes
    // from 4 to 3 and only "abc" is copied.
    while (length > 0 && length < narrow.size()
        && (static_cast<unsigned char>(narrow[length]) & 0xC0) == 0x80)
        --length;
    std::memcpy(buffer, narrow.data(), length);
    buffer[length] = 0;
    return INT(length);
}

INT CKvDictDocument::RecordCommand(INT command, INT device)
{
    Sonvel* player = GetPlayer();
    // Checked before the player, so an unknown command gets the same answer with or without one: 5
    // gives 3, and -1 gives -3.
    if (command < 0 || command > 2)
        return command - 2;
    if (!player)
        return kSonvelNoDevice;
    switch (command) {
    case 0: {
        // Closing first releases a recorder left open by an earlier recording. If opening then
        // fails, its code is returned and nothing is recorded.
        player->CloseRecorder(device);
        const long opened = player->OpenRecorder(device);
        return INT(opened == 0 ? player->Record(device) : opened);
    }
    case 1:
        return INT(player->StopRecorder(device));
    default:
        return INT(player->PlayRecorder(0, 0, device));
    }
}

INT CKvDictDocument::GetDirection() const
{
    const DictContext& context = m_options.context;
    if (!m_open || !DictGetSet(context.setIndex) || EntryIdDecode(context.currentEntry).special)
        return 0;
    return context.direction;
}

INT CKvDictDocument::ToggleDirection()
{
    if (!m_open)
        return -1;
    DictContext& context = m_options.context;
    const DictionarySet* set = DictGetSet(context.setIndex);
    if (!set || EntryIdDecode(context.currentEntry).special)
        return 0;
    if (std::strncmp(set->lang1, set->lang2, sizeof set->lang1) == 0)
        return context.direction;
    // Swaps 0 and 1, which relies on the direction holding just these two values.
    context.direction = std::uint8_t(1 - context.direction);
    return context.direction;
}

bool CKvDictDocument::HasCurrentDictionary() const
{
    const DictContext& context = m_options.context;
    return m_open && DictGetSet(context.setIndex) != nullptr
        && !EntryIdDecode(context.currentEntry).special;
}
