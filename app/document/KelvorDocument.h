#pragma once
// The dictionary document of the product family: loads and saves the settings (the skin's
// "pdkInit" entries, the registry under the skin's key), the option letter sets, opens and closes
// the dictionary set and installs its media for "mbx" and "wbx" URLs, shows entries in entry
// windows, plays an entry's sound, copies, steps alphabetically, and reads the pictures and user
// items the script actions and the application ask for. The application's document derives from
// it and overrides its virtual operations.

#include "app/document/DictDocument.h"
#include "engine/doc/SettingsTable.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CKvBaseEntry;
class CKvBufferedImage;
class CKvListExt;
struct SndBuffer;

// The caption of the message that tells of user dictionaries that could not be saved at close.
inline constexpr char16_t kUnsavedCaption[] = u"Pandrik";

// A "pdkInit" entry of the skin configuration: "<setting name>,<index>,<value>".
struct PdkInitEntry {
    std::string name; // engine text, at most kPdkInitNameMax bytes
    int index = 0;
    std::string value;
};
inline constexpr std::size_t kPdkInitNameMax = 510;
// Parses an entry's text; false (nothing set) for an empty name.
bool ParsePdkInitEntry(const char* text, PdkInitEntry& entry);

// The application's own rows of the settings table (group 0), which the main program adds to the
// engine's rows when it makes the table: "ActKeyb", "OptAuto", "OptView", "OptFXanag",
// "OptFXfull", "OptFXwild", "HistXanag", "HistXfull", "HistXwild", "WinSplit".
std::span<const ConfigRow> ApplicationSettingRows();

class CKvKelvorDocument : public CKvDictDocument {
public:
    static constexpr char kViewAlphabet[] = "MTNSEORIHFKA";
    static constexpr char kAutoAlphabet[] = "PCEKA";
    static constexpr std::uint32_t kAutoPlaySound = 0x1; // "P"
    // "S" of "OptView": a lookup finds out whether the word occurs in the text of entries and
    // offers those entries beside the entry shown (the full-text results).
    static constexpr std::uint32_t kViewFullTextResults = 0x08;
    static constexpr std::uint32_t kRelationsStar = 0x1000; // "*" of "OptRels"
    // The registry key without "application/reg_key" in the skin (the lookup server's too).
    static constexpr char16_t kDefaultRegKey[] = u"SOFTWARE\\Kelvor\\Pandrik\\5.0";
    // Media items above this many bytes are refused (pictures and sounds).
    static constexpr std::size_t kMediaItemMax = 16u << 20;
    // Copy puts at most this many characters of each form on the clipboard.
    static constexpr INT kCopyMax = 260;
    static constexpr int kAlphaStepsBack = -63;
    static constexpr int kAlphaStepsForward = 64;
    static constexpr std::size_t kNumberedListMax = 32768;

    // The document base's construction; this layer's current pointer set; the History and Alpha
    // actions registered on the installed script interface.
    CKvKelvorDocument();
    ~CKvKelvorDocument() override;

    static CKvKelvorDocument* GetCurrentKelvorDocument();

    // ---- CKvDocument ----
    // Writes the changed settings (always) and, with a set open, the options first, then closes
    // the set; the settings table is freed.
    void CloseDocument() override;
    // "pdkInit" entries, then HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER under the skin's key.
    void LoadSettings() override;
    // Without a window "onAppCopy"; else the window's selection (at most kCopyMax characters of
    // each form) on the clipboard.
    void Copy(CKvBaseEntryWnd* window) override;

    // ---- CKvDictDocumentI ----
    void AlphaPrev(CKvBaseEntryWnd* window) override;
    void AlphaNext(CKvBaseEntryWnd* window) override;
    // ShowEntry with flags 10 (unless noPlay) or 8, the view as index; nothing without a window.
    void DrawEntry(
        EntryId id, CKvBaseEntryWnd* window, INT view, bool addHistory, bool noPlay) override;
    // Reads the entry's sound item whole (refused above kMediaItemMax), opens and plays it;
    // soundId -1 is the current entry. "onPlayingFinished" follows at its end.
    void PlayEntrySound(CKvBaseEntryWnd* window, INT soundId, INT flags) override;
    void HistoryPrev(CKvBaseEntryWnd* window) override;
    void HistoryNext(CKvBaseEntryWnd* window) override;

    // ---- This layer ----
    // The flags DrawEntry uses: 10 with sound, 8 without.
    static INT DrawFlags(bool withSound) { return withSound ? 10 : 8; }
    // The start-up operation: with loadSettings the table is made (group mask 15) and the
    // settings loaded; with loadOptions the option sets are read and the set opened. Returns 1.
    virtual INT LoadOptions(INT loadOptions, INT loadSettings, INT reserved, INT reservedSecond);
    // Opens the set of the options; on success installs its media on the skin loader. True when a
    // set is open.
    virtual bool OpenDocument();
    // Writes the changed settings under the key and frees the table.
    virtual void SaveSettings();
    // The options as letters, "OptView", "OptAuto", then the changed settings under the key.
    virtual void SaveOptions();
    // Looks the word up with the options (DocLookupWord: the input mode, the position in the
    // word for the modes that take one); returns the number of results. The word becomes the
    // last word.
    virtual INT FindWord(const WCHAR* word, INT mode, INT position, INT reserved);
    INT FindWordSimple(const WCHAR* word, INT mode) { return FindWord(word, mode, 0, 0); }
    // The first result for the word formatted through the quick view into the buffer; the found
    // entry in *entry. Answers value when something was found, else 0.
    virtual INT QuickView(
        const WCHAR* word, INT kind, INT value, WCHAR* buffer, INT size, EntryId* entry);
    // Shows the entry in the window (nullptr: the default window): flags bit 8 with "P" plays
    // its sound; index -1 is the window's current view.
    virtual void ShowEntry(EntryId id, INT flags, INT index, CKvBaseEntryWnd* window);
    // The entry (0: the related entries of the current entry) into the window's text, view 2.
    virtual void ShowRelations(CKvBaseEntryWnd* window, EntryId id);
    // User items of the '+' dictionaries.
    // A new item of the first '+' dictionary of the current direction; 0 when there is none.
    virtual EntryId AddUserItem();
    // Stores a user item's texts (field letters, the field texts each ended by a zero, lines of
    // extra texts) and, when the headword is not empty, renames it. The texts stay UTF-16 until
    // the engine stores them through its own tables. False when the item cannot be stored.
    virtual bool StoreUserItem(EntryId id, const WCHAR* headword, const char* letters,
        const std::u16string& fieldTexts, const std::u16string& lines);
    // Marks the item deleted (one change of its dictionary); its texts stay until it is saved.
    virtual bool MarkUserItem(EntryId id);
    // Stores the item without letters and lines, which deletes it.
    virtual bool DeleteUserItem(EntryId id);
    // Saves the '+' dictionaries of both directions; answers the direction.
    virtual INT SaveUserDictionaries();
    // The live user items of `slot` as a numbered list (at most kNumberedListMax).
    virtual void FillNumberedList(CKvListExt* list, INT slot);
    // The language code of the direction into the buffer; nullptr for a nullptr buffer.
    virtual WCHAR* GetSourceLanguage(WCHAR* buffer, INT size, INT direction);
    // A new picture of kind 2-6 by name; nullptr when it cannot be read whole or decoded.
    virtual std::unique_ptr<CKvBufferedImage> GetEntryImage(
        CKvBaseEntry* record, INT kind, const WCHAR* name, INT value);
    // Called when playback ends; the base's steps.
    void OnPlayingFinished() override;

    // The registry key the settings use: the skin's "application/reg_key", else kDefaultRegKey.
    std::u16string GetRegistryKey() const;
    // Applies one "pdkInit" entry text to the settings table; false when it names nothing.
    static bool ApplyPdkInitEntry(const char* text);

    std::uint32_t GetViewOptions() const { return m_viewOptions; }
    std::uint32_t GetAutoOptions() const { return m_autoOptions; }
    void SetViewOptions(std::uint32_t mask) { m_viewOptions = mask; }
    void SetAutoOptions(std::uint32_t mask) { m_autoOptions = mask; }
    bool GetRelationsFlag() const { return m_relationsFlag; }
    bool WasEntryShown() const { return m_entryShown; }
    CKvBaseEntryWnd* GetDefaultEntryWindow() const { return m_defaultWindow; }
    void SetDefaultEntryWindow(CKvBaseEntryWnd* window) { m_defaultWindow = window; }
    std::uint32_t GetDisplayFlags() const { return m_displayFlags; }
    const std::u16string& GetLastWord() const { return m_lastWord; }
    const std::u16string& GetLastHeadword() const { return m_lastHeadword; }
    // The alphabetical step counter of the active dictionary's forward and backward moves.
    int GetAlphaSteps() const { return m_alphaSteps; }
    // The item read last for a sound (kept until the player is closed).
    std::size_t GetSoundLength() const { return m_sound.size(); }

protected:
    // Reads a media item whole: its bytes and kind, or false when it is missing, empty or above
    // kMediaItemMax.
    bool ReadMediaItem(EntryId id, const char* name, std::uint32_t number, int source,
        std::vector<std::uint8_t>& bytes, int& kind);
    void SetRelationsFlag(bool flag) { m_relationsFlag = flag; }
    // The number of the entry's sound item (its first sound id); 0 when it has none.
    std::uint32_t EntrySoundNumber(EntryId id);
    std::u16string m_lastWord;
    std::u16string m_lastHeadword;

private:
    void AlphaStep(CKvBaseEntryWnd* window, int step);
    void BeginWait();
    void EndWait();

    std::uint32_t m_viewOptions = 0;
    std::uint32_t m_autoOptions = 0;
    bool m_relationsFlag = false;
    bool m_entryShown = false;
    std::uint32_t m_displayFlags = 0;
    int m_alphaSteps = 0;
    int m_installedSet = -1;
    INT m_waitCount = 0;
    CKvBaseEntryWnd* m_defaultWindow = nullptr; // borrowed
    std::vector<std::uint8_t> m_sound; // the sound played, alive until the player closes
    std::unique_ptr<SndBuffer> m_soundBuffer;
};
