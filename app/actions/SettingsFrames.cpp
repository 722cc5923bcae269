/*
 * Fills and shows the settings, About and system information frames for the skin's actions, and
 * gathers the text describing the running program. Components are looked up by name, and one the
 * skin lacks is passed over. What must last between calls sits in a single SettingsState reached
 * through Settings(): ShowSettings binds and fills its frame while that state holds none, and
 * refreshes the two option boxes on later calls too. SystemInfoLines feeds both the list on screen
 * and, through SystemInfoText and CopySystemInfoText, the clipboard.
 */
#include "app/actions/SettingsFrames.h"

#include "app/actions/HelpWindow.h"
#include "app/actions/KeyboardAndLanguage.h"
#include "app/document/PdkDoc.h"
#include "app/models/CListSystRenderer.h"
#include "app/actions/ViewOptions.h"
#include "app/document/FontDescription.h"
#include "engine/dict/DictionarySet.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/doc/SettingsTable.h"
#include "framework/base/KvAlloc.h"
#include "framework/system/CKvListFillI.h"
#include "framework/system/Clipboard.h"
#include "framework/system/Messages.h"
#include "framework/system/SystemInfo.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/reg/RegKeyOwner.h"
#include "platform/reg/Registry.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/mfc/OleDataSource.h"
#include "platform/sysinfo/SystemDescription.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvCheckBoxGroup.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/models/CKvBasicListDataModel.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/models/CKvTextDataModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <set>
#include <string>

namespace pdkactions {
namespace {

using namespace kvactions;

// Stands in until SetSettingsState hands over a block, and again after it is given null, so
// Settings() can return a reference without a check by its callers.
SettingsState g_ownState;
SettingsState* g_state = nullptr;

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

// Null for three reasons alike: no application object, no component of that name, or a component
// that is not a T. Callers therefore test the result before use.
template <class T> T* ByName(const WCHAR* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<T*>(script->FindComponent(name)) : nullptr;
}

std::u16string Wide(const std::string& text)
{
    return Utf8ToWide(text);
}

// Font faces collected once each, in order.
class FaceCollector : public CKvListFillI {
public:
    // The result is the number of distinct faces less one, not the place of this face: "Times" and
    // then "Arial" give 0 and 1, although the set keeps "Arial" first. A repeated face leaves the
    // number unchanged.
    INT AddItem(const WCHAR* text, void*) override
    {
        if (text && *text)
            faces.insert(text);
        return INT(faces.size()) - 1;
    }
    std::set<std::u16string> faces;
};

// A REG_SZ value of the user's settings key; empty when there is none.
std::u16string RegistryText(const std::u16string& keyPath, const char16_t* name)
{
    RegKeyOwner key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, key.Out()) != ERROR_SUCCESS)
        return {};
    DWORD type = 0;
    DWORD size = 0;
    std::u16string text;
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS
        && type == REG_SZ && size > 0) {
        // The size is in bytes and the stored text may lack its terminator, so the buffer gets one
        // unit more than the size gives: 10 bytes make 6 units. The last unit is set to 0 after
        // reading, which bounds the copy into the string.
        std::vector<char16_t> data(size / sizeof(char16_t) + 1, 0);
        // The size from the first query is passed as the room available. If the value has grown in
        // between, this query fails and the result stays empty instead of holding a part.
        if (RegQueryValueExW(key.Get(), name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size)
            == ERROR_SUCCESS) {
            data.back() = 0;
            text = data.data();
        }
    }
    return text;
}

// Compares first, so a box that already shows the state gets no SetSelected call. The QuietScope
// lives to the end of the function and so covers the change.
void SetSelectedQuietly(CKvSelectableModel* box, bool selected)
{
    if (!box)
        return;
    QuietScope quiet(dynamic_cast<CKvActionClutch*>(box), true);
    if (box->IsSelected() != selected)
        box->SetSelected(selected, true);
}

// The user folder: whole in the field, read-only with a note when it is longer than the field
// takes (a cut name would be stored back as another folder).
void FillUserFolder()
{
    auto* edit = ByName<CKvBaseEdit>(u"UserDir");
    if (!edit)
        return;
    edit->SetMaxLength(kUserDirLimit);
    const char* stored = DocConfigGet("DirUsr", 0);
    std::u16string folder = Wide(stored ? stored : "");
    // The settings table keeps values of a bounded length: a longer folder name in the user's
    // settings is shown as it is stored there.
    if (CPdkDoc* document = Doc()) {
        const std::u16string whole = RegistryText(document->GetRegistryKey(), u"DirUsr");
        // The registry text replaces the table's only when it continues it: "C:\Us" in the table
        // gives way to "C:\Users" in the registry, while a text that begins differently is
        // ignored. An empty table value is a prefix of everything, so any stored folder is then
        // taken.
        if (whole.size() > folder.size() && whole.compare(0, folder.size(), folder) == 0)
            folder = whole;
    }
    auto* text = dynamic_cast<CKvTextDataModel*>(edit);
    auto* note = ByName<CKvTextDataModel>(u"UserDirNote");
    if (folder.size() > std::size_t(kUserDirLimit)) {
        // The limit must rise before the text is set below, or the field would still be held to
        // kUserDirLimit. A folder of 600 characters raises it from 512 to 600; one of exactly 512
        // stays editable.
        edit->SetMaxLength(INT(folder.size()));
        edit->SetEditable(false);
        if (note)
            note->SetText(kLongUserDirNote, true);
    } else if (note) {
        // Empties the note, so that a text left from an earlier filling does not stay beside a
        // folder that fits.
        note->SetText(u"", true);
    }
    if (text) {
        QuietScope quiet(edit, true);
        text->SetText(folder.c_str(), false);
    }
}

void FillFontSizes(INT pointSize)
{
    auto* combo = ByName<CKvComboBox>(u"FontSizeCombo");
    if (!combo)
        return;
    QuietScope quiet(combo, true);
    combo->RemoveAllItems(true);
    // Adds the sizes in rising order without gaps, which lets the selection below compute its row
    // from the size: 12 is row 12 - 6 = 6. A size outside 6 to 19 has no row and selects nothing.
    for (INT size = kFontSizeFirst; size <= kFontSizeLast; ++size) {
        const std::string digits = std::to_string(size);
        combo->AddItem(std::u16string(digits.begin(), digits.end()).c_str(), nullptr, true);
    }
    if (pointSize >= kFontSizeFirst && pointSize <= kFontSizeLast)
        combo->SelectItem(pointSize - kFontSizeFirst);
}

void FillFontFaces(const std::u16string& face)
{
    auto* combo = ByName<CKvComboBox>(u"FontCombo");
    if (!combo)
        return;
    QuietScope quiet(combo, true);
    combo->RemoveAllItems(true);
    FaceCollector collector;
    FillFontList(combo->GetSafeHwnd(), &collector);
    INT index = 0;
    INT chosen = -1;
    // The index runs along with the rows added, so it names the row of the matching face. The
    // match is exact, including case; a face that is not installed leaves -1 and no selection is
    // made.
    for (const std::u16string& name : collector.faces) {
        combo->AddItem(name.c_str(), nullptr, true);
        if (name == face)
            chosen = index;
        ++index;
    }
    if (chosen >= 0)
        combo->SelectItem(chosen);
    combo->SetVisibleItemCount(kFontRows);
}

// Centres the frame only when it was hidden, so a visible one stays where the user moved it. It is
// brought to the foreground in both cases.
void ShowOrRaise(CKvFrame* frame)
{
    if (!frame->IsVisible(false)) {
        frame->CenterWindow();
        frame->SetVisible(true, true, true);
    }
    SetForegroundWindow(frame->GetSafeHwnd());
}

std::string Narrow(const std::u16string& text)
{
    return WideToUtf8(text);
}

// The line cut to kSystemInfoLineMax characters.
std::string Line(const std::string& name, const std::string& value)
{
    // The limit covers the name and the tab as well: "System" and its tab take 7 of the 255,
    // leaving 248 for the value. It counts UTF-16 units, so the UTF-8 result can have more bytes
    // than that; the total in bytes is watched separately in SystemInfoLines.
    std::u16string line = Wide(name + "\t" + value);
    if (line.size() > kSystemInfoLineMax)
        line.resize(kSystemInfoLineMax);
    return Narrow(line);
}

} // namespace

void SetSettingsState(SettingsState* state)
{
    g_state = state;
}

SettingsState& Settings()
{
    return g_state ? *g_state : g_ownState;
}

std::u16string VersionText()
{
    WCHAR version[64] = {};
    GetOwnVersionString(version, 64);
    return std::u16string(kVersionPrefix) + version;
}

std::vector<std::string> SystemInfoLines()
{
    std::vector<std::string> lines;
    lines.push_back(Line("Version", Narrow(VersionText())));
    lines.push_back(Line("System", OperatingSystemDescription()));
    HDC screen = GetDC(nullptr);
    // Without a screen context the line is still written, with 0 dpi.
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(nullptr, screen);
    lines.push_back(Line("Display",
        DisplayBackendDescription() + ", " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x"
            + std::to_string(GetSystemMetrics(SM_CYSCREEN)) + ", " + std::to_string(dpi)
            + " dpi"));
    lines.push_back(Line("Locale", LocaleDescription()));
    lines.push_back(Line("Program folder", DocConfigExeFolder()));
    CPdkDoc* document = Doc();
    if (document)
        lines.push_back(Line("User folder", Narrow(document->GetUserFolder())));
    lines.push_back(Line("Settings folder", SettingsFolderDescription()));
    if (document && document->IsOpen()) {
        lines.push_back(Line("Dictionary set", Narrow(document->GetTitle())));
        // Walks the slots of both directions and lists those that have a kind and a name; the
        // direction is shown counted from 1.
        if (DictionarySet* set = DictGetSet(document->GetOptions().context.setIndex)) {
            for (int direction = 0; direction < 2; ++direction)
                for (int slot = 0; slot < kDictSlotsPerDirection; ++slot) {
                    const DictionarySlot* held = set->Slot(direction, slot);
                    if (held && held->kind && held->name[0])
                        lines.push_back(Line("Dictionary",
                            std::string(held->name) + " (" + held->kind + ", direction "
                                + std::to_string(direction + 1) + ")"));
                }
        }
    } else {
        lines.push_back(Line("Dictionary set", "none open"));
    }
    const char* language = DocInterfaceLanguage();
    lines.push_back(Line("Interface language", language && *language ? language : "none"));
    lines.push_back(Line("Help",
        HelpAvailable() ? "available" : Narrow(HelpUnavailableText())));
    lines.push_back(Line("Sound", SoundBackendDescription()));
    // What fits: each line and its terminator, then the closing empty line and, when lines are
    // dropped, the line that says how many.
    std::size_t used = 1;
    std::size_t kept = 0;
    // Keeps whole lines from the front. Ten lines of 255 bytes cost 256 each: seven bring the use
    // to 1 + 7 * 256 = 1793, and the eighth would make 2049, above 2048, so kept ends at 7.
    for (; kept < lines.size(); ++kept) {
        if (used + lines[kept].size() + 1 > kSystemInfoBytes)
            break;
        used += lines[kept].size() + 1;
    }
    if (kept < lines.size()) {
        const auto dropped = [&lines](std::size_t keep) {
            return Line("Not shown", std::to_string(lines.size() - keep) + " more lines");
        };
        // Gives up further lines from the end until the closing note fits too. The note is built
        // anew on each round because its number grows with every line given up.
        while (kept > 0 && used + dropped(kept).size() + 1 > kSystemInfoBytes) {
            --kept;
            used -= lines[kept].size() + 1;
        }
        // Built before the resize, since the count is taken from the full size of the vector.
        const std::string last = dropped(kept);
        lines.resize(kept);
        lines.push_back(last);
    }
    return lines;
}

// An empty line would read as the end of the text, so building stops there. The lines "a" and "b"
// give a, NUL, b, NUL, NUL; no lines at all give a single NUL.
std::string SystemInfoText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        if (line.empty())
            break;
        text += line;
        text += '\0';
    }
    text += '\0';
    return text;
}

bool CopySystemInfoText(const std::string& text)
{
    std::string joined;
    for (std::size_t at = 0; at < text.size() && text[at] != '\0';) {
        // A last line without its NUL runs to the end of the text, because find then gives npos
        // and the minimum picks the size. With a, NUL, b, NUL, NUL the loop makes "a" and "b"
        // lines and stops at position 4, where the empty line begins.
        const std::size_t end = std::min(text.find('\0', at), text.size());
        joined.append(text, at, end - at);
        joined += '\n';
        at = end + 1;
    }
    if (joined.empty())
        return false;
    HANDLE block = GlobalAllocAnsiText(joined.c_str());
    if (!block)
        return false;
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, static_cast<HGLOBAL>(block));
    return source.SetClipboard() != FALSE;
}

WCHAR* ShowSettings(CKvMapStringToPtr* params, void* context)
{
    CPdkDoc* document = Doc();
    SettingsState& state = Settings();
    // 1. Bound and filled once.
    if (!state.settings) {
        // On failure the state keeps null, so the next call tries again. On success the fields
        // below are filled once, and later openings leave what they hold.
        state.settings = FrameNamed(u"SettingsDlg", u"ShowSettings");
        if (!state.settings)
            return nullptr;
        FillUserFolder();
        FillLanguageCombo(state.settings);
        // The entry font: the application's, else the one the settings name.
        PdkFontDescription font;
        // The host, its callback and the callback's result may each be missing; in any of these
        // cases the font is parsed from the setting instead.
        const PdkPanelHost* host = PanelHost();
        if (const PdkFontDescription* current
            = host && host->currentFont ? host->currentFont() : nullptr)
            font = *current;
        else
            ParseActFont(DocConfigGet("ActFont", 0), &font);
        FillFontSizes(font.height);
        FillFontFaces(font.face);
        if (auto* group = ByName<CKvCheckBoxGroup>(u"SettGroup"))
            group->SetSelectedIndex(0, true);
    }
    // 2. Every time: the two options.
    const std::uint32_t options = document ? document->GetViewOptions() : 0;
    // Both boxes are set from the document on every call, as its options may have changed since
    // the last opening. Without a document the options count as 0 and both boxes are cleared.
    SetSelectedQuietly(ByName<CKvSelectableModel>(u"SettRef"), (options & kViewSettRef) != 0);
    SetSelectedQuietly(ByName<CKvSelectableModel>(u"SettFull"), (options & kViewSettFull) != 0);
    // 3. The owner.
    const std::u16string owner = Text(params, u"owner", context);
    // Changes the window's owner, not a parent in the sense of a child window. With no name given,
    // or no such frame, the owner set earlier remains.
    if (!owner.empty())
        if (CKvFrame* frame = FrameNamed(owner, u"ShowSettings"))
            SetWindowLongPtrW(state.settings->GetSafeHwnd(), GWLP_HWNDPARENT,
                LONG_PTR(frame->GetSafeHwnd()));
    // 4.
    state.settings->CenterWindow();
    if (options & kViewOnTop)
        SetWindowPos(state.settings->GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0,
            SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    state.settings->SetVisible(true, true, true);
    return nullptr;
}

WCHAR* ShowAbout(CKvMapStringToPtr*, void*)
{
    CKvFrame* about = FrameNamed(u"AboutFrame", u"ShowAbout");
    if (!about)
        return nullptr;
    if (auto* version = ByName<CKvTextDataModel>(u"AboutVersion"))
        version->SetText(VersionText().c_str(), true);
    ShowOrRaise(about);
    return nullptr;
}

WCHAR* ShowSystInfo(CKvMapStringToPtr*, void*)
{
    CKvFrame* frame = FrameNamed(u"SysInfo", u"ShowSystInfo");
    CKvListExt* list = ByName<CKvListExt>(u"SystErrList");
    // The skin may give this name to the list itself or to a window that holds one; the second
    // case is tried when the first finds nothing.
    if (!list)
        if (auto* window = ByName<CKvListWnd>(u"SystErrList"))
            list = window->GetList();
    if (!frame || !list)
        return nullptr;
    SettingsState& state = Settings();
    // Model and renderer are installed together, the first time and whenever the list no longer
    // has the remembered renderer, as when it is another list. Otherwise both are kept and just
    // the items are replaced.
    if (!state.systemRenderer || list->GetRenderer() != state.systemRenderer) {
        list->SetModel(new CKvBasicListDataModel(
            CKvBasicListDataModel::kDefaultCapacity, CKvBasicListDataModel::kDefaultGrowthStep));
        state.systemRenderer = new CListSystRenderer();
        list->SetRenderer(state.systemRenderer, true);
    }
    list->RemoveAllItems();
    for (const std::string& line : SystemInfoLines())
        list->AddItem(Wide(line).c_str(), nullptr, true);
    list->UpdateScrollRanges();
    if (!frame->IsVisible(false)) {
        frame->CenterWindow();
        frame->SetVisible(true, true, true);
    }
    return nullptr;
}

// Collects the lines afresh instead of reading the list, so it also works when the frame was never
// opened.
WCHAR* CopySystInfo(CKvMapStringToPtr*, void*)
{
    CopySystemInfoText(SystemInfoText(SystemInfoLines()));
    return nullptr;
}

WCHAR* GetVersion(CKvMapStringToPtr*, void*)
{
    return NewText(VersionText());
}

// Clears the block in use, handed over or own, without closing any frame. The next ShowSettings
// looks its frame up and fills it again.
void ResetSettingsFrames()
{
    Settings() = SettingsState {};
}

} // namespace pdkactions
