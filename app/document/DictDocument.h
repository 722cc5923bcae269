#pragma once
// The document over the dictionary engine: it holds the engine's option block with its lookup
// context (the search state), answers the entry windows, the list models and the script actions
// with headwords, entry heads and formatted entries, keeps the lookup direction, the search
// options and the sound recorder, and is the entry display's current document
// (CKvDictDocumentI). The dictionary document of the product family fills in the operations left
// empty here.

#include "app/document/Document.h"
#include "engine/doc/DocOptions.h"
#include "entryview/document/CKvDictDocumentI.h"

#include <string>

class CKvDictDocument : public CKvDocument, public CKvDictDocumentI {
public:
    // Longest headword GetHeadwordAlloc writes, in characters with the terminator.
    static constexpr INT kHeadwordAllocSize = 512;
    // The default view width of entry formatting at start and after a set opens.
    static constexpr INT kDefaultViewWidth = 2;

    // Becomes the current CKvDictDocumentI; the copy and paste shell hooks reach it.
    CKvDictDocument();
    // Uninstalls itself as the current document and removes its shell hooks.
    ~CKvDictDocument() override;

    static CKvDictDocument* GetCurrentDictDocument();

    // ---- CKvDictDocumentI ----
    void AlphaPrev(CKvBaseEntryWnd* window) override;
    void AlphaNext(CKvBaseEntryWnd* window) override;
    INT LookupWord(const WCHAR* word, INT hitKind, INT addToHistory, INT show, INT reserved,
        INT mode, INT reservedSecond, INT reservedThird) override;
    // The headword of entry `index` (an entry id).
    INT GetHeadword(WCHAR* buffer, INT size, INT index) override;
    INT GetEntryText(WCHAR* buffer, INT size, EntryId id, INT width, INT flags) override;
    bool HasSound(EntryId id) override;
    INT GetSlotTableIndex() const override;
    void SetSearchFlag(BYTE flag) override;
    void DrawEntry(
        EntryId id, CKvBaseEntryWnd* window, INT view, bool addHistory, bool noPlay) override;
    INT SetLookupDirection(INT direction) override;
    bool GetVolumeRange(INT* low, INT* high) override;
    bool GetVolumeOut(INT* volume) override;
    bool SetVolumeOut(INT volume) override;
    void Copy(CKvBaseEntryWnd* window) override;
    void Paste() override;
    void Save(CKvBaseEntryWnd* window, CKvContainer* parent) override;
    INT GetEntryHead(WCHAR* buffer, INT size, INT index) override;
    void PlayEntrySound(CKvBaseEntryWnd* window, INT soundId, INT flags) override;
    void StopEntrySound() override;
    // The recorder command for recording number `index` (see RecordCommand).
    void Record(CKvBaseEntryWnd* window, INT command, INT index) override;
    // "OptFind" and "OptFull" read as option letters into the search state; only while open.
    void LoadSearchOptions() override;
    void HistoryPrev(CKvBaseEntryWnd* window) override;
    void HistoryNext(CKvBaseEntryWnd* window) override;

    // The headword of entry `index` in a new text of kHeadwordAllocSize characters (KvFree)
    // stored in *text; returns the engine's result.
    INT GetHeadwordAlloc(WCHAR** text, INT index);
    // The entry text as the system's 8-bit text (UTF-8), cut to `size` bytes whole characters.
    INT GetEntryTextNarrow(char* buffer, INT size, EntryId id, INT width, INT flags);
    // Recorder: 0 closes, opens and (when opening gave 0) records; 1 stops; 2 replays. Any other
    // command does nothing and answers command - 2. Answers the player's last result.
    INT RecordCommand(INT command, INT device);
    // The lookup direction: 0 without a dictionary in the active slot or for a special current
    // entry, else the context's direction. Toggling answers -1 when not open and keeps a
    // dictionary whose two languages are the same.
    INT GetDirection() const;
    INT ToggleDirection();

    bool IsOpen() const { return m_open; }
    DocOptions& GetOptions() { return m_options; }
    const DocOptions& GetOptions() const { return m_options; }
    EntryId GetLastSoundEntry() const { return m_lastSoundEntry; }
    BYTE GetSearchFlag() const { return m_searchFlag; }
    INT GetDefaultViewWidth() const { return m_defaultViewWidth; }
    void SetDefaultViewWidth(INT width) { m_defaultViewWidth = width; }

protected:
    void SetOpen(bool open) { m_open = open; }
    void SetLastSoundEntry(EntryId id) { m_lastSoundEntry = id; }
    // The active slot's dictionary, for the current entry: false without an open set, without a
    // dictionary in the slot, or for a special current entry.
    bool HasCurrentDictionary() const;

private:
    DocOptions m_options;
    EntryId m_lastSoundEntry = 0;
    bool m_open = false;
    BYTE m_searchFlag = 0;
    INT m_defaultViewWidth = kDefaultViewWidth;
};
