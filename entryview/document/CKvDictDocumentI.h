#pragma once
// The dictionary document as the entry display sees it. The document itself lives in the
// application, above this layer; it derives from this interface and installs itself as the
// current document, through which entry windows, entry records and the skin's operations reach
// it. Nothing else stands for the document below the application.

#include "platform/base/WinTypes.h"

#include <cstdint>

class CKvBaseEntryWnd;
class CKvContainer;

// An entry: slot in bits 24-30, direction in bit 31, special entry in bit 23, entry number in
// bits 0-22. 0 is no entry.
using EntryId = std::uint32_t;

class CKvDictDocumentI {
public:
    virtual ~CKvDictDocumentI() = default;

    // The program's document, or nullptr while there is none. Installing does not pass
    // ownership; the document uninstalls itself (SetCurrent(nullptr)) before it goes.
    static CKvDictDocumentI* GetCurrent();
    static void SetCurrent(CKvDictDocumentI* document);

    // Shows the alphabetically previous or next entry in the entry window.
    virtual void AlphaPrev(CKvBaseEntryWnd* window) = 0;
    virtual void AlphaNext(CKvBaseEntryWnd* window) = 0;
    // Looks a word up as a new search, added to the history and shown: the word, the kind of the
    // hit that gave it (5 or 6 for a word of an entry), whether to add it to the history, whether
    // to show the first result, a value kept for the caller, the search mode (0: as typed), and
    // two values kept for the caller. Returns the number of results, 0 when none.
    virtual INT LookupWord(const WCHAR* word, INT hitKind, INT addToHistory, INT show,
        INT reserved, INT mode, INT reservedSecond, INT reservedThird)
        = 0;
    // The skin's lookup ("Translate"): the word looked up as LookupWord does it with the skin's
    // numbers, the list component that follows the word and the component the entry is shown in
    // (either nullptr: the document's own). A document without its own answer looks the word up
    // through LookupWord and leaves the two components alone.
    virtual INT TranslateWord(const WCHAR* word, CKvContainer* list, CKvContainer* output,
        INT fromDict, INT toDict, INT indexToShow, INT langId, INT homograph)
    {
        (void)list;
        (void)output;
        return LookupWord(word, fromDict, toDict, indexToShow, langId, homograph, 1, 1);
    }
    // The headword of entry `index` into the caller's buffer of `size` characters, terminated.
    // Returns the engine's result (the slot's tag; 0 when the entry names nothing).
    virtual INT GetHeadword(WCHAR* buffer, INT size, INT index) = 0;
    // The entry formatted into entry mark-up in the caller's buffer of `size` characters,
    // terminated: an ordinary entry for display with the given width (all ones: the current
    // default view width) and flags, a special entry (bit 23) as its special text. Returns the
    // length written.
    virtual INT GetEntryText(WCHAR* buffer, INT size, EntryId id, INT width, INT flags) = 0;
    // Whether the entry has a sound to play.
    virtual bool HasSound(EntryId id) = 0;
    // The engine's set (slot table) the document's search state uses; -1 while none is open.
    virtual INT GetSlotTableIndex() const = 0;

    // ---- What the skin's core operations ask of the document ----
    // Stores the byte as the search state's search flag; the skin's lookup sets 0 before and 1
    // after its lookup.
    virtual void SetSearchFlag(BYTE flag) = 0;
    // Shows the entry in the entry window in the view (-1: the window's own), adding it to the
    // history when asked and leaving its sound unplayed with noPlay.
    virtual void DrawEntry(EntryId id, CKvBaseEntryWnd* window, INT view, bool addHistory,
        bool noPlay)
        = 0;
    // Makes direction 0 or 1 the lookup direction of the active dictionary; returns the direction
    // before, -1 when no dictionary is open.
    virtual INT SetLookupDirection(INT direction) = 0;
    // The volume of the document's sound object; false, leaving the outputs alone, when the
    // document has no sound object.
    virtual bool GetVolumeRange(INT* low, INT* high) = 0;
    virtual bool GetVolumeOut(INT* volume) = 0;
    virtual bool SetVolumeOut(INT volume) = 0;

    // ---- What the skin's action library asks of the document ----
    // Copies the entry shown in the window (nullptr: the default entry window); the dictionary
    // document fires "onAppCopy".
    virtual void Copy(CKvBaseEntryWnd* window) = 0;
    // Puts the clipboard's text into the variable "clipboard", then fires "onAppPaste".
    virtual void Paste() = 0;
    // The save operation: the entry window and the parent component (either may be nullptr).
    virtual void Save(CKvBaseEntryWnd* window, CKvContainer* parent) = 0;
    // The head text of list item `index` into the caller's buffer of `size` characters,
    // terminated. Returns the length written, 0 when there is none.
    virtual INT GetEntryHead(WCHAR* buffer, INT size, INT index) = 0;
    // Plays the sound `soundId` of the entry shown in the window (nullptr: the default window).
    virtual void PlayEntrySound(CKvBaseEntryWnd* window, INT soundId, INT flags) = 0;
    // Stops the sound being played.
    virtual void StopEntrySound() = 0;
    // A recorder command (record, stop, play, ...) for the window's entry and index.
    virtual void Record(CKvBaseEntryWnd* window, INT command, INT index) = 0;
    // Reads the search options ("OptFind", "OptFull") into the search state again.
    virtual void LoadSearchOptions() = 0;
    // Steps back or forward through the lookup history in the window.
    virtual void HistoryPrev(CKvBaseEntryWnd* window) = 0;
    virtual void HistoryNext(CKvBaseEntryWnd* window) = 0;
};
