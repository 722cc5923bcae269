#include "app/shell/AppListeners.h"

#include "app/actions/DictionarySets.h"
#include "app/actions/TranslateActions.h"
#include "app/document/KelvorDocument.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "app/models/tree_data.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/InstalledFiles.h"
#include "engine/text/EngineText.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "app/shell/MouseHookBinding.h"
#include "app/shell/PdkApp.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/FormatSet.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowCore.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListWnd.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/windows/CKvFrame.h"

#include <array>
#include <cstring>
#include <string>

namespace {

CKvKelvorDocument* Document()
{
    return CKvKelvorDocument::GetCurrentKelvorDocument();
}

std::uint32_t AutoOptions()
{
    CKvKelvorDocument* document = Document();
    return document ? document->GetAutoOptions() : 0;
}

HWND WindowOf(CKvContainer* component)
{
    auto* frame = dynamic_cast<CKvFrame*>(component);
    return frame ? frame->GetSafeHwnd() : nullptr;
}

// The text of a field, at most kListenTextUnits units.
std::u16string FieldText(CKvBaseEdit* field)
{
    WCHAR text[kListenTextUnits + 1] = {};
    field->GetText(text, kListenTextUnits + 1);
    return text;
}

} // namespace

// ---- The mouse hook on activation and visibility ----

namespace {

// Whether a frame is one the rules act on, and the active frame is the main or mini window.
bool HookRulesApply(CPdkApp& app, const CWnd* window)
{
    CKvFrame* main = app.GetAppMainFrame();
    CKvFrame* mini = app.GetMiniFrame();
    const CWnd* mainWindow = main;
    const CWnd* miniWindow = mini;
    if (!window || (window != mainWindow && window != miniWindow))
        return false;
    CKvContainer* active = app.GetActiveComponent();
    return active && (active == main || active == mini);
}

void InstallHookFor(CPdkApp& app)
{
    if (IsMouseHookInstalled())
        return;
    if (!(AutoOptions() & kOptionEasyGet) && !app.IsMiniMode())
        return;
    // Never attached to no window: without a main object there is nothing to install for.
    const HWND window = WindowOf(app.GetMainObject());
    if (!window)
        return;
    InstallMouseHook(kHookLibraryFile, app.GetProgramFolder().c_str(), window);
}

void RemoveHookFor()
{
    if (IsMouseHookInstalled())
        RemoveMouseHook();
}

} // namespace

void CPdkApp::OnFrameActivated(CKvFrame* frame, bool active)
{
    if (!HookRulesApply(*this, frame))
        return;
    if (active)
        RemoveHookFor();
    else
        InstallHookFor(*this);
}

void CPdkApp::Activated(CWnd* window, UINT state, CWnd*, bool)
{
    OnFrameActivated(dynamic_cast<CKvFrame*>(window), state != WA_INACTIVE);
}

void CPdkApp::VisibilityChanged(CWnd* window, bool visible, bool, bool)
{
    if (!HookRulesApply(*this, window))
        return;
    if (visible)
        InstallHookFor(*this);
    else
        RemoveHookFor();
}

bool CPdkApp::CloseRequested(CWnd* window)
{
    // Closing the mini window ends the program.
    if (window && m_miniFrame && window == static_cast<CWnd*>(m_miniFrame))
        Quit();
    return false;
}

void CPdkApp::SetMiniFrame(CKvFrame* frame)
{
    if (m_miniFrame == frame)
        return;
    if (m_miniFrame && IsWindow(m_miniFrameWindow))
        m_miniFrame->RemoveContainerListener(this);
    m_miniFrame = frame;
    m_miniFrameWindow = frame ? frame->GetSafeHwnd() : nullptr;
    if (frame)
        frame->AddContainerListener(this);
}

BOOL CPdkApp::OnMessageHook(MSG* message)
{
    if (message && message->message == WM_USER)
        Quit();
    return FALSE;
}

// ---- The clipboard watch ----

void CPdkApp::BindIntegrations(CKvFrame* frame)
{
    const HWND window = frame ? frame->GetSafeHwnd() : nullptr;
    if (!window)
        return;
    frame->AddContainerListener(this);
    m_integrationWindow = window;
    CKvKelvorDocument* document = Document();
    const std::uint32_t options = document ? document->GetAutoOptions() : 0;
    // The main window's procedure is replaced first, so no message of the chain misses it; the
    // procedure it replaces is kept in the window's user data and called for every message.
    if (!m_previousMainProc) {
        m_previousMainProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
            window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CPdkApp::ClipboardViewerProc)));
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(m_previousMainProc));
    }
    if (options & kOptionAutoGet)
        JoinClipboardChain(window);
    if (options & kOptionEasyGet)
        InstallMouseHook(kHookLibraryFile, GetProgramFolder().c_str(), window);
}

void CPdkApp::JoinClipboardChain(HWND window)
{
    if (m_inClipboardChain)
        return;
    // Joining the chain sends a first WM_DRAWCLIPBOARD, which is not the user's copy: "AutoGet"
    // is off around it.
    CKvKelvorDocument* document = Document();
    const std::uint32_t options = document ? document->GetAutoOptions() : 0;
    if (document)
        document->SetAutoOptions(options & ~kOptionAutoGet);
    m_nextClipboardViewer = SetClipboardViewer(window);
    m_inClipboardChain = true;
    if (document)
        document->SetAutoOptions(options);
}

void CPdkApp::LeaveClipboardChain(HWND window)
{
    if (!m_inClipboardChain)
        return;
    ChangeClipboardChain(window, m_nextClipboardViewer);
    m_nextClipboardViewer = nullptr;
    m_inClipboardChain = false;
}

void CPdkApp::UnbindIntegrations()
{
    RemoveMouseHook();
    // The main frame may be gone already (closed by the loop): only its handle is asked.
    const HWND window = m_integrationWindow;
    if (window && IsWindow(window)) {
        LeaveClipboardChain(window);
        if (m_previousMainProc
            && GetWindowLongPtrW(window, GWLP_WNDPROC)
                == reinterpret_cast<LONG_PTR>(&CPdkApp::ClipboardViewerProc))
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousMainProc));
        if (auto* frame = dynamic_cast<CKvFrame*>(CKvContainer::FromWindow(window)))
            frame->RemoveContainerListener(this);
    }
    if (m_miniFrame && IsWindow(m_miniFrameWindow))
        m_miniFrame->RemoveContainerListener(this);
    m_integrationWindow = nullptr;
    m_miniFrameWindow = nullptr;
    m_miniFrame = nullptr;
    m_inClipboardChain = false;
    m_nextClipboardViewer = nullptr;
    m_previousMainProc = nullptr;
}

LRESULT CPdkApp::ClipboardViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
    CPdkApp* app = CPdkApp::GetApp();
    if (app && message == WM_DRAWCLIPBOARD)
        app->ClipboardChanged(window, wParam, lParam);
    else if (app && message == WM_CHANGECBCHAIN) {
        const auto removed = reinterpret_cast<HWND>(wParam);
        if (removed == app->m_nextClipboardViewer)
            app->m_nextClipboardViewer = reinterpret_cast<HWND>(lParam);
        else if (app->m_nextClipboardViewer)
            SendMessageW(app->m_nextClipboardViewer, message, wParam, lParam);
    }
    return previous ? CallWindowProcW(previous, window, message, wParam, lParam)
                    : DefWindowProcW(window, message, wParam, lParam);
}

void CPdkApp::ClipboardChanged(HWND window, WPARAM wParam, LPARAM lParam)
{
    CKvKelvorDocument* document = Document();
    const HWND owner = GetClipboardOwner();
    // Only another program's copy is looked up: the program's own copies are the user's work
    // in it.
    if (document && (document->GetAutoOptions() & kOptionAutoGet) && owner
        && IsForeignHandle(owner)) {
        bool text = false;
        if (OpenClipboard(window)) {
            text = IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_UNICODETEXT);
            CloseClipboard();
        }
        const HWND target = WindowOf(m_miniMode && m_miniFrame ? m_miniFrame : GetMainObject());
        if (text) {
            document->Paste();
            if (target && IsWindow(target)) {
                SetWindowPos(target, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                if (!(document->GetViewOptions() & kDisplayStayOnTop))
                    SetWindowPos(target, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
                // A window manager may refuse the foreground; the lookup stands either way.
                SetForegroundWindow(target);
            }
        }
    }
    // The viewers after this one always hear of the change.
    if (m_nextClipboardViewer && m_nextClipboardViewer != window)
        SendMessageW(m_nextClipboardViewer, WM_DRAWCLIPBOARD, wParam, lParam);
}

// ---- The listeners of the bound components ----

// The entry id a tree item carries (0 for none, a group label or another kind of data).
static std::uint32_t EntryOfItem(CKvTree* tree, KvTreeNode item)
{
    if (!item || item == kTreeNodeRoot)
        return 0;
    const auto* data = dynamic_cast<const tree_data*>(tree->GetItemData(item));
    return data ? data->GetId() : 0;
}

// The results tree shows the selected entry unless the document is refilling its lists (their
// selections are its own then); the relations tree the same through the document's own test. The
// teacher's and the help's trees have listeners of their own (the teacher and help actions).
void CPdkApp::TreeSelectionChanged(CKvTree* tree, KvTreeNode, KvTreeNode item)
{
    CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc();
    PdkMainParts* parts = PdkMainPartsBlock();
    if (!tree || !document || !parts)
        return;
    if (tree == parts->findTree) {
        const std::uint32_t entry = EntryOfItem(tree, item);
        if (!entry || !document->AreListsIdle())
            return;
        document->ShowEntry(entry, CPdkDoc::kShowFound, CPdkDoc::kShowIndex, nullptr);
        // Showing the entry may have refilled the tree: the user's place in it is kept, the
        // item of the entry selected again without telling anyone.
        if (!tree->GetCurrentItem()) {
            for (KvTreeNode at = tree->GetFirstChild(kTreeNodeRoot); at;
                 at = tree->GetNextItemInOrder(at)) {
                if (EntryOfItem(tree, at) == entry) {
                    kvactions::QuietScope quiet(tree, true);
                    tree->SelectItem(at, false);
                    break;
                }
            }
        }
    } else if (tree == parts->relsTree) {
        if (const std::uint32_t entry = EntryOfItem(tree, item))
            document->ShowEntryIfListsIdle(entry);
    }
}

void CPdkApp::ListItemClicked(CKvListExt* list, INT index, INT)
{
    CKvKelvorDocument* document = Document();
    if (!list || !document || index < 0 || list->GetId() != kListenWordList)
        return;
    WCHAR text[kListenTextUnits + 1] = {};
    list->GetItemText(index, text, kListenTextUnits + 1);
    if (!text[0])
        return;
    if (CKvBaseEdit* field = pdkactions::ActiveSearchEdit()) {
        field->SetText(text, false);
        static_cast<CKvContainer*>(field)->SetFocus();
    }
    document->FindWord(text, 0, 0, 0);
    pdkactions::HideWhisper();
}

// The dictionary list (id 1071) has two mirroring combo boxes that the skin does not name: they
// are read as the main frame's two bound combo boxes, "DictCombo" and "DictCombo2" (the only
// combo boxes among the parts the listeners recognise components by). Each selects the item with
// the list's selected text when it lists one, with its events off; a combo box that does not list
// the text keeps its selection. The lists 1072 and 1073 only keep their own selection.
void CPdkApp::ListSelectionChanged(CKvListExt* list, INT index, INT)
{
    if (!list || !Document() || index < 0)
        return;
    const INT id = list->GetId();
    if (id != kListenDictionaryList && id != kListenSecondList && id != kListenThirdList)
        return;
    if (list->GetSelectedIndex() != index)
        list->SetSelectedIndex(index, false);
    if (id != kListenDictionaryList)
        return;
    WCHAR text[kListenTextUnits + 1] = {};
    list->GetItemText(index, text, kListenTextUnits + 1);
    if (PdkMainParts* parts = PdkMainPartsBlock(); parts && text[0]) {
        for (CKvComboBox* combo : {parts->dictCombo, parts->dictCombo2}) {
            if (!combo)
                continue;
            const INT item = combo->FindString(text);
            if (item < 0)
                continue;
            kvactions::QuietScope quiet(combo, true);
            combo->SetSelectedIndex(item, false);
        }
    }
    pdkactions::UpdateViewButtons();
}

// The set editor's language boxes: the chosen code becomes the selected set's first or second
// language; a code is kept as at most 11 bytes of engine text (never half an escape) and the
// terminator, so a long code can never fill the 12-byte field without its end.
void CPdkApp::ComboItemSelected(CKvComboBox* combo, INT)
{
    PdkDictionarySetsState* sets = pdkactions::DictionarySetsRecord();
    if (!combo || !sets || !sets->list || !sets->source || !sets->target)
        return;
    if (combo != sets->source && combo != sets->target)
        return;
    const INT index = pdkactions::SetIndexOfItem(sets->list, sets->list->GetSelectedIndex());
    if (index < 0 || std::size_t(index) >= sets->sets.size() || !sets->sets[std::size_t(index)])
        return;
    SetSpec& set = *sets->sets[std::size_t(index)];
    std::array<WCHAR, kListenTextUnits + 1> text {};
    combo->GetText(text.data(), INT(text.size()));
    const std::string code
        = EngineTextFromWide(std::u16string(text.data()), pdkactions::kLanguageCodeBytes);
    char* field = combo == sets->source ? set.lang1 : set.lang2;
    std::memset(field, 0, kSetSpecLanguageSize);
    std::memcpy(field, code.data(), std::min(code.size(), pdkactions::kLanguageCodeBytes));
    for (SetSpecDirection& direction : set.directions) {
        direction.files[0] = direction.files[1] = 0;
        direction.extra[0] = direction.extra[1] = 0;
    }
    DictFindSetFiles(set, DictEngineConfig().dataFolders, kFindReverseDirection | kFindThisDirection);
    pdkactions::UpdateDictSetButtons();
}

void CPdkApp::KeyTyped(INT id, UINT key, UINT, UINT)
{
    CKvKelvorDocument* document = Document();
    CKvBaseEdit* field = pdkactions::ActiveSearchEdit();
    if (!document || !field)
        return;
    if (id == kListenOnScreenKeyboard) {
        if (!static_cast<CKvContainer*>(field)->HasFocus()) {
            field->SetText(u"", false);
            static_cast<CKvContainer*>(field)->SetFocus();
        }
        // A key without its character is mapped through the thread's layout first.
        UINT character = key;
        if (character < 32 && character != VK_BACK)
            character = MapVirtualKeyExW(key, 1, GetKeyboardLayout(0));
        const HWND edit = field->GetSafeHwnd();
        if (character == VK_BACK) {
            SendMessageW(edit, WM_KEYDOWN, VK_BACK, 0);
            SendMessageW(edit, WM_KEYUP, VK_BACK, 0);
        } else if (character >= 32) {
            SendMessageW(edit, WM_CHAR, character, 0);
        }
    }
    if (key == VK_RETURN)
        return;
    const INT fieldId = field->GetId();
    if (fieldId < kListenFirstSearchField || fieldId > kListenLastSearchField)
        return;
    std::u16string text = FieldText(field);
    if (!text.empty() && text.back() == u'\\')
        text.back() = u' ';
    if (text.size() >= std::size_t(kWhisperMinChars) && (document->GetViewOptions() & kDisplayWhisper)) {
        RECT rect {};
        GetWindowRect(field->GetSafeHwnd(), &rect);
        pdkactions::ShowWhisper(rect.left, rect.bottom, text.c_str());
    } else if (CKvListWnd* whisper = pdkactions::Whisper();
               whisper && IsWindowVisible(whisper->GetSafeHwnd())) {
        pdkactions::HideWhisper();
    }
}

void CPdkApp::ButtonReleased(INT id)
{
    if (id == kListenQuitButton)
        Quit();
}

void CPdkApp::SetFontDefaults(
    const WCHAR* face, INT height, INT charset, INT weight, INT width, INT italic)
{
    PdkFontDescription& font = CurrentFont();
    if (face)
        font.face = face;
    if (height != -1)
        font.height = height;
    if (charset != -1)
        font.charset = static_cast<BYTE>(charset);
    if (weight != -1)
        font.weight = weight;
    if (width != -1)
        font.width = width;
    if (italic != -1)
        font.italic = italic > 0 ? 1 : 0;
    // The named fonts follow the new defaults at once.
    ReloadFonts();
}

// The skin's named fonts read again, then the current face (the font chosen by the user, or the
// skin's) put in: "current" in its own size, "config", "tooltip" and "title" where the skin
// defines them in theirs, "edit" at 9 points.
void CPdkApp::ReloadFonts()
{
    CKvFontCache* cache = GetFontCache();
    CKvSkinAppSI::ReloadFonts();
    const PdkFontDescription& chosen = CurrentFont();
    if (!cache || chosen.face.empty())
        return;
    if (CKvFont* current = cache->GetFont(chosen.face.c_str(), chosen.height, chosen.width,
            chosen.charset, chosen.weight, chosen.italic, 0, 0))
        SetNamedFont(u"current", current);
    for (const WCHAR* name : {u"config", u"tooltip", u"title"}) {
        CKvFont* font = GetNamedFont(name);
        if (!font)
            continue;
        const LOGFONTW& described = font->GetLogFont();
        if (CKvFont* made = cache->GetFont(chosen.face.c_str(), font->GetPointSize(), 0,
                chosen.charset, described.lfWeight, described.lfItalic, described.lfUnderline, 0))
            SetNamedFont(name, made);
    }
    if (CKvFont* edit = cache->GetFont(
            chosen.face.c_str(), kCurrentEditPoints, 0, chosen.charset, FW_NORMAL, 0, 0, 0))
        SetNamedFont(u"edit", edit);
}
