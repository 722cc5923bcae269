/*
 * Connects the dictionary engine to the entry windows: it loads and saves settings, opens and
 * closes the set of dictionaries, finds, shows and plays entries, edits user items and fetches
 * pictures. LoadOptions starts things off with the settings, then the option flags, then
 * OpenDocument; CloseDocument writes options and user data before it lets the set go. The methods
 * share the DictContext inside GetOptions(), whose currentEntry is set by ShowEntry and read again
 * for relations, sounds and pictures. The player works on bytes owned by m_sound, so it has to be
 * closed before they change.
 */
#include "app/document/KelvorDocument.h"

#include "app/document/Histories.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocFormat.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/HitDisplay.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/doc/MediaAccess.h"
#include "engine/doc/OptionLetters.h"
#include "engine/doc/SettingsRegistry.h"
#include "engine/doc/UserItems.h"
#include "engine/files/EntryRecord.h"
#include "engine/text/EngineText.h"
#include "engine/user/UserDictionary.h"
#include "entryview/record/CKvBaseEntry.h"
#include "entryview/view/CKvBaseEntryView.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvConfigFile.h"
#include "framework/base/CKvDictMediaSet.h"
#include "framework/base/CKvDirMBXLoader.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/system/Clipboard.h"
#include "platform/fs/FileApi.h"
#include "platform/reg/Registry.h"
#include "platform/sound/Sonvel.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvDocActions.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/models/CKvNumListDataItem.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

namespace {

// Each constructor sets this, so the newest document is the current one; a destructor clears it
// only while it still names that same document.
CKvKelvorDocument* g_currentKelvorDocument = nullptr;

// Also handed on as a plain pointer through data(), which works because the view covers a whole
// zero-terminated literal.
constexpr std::u16string_view kPdkInitSection = u"pdkInit";
// A whole "pdkInit" entry as engine text: the name, the index and the value, each bounded.
constexpr std::size_t kPdkInitEntryMax = 2048;
// Registry values are read at most this long; a value given by a skin is bounded the same way.
constexpr std::size_t kSettingValueMax = 511;
// A registry key path, in UTF-16 units.
constexpr std::size_t kRegistryKeyMax = 255;
// Sound ids of an entry carry the item's number in their low decimal digits.
constexpr std::uint32_t kSoundNumberModulus = 10000000;

const ConfigRow kApplicationRows[] = {
    {0, "ActKeyb", ""},
    {0, "OptAuto", ""},
    {0, "OptView", "TNSRMHFA"},
    {0, "OptFXanag", ""},
    {0, "OptFXfull", ""},
    {0, "OptFXwild", ""},
    {0, "HistXanag", ""},
    {0, "HistXfull", ""},
    {0, "HistXwild", ""},
    {0, "WinSplit", ""},
};

// Strips spaces and tabs only, so a line break stays and makes ParseDecimal fail. The result is a
// view into the caller's text and must not outlive it.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A decimal number of at most 16 digits in the text; the value when it is one.
bool ParseDecimal(std::string_view text, std::uint32_t& value)
{
    text = Trimmed(text);
    if (text.empty() || text.size() > 16)
        return false;
    // The whole text must be used up and the number must fit 32 bits, which the digit limit alone
    // does not ensure. "-1" is refused, as the type is unsigned. "12a" is refused too, but value
    // has then already become 12, so callers may use it only after true.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The message on user dictionaries whose changes could not be saved: each file, and where its
// changes are, or that they are nowhere.
std::u16string UnsavedUserFilesText(const std::vector<DocUnsavedUserFile>& unsaved)
{
    std::u16string text = u"Changes to your own dictionaries could not be saved.";
    // Set once at least one copy exists; the closing advice about putting a kept file back makes
    // sense only then.
    bool kept = false;
    for (const DocUnsavedUserFile& file : unsaved) {
        text += u"\n\n" + file.file + u"\n";
        if (file.copy.empty()) {
            text += u"The changes could not be kept anywhere else.";
        } else {
            text += u"The dictionary with the changes is kept in:\n" + file.copy;
            kept = true;
        }
    }
    if (kept)
        text += u"\n\nPut the kept file in place of the dictionary's own file once its folder "
                u"can be written to again.";
    return text;
}

// Saves the open set's user dictionaries before the set goes: changes that cannot be written
// to their own files are kept in a copy, and the user is told which and where.
void SaveUserDataBeforeClosing(DocOptions& options)
{
    // Has to run while the set is still open, as the dictionaries are reached through its options.
    // Both callers therefore come here before DocCloseDictionaries or DocOpenDictionaries.
    const std::vector<DocUnsavedUserFile> unsaved
        = DocSaveUserDictionaries(options, DocKeepFolders());
    if (unsaved.empty())
        return;
    CKvAppSI* script = CKvAppSI::Get();
    // Without a script object or main frame the message box simply has no owner window.
    CKvFrame* frame = script ? dynamic_cast<CKvFrame*>(script->GetMainObject()) : nullptr;
    MessageBoxW(frame ? frame->GetSafeHwnd() : nullptr, UnsavedUserFilesText(unsaved).c_str(),
        kUnsavedCaption, MB_OK | MB_ICONWARNING);
}

// The entry window that shows the record, when the record belongs to one.
CKvBaseEntryWnd* WindowOfRecord(CKvBaseEntry* record)
{
    // Each link may be missing, or the owner may be of another type; the result is then null and
    // GetEntryImage falls back to the current entry.
    auto* view = record ? dynamic_cast<CKvBaseEntryView*>(record->GetOwner()) : nullptr;
    CKvEntryViewOwnerI* owner = view ? view->GetEntryWindow() : nullptr;
    return owner ? owner->GetViewOwnerWindow() : nullptr;
}

} // namespace

bool ParsePdkInitEntry(const char* text, PdkInitEntry& entry)
{
    entry = PdkInitEntry {};
    const std::string_view all(text ? text : "");
    // Null text is handled as empty text: the entry is left reset and the result is false.
    const std::size_t firstComma = all.find(',');
    entry.name = TextCutWhole(std::string(all.substr(0, firstComma)), kPdkInitNameMax);
    if (entry.name.empty())
        return false;
    if (firstComma == std::string_view::npos)
        return true;
    const std::string_view rest = all.substr(firstComma + 1);
    // Only the first two commas split the text, so a value keeps its own commas and spaces:
    // "HistXfull,0,a, b" has the value "a, b".
    const std::size_t secondComma = rest.find(',');
    std::uint32_t index = 0;
    // An empty index keeps the default, so "OptView,,TNS" means row 0. Text that is no number, or
    // a number past the last row, gives -1: "OptView,x,TNS" still parses, and it is
    // ApplyPdkInitEntry that refuses it.
    if (ParseDecimal(rest.substr(0, secondComma), index) && index < std::uint32_t(kConfigListRows))
        entry.index = int(index);
    else if (!Trimmed(rest.substr(0, secondComma)).empty())
        entry.index = -1; // names no row
    if (secondComma != std::string_view::npos)
        entry.value = TextCutWhole(std::string(rest.substr(secondComma + 1)), kSettingValueMax);
    return true;
}

std::span<const ConfigRow> ApplicationSettingRows()
{
    return kApplicationRows;
}

CKvKelvorDocument::CKvKelvorDocument()
{
    g_currentKelvorDocument = this;
    if (CKvAppSI* script = CKvAppSI::Get())
        RegisterHistoryAlphaActions(*script);
}

CKvKelvorDocument::~CKvKelvorDocument()
{
    // The player may still hold the sound: it is stopped and closed before the bytes go.
    if (Sonvel* player = GetPlayer()) {
        if (IsPlaying())
            player->Stop();
        if (m_soundBuffer)
            player->Close();
    }
    SetPlaying(false);
    if (m_installedSet >= 0)
        CKvDictMediaSet::Uninstall(m_installedSet);
    if (g_currentKelvorDocument == this)
        g_currentKelvorDocument = nullptr;
}

CKvKelvorDocument* CKvKelvorDocument::GetCurrentKelvorDocument()
{
    return g_currentKelvorDocument;
}

std::u16string CKvKelvorDocument::GetRegistryKey() const
{
    // A non-empty key from the configuration file wins over the default. Loading and saving both
    // ask here, so they work on the same registry key.
    if (const CKvConfigFile* config = GetConfigFile()) {
        const KvWideText key(config->DupString(u"application", u"reg_key"));
        if (key && key.get()[0])
            return std::u16string(std::u16string_view(key.get()).substr(0, kRegistryKeyMax));
    }
    return kDefaultRegKey;
}

bool CKvKelvorDocument::ApplyPdkInitEntry(const char* text)
{
    PdkInitEntry entry;
    // An entry can change a row the table already has; a name or index without a row leaves the
    // table as it was.
    if (!ParsePdkInitEntry(text, entry) || entry.index < 0
        || !DocConfigFindRow(entry.name.c_str(), entry.index))
        return false;
    DocConfigSet(entry.name.c_str(), entry.index, entry.value.c_str());
    return true;
}

void CKvKelvorDocument::LoadSettings()
{
    if (!DocConfigExists())
        return;
    if (CKvConfigFile* config = GetConfigFile()) {
        // Names are collected first: reading a value does not move the store's one cursor, but
        // a setting's change may reach scripts that enumerate.
        std::vector<std::u16string> names;
        config->StartEnumeration(true);
        const WCHAR* key = nullptr;
        const char* value = nullptr;
        for (config->NextInSection(kPdkInitSection.data(), &key, &value); key;
             config->NextInSection(kPdkInitSection.data(), &key, &value)) {
            // The enumerated key is the section name, one separator and the entry's name, so the
            // first 8 units are dropped to get the name that DupString takes.
            const std::u16string_view name
                = std::u16string_view(key).substr(kPdkInitSection.size() + 1);
            if (!name.empty())
                names.emplace_back(name);
        }
        for (const std::u16string& name : names) {
            const KvWideText text(config->DupString(kPdkInitSection.data(), name.c_str()));
            if (text)
                ApplyPdkInitEntry(EngineTextFromWide(text.get(), kPdkInitEntryMax).c_str());
        }
    }
    // HKEY_LOCAL_MACHINE, then HKEY_CURRENT_USER; "DirWbx" merged in memory only.
    const std::u16string key = GetRegistryKey();
    // Comes after the "pdkInit" entries, so where both give the same row, the value loaded from
    // the registry is the one that stays.
    DocConfigLoadMachineAndUser(key.c_str(), true);
}

void CKvKelvorDocument::SaveSettings()
{
    if (!DocConfigExists())
        return;
    const std::u16string key = GetRegistryKey();
    DocConfigSaveRegistry(HKEY_CURRENT_USER, key.c_str(), true);
    // The table is gone after this, so this is for the end of its use. SaveOptions writes to the
    // same key but keeps the table, and can be called while the program goes on.
    DocConfigFree();
}

void CKvKelvorDocument::SaveOptions()
{
    if (!DocConfigExists())
        return;
    if (IsOpen())
        OptSaveSettings(GetOptions());
    OptSetFlagsWhenChanged("OptView", kViewAlphabet, m_viewOptions);
    OptSetFlagsWhenChanged("OptAuto", kAutoAlphabet, m_autoOptions);
    const std::u16string key = GetRegistryKey();
    DocConfigSaveRegistry(HKEY_CURRENT_USER, key.c_str(), true);
}

void CKvKelvorDocument::CloseDocument()
{
    if (!IsOpen()) {
        // What changed while no set was open is written too; what a failed open left of the
        // engine's set list is closed.
        SaveSettings();
        DocCloseDictionaries(GetOptions());
        return;
    }
    // The options must reach the table before SaveSettings, which writes it to the registry and
    // then frees it.
    if (DocConfigExists()) {
        OptSaveSettings(GetOptions());
        OptSetFlagsWhenChanged("OptView", kViewAlphabet, m_viewOptions);
        OptSetFlagsWhenChanged("OptAuto", kAutoAlphabet, m_autoOptions);
    }
    SaveSettings();
    SaveUserDataBeforeClosing(GetOptions());
    StopEntrySound();
    // The order matters: m_soundBuffer holds a pointer into m_sound, so the player lets go of the
    // buffer before the bytes are cleared.
    if (Sonvel* player = GetPlayer(); player && m_soundBuffer)
        player->Close();
    SetPlaying(false);
    m_sound.clear();
    // The media set reads from the open dictionaries, so it is taken out before they are closed.
    // An index of -1 means that none is installed, which keeps the destructor from doing this
    // again.
    if (m_installedSet >= 0) {
        CKvDictMediaSet::Uninstall(m_installedSet);
        m_installedSet = -1;
    }
    DocCloseDictionaries(GetOptions());
    SetOpen(false);
}

INT CKvKelvorDocument::LoadOptions(INT loadOptions, INT loadSettings, INT, INT)
{
    if (loadSettings) {
        SetDefaultViewWidth(kDefaultViewWidth);
        const CKvAppSI* script = CKvAppSI::Get();
        DocConfigCreate(15, {}, script ? script->GetProgramPath() : std::u16string());
        LoadSettings();
    }
    // This part reads the settings table, so either loadSettings is given too or an earlier call
    // has created the table.
    if (loadOptions) {
        m_viewOptions = OptGetFlags("OptView", kViewAlphabet);
        m_autoOptions = OptGetFlags("OptAuto", kAutoAlphabet);
        OptLoadSettings(GetOptions());
        m_relationsFlag = (GetOptions().relationsMask & kRelationsStar) != 0;
        OpenDocument();
    }
    // Also 1 when the dictionaries could not be opened; IsOpen() tells that.
    return 1;
}

void CKvKelvorDocument::BeginWait()
{
    // Calls may nest, and each one needs its own EndWait, which gives the frame one false for each
    // true.
    ++m_waitCount;
    CKvAppSI* script = CKvAppSI::Get();
    if (auto* frame = script ? dynamic_cast<CKvFrame*>(script->GetMainObject()) : nullptr)
        frame->SetWaitCursor(true);
}

void CKvKelvorDocument::EndWait()
{
    // A surplus EndWait is ignored, so the count does not drop below zero and the frame gets no
    // unmatched call.
    if (m_waitCount == 0)
        return;
    --m_waitCount;
    CKvAppSI* script = CKvAppSI::Get();
    if (auto* frame = script ? dynamic_cast<CKvFrame*>(script->GetMainObject()) : nullptr)
        frame->SetWaitCursor(false);
}

bool CKvKelvorDocument::OpenDocument()
{
    BeginWait();
    m_lastWord.clear();
    m_lastHeadword.clear();
    SetDefaultViewWidth(kDefaultViewWidth);
    // Done first, because the number names a place among the open sets and the set behind it is
    // about to be replaced.
    if (m_installedSet >= 0) {
        CKvDictMediaSet::Uninstall(m_installedSet);
        m_installedSet = -1;
    }
    DocOptions& options = GetOptions();
    // An open that failed left the engine's set list open with what it found then; it is
    // closed so that this open looks at the folders again. An open set is replaced: its user
    // data is saved first.
    if (!IsOpen())
        DocCloseDictionaries(options);
    else
        SaveUserDataBeforeClosing(GetOptions());
    // Without a settings table no open is tried, and the document ends up closed.
    const bool opened = DocConfigExists() && DocOpenDictionaries(options, nullptr, nullptr);
    SetOpen(opened);
    m_displayFlags = 0;
    if (opened) {
        // The capabilities of the loaded and the checked dictionaries are joined, so a flag is set
        // when either group has it. After a failed open the flags stay 0.
        if (const DictionarySet* set = DictGetSet(options.context.setIndex))
            m_displayFlags = set->flags[kFlagGroupLoaded][kFlagWordCapabilities]
                | set->flags[kFlagGroupChecked][kFlagWordCapabilities] | 0x1000;
        // The set's pictures and sounds become readable through "mbx" and "wbx" URLs.
        CKvAppSI* script = CKvAppSI::Get();
        // Without such a loader the dictionaries still open; m_installedSet stays -1, so nothing
        // is uninstalled later.
        auto* loader = script ? dynamic_cast<CKvDirMBXLoader*>(script->GetSkinLoader()) : nullptr;
        if (loader && CKvDictMediaSet::Install(options.context.setIndex, *loader))
            m_installedSet = options.context.setIndex;
    }
    EndWait();
    return opened;
}

INT CKvKelvorDocument::FindWord(const WCHAR* word, INT mode, INT position, INT)
{
    if (!IsOpen() || !word)
        return 0;
    // Remembered before the search, so a word that is not found is kept as well.
    m_lastWord = word;
    int direction = 0;
    const int found
        = DocLookupWord(GetOptions(), word, std::size_t(std::max(position, 0)), mode, &direction);
    // A negative result becomes 0, the same answer as for a closed document or a null word.
    return std::max(found, 0);
}

INT CKvKelvorDocument::QuickView(
    const WCHAR* word, INT, INT value, WCHAR* buffer, INT size, EntryId* entry)
{
    // Cleared before the first return, so a failed lookup does not leave the caller with the id of
    // an earlier one.
    if (entry)
        *entry = 0;
    if (!buffer || size < 1)
        return 0;
    buffer[0] = 0;
    if (!IsOpen() || !word)
        return 0;
    DictContext& context = GetOptions().context;
    const std::size_t length
        = EntrLookupAndFormat(context, word, std::span<char16_t>(buffer, std::size_t(size)), false);
    buffer[size - 1] = 0;
    if (length == 0)
        return 0;
    // The lookup above leaves the id it found in lastId; it has to be read before another lookup
    // on this context.
    if (entry)
        *entry = context.lastId;
    // Success hands back the caller's own value, so a caller that passes 0 cannot tell success
    // from failure by the result.
    return value;
}

void CKvKelvorDocument::ShowEntry(EntryId id, INT flags, INT index, CKvBaseEntryWnd* window)
{
    if (!window)
        window = m_defaultWindow;
    if (!window)
        return;
    if (index == -1)
        index = window->GetCurrentView();
    DictContext& context = GetOptions().context;
    // Set before the window is told to display, since the window asks for the entry's text during
    // DisplayEntry, and the automatic sound below plays the current entry.
    context.currentEntry = id;
    // Only the alphabetical steps count; any other entry shown starts the count anew.
    if (flags != 13)
        m_alphaSteps = 0;
    SetSoundOwner(0);
    m_entryShown = true;
    std::array<WCHAR, CKvBaseEntryWnd::kHeadwordCapacity> headword {};
    GetHeadword(headword.data(), INT(headword.size()), INT(id));
    m_lastHeadword = headword.data();
    window->SetEntryWord(headword.data());
    // The window takes the new id (its "EntryWndNewIndex"), asks for the entry's text and shows it.
    window->DisplayEntry(id, index);
    // AlphaStep's flags of 13 are 8 + 4 + 1, so stepping through the alphabet plays sounds too
    // when the option is on.
    if ((flags & 0x8) && (m_autoOptions & kAutoPlaySound))
        PlayEntrySound(window, -1, 0);
}

void CKvKelvorDocument::DrawEntry(EntryId id, CKvBaseEntryWnd* window, INT view, bool, bool noPlay)
{
    if (!window)
        return;
    ShowEntry(id, DrawFlags(!noPlay), view, window);
}

void CKvKelvorDocument::ShowRelations(CKvBaseEntryWnd* window, EntryId id)
{
    if (!window || !IsOpen())
        return;
    DictContext& context = GetOptions().context;
    // At least one unit, so that text.size() - 1 below cannot wrap round when the window reports
    // no capacity.
    std::u16string text(std::size_t(std::max(window->GetTextCapacity(), 1)), u'\0');
    // A given id is formatted as an entry of its own; 0 asks for the relations of the current
    // entry.
    const std::size_t length = id ? EntrFormatById(context, id, text)
                                  : EntrFormatRelations(context, text, context.currentEntry, false);
    // One unit is held back for the terminator: with a capacity of 100, a reported length of 250
    // is cut to 99.
    text.resize(std::min(length, text.size() - 1));
    window->SetCurrentView(2);
    window->SetText(text.c_str(), true);
    window->ShowText();
}

void CKvKelvorDocument::Copy(CKvBaseEntryWnd* window)
{
    if (!window) {
        // With no window to copy from, the script decides what copying means.
        if (CKvAppSI* script = CKvAppSI::Get())
            script->FireEvent(u"onAppCopy", nullptr, false);
        return;
    }
    std::array<char, kCopyMax + 1> narrow {};
    std::array<WCHAR, kCopyMax + 1> wide {};
    window->Copy(
        nullptr, 0, narrow.data(), INT(narrow.size()), wide.data(), INT(wide.size()), false);
    // The last unit of both buffers is forced to zero, because SetClipboardText is given -1 and no
    // length.
    narrow.back() = 0;
    wide.back() = 0;
    SetClipboardText(narrow.data(), wide.data(), -1);
}

void CKvKelvorDocument::AlphaPrev(CKvBaseEntryWnd* window)
{
    AlphaStep(window, -1);
}

void CKvKelvorDocument::AlphaNext(CKvBaseEntryWnd* window)
{
    AlphaStep(window, 1);
}

void CKvKelvorDocument::AlphaStep(CKvBaseEntryWnd* window, int step)
{
    if (!window || !IsOpen())
        return;
    DictContext& context = GetOptions().context;
    DictionarySet* set = DictGetSet(context.setIndex);
    // The window's own entry comes first, as another window may have changed the context's current
    // entry since.
    const EntryId current
        = window->GetEntryIndex() ? window->GetEntryIndex() : context.currentEntry;
    const EntryIdParts parts = EntryIdDecode(current);
    const DictionarySlot* slot = EntryIdSlot(set, current);
    if (!slot || parts.special || parts.number == 0 || parts.number == kEntryDictionaryItself)
        return;
    bool moves = false;
    if (slot->kind == kSlotData) {
        // Entry numbers run from 1 to entryCount - 1: with a count of 100, 98 may go on to 99 and
        // 99 stays. The step counter also bounds how far one can go from the entry first shown, in
        // either direction.
        moves = step < 0 ? parts.number >= 2 && m_alphaSteps >= kAlphaStepsBack
                         : parts.number + 1 < slot->entryCount && m_alphaSteps < kAlphaStepsForward;
    } else if (slot->kind == kSlotUser && slot->user) {
        // User items are numbered up to and including ItemCount(): with 5 items, 4 may go on to 5.
        // The step counter plays no part here.
        moves = step < 0 ? parts.number >= 2 : parts.number < slot->user->ItemCount();
    }
    if (!moves)
        return;
    const int steps = m_alphaSteps + step;
    // Neighbours in a slot differ by 1 in their ids. The range tests above keep this from running
    // over into another slot's ids.
    const EntryId next = step < 0 ? current - 1 : current + 1;
    ShowEntry(next, 13, 30, window);
    // Counted only after the entry is shown, and only for data slots. The flags of 13 keep
    // ShowEntry from setting the count back to 0.
    if (slot->kind == kSlotData)
        m_alphaSteps = steps;
}

bool CKvKelvorDocument::ReadMediaItem(EntryId id, const char* name, std::uint32_t number,
    int source, std::vector<std::uint8_t>& bytes, int& kind)
{
    bytes.clear();
    kind = 0;
    DictContext& context = GetOptions().context;
    std::size_t length = 0;
    // The length first: the item is read whole or not at all.
    kind = DictReadMediaItem(context, id, name, number, {}, source, &length);
    // On failure bytes is empty, but kind can still be nonzero here, for an empty or oversized
    // item, so callers must go by the result.
    if (kind == 0 || length == 0 || length > kMediaItemMax)
        return false;
    bytes.resize(length);
    std::size_t read = 0;
    kind = DictReadMediaItem(context, id, name, number, bytes, source, &read);
    // A second read that gives another length than the first is thrown away, so no partly filled
    // item gets out.
    if (kind == 0 || read != length) {
        bytes.clear();
        return false;
    }
    return true;
}

void CKvKelvorDocument::PlayEntrySound(CKvBaseEntryWnd* window, INT soundId, INT)
{
    if (!window || !IsOpen())
        return;
    DictContext& context = GetOptions().context;
    // Despite its name, soundId is an entry id here; -1 stands for the current entry, or for none
    // when there is no current dictionary.
    EntryId id = EntryId(soundId);
    if (soundId == -1)
        id = HasCurrentDictionary() ? context.currentEntry : 0;
    Sonvel* player = GetPlayer();
    if (IsPlaying() && player) {
        player->Stop();
        SetPlaying(false);
    }
    SetLastSoundEntry(id);
    // The buffer is made once and reused; from the second call on, the player closes it before the
    // old bytes are cleared.
    if (m_soundBuffer) {
        if (player)
            player->Close();
    } else {
        m_soundBuffer = std::make_unique<SndBuffer>();
    }
    m_sound.clear();
    // The entry names its sound (the first sound id of its heading) by number in the sound
    // container of its slot, whose items are named by their numbers.
    const std::uint32_t sound = EntrySoundNumber(id);
    if (!sound || !player)
        return;
    const std::string name = std::to_string(sound);
    std::vector<std::uint8_t> bytes;
    int kind = 0;
    // The containers keep the content type beside the item, not in its first byte: whether the
    // bytes are a sound is the player's decoder's to say (OpenBuffer refuses what it cannot play).
    if (!ReadMediaItem(id, name.c_str(), 0, kMediaSounds, bytes, kind))
        return;
    // Moved first and pointed at afterwards: the buffer takes its address from m_sound, which must
    // stay untouched until the player is closed.
    m_sound = std::move(bytes);
    m_soundBuffer->zero = 0;
    m_soundBuffer->length_in_bytes = std::uint32_t(m_sound.size());
    m_soundBuffer->data = m_sound.data();
    if (player->OpenBuffer(m_soundBuffer.get()) != 0)
        return;
    // 0 means that playing has begun. Only then are the playing state and the owner set, so a
    // refused sound leaves neither behind.
    if (player->Play(0, 0) == 0) {
        SetPlaying(true);
        SetSoundOwner(INT(id));
    }
}

std::uint32_t CKvKelvorDocument::EntrySoundNumber(EntryId id)
{
    const EntryIdParts parts = EntryIdDecode(id);
    DictionarySlot* slot = EntryIdSlot(DictGetSet(GetOptions().context.setIndex), id);
    // The range test comes before slot->data is used, and it turns away numbers the slot does not
    // have.
    if (!slot || parts.special || !EntryIdInRange(*slot, parts.number))
        return 0;
    const EntryRecordPtr record(EntrRead(*slot->data, parts.number, kEntrReadAll));
    if (!record || record->parts.empty())
        return 0;
    const std::uint32_t* sounds = record->parts[0].ids[1];
    // The remainder drops the digits above the item's number, so an id of 30000125 gives item 125.
    // A result of 0 means no sound.
    return sounds && sounds[0] ? sounds[0] % kSoundNumberModulus : 0;
}

void CKvKelvorDocument::OnPlayingFinished()
{
    CKvDictDocument::OnPlayingFinished();
}

void CKvKelvorDocument::HistoryPrev(CKvBaseEntryWnd*)
{
}

void CKvKelvorDocument::HistoryNext(CKvBaseEntryWnd*)
{
}

EntryId CKvKelvorDocument::AddUserItem()
{
    return IsOpen() ? UsrAddItem(GetOptions().context, kSlotUser) : 0;
}

bool CKvKelvorDocument::StoreUserItem(EntryId id, const WCHAR* headword, const char* letters,
    const std::u16string& fieldTexts, const std::u16string& lines)
{
    if (!IsOpen())
        return false;
    return UsrSetItemText(GetOptions().context, id, headword ? headword : u"",
        letters ? letters : "", fieldTexts, lines);
}

bool CKvKelvorDocument::MarkUserItem(EntryId id)
{
    return IsOpen() && UsrMarkDeleted(id, GetOptions().context);
}

bool CKvKelvorDocument::DeleteUserItem(EntryId id)
{
    // Deletes by storing empty texts through the same call as StoreUserItem, whereas MarkUserItem
    // goes through UsrMarkDeleted.
    return IsOpen() && UsrSetItemText(GetOptions().context, id, u"", "", u"", u"");
}

INT CKvKelvorDocument::SaveUserDictionaries()
{
    if (!IsOpen())
        return -1;
    DictContext& context = GetOptions().context;
    UsrSaveOrReload(context, kSlotUser, true);
    // The dictionaries of the other direction are saved by switching to it for a moment. With
    // direction 0, the toggle gives 1, the second save runs and the next toggle returns to 0. When
    // the toggle changes nothing, there is no second save and no switch back.
    const INT before = GetDirection();
    if (ToggleDirection() != before) {
        UsrSaveOrReload(context, kSlotUser, true);
        ToggleDirection();
    }
    return GetDirection();
}

void CKvKelvorDocument::FillNumberedList(CKvListExt* list, INT slot)
{
    if (!list || !IsOpen())
        return;
    DictContext& context = GetOptions().context;
    std::vector<std::uint32_t> ids;
    ids.reserve(kNumberedListMax);
    list->RemoveAllItems();
    UsrListAllItems(context, kSlotUser, ids);
    std::array<char16_t, 129> headword {};
    for (const std::uint32_t id : ids) {
        // The ids of all user slots come in one list; the slot bits inside each id pick out the
        // wanted ones.
        if (int((id >> kEntrySlotShift) & kEntrySlotMask) != slot)
            continue;
        // Emptied for each item, so one without text does not show the headword of the item before
        // it.
        headword[0] = 0;
        UsrGetHeadwordText(context, id, headword);
        auto* item = new CKvNumListDataItem(INT(id));
        // A negative index means that the list did not take the item, which then still belongs to
        // this loop.
        if (list->AddItem(headword.data(), item, true) < 0)
            delete item;
    }
}

WCHAR* CKvKelvorDocument::GetSourceLanguage(WCHAR* buffer, INT size, INT direction)
{
    if (!buffer || size < 1)
        return buffer;
    buffer[0] = 0;
    if (!IsOpen())
        return buffer;
    // Works on a copy, so asking about the other direction does not switch the one the program is
    // searching in.
    DictContext context = GetOptions().context;
    context.direction = std::uint8_t(direction ? 1 : 0);
    DictGetSourceLang(context, std::span<char16_t>(buffer, std::size_t(size)));
    return buffer;
}

std::unique_ptr<CKvBufferedImage> CKvKelvorDocument::GetEntryImage(
    CKvBaseEntry* record, INT kind, const WCHAR* name, INT)
{
    if (!name || !name[0] || kind < 2 || kind > 6)
        return nullptr;
    const std::string text = EngineTextFromWide(name, kPdkInitNameMax);
    std::uint32_t number = 0;
    const bool numbered = ParseDecimal(text, number);
    CKvBaseEntryWnd* window = WindowOfRecord(record);
    // A record inside an entry window gets the pictures of the entry shown there; any other record
    // uses the current entry.
    const EntryId id = window && window->GetEntryIndex() ? window->GetEntryIndex()
                                                         : GetOptions().context.currentEntry;
    std::vector<std::uint8_t> bytes;
    int itemKind = 0;
    switch (kind) {
    case 2: { // the engine's common container, by name
        // The first call offers a single byte, just to learn the item's length; the second reads
        // it whole into a buffer of that size.
        std::size_t length = 0;
        std::uint8_t probe = 0;
        DictReadCommonItem(text.c_str(), 1, &probe, &length);
        if (length == 0 || length > kMediaItemMax)
            return nullptr;
        bytes.resize(length);
        std::size_t read = 0;
        if (!DictReadCommonItem(text.c_str(), bytes.size(), bytes.data(), &read) || read != length)
            return nullptr;
        break;
    }
    case 3: // the dictionary's own container, by number
        if (!numbered || !ReadMediaItem(id, nullptr, number, kMediaOwnContainer, bytes, itemKind))
            return nullptr;
        break;
    case 4: { // the help of the interface language, by number
        if (!numbered)
            return nullptr;
        // There is no call for the length here, so the largest permitted size is offered and the
        // vector is shrunk to what was read.
        bytes.resize(kHelpItemMax);
        std::size_t length = 0;
        if (!DocReadHelpItem(number, bytes, &length) || length == 0 || length > bytes.size())
            return nullptr;
        bytes.resize(length);
        break;
    }
    case 5: // the slot's pictures, by name
        if (!ReadMediaItem(id, text.c_str(), 0, kMediaPictures, bytes, itemKind))
            return nullptr;
        break;
    default: // 6: the slot's pictures, by number (the items are named by their numbers)
        // The number is only a check that the name is numeric; the lookup itself uses the text.
        if (!numbered || !ReadMediaItem(id, text.c_str(), 0, kMediaPictures, bytes, itemKind))
            return nullptr;
        break;
    }
    // The key names the container too: two dictionaries may both have a picture "1".
    std::u16string key = u"doc:" + std::u16string(1, char16_t(u'0' + kind)) + u":";
    // Kinds 2 and 4 do not come from a dictionary slot, so their keys do without a slot name.
    // Picture "1" of kind 5 in a slot named "abc" gets "doc:5:abc:1", a common item "1" gets
    // "doc:2:1".
    if (kind != 2 && kind != 4)
        if (const DictionarySlot* slot = EntryIdSlot(DictGetSet(GetOptions().context.setIndex), id))
            key += std::u16string(slot->name, slot->name + std::strlen(slot->name)) + u":";
    key += name;
    std::unique_ptr<CKvBufferedImage> image
        = CKvBufferedImage::CreateFromMemory(key.c_str(), bytes);
    // Bytes that gave no bitmap count as no picture, so callers have only null to test for.
    if (image && !image->GetBitmap())
        return nullptr;
    return image;
}
