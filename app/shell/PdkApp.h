#pragma once
// The application object: at once the windowing application (start, message loop, exit), the
// script interface of the skin-driven interface and the listener the skin builder tells when the
// skin is localised and built. One per program, made by CreateApplication (Application.h), which
// also makes the other process-wide objects in their order.
//
// CKvPdkApp holds the start-up and shut-down sequences (InitInstance, ExitInstance), the program
// folder, the skin container, the skin builder and its XML loader, and the closing handshake
// with other instances. CPdkApp adds the application's own state: the user-interface defaults,
// the saved settings at close, the 82 application actions and the skin listener.

#include "app/actions/DictionaryList.h"
#include "app/document/FontDescription.h"
#include "app/actions/DictionarySets.h"
#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/MiniWindow.h"
#include "app/actions/HelpWindow.h"
#include "app/actions/KeyboardAndLanguage.h"
#include "app/actions/SettingsFrames.h"
#include "app/actions/TeacherActions.h"
#include "app/actions/UserDictionaryPanels.h"
#include "app/actions/ViewOptions.h"
#include "app/actions/FindFrames.h"
#include "app/actions/MorphologyPanel.h"
#include "app/shell/FrameDrag.h"
#include "platform/mfc/WinApp.h"
#include "skin/loader/CKvSkinListener.h"
#include "skin/script/CKvSkinAppSI.h"
#include "toolkit/cells/CKvListCellRenderer.h"

#include <cstddef>
#include <memory>
#include <string>

class CKvComboBox;
class CKvContainer;
class CKvDirMBXLoader;
class CKvFrame;
class CKvListExt;
class CKvMouseHookI;
class CKvPointerArray;
class CKvSkinBuilder;
class CKvSkinLoaderLBL;
class CKvTree;
class CKvTreeCellRenderer;
class SharedClosingFlag;

class CKvPdkApp : public CWinApp, public CKvSkinAppSI {
public:
    // The most bytes of the skin entry that are parsed; an entry that fills them is a cut skin.
    static constexpr std::size_t kSkinEntryLimit = 512000;
    // How long a start waits for an instance that is closing (milliseconds).
    static constexpr unsigned kClosingWaitMs = 10000;

    // The program's path: modulePath when given (tests), else GetModuleFileNameW of the process.
    // The folder becomes the working folder and the process's current folder.
    explicit CKvPdkApp(const WCHAR* modulePath = nullptr);
    ~CKvPdkApp() override;
    CKvPdkApp(const CKvPdkApp&) = delete;
    CKvPdkApp& operator=(const CKvPdkApp&) = delete;

    // The installed application object, nullptr when none.
    static CKvPdkApp* GetApp();

    // The start-up sequence; false ends the program (ExitInstance still runs).
    BOOL InitInstance() override;
    // The shut-down sequence; answers the windowing base's exit code.
    int ExitInstance() override;

    // The component typed characters go to; none here.
    virtual CKvContainer* GetTypingTarget();

    // ---- Integrations: keys and words from other programs (the base forms) ----
    // Ctrl+C and Ctrl+V outside edit fields go to the document's copy and paste; the rest to
    // the windowing base.
    BOOL PreTranslateMessage(MSG* message) override;
    // An 8-bit text another program sent (byte 0 is 1: version 1, text from byte 2; else
    // version 0, text from byte 1; at most 254 bytes before its terminator): trimmed, kept as
    // the received word and fired as "onCopyData" with "version" and "data". Answers true.
    bool OnCopyData(INT frameId, CKvContainer* frame, COPYDATASTRUCT* data) override;

    // The skin container <program folder>/skin/Pandrik.mbx with the folder <program folder>/skin/;
    // false (and the skin load error reported) when the container cannot be opened.
    virtual bool buildSkinPath();
    bool OpenSkinContainer() override { return buildSkinPath(); }
    // Reads the entry of the skin container and has the builder build from it; false (reported)
    // for a missing, empty, cut or undecodable entry.
    bool loadSkinDocument() override { return loadSkinDocument(u"skin"); }
    virtual bool loadSkinDocument(const WCHAR* entry);
    // The box "Error: Unable to load mbx file." (caption "Error"); text and detail, when given,
    // go to standard error with the container's path.
    void ReportSkinLoadError(const WCHAR* text, const WCHAR* detail) override;
    // The close request: SC_CLOSE posted to the main object's window.
    void Quit() override;
    // Marks the close as proceeding (the closing flag other instances wait for), then the base's.
    void OnClose() override;
    // Also the windowing application's main window.
    void SetMainObject(CKvContainer* main) override;
    CKvFrame* GetMainWindow() const override;
    // Closes the document (its settings written), then deletes it.
    bool DestroyDocument(CKvDictDocumentI* document) override;

    const std::u16string& GetProgramFileName() const { return m_programFile; }
    CKvSkinBuilder* GetSkinBuilder() const { return m_skinBuilder.get(); }
    CKvSkinLoaderLBL* GetSkinXmlLoader() const { return m_skinXmlLoader.get(); }
    CKvDirMBXLoader* GetSkinContainer() const { return m_skinContainer.get(); }
    CKvDictDocumentI* GetDocument() const { return m_document; }
    // The path of the skin container file (empty until buildSkinPath).
    const std::u16string& GetSkinContainerPath() const { return m_skinContainerPath; }
    // The folder of the closing flag (native path; empty: the per-user folder of our programs).
    void SetClosingFlagFolder(const std::string& folder);
    SharedClosingFlag& ClosingFlag();
    // The last word received from another program (empty when none).
    std::u16string m_receivedWord;

protected:
    // The skin listener handed to the builder (CPdkApp is its own).
    virtual CKvSkinListener* GetSkinListenerForBuilder() { return nullptr; }

    std::u16string m_programFile;
    std::u16string m_skinContainerPath;
    // The application's list and tree painters, the lists' and trees' defaults (UI defaults
    // "list.cellRenderer.default" and "tree.cellRenderer.default", put by InitApp). Declared
    // before the skin's owners so they outlive every list and tree those hold.
    std::unique_ptr<CKvListCellRenderer> m_listRenderer;
    std::unique_ptr<CKvTreeCellRenderer> m_treeRenderer;
    std::unique_ptr<CKvDirMBXLoader> m_skinContainer;
    std::unique_ptr<CKvSkinBuilder> m_skinBuilder;
    std::unique_ptr<CKvSkinLoaderLBL> m_skinXmlLoader;
    std::string m_closingFolder;
    std::unique_ptr<SharedClosingFlag> m_closingFlag;
    CKvDictDocumentI* m_document = nullptr; // owned; DestroyDocument deletes it
    bool m_processApi = false;
};

class CPdkApp : public CKvPdkApp, public CKvSkinListener {
public:
    explicit CPdkApp(const WCHAR* modulePath = nullptr);
    ~CPdkApp() override;

    static CPdkApp* GetApp();

    // The message hook (the application's view of each message before the loop dispatches it).
    virtual BOOL OnMessageHook(MSG* message);
    // Registers the application's 82 actions, then seeds the random generator once.
    virtual void registerActions();
    // The frame activation hook: the main or mini frame activated removes the mouse hook,
    // deactivated installs it (when "EasyGet" is set or the mini window is in use).
    virtual void OnFrameActivated(CKvFrame* frame, bool active);

    // ---- Integrations: keys, words from other programs, listeners, clipboard watch ----
    // The program-wide keys (true: consumed); a thread message goes to the message hook first.
    BOOL PreTranslateMessage(MSG* message) override;
    // The application's keys of one message (true: consumed).
    bool PreTranslateKey(MSG& message);
    // The word message (dwData 0: flags, parameter, UTF-16 units): looked up. Answers true.
    bool OnCopyData(INT frameId, CKvContainer* frame, COPYDATASTRUCT* data) override;
    // A received word of n units (1..254) looked up at the position `parameter`, unless it
    // repeats the last one; a word arriving while one is looked up is kept as the next.
    void lookUpCopiedWord(std::size_t n, const char16_t* word, BYTE parameter);
    // The main frame's window procedure while it watches the clipboard ("AutoGet").
    static LRESULT ClipboardViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Joins the clipboard chain (when "AutoGet" is set), installs the hook (when "EasyGet" is
    // set), subclasses the main frame's window: steps 10-12 of the main frame's binding.
    void BindIntegrations(CKvFrame* frame);
    // What the exit takes back of them: the hook removed, the chain left, the procedure back.
    void UnbindIntegrations();
    // A change of the clipboard seen by the main window's watch (WM_DRAWCLIPBOARD).
    void ClipboardChanged(HWND window, WPARAM wParam, LPARAM lParam);
    HWND GetNextClipboardViewer() const { return m_nextClipboardViewer; }
    // The mini window (nullptr: none), for the activation rules and the clipboard's target.
    void SetMiniFrame(CKvFrame* frame);
    CKvFrame* GetMiniFrame() const { return m_miniFrame; }
    void SetMiniMode(bool mini) { m_miniMode = mini ? 1 : 0; }
    const std::u16string& GetLastFieldWord() const { return m_lastFieldWord; }
    // The listeners of the bound components (recognised by their component id or pointer).
    void TreeSelectionChanged(CKvTree* tree, KvTreeNode previousItem, KvTreeNode newItem) override;
    void ListItemClicked(CKvListExt* list, INT index, INT oldIndex) override;
    void ListSelectionChanged(CKvListExt* list, INT index, INT oldIndex) override;
    void ComboItemSelected(CKvComboBox* combo, INT index) override;
    void KeyTyped(INT id, UINT key, UINT repeat, UINT flags) override;
    void ButtonReleased(INT id) override;
    void Activated(CWnd* window, UINT state, CWnd* other, bool minimized) override;
    void VisibilityChanged(CWnd* window, bool visible, bool activate, bool repaint) override;
    bool CloseRequested(CWnd* window) override;
    // The mouse listener: the left button up over the main entry window's view with Alt held
    // opens the quick view for the word under the pointer; the capture then ends in every case.
    void MouseButton(CWnd* window, UINT message, UINT keyFlags, POINT screenPoint) override;
    // Frames moved by dragging their background (app/shell/FrameDrag.h): the left button down
    // also hides the hint list and may start a move, the pointer's moves carry it on or show
    // the moving cursor, the button up ends it.
    void MouseMoved(CWnd* window, UINT keyFlags, POINT screenPoint) override;
    const PdkFrameDrag& GetFrameDrag() const { return m_frameDrag; }
    // The current font description for the next "ActFont" (-1 keeps a number); the fonts are
    // reloaded in it.
    void SetFontDefaults(
        const WCHAR* face, INT height, INT charset, INT weight, INT width, INT italic) override;
    // The skin's named fonts again, with the current face in "current", "config", "tooltip",
    // "title" (those the skin has) and "edit" (9 points).
    void ReloadFonts() override;

    // The start-up and shut-down steps of the skin interface.
    bool InitApp() override;
    bool InitAfterSkin() override;
    bool PostInit() override;
    bool ExitApp() override;
    void OnClose() override;
    // The dictionary document, which becomes the current document.
    CKvDictDocumentI* CreateDocument() override;

    // The skin listener: the skin's texts are localised (the settings table and the document's
    // settings), the skin is built (the main frame is bound and shown).
    void applyLocalization() override;
    void bindMainFrame() override;

    // Writes what the close would save, then the document's changed settings (the display is
    // lost and the process ends).
    void SaveSettingsNow();

    // The screen's vertical pixels per inch read at start.
    INT GetScreenDpi() const { return m_screenDpi; }
    PdkFontDescription& CurrentFont() { return m_fonts[0]; }
    CKvFrame* GetAppMainFrame() const { return m_mainFrame; }
    bool IsMiniMode() const { return m_miniMode != 0; }

protected:
    CKvSkinListener* GetSkinListenerForBuilder() override { return this; }
    // The settings the application saves at close ("ActFont", "WinSplit", ...).
    virtual void SaveCloseSettings();
    // Installs (or uninstalls) the search panels' records as the ones their actions use, and the
    // application's side of them (the hook, the clipboard chain, the mini window).
    void InstallPanelStates(bool install);
public:
    // Joins the main window to the clipboard viewer chain (keeping the next viewer) or takes it
    // out; answers whether the window is in the chain as asked.
    bool WatchClipboard(bool join);
    // The main window joins the clipboard viewer chain once (the first notice the join sends is
    // not a copy of the user's) and leaves it once.
    void JoinClipboardChain(HWND window);
    void LeaveClipboardChain(HWND window);
protected:

    CKvFrame* m_mainFrame = nullptr; // the skin's first frame, bound by bindMainFrame
    std::unique_ptr<CKvPointerArray> m_lists[4];
    PdkFontDescription m_fonts[4];
    double m_ratios[3] {};
    INT m_screenDpi = 96;
    BYTE m_miniMode = 0;
    WORD m_stateWord = 0;
    HWND m_nextClipboardViewer = nullptr;
    bool m_constructed = false;
    // Integrations: the mini frame, the word a received word last put into the search field,
    // the word waiting while one is looked up, the main window's procedure before the watch.
    CKvFrame* m_miniFrame = nullptr;
    std::u16string m_lastFieldWord;
    std::u16string m_pendingWord;
    BYTE m_pendingParameter = 0;
    bool m_lookingUp = false;
    WNDPROC m_previousMainProc = nullptr;
    bool m_inClipboardChain = false;
    HWND m_integrationWindow = nullptr; // the main frame's window while bound
    HWND m_miniFrameWindow = nullptr;
    std::unique_ptr<CKvMouseHookI> m_mouseHook;

    // ---- Teacher, help and settings: the state of their actions, theirs while the application
    // lives ----
    struct TeachHelpSettingsRecords {
        TeachHelpSettingsRecords()
        {
            pdkactions::SetTeacherPanelState(&teacher);
            pdkactions::SetHelpState(&help);
            pdkactions::SetSettingsState(&settings);
        }
        ~TeachHelpSettingsRecords()
        {
            pdkactions::SetTeacherPanelState(nullptr);
            pdkactions::SetHelpState(nullptr);
            pdkactions::SetSettingsState(nullptr);
        }
        TeachHelpSettingsRecords(const TeachHelpSettingsRecords&) = delete;
        TeachHelpSettingsRecords& operator=(const TeachHelpSettingsRecords&) = delete;
        pdkactions::TeacherPanelState teacher;
        pdkactions::HelpState help;
        pdkactions::SettingsState settings;
    };
    TeachHelpSettingsRecords m_teachHelpSettings;
    // ---- The search panels' state, one record per subject ----
    PdkDictionaryListState m_dictionaryList; // dictionary list, appendix list, panel layout
    PdkDictionarySetsState m_dictionarySets; // dictionary sets and order
    PdkMiniWindowState m_miniWindow; // mini window and quick view
    PdkViewOptionsState m_viewOptions; // view and automatic options
    PdkKeyboardState m_keyboard; // on-screen keyboard and interface language
    PdkUserPanelsState m_userPanels; // user dictionary and user theme panels
    // Search panels: the find and advanced-find frames once bound, the morphology panel.
    pdkactions::FindFrameParts m_findFrames;
    pdkactions::MorphologyPanelState m_morphologyPanel;
    // The frame being moved by dragging, if any.
    PdkFrameDrag m_frameDrag;
};
