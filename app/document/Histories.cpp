/*
 * Moves word histories between ";"-joined setting values and combo box lists, and creates labelled
 * tree items and the user's dictionary folder. A history is loaded into the combo's drop-down
 * list, changed there by AddToHistoryCombo and written back in list order by SaveHistoryCombo, so
 * a value cut for length loses its oldest words. The controls hold UTF-16 and the settings table
 * holds engine text, which is why words and folders are converted on the way in and out. Code that
 * writes a setting holds an EscapesModeScope while it converts, since the encoding mode is state
 * shared with the rest of the engine.
 */
#include "app/document/Histories.h"

#include "app/models/tree_data.h"
#include "engine/doc/FolderSettings.h"
#include "engine/doc/SettingsTable.h"
#include "engine/doc/UserGroups.h"
#include "engine/text/EngineText.h"
#include "framework/base/KvAlloc.h"
#include "framework/graphics/LocalizedStrings.h"
#include "framework/system/RegistryOps.h"
#include "platform/fs/FileApi.h"
#include "platform/win/WinUser.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvTreeDataModel.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr char kSeparator = ';';
// The settings table keeps a value of at most 511 bytes (its registry read cuts there).
constexpr std::size_t kHistoryValueMax = kHistoryValueSize - 1;
// Room enough for any UTF-16 unit as engine text, so a word is measured whole.
constexpr std::size_t kEngineBytesPerUnit = 16;
constexpr INT kLabelSize = 256;
// The reserved relation groups and the language strings of their listed names.
struct ReservedGroup {
    // ShownGroupName widens this byte by byte for its comparison, which is right only for ASCII
    // names.
    const char* stored;
    INT stringNumber;
    const WCHAR* fallback; // without a language table
};
constexpr ReservedGroup kReservedGroups[] = {
    {kHistoryGroup, 61708, u"Recently looked up"},
    {kDefaultGroup, 61709, u"My words"},
};
constexpr const WCHAR* kShellFolders
    = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
// A size in bytes, as RegReadValue takes it; the buffer is this divided by sizeof(WCHAR), 512
// units.
constexpr INT kPersonalBytes = 512 * sizeof(WCHAR);
constexpr std::size_t kFolderBytesMax = 511;
constexpr const WCHAR* kProgramTitle = u"Kelvor Pandrik 5";

// Histories are written in the form the registry read gives them (every character outside the
// plain set as an escape), so a word measures the same before it is saved and after a start.
class EscapesModeScope {
public:
    // The old mode is read before the new one is set, and the destructor puts it back on every way
    // out of the scope, early returns included.
    EscapesModeScope()
        : m_saved(TextGetEncodingMode())
    {
        TextSetEncodingMode(kEncodingEscapes);
    }
    ~EscapesModeScope() { TextSetEncodingMode(m_saved); }
    EscapesModeScope(const EscapesModeScope&) = delete;
    EscapesModeScope& operator=(const EscapesModeScope&) = delete;

private:
    int m_saved;
};

// Gives null for a missing combo, drop-down or list alike, so callers have one pointer to test.
CKvListExt* ListOf(CKvComboBox* combo)
{
    CKvListWnd* dropDown = combo ? combo->GetDropDown() : nullptr;
    return dropDown ? dropDown->GetList() : nullptr;
}

// The limit grows with the text, so callers can hold the full length against their own limits: 10
// units may take up to 161 bytes here.
std::string AsEngineText(std::u16string_view text)
{
    return EngineTextFromWide(text, text.size() * kEngineBytesPerUnit + 1);
}

// The buffer starts zeroed, so a lookup that writes nothing gives an empty string, which
// ShownGroupName takes as the sign to use its fallback.
std::u16string Label(INT stringNumber)
{
    std::array<WCHAR, kLabelSize> label {};
    GetLanguageString(stringNumber, GetCurrentLanguageTable(), label.data(), kLabelSize);
    return label.data();
}

// Makes the folder (engine text) and the folders above it that are missing; true when it exists
// afterwards.
bool MakeFolder(const std::string& engineFolder)
{
    std::u16string path(engineFolder.size() + 1, u'\0');
    TextToWide(engineFolder.c_str(), path.data(), path.data() + path.size(), 0);
    path.resize(WideView(path.c_str()).size());
    if (path.empty())
        return false;
    // The end of the path closes a level just as a separator does, hence the <= bound. Starting at
    // 1 keeps a leading separator from giving an empty level. "C:/a/b/" is tried as "C:", "C:/a",
    // "C:/a/b" and "C:/a/b/", parents before children.
    for (std::size_t at = 1; at <= path.size(); ++at) {
        if (at < path.size() && path[at] != u'/' && path[at] != u'\\')
            continue;
        const std::u16string level = path.substr(0, at);
        if (GetFileAttributesW(level.c_str()) == INVALID_FILE_ATTRIBUTES)
            CreateDirectoryW(level.c_str(), nullptr);
    }
    // The results of the CreateDirectoryW calls are not looked at; this last query decides, and a
    // plain file with the folder's name counts as a failure.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// PersonalProgramFolder as engine text; empty when the registry has no such folder or the path
// does not fit a folder setting.
std::string PersonalUserFolder()
{
    const std::u16string folder = PersonalProgramFolder();
    if (folder.empty())
        return {};
    const std::string engineFolder = AsEngineText(folder);
    // A cut path would name another folder.
    return engineFolder.size() <= kFolderBytesMax ? engineFolder : std::string();
}

} // namespace

std::u16string ShownGroupName(const std::u16string& stored)
{
    for (const ReservedGroup& group : kReservedGroups) {
        if (stored != std::u16string(group.stored, group.stored + std::strlen(group.stored)))
            continue;
        std::u16string label = Label(group.stringNumber);
        return label.empty() ? std::u16string(group.fallback) : label;
    }
    return stored;
}

std::u16string PersonalProgramFolder()
{
    std::array<WCHAR, kPersonalBytes / sizeof(WCHAR)> personal {};
    if (!RegReadValue(
            HKEY_CURRENT_USER, kShellFolders, u"Personal", personal.data(), kPersonalBytes)
        || !personal[0])
        return {};
    std::u16string folder(personal.data());
    // The test of personal[0] above guarantees a last character. "C:\Docs" becomes
    // "C:\Docs/Pandrik/" and "D:\" becomes "D:\Pandrik/"; MakeFolder splits at both kinds of
    // separator.
    if (folder.back() != u'/' && folder.back() != u'\\')
        folder += u'/';
    return folder + u"Pandrik/";
}

void LoadHistoryCombo(const char* settingName, INT index, CKvComboBox* combo)
{
    if (!combo)
        return;
    // Cleared before the setting is read, so a missing or empty value leaves an empty combo box
    // and not the words of before.
    combo->RemoveAllItems(true);
    const char* stored = settingName ? DocConfigGet(settingName, index) : nullptr;
    if (!stored || !*stored || !ListOf(combo))
        return;
    const std::string value(stored);
    const std::string_view all(value);
    INT loaded = 0;
    std::size_t start = 0;
    // Without a further separator, end is the length and start moves past it, which ends the loop.
    // "ab;;cd" gives "ab", an empty part and "cd", then start is 7 with a length of 6. Skipped
    // parts do not count towards the 33.
    while (start <= all.size() && loaded < kHistoryMaxItems) {
        const std::size_t end = std::min(all.find(kSeparator, start), all.size());
        const std::string_view part = all.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part.size() >= std::size_t(kHistoryWordLimit))
            continue;
        std::array<WCHAR, kHistoryLoadedCharsMax + 1> word {};
        TextRangeToWide(part.data(), part.size(), word.data(), word.data() + word.size());
        if (!word[0])
            continue;
        combo->AddItem(word.data(), nullptr, true);
        ++loaded;
    }
}

INT CollectComboItems(std::vector<std::u16string>& items, CKvComboBox* combo)
{
    items.clear();
    CKvListExt* list = ListOf(combo);
    CKvListDataModel* model = list ? list->GetModel() : nullptr;
    // Items has been emptied by now, so the result and the vector agree on 0.
    if (!model)
        return 0;
    const INT count = model->GetCount();
    items.reserve(std::size_t(count));
    for (INT index = 0; index < count; ++index)
        items.emplace_back(WideView(model->GetItemText(index, nullptr, 0)));
    return count;
}

void SaveHistoryCombo(const char* settingName, CKvComboBox* combo, INT index)
{
    if (!settingName || !combo)
        return;
    std::vector<std::u16string> items;
    CollectComboItems(items, combo);
    const EscapesModeScope escapes;
    std::string value;
    for (const std::u16string& item : items) {
        if (item.empty() || item.size() >= std::size_t(kHistoryWordLimit)
            || item.find(char16_t(kSeparator)) != std::u16string::npos)
            continue;
        const std::string word = AsEngineText(item);
        // The limits are tested again on the converted word, because an escape takes more bytes
        // than the character it stands for, and LoadHistoryCombo measures and splits this form.
        if (word.empty() || word.size() >= std::size_t(kHistoryWordLimit)
            || word.find(kSeparator) != std::string::npos)
            continue;
        // The separator counts only from the second word on. With 500 bytes stored, a word of 10
        // makes 511 and still fits; one of 11 makes 512 and ends the value.
        const std::size_t grown = value.size() + (value.empty() ? 0 : 1) + word.size();
        if (grown > kHistoryValueMax)
            break;
        if (!value.empty())
            value += kSeparator;
        value += word;
    }
    DocConfigSet(settingName, index, value.c_str());
}

void AddToHistoryCombo(const WCHAR* word, CKvComboBox* combo)
{
    const std::u16string_view text = WideView(word);
    CKvListExt* list = ListOf(combo);
    if (text.empty() || text.size() >= std::size_t(kHistoryWordLimit) || !list)
        return;
    const INT found = combo->FindString(word);
    // A known word is taken out here and put back at index 0 below, so the count stays the same
    // and nothing has to be trimmed.
    if (found >= 0) {
        combo->RemoveItem(found);
    } else {
        // The oldest words go, so the new one makes at most 33.
        while (combo->GetItemCount() >= kHistoryMaxItems)
            combo->RemoveItem(combo->GetItemCount() - 1);
    }
    list->InsertItem(word, nullptr, 0);
}

KvTreeNode InsertRootTreeItem(CKvTree* tree, INT stringNumber)
{
    if (!tree)
        return nullptr;
    const std::u16string label = Label(stringNumber);
    return tree->InsertItem(kTreeNodeRoot, kTreeNodeLast, label.c_str(),
        new tree_data(0, kRootItemValue), CKvTreeDataModel::kLeafWhenChildless);
}

KvTreeNode InsertChildTreeItem(CKvTree* tree, KvTreeNode parent, INT stringNumber, INT value)
{
    if (!tree)
        return nullptr;
    const std::u16string label = Label(stringNumber);
    return tree->InsertItem(parent, kTreeNodeLast, label.c_str(), new tree_data(0, value),
        CKvTreeDataModel::kLeafWhenChildless);
}

bool initUserDir()
{
    const char* stored = DocConfigGet("DirUsr", 0);
    // A null result is treated like a filled setting: no folder is made and the answer is true.
    if (!stored || *stored)
        return true;
    const EscapesModeScope escapes;
    std::string folder = PersonalUserFolder();
    bool made = !folder.empty() && MakeFolder(folder);
    // Reached when there is no personal folder, when its engine text is over 511 bytes, or when it
    // could not be made.
    if (!made) {
        std::array<char, kFolderBytesMax + 1> programFolder {};
        const char* fallback = DocGetBinSubdir(programFolder, "user/");
        folder = fallback ? fallback : "";
        made = !folder.empty() && MakeFolder(folder);
    }
    DocConfigSet("DirUsr", 0, folder.c_str());
    if (made)
        return true;
    std::u16string wide(folder.size() + 1, u'\0');
    TextToWide(folder.c_str(), wide.data(), wide.data() + wide.size(), 0);
    const std::u16string message = u"The folder for your own dictionaries could not be made:\n"
        + std::u16string(WideView(wide.c_str()))
        + u"\n\nWords you add to your own dictionaries cannot be saved. Set \"DirUsr\" to a "
          u"folder you may write to.";
    MessageBoxW(nullptr, message.c_str(), kProgramTitle, MB_OK | MB_ICONWARNING);
    return false;
}
