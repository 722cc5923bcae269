// The skin listener of the application: the skin's configuration is localised (the settings
// table, the document's settings, the phonetic fonts, the saved font and the interface
// language) and the skin's main frame is bound (its named components, the document's start on
// them, the saved window state) and shown.

#include "app/shell/MainFrameBinding.h"

#include "app/actions/DictionaryList.h"
#include "app/actions/MiniWindow.h"
#include "app/actions/TeacherActions.h"
#include "app/document/Histories.h"
#include "app/document/KelvorDocument.h"
#include "app/document/MainParts.h"
#include "app/models/CTreeCellRenderer.h"
#include "app/shell/PdkApp.h"
#include "engine/doc/LanguagePacks.h"
#include "engine/doc/SettingsTable.h"
#include "engine/text/EngineText.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/base/TextEncoding.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUILocalization.h"
#include "framework/graphics/KvLanguagePacks.h"
#include "framework/system/SystemInfo.h"
#include "platform/base/Utf.h"
#include "platform/fs/FileApi.h"
#include "platform/gdi/Icon.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "skin/loader/CKvSkinBuilder.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/controls/CKvSplitPanel.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/KvToolkitState.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvSelectableModel.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The interface language packs' file pattern: the code stands for the "??".
constexpr char kLanguagePattern[] = "pdk-??";
// Installed languages tried when the one of "ActLang" does not load.
constexpr INT kLanguageFallbacks = 8;
constexpr INT kLanguageNameUnits = 12;
// The Central European character table the engine's letters are built from.
constexpr INT kCentralEuropeanLetters = 77;
// Points of the named font "edit".
constexpr INT kEditFontPoints = 9;
// A window rectangle's coordinates stay below this.
constexpr long kMaxWindowCoordinate = 100000;

struct BindingState {
    PdkMainParts parts;
    HICON icon = nullptr;
    bool keyboardAvailable = false;
    // The application whose configuration was localised (a later "configuration" element only
    // adds its values).
    const CPdkApp* localized = nullptr;
};

BindingState& State()
{
    static BindingState state;
    return state;
}

// A whole decimal number of the text (leading blanks allowed), within [low, high]; nullopt for
// anything else.
std::optional<long> ReadNumber(std::string_view text, long low, long high)
{
    std::string digits(text);
    if (digits.empty())
        return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(digits.c_str(), &end, 10);
    if (errno != 0 || end == digits.c_str() || *end != 0 || value < low || value > high)
        return std::nullopt;
    return value;
}

std::u16string EngineToWide(std::string_view text)
{
    const std::string copy(text);
    std::vector<WCHAR> wide(copy.size() + 1, 0);
    NarrowToWide(copy.c_str(), wide.data(), INT(wide.size()), kEncodingEngine);
    return std::u16string(wide.data());
}

std::u16string WithSlash(std::u16string folder)
{
    if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\')
        folder += u'/';
    return folder;
}

// The language packs of the document layer, as the interface language reaches them.
void InstallLanguagePacks()
{
    if (GetLanguagePacks().openLanguage)
        return;
    KvLanguagePacks packs;
    packs.openLanguage = [](const char* code) -> INT {
        if (code && *code)
            DocConfigSet("ActLang", 0, code);
        return DocOpenLanguage(kLanguagePattern);
    };
    packs.switchLanguage = [](INT index) -> INT { return DocSwitchLanguage(index) ? index : -1; };
    packs.findLanguageCode = [](const char* code) -> INT { return DocFindLanguageCode(code); };
    packs.getLanguageCode = [](INT index, char* buffer, INT size) -> INT {
        if (!buffer || size < 1)
            return 0;
        return DocGetLanguageCode(index, std::span<char>(buffer, std::size_t(size))) ? 1 : 0;
    };
    packs.closeLanguage = [] { DocCloseLanguage(); };
    packs.currentTable = []() -> const LanguageStrings* {
        LanguagePack* pack = DocLanguagePack(DocCurrentLanguage());
        return pack ? &pack->strings : nullptr;
    };
    SetLanguagePacks(packs);
}

// The word list: the main frame's component with the word list's id.
CKvListExt* FindWordList(CKvFrame* frame)
{
    struct Search {
        HWND found = nullptr;
    } search;
    EnumChildWindows(
        frame->GetSafeHwnd(),
        [](HWND window, LPARAM data) -> BOOL {
            if (GetDlgCtrlID(window) != kWordListId)
                return TRUE;
            reinterpret_cast<Search*>(data)->found = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found ? dynamic_cast<CKvListExt*>(CWnd::FromHandlePermanent(search.found))
                        : nullptr;
}

// "FindTree" keeps the renderer every tree gets by default (the application's first); "RelsTree"
// gets one of its own, which it owns, so no tree outlives the renderer it paints with.
void BindTreeRenderers(PdkMainParts& parts)
{
    if (parts.findTree)
        parts.findTree->SetRenderer(parts.findTree->GetRenderer(), false);
    if (parts.relsTree)
        parts.relsTree->SetRenderer(new CTreeCellRenderer(), true);
}

// The find panel's tab of the page the panel shows is drawn pressed and the others released,
// without their actions (they would select the page the panel already shows). Tabs that are bars
// of a skin, not buttons, are left alone.
void PressShownFindTab(const PdkMainParts& parts)
{
    if (!parts.findTabbedPanel)
        return;
    const INT shown = parts.findTabbedPanel->GetSelectedIndex();
    const std::array<CKvContainer*, 3> tabs {parts.findTabBtn, parts.relsTabBtn, parts.gramTabBtn};
    for (std::size_t index = 0; index < tabs.size(); ++index) {
        CKvSelectableModel* model = tabs[index] ? tabs[index]->AsSelectableModel() : nullptr;
        const bool pressed = INT(index) == shown;
        if (!model || model->IsSelected() == pressed)
            continue;
        kvactions::QuietScope quiet(tabs[index], true);
        model->SetSelected(pressed, true);
    }
}

INT FrameWidth(CKvFrame* frame)
{
    RECT client {};
    if (!frame || !GetClientRect(frame->GetSafeHwnd(), &client))
        return 0;
    return client.right - client.left;
}

} // namespace

// ---- What the settings say ----

std::optional<PdkSavedFont> ParseSavedFont(const char* text, const PdkSavedFont& defaults)
{
    if (!text || !*text)
        return std::nullopt;
    std::array<std::string_view, 5> fields;
    std::size_t count = 0;
    std::string_view rest(text);
    while (count < fields.size()) {
        const std::size_t colon = rest.find(':');
        fields[count++] = rest.substr(0, colon);
        if (colon == std::string_view::npos)
            break;
        rest.remove_prefix(colon + 1);
    }
    PdkSavedFont font = defaults;
    std::u16string face = EngineToWide(fields[0]);
    if (face.size() > kFaceNameMax) {
        std::size_t cut = kFaceNameMax;
        if (cut > 0 && face[cut - 1] >= 0xD800 && face[cut - 1] <= 0xDBFF)
            --cut; // never half a surrogate pair
        face.resize(cut);
    }
    if (!face.empty())
        font.face = face;
    if (font.face.empty())
        return std::nullopt;
    if (count > 1)
        if (const auto points = ReadNumber(fields[1], 1, 999))
            font.points = INT(*points);
    if (count > 2)
        if (const auto charset = ReadNumber(fields[2], 0, 255))
            font.charset = BYTE(*charset);
    if (count > 3)
        if (const auto weight = ReadNumber(fields[3], 0, 1000))
            font.weight = LONG(*weight);
    if (count > 4)
        if (const auto italic = ReadNumber(fields[4], 0, 255))
            font.italic = *italic ? 1 : 0;
    return font;
}

INT SplitPositionFromSetting(const char* text, INT frameExtent)
{
    INT position = kDefaultSplit;
    if (text)
        if (const auto stored = ReadNumber(text, kMinStoredSplit + 1, 0x7fffffff))
            position = INT(*stored);
    if (frameExtent > 0)
        position = std::min(position, std::max(frameExtent - kMinStoredSplit, frameExtent / 2));
    return std::max(position, 1);
}

std::optional<RECT> ParseWindowRect(const char* text)
{
    if (!text)
        return std::nullopt;
    std::array<long, 4> values {};
    std::string_view rest(text);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t comma = rest.find(',');
        if ((comma == std::string_view::npos) != (i == values.size() - 1))
            return std::nullopt;
        std::string_view field = rest.substr(0, comma);
        while (!field.empty() && field.front() == ' ')
            field.remove_prefix(1);
        const auto value = ReadNumber(field, -kMaxWindowCoordinate, kMaxWindowCoordinate);
        if (!value)
            return std::nullopt;
        values[i] = *value;
        if (comma != std::string_view::npos)
            rest.remove_prefix(comma + 1);
    }
    if (values[0] < 0 || values[1] < 0 || values[2] <= values[0] || values[3] <= values[1])
        return std::nullopt;
    return RECT {LONG(values[0]), LONG(values[1]), LONG(values[2]), LONG(values[3])};
}

INT StartShowCommand(const char* value)
{
    const std::string_view text = value ? value : "";
    if (text == "maximized" || text == "3")
        return SW_SHOWMAXIMIZED;
    if (text == "minimized" || text == "2")
        return SW_SHOWMINIMIZED;
    if (text == "minnoactive" || text == "7")
        return SW_SHOWMINNOACTIVE;
    return SW_SHOWNORMAL;
}

std::string WindowPlacementText(HWND frame)
{
    RECT rect {};
    if (IsIconic(frame) || IsZoomed(frame)) {
        WINDOWPLACEMENT placement {};
        placement.length = sizeof(placement);
        if (!GetWindowPlacement(frame, &placement))
            return {};
        rect = placement.rcNormalPosition;
    } else if (!GetWindowRect(frame, &rect)) {
        return {};
    }
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + ","
        + std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

void SaveBoundMainFrame()
{
    PdkMainParts& parts = State().parts;
    if (!DocConfigExists() || !parts.mainFrame)
        return;
    CKvKelvorDocument* document = CKvKelvorDocument::GetCurrentKelvorDocument();
    if (document && parts.dictCombo)
        SaveHistoryCombo("Hist", parts.dictCombo, document->GetOptions().activeSet);
    const std::string placement = WindowPlacementText(parts.mainFrame->GetSafeHwnd());
    if (!placement.empty())
        DocConfigSet("WinStnd", 0, placement.c_str());
}

PdkMainParts& PdkBoundParts()
{
    return State().parts;
}

bool PdkOnScreenKeyboardAvailable()
{
    return State().keyboardAvailable;
}

void UnbindMainFrame()
{
    BindingState& state = State();
    if (PdkMainPartsBlock() == &state.parts)
        SetPdkMainPartsBlock(nullptr);
    state.parts = PdkMainParts {};
    if (state.icon)
        DestroyIcon(state.icon);
    state.icon = nullptr;
    state.keyboardAvailable = false;
    state.localized = nullptr;
}

// ---- The skin listener ----

void CPdkApp::applyLocalization()
{
    BindingState& state = State();
    if (state.localized == this && DocConfigExists()) {
        // A later "configuration" (an included skin): its values are in the configuration
        // store; its fonts are made, nothing else is done again.
        LoadFonts(false);
        return;
    }
    state.localized = this;

    // 1. The settings table for the program folder with the application's rows, then the
    // document's settings.
    DocConfigCreate(31, ApplicationSettingRows(), GetProgramPath());
    CKvKelvorDocument* document = CKvKelvorDocument::GetCurrentKelvorDocument();
    if (document)
        document->LoadSettings();

    // 2. The phonetic fonts (a missing file is skipped), then the saved font.
    const std::u16string fonts = WithSlash(CKvGUIUtils::PhoneticFontFolder());
    for (const WCHAR* file : CKvGUIUtils::kPhoneticFiles) {
        const std::u16string path = fonts + file;
        if (!fonts.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            CKvGUIUtils::AddFontFile(path.c_str());
    }
    GetFontCache();
    LoadFonts(false);
    // The dictionaries' icons (".icx" files of the skin folder; a damaged one is skipped).
    if (PdkDictionaryListState* list = pdkactions::DictionaryListRecord())
        pdkactions::LoadDictionaryIcons(GetProgramFolder() + u"skin", list->icons);
    PdkSavedFont defaults;
    if (CKvFont* current = GetNamedFont(u"current")) {
        defaults.face = current->GetLogFont().lfFaceName;
        defaults.points = current->GetPointSize();
        defaults.charset = current->GetLogFont().lfCharSet;
        defaults.weight = current->GetLogFont().lfWeight;
        defaults.italic = current->GetLogFont().lfItalic ? 1 : 0;
    }
    PdkSavedFont chosen = defaults;
    if (const auto saved = ParseSavedFont(DocConfigGet("ActFont", 0), defaults)) {
        chosen = *saved;
        if (CKvFont* font = GetFontCache()->GetFont(chosen.face.c_str(), chosen.points, 0,
                chosen.charset, chosen.weight, chosen.italic, 0, 0))
            SetNamedFont(u"current", font);
    }
    if (!chosen.face.empty()) {
        PdkFontDescription& description = CurrentFont();
        description.face = chosen.face;
        description.height = chosen.points;
        description.charset = chosen.charset;
        description.weight = INT(chosen.weight);
        description.italic = chosen.italic;
        for (const WCHAR* name : {u"current", u"config", u"tooltip", u"title"}) {
            CKvFont* font = GetNamedFont(name);
            if (!font)
                continue;
            const LOGFONTW& described = font->GetLogFont();
            if (CKvFont* made = GetFontCache()->GetFont(chosen.face.c_str(), font->GetPointSize(),
                    0, chosen.charset, described.lfWeight, described.lfItalic,
                    described.lfUnderline, 0))
                SetNamedFont(name, made);
        }
        if (GetNamedFont(u"edit"))
            if (CKvFont* edit = GetFontCache()->GetFont(
                    chosen.face.c_str(), kEditFontPoints, 0, chosen.charset, FW_NORMAL, 0, 0, 0))
                SetNamedFont(u"edit", edit);
    }

    // 3. The document's start runs once the main frame is bound (its parts exist then).

    // 4-5. The engine's letters from the Central European table (the Western table the
    // localisation would build first is always replaced by this one), then the language:
    // "ActLang", else the first of the installed languages that loads, else the default.
    TextSetEncodingMode(kEncodingEscapes);
    TextInitCharTables(GetCodePageLetters(kCentralEuropeanLetters));
    CKvUILocalization* localization = GetLocalization();
    if (!localization)
        return;
    InstallLanguagePacks();
    const std::u16string code
        = EngineToWide(DocConfigGet("ActLang", 0) ? DocConfigGet("ActLang", 0) : "");
    if (localization->SetLanguage(code.c_str()) != -1)
        return;
    for (INT index = 0; index < kLanguageFallbacks; ++index) {
        WCHAR name[kLanguageNameUnits + 1] = {};
        localization->GetLanguageName(index, kLanguageNameUnits + 1, name);
        if (name[0] && localization->SetLanguage(name) != -1)
            return;
    }
    localization->SetLanguage(u"");
}

void CPdkApp::bindMainFrame()
{
    BindingState& state = State();
    CKvSkinBuilder* builder = GetSkinBuilder();
    // 1. The main frame.
    CKvFrame* frame = builder ? builder->GetMainFrame() : nullptr;
    if (!frame) {
        const std::string text = WideToUtf8(kNoMainFrameMessage);
        std::fprintf(stderr, "Pandrik: %s\n", text.c_str());
        MessageBoxW(nullptr, kNoMainFrameMessage, u"Pandrik", MB_OK | MB_ICONERROR);
        return;
    }
    m_mainFrame = frame;
    SetAppMouseListener(this);
    SetMainObject(frame);

    // 3. The named components, each of the class its role needs.
    state.parts = PdkMainParts {};
    PdkMainParts& parts = state.parts;
    parts.mainFrame = frame;
    ForEachPdkMainPart(parts, [&](const WCHAR* name, auto*& slot) {
        using Component = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        slot = dynamic_cast<Component*>(builder->FindComponent(name));
    });
    parts.wordList = FindWordList(frame);
    SetPdkMainPartsBlock(&parts);

    // 4. Their set-up.
    if (parts.dictEntry)
        parts.dictEntry->SetTextCapacity(kEntryTextCapacity);
    BindTreeRenderers(parts);
    PressShownFindTab(parts);
    if (parts.view1) {
        const bool enabled = IsWindowEnabled(parts.view1->GetSafeHwnd());
        parts.view1->SetEnabled(true);
        if (!parts.view1->IsSelected())
            parts.view1->SetSelected(true, true);
        parts.view1->SetEnabled(enabled);
    }

    // 5. The big icon.
    if (HICON icon = LoadIconW(nullptr, MAKEINTRESOURCEW(128))) {
        SendMessageW(frame->GetSafeHwnd(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        if (state.icon)
            DestroyIcon(state.icon);
        state.icon = icon;
    }

    // 6-7. The document starts on the parts: its options, the set opened (the title, the
    // dictionary tree, the panels the dictionary wants) and the find field's histories, once.
    if (CKvKelvorDocument* document = CKvKelvorDocument::GetCurrentKelvorDocument()) {
        if (!document->GetDefaultEntryWindow())
            document->SetDefaultEntryWindow(parts.dictEntry);
        document->LoadOptions(1, 0, 1, 1);
    }

    // 8. The split position, clamped to the frame.
    const INT split = SplitPositionFromSetting(DocConfigGet("WinSplit", 0), FrameWidth(frame));
    for (CKvSplitPanel* panel : {parts.mainSplit, parts.toolSplit})
        if (panel)
            panel->SetDividerLocation(split);

    // 9. The keyboard layouts of the language folder: none hides the keyboard views.
    {
        KeyboardSet layouts;
        state.keyboardAvailable = DocLoadKeyboards(layouts) > 0;
    }
    if (!state.keyboardAvailable)
        for (CKvContainer* view : {parts.keybView, parts.keybView2})
            if (view)
                view->SetVisible(false, false, true);

    // The teacher's button: only with entry lists of the user's own to teach.
    pdkactions::UpdateExerciseButton();

    // 10-12. Watching the clipboard ("AutoGet"), the mouse hook ("EasyGet") and the clipboard
    // viewer's window procedure.
    BindIntegrations(frame);

    // 13. The standard window's placement, the start show command, shown.
    const HWND window = frame->GetSafeHwnd();
    // Used only when it parses whole and lies on a monitor; else the frame is centred.
    pdkactions::RestoreFrameRect(frame, "WinStnd", false);
    switch (StartShowCommand(std::getenv(kStartShowVariable))) {
    case SW_SHOWMAXIMIZED:
        if (!frame->IsMaximized())
            frame->MaximizeRestore();
        break;
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        frame->Minimize();
        break;
    default:
        break;
    }
    frame->SetVisible(true, true, false);

    // 14. In front, painted, the wait cursor on until the start is over.
    SetForegroundWindow(window);
    // The find field takes the keys at once: a user types the word without clicking first.
    if (parts.dictEdit)
        static_cast<CKvContainer*>(parts.dictEdit)->SetFocus();
    UpdateWindow(window);
    if (parts.dictEntry)
        UpdateWindow(parts.dictEntry->GetSafeHwnd());
    frame->SetWaitCursor(true);
}
