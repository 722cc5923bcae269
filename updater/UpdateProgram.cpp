/*
 * Runs the update center as one hidden window whose messages drive everything. UpdateCenter::Run
 * claims the single instance, builds the window and tray icon, reads the settings, recovers an
 * interrupted installation and makes a first check before it enters the message loop. Later checks
 * come from the tray menu, the daily timer or a second start, and all go through Check, which
 * calls RunCheck and is called back through CheckUi. Because messages are also dispatched while a
 * check runs, the flags m_busy and m_exitRequested decide what a handler may do. The two
 * SelfReplace functions swap the program file by passing control between two executables.
 */
#include "updater/UpdateProgram.h"

#include "updater/ProgramIcons.h"
#include "updater/UpdateCheck.h"
#include "updater/UpdateDialogs.h"
#include "updater/UpdateInstall.h"
#include "updater/UpdatePackage.h"
#include "updater/UpdateSettings.h"

#include "platform/base/Clock.h"
#include "platform/base/Utf.h"
#include "platform/fs/Beneath.h"
#include "platform/fs/FileApi.h"
#include "platform/gdi/Icon.h"
#include "platform/ipc/SingleInstance.h"
#include "platform/proc/Process.h"
#include "platform/shell/Tray.h"
#include "platform/win/CommonControls.h"
#include "platform/win/ResourceTables.h"
#include "platform/win/Resources.h"
#include "platform/win/WinUser.h"
#include "platform/xdg/SpecialFolders.h"

#include <cstdio>
#include <vector>

namespace orbund {

namespace {

// Milliseconds for SetTimer: 24 * 60 * 60 * 1000.
constexpr UINT kDay = 86'400'000;
constexpr UINT kMinute = 60'000;

std::u16string Wide(const std::string& text)
{
    return Utf8ToWide(text);
}

// A bare file name gives ".", so appending "/" and a name still makes a usable path.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string FileOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folds only A to Z, so the result does not depend on the locale; other bytes, UTF-8 included,
// must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? char(a[i] - 'A' + 'a') : a[i];
        const char y = b[i] >= 'A' && b[i] <= 'Z' ? char(b[i] - 'A' + 'a') : b[i];
        if (x != y)
            return false;
    }
    return true;
}

// Folders count as existing too, and a query that fails for whatever reason reads as absent.
bool Exists(const std::string& path)
{
    return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Icons 110 (idle) and 112 (a check or an installation runs) as the program's resources: the
// icon files drawn at build time, each with a 16- and a 32-pixel image.
void RegisterIcons()
{
    RegisterResource(nullptr, kIconIdle, ResourceKind::Icon, ProgramIconFile(kIconIdle));
    RegisterResource(nullptr, kIconBusy, ResourceKind::Icon, ProgramIconFile(kIconBusy));
}

// The icon at `size` pixels (16 for the tray and the small window icon, 32 for the large one).
HICON LoadProgramIcon(UINT id, int size = 16)
{
    // Without LR_SHARED the caller owns the icon and must destroy it, which ~UpdateCenter does for
    // the three that Run loads.
    return static_cast<HICON>(
        LoadImageW(nullptr, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

// Run takes the window title from 108 and the class name from 109. The text of 109 must stay equal
// to the name given to FindWindowW, or a second start will not find the first window.
const StringTableEntry kStrings[] = {
    {108, u"Orbund"},
    {109, u"Orbund"},
};

class UpdateCenter : public CheckUi {
public:
    // The setup is kept by reference and must outlive this object. The word "/n" or "-n" selects a
    // single interactive check, after which Run ends instead of waiting in the tray.
    explicit UpdateCenter(const ProgramSetup& setup)
        : m_setup(setup)
        , m_folder(FolderOf(setup.programPath))
        , m_medium(setup.word == "/n" || setup.word == "-n")
    {
    }

    ~UpdateCenter() override
    {
        if (m_idleIcon)
            DestroyIcon(m_idleIcon);
        if (m_busyIcon)
            DestroyIcon(m_busyIcon);
        if (m_largeIcon)
            DestroyIcon(m_largeIcon);
    }

    int Run()
    {
        // The section is keyed by the program's path, so "Orbund-tmp.exe" and "Orbund.exe" do not
        // count as copies of each other. SelfReplaceFirstStage uses the same key to see whether
        // the old program still runs.
        SharedImageSection section(Wide(m_setup.programPath));
        if (!section.TakeFirst()) {
            // The copy that comes second only wakes the first and ends; what the message leads to
            // is decided in the first copy's Handle.
            if (const HWND first = FindWindowW(u"Orbund", nullptr)) {
                if (IsIconic(first))
                    ShowWindow(first, SW_RESTORE);
                SetForegroundWindow(first);
                PostMessageW(first, kAnotherStartMessage, 0, 0);
            }
            return 0;
        }
        RegisterStringTable(nullptr, kStrings);
        char16_t title[64] = {};
        char16_t className[64] = {};
        LoadStringW(nullptr, 108, title, 64);
        LoadStringW(nullptr, 109, className, 64);
        RegisterIcons();
        m_idleIcon = LoadProgramIcon(kIconIdle);
        m_busyIcon = LoadProgramIcon(kIconBusy);
        m_largeIcon = LoadProgramIcon(kIconIdle, 32);
        INITCOMMONCONTROLSEX controls {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
        InitCommonControlsEx(&controls);
        WNDCLASSEXW windowClass {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &UpdateCenter::Procedure;
        windowClass.hIcon = m_largeIcon;
        windowClass.hIconSm = m_idleIcon;
        windowClass.hbrBackground
            = reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_WINDOW + 1));
        windowClass.lpszClassName = className;
        RegisterClassExW(&windowClass);
        // Must be set before CreateWindowExW, which already sends messages to Procedure while
        // m_window is still null.
        s_center = this;
        m_window = CreateWindowExW(0, className, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
        if (m_window == nullptr)
            return 0;
        ShowWindow(m_window, SW_HIDE);
        section.SetWindow(m_window);
        AddTrayIcon();

        // The language candidates depend on the settings, so these are read first. The dialogs and
        // message boxes below need the language loaded.
        m_settings.Read(m_folder);
        m_language.Load(m_folder, LanguageCandidates(m_settings));
        m_settings.Write();
        RegisterUpdateDialogs();

        // An installation that a kill or power loss interrupted: rolled back, or finished.
        std::vector<std::string> unrestored;
        // Comes before the self-replacement and the first check, so neither starts while an old
        // journal is still waiting. Failures go to stderr, and with "/n" also to a message box, as
        // a user is then expected to be watching.
        if (!RecoverInstall(m_setup.journalPath, unrestored)) {
            for (const std::string& kept : unrestored) {
                std::fprintf(stderr,
                    "Orbund: could not restore %s; it is kept for the next start\n", kept.c_str());
                if (m_medium)
                    ShowMessageBox(m_window, m_language, m_language.String(kStringError),
                        u"Could not restore " + Wide(kept));
            }
        }
        DeletePartialDownloads(m_settings.DownloadFolder());

        int code = 0;
        // True means another copy takes over or the wait ran out, so this process must end without
        // checking.
        if (SelfReplaceFirstStage(m_setup.programPath, m_setup.word, m_setup.handOverWaitMs)) {
            Finish();
            return 0;
        }
        // The check at start stays non-interactive unless the program was started with "/n".
        const int result = Check(m_medium);
        // Three reasons to end here: an exit asked for during the check, a newer program already
        // started, or a run meant for one check only. A WM_QUIT that Check posted is drained by
        // Finish.
        if (m_quitAfterCheck || (result == kCheckNewerCenter && m_handedOver) || m_medium) {
            Finish();
            return 0;
        }
        SetTimer(m_window, kDailyTimer, kDay, nullptr);
        MSG message {};
        // The comparison with 0 also ends the loop on the error result -1, which a plain truth
        // test would take for a message.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        code = int(message.wParam);
        Finish();
        return code;
    }

    // ---- CheckUi ----
    bool Pump() override
    {
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Taking WM_QUIT here removes it from the queue, so the outer loop in Run would never
            // see it. The flag and code are kept, Check posts it again at its end, and the false
            // result tells the running operation to stop.
            if (message.message == WM_QUIT) {
                m_exitRequested = true;
                m_quitCode = int(message.wParam);
                continue;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        return !m_exitRequested;
    }

    // Changes only the picture; the m_busy flag that holds back commands is set by Check.
    void Busy(bool busy) override { ModifyTrayIcon(busy ? m_busyIcon : m_idleIcon); }

    int Offer(const std::vector<UpdateRecord>& records) override
    {
        // Once an exit is asked for, no new dialog may open and hold up the end.
        if (m_exitRequested)
            return -1;
        return ShowOfferDialog(m_window, m_language, records, m_settings, ClockUnixSeconds());
    }

    int Message(int id, int caption, const std::u16string& after, bool cancel) override
    {
        const std::u16string text = m_language.String(id);
        // With no text to show, or while exiting, the question is answered without a box: cancel
        // where cancelling is possible, otherwise OK.
        if (text.empty() || m_exitRequested)
            return cancel ? kStringCancel : kStringOk;
        const int button = ShowMessageBox(
            m_window, m_language, m_language.String(caption), text + after, cancel);
        // Callers get string ids, not button ids; whatever is not IDOK counts as cancel.
        return button == IDOK ? kStringOk : kStringCancel;
    }

    void Error(const std::u16string& text) override
    {
        // Written before the exit test, so the text is on stderr even when no box appears.
        std::fprintf(stderr, "Orbund: %s\n", WideToUtf8(text).c_str());
        if (!m_exitRequested)
            ShowMessageBox(nullptr, m_language, m_language.String(kStringError), text);
    }

    void ProgressStart(int step) override { m_progress.Show(m_window, m_language.String(step)); }
    void ProgressPosition(int percent) override { m_progress.SetPosition(percent); }
    void ProgressEnd() override { m_progress.Close(); }

private:
    static LRESULT Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // A window procedure is a plain function without an object, hence the static pointer.
        // Messages for another window, or after Finish has cleared the pointer, get the default
        // handling; a null m_window means creation is still under way.
        UpdateCenter* center = s_center;
        if (center == nullptr || (center->m_window != nullptr && window != center->m_window))
            return DefWindowProcW(window, message, wParam, lParam);
        return center->Handle(window, message, wParam, lParam);
    }

    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        switch (message) {
        case WM_PAINT: {
            // Nothing is drawn, but BeginPaint validates the window's region; without it Windows
            // would keep sending WM_PAINT.
            PAINTSTRUCT paint {};
            BeginPaint(window, &paint);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
            case kCommandCheck:
                // The menu still works during a check because Pump dispatches messages. A second
                // check must not start inside the first, so the progress window is shown instead.
                if (m_busy) {
                    BringForward();
                    return 0;
                }
                if (Check(true) == kCheckNewerCenter && m_handedOver)
                    PostQuitMessage(0);
                return 0;
            case kCommandSettings:
                if (m_busy) {
                    BringForward();
                    return 0;
                }
                {
                    // Messages still arrive while the dialog is open; the flag keeps the daily
                    // timer and the check command from starting a check on settings that are being
                    // edited.
                    m_busy = true;
                    bool changed = false;
                    ShowSettingsDialog(m_window, m_language, m_settings, m_folder, changed);
                    m_settings.Write();
                    m_busy = false;
                }
                return 0;
            case kCommandExit:
                if (m_busy) {
                    m_exitRequested = true; // the operation stops at its next step, then we end
                    return 0;
                }
                // WM_DESTROY does the rest: it removes the tray icon and posts the quit message.
                DestroyWindow(window);
                return 0;
            case kCommandAbout:
                ShowAbout(m_window, m_language, FileVersion(m_setup.programPath));
                return 0;
            }
            break;
        case WM_TIMER:
            if (wParam == kDailyTimer) {
                if (m_busy) {
                    // Setting a timer with the same id replaces its period. A check due at 14:00
                    // during a download is tried again at 14:01 and each minute after, until the
                    // program is free.
                    SetTimer(window, kDailyTimer, kMinute, nullptr);
                    return 0;
                }
                // Stopped for the length of the check, which dispatches messages itself. The next
                // full day is counted from the end of this check, not its start.
                KillTimer(window, kDailyTimer);
                if (Check(false) == kCheckNewerCenter && m_handedOver) {
                    PostQuitMessage(0);
                    return 0;
                }
                SetTimer(window, kDailyTimer, kDay, nullptr);
                return 0;
            }
            if (wParam == kTrayRetryTimer) {
                // Runs each minute until the icon is accepted, for a program started before the
                // desktop had its notification area.
                if (AddTrayIcon())
                    KillTimer(window, kTrayRetryTimer);
                return 0;
            }
            break;
        case WM_DESTROY:
            // Done while the window still exists, since the icon is identified by window and id.
            DeleteTrayIcon();
            KillTimer(window, kDailyTimer);
            PostQuitMessage(0);
            return 0;
        default:
            // The tray passes the mouse message in lParam; only pressing the right button opens
            // the menu.
            if (message == kTrayMessage && lParam == WM_RBUTTONDOWN) {
                ShowTrayMenu();
                return 0;
            }
            if (message == kAnotherStartMessage) {
                // A desktop without a notification area: starting the program again is the
                // user's one way to ask for a check.
                if (!m_trayAdded)
                    PostMessageW(window, WM_COMMAND, kCommandCheck, 0);
                return 0;
            }
            break;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    // The one way into RunCheck, used at start, by the menu and by the timer. A result of
    // kCheckNewerCenter alone does not mean this process must end: callers also test m_handedOver,
    // as starting the new program can fail.
    int Check(bool interactive)
    {
        m_busy = true;
        CheckContext context;
        context.settings = &m_settings;
        context.programPath = m_setup.programPath;
        context.programFolder = m_folder;
        context.ownVersion = FileVersion(m_setup.programPath);
        context.defaultHosts = m_setup.defaultHosts;
        context.journalPath = m_setup.journalPath;
        context.timeoutMs = m_setup.timeoutMs;
        context.now = ClockUnixSeconds();
        context.medium = m_medium;
        context.ui = this;
        const int result = RunCheck(context, interactive);
        // Skipped when an exit was asked for, so that leaving the program does not start another
        // copy of it.
        if (result == kCheckNewerCenter && !m_exitRequested)
            m_handedOver
                = SelfReplaceSecondStage(m_setup.programPath, m_setup.word, context.ownVersion);
        m_busy = false;
        if (m_exitRequested) {
            // Exit was chosen, or a WM_QUIT taken, while the check ran: end now.
            m_quitAfterCheck = true;
            // The window may be gone already, if its destruction was what posted the WM_QUIT that
            // Pump took.
            if (IsWindow(m_window))
                DestroyWindow(m_window);
            // Puts back the quit message for the loop in Run, with the code Pump kept, or 0 when
            // the exit came from the menu.
            PostQuitMessage(m_quitCode);
        }
        return result;
    }

    void BringForward()
    {
        // A check that has no progress window open gives nothing to show, and the command is
        // dropped.
        if (m_progress.Window())
            SetForegroundWindow(m_progress.Window());
    }

    void ShowTrayMenu()
    {
        const HMENU menu = CreatePopupMenu();
        // Command ids double as string ids, so a new command needs a text under the same number.
        AppendMenuW(menu, MF_STRING, kCommandCheck, m_language.String(kCommandCheck).c_str());
        AppendMenuW(menu, MF_STRING, kCommandSettings, m_language.String(kCommandSettings).c_str());
        AppendMenuW(menu, MF_STRING, kCommandAbout, m_language.String(kCommandAbout).c_str());
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kCommandExit, m_language.String(kCommandExit).c_str());
        POINT cursor {};
        GetCursorPos(&cursor);
        // Windows closes a tray menu on a click elsewhere only if its owner is the foreground
        // window. The empty message posted after TrackPopupMenu belongs to the same known remedy,
        // so that the menu also opens properly the next time.
        SetForegroundWindow(m_window);
        // Without TPM_RETURNCMD the choice arrives as WM_COMMAND in Handle, not as a return value.
        TrackPopupMenu(menu, TPM_RIGHTALIGN, cursor.x, cursor.y, 0, m_window, nullptr);
        PostMessageW(m_window, WM_NULL, 0, 0);
        DestroyMenu(menu);
    }

    bool AddTrayIcon()
    {
        NOTIFYICONDATAW data {};
        data.cbSize = sizeof data;
        data.hWnd = m_window;
        data.uID = kTrayIconId;
        data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
        data.uCallbackMessage = kTrayMessage;
        data.hIcon = m_idleIcon;
        const std::u16string tip = u"Kelvor Update Center";
        // No terminator is copied; the zeroed structure supplies it. The 20 characters fit the 128
        // of szTip, and a longer tip must stay below that.
        std::copy(tip.begin(), tip.end(), data.szTip);
        m_trayAdded = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
        // Called again by the retry timer, so the flag makes sure that the timer is set and the
        // notice printed just once.
        if (!m_trayAdded && !m_trayRetrying) {
            std::fprintf(stderr, "Orbund: no notification area yet; trying again every minute\n");
            SetTimer(m_window, kTrayRetryTimer, kMinute, nullptr);
            m_trayRetrying = true;
        }
        return m_trayAdded;
    }

    void ModifyTrayIcon(HICON icon)
    {
        if (!m_trayAdded)
            return;
        NOTIFYICONDATAW data {};
        data.cbSize = sizeof data;
        data.hWnd = m_window;
        data.uID = kTrayIconId;
        data.uFlags = NIF_ICON;
        data.hIcon = icon;
        Shell_NotifyIconW(NIM_MODIFY, &data);
    }

    void DeleteTrayIcon()
    {
        // May be called twice, from WM_DESTROY and from Finish; clearing m_trayAdded makes the
        // second call do nothing.
        if (!m_trayAdded)
            return;
        NOTIFYICONDATAW data {};
        data.cbSize = sizeof data;
        data.hWnd = m_window;
        data.uID = kTrayIconId;
        Shell_NotifyIconW(NIM_DELETE, &data);
        m_trayAdded = false;
    }

    // Ends each path of Run that got as far as a window. The window is destroyed before s_center
    // is cleared, because WM_DESTROY still has to reach Handle.
    void Finish()
    {
        DeleteTrayIcon();
        m_progress.Close();
        m_settings.Write();
        if (m_window != nullptr && IsWindow(m_window))
            DestroyWindow(m_window);
        s_center = nullptr;
        // Drain what the window's end posted, so nothing reaches a later program in this process.
        MSG message {};
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) { }
    }

    static inline UpdateCenter* s_center = nullptr;

    const ProgramSetup& m_setup;
    std::string m_folder;
    bool m_medium = false;
    HWND m_window = nullptr;
    HICON m_idleIcon = nullptr;
    HICON m_busyIcon = nullptr;
    HICON m_largeIcon = nullptr; // the window's large icon, 32 pixels
    bool m_trayAdded = false;
    bool m_trayRetrying = false;
    // Set by Check and around the settings dialog; while set, commands and the timer start nothing
    // new.
    bool m_busy = false;
    bool m_exitRequested = false;
    bool m_quitAfterCheck = false;
    // The newer program was started and waits for this one to end, so callers must leave soon.
    bool m_handedOver = false;
    int m_quitCode = 0;
    Settings m_settings;
    UiLanguage m_language;
    ProgressDialog m_progress;
};

} // namespace

int RunUpdateCenter(const ProgramSetup& setup)
{
    UpdateCenter center(setup);
    return center.Run();
}

std::string DefaultJournalPath()
{
    return XdgStateHome() + "/kelvor/install.journal";
}

// The file name decides the role. As "Orbund-tmp.exe" the process waits for the old program,
// replaces it and starts the result; under another name it only clears away a leftover temporary
// file and returns false so that the start goes on.
bool SelfReplaceFirstStage(const std::string& programPath, const std::string& word, int waitMs)
{
    const std::string folder = FolderOf(programPath);
    const std::string target = folder + "/Orbund.exe";
    // Gives "Orbund-tmp.exe" in the same folder, the name that is spelled out below and in the
    // second stage; all three must agree.
    const std::string temporary = DerivedName(target, "-tmp");
    if (EqualNoCase(FileOf(programPath), "Orbund-tmp.exe")) {
        // Wait until the old copy has ended, so the new one does not find it still running.
        SharedImageSection old(Wide(target));
        // Counts sleeps of 100 ms, so a bound of 30000 allows 300 of them.
        for (int waited = 0; old.HeldByAnother(); waited += 100) {
            if (waited >= waitMs)
                return true; // every file stays; the next start and check try again
            Sleep(100);
        }
        // The copy is built under a name of its own in the same folder and then renamed, so
        // "Orbund.exe" is not seen half written. The process id keeps two processes from sharing
        // one copy.
        const std::string unique = folder + "/.Orbund.exe." + std::to_string(GetCurrentProcessId());
        if (!CopyFileW(Wide(programPath).c_str(), Wide(unique).c_str(), FALSE))
            return true;
        // The data is flushed before the rename; otherwise a power loss could leave the final name
        // on a file whose contents never reached the disk.
        const HANDLE copy = CreateFileW(Wide(unique).c_str(), GENERIC_WRITE, 0, nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        const bool synced = copy != INVALID_HANDLE_VALUE && FlushFileBuffers(copy);
        if (copy != INVALID_HANDLE_VALUE)
            CloseHandle(copy);
        // Keeps the permissions of the program being replaced; a mode of 0 falls back to 0755 less
        // the umask.
        const unsigned mode = FsFileMode(Wide(target).c_str());
        FsSetFileMode(Wide(unique).c_str(), mode != 0 ? mode : FsModeAfterUmask(0755));
        // An unflushed copy is not moved into place. Either failure drops the copy and leaves the
        // old program where it was.
        if (!synced
            || !MoveFileExW(
                Wide(unique).c_str(), Wide(target).c_str(), MOVEFILE_REPLACE_EXISTING)) {
            DeleteFileW(Wide(unique).c_str());
            return true;
        }
        // Flushes the folder too, so that the rename itself lasts, and only then starts the new
        // program with the same word.
        FlushFolder(Wide(folder).c_str());
        StartProgram(target, word, folder);
        return true;
    }
    if (Exists(temporary)) {
        // The temporary program that started this one may still be ending, so deletion is retried.
        // The second test stops the loop if the file vanished by other means; after waitMs the
        // file is left and the start goes on.
        for (int waited = 0; !DeleteFileW(Wide(temporary).c_str()) && Exists(temporary);
             waited += 100) {
            if (waited >= waitMs)
                break;
            Sleep(100);
        }
    }
    return false;
}

bool SelfReplaceSecondStage(
    const std::string& programPath, const std::string& word, std::uint32_t ownVersion)
{
    const std::string folder = FolderOf(programPath);
    const std::string temporary = folder + "/Orbund-tmp.exe";
    if (!Exists(temporary))
        return false;
    // Only a strictly higher version is started: with own version 5, a temporary file of version 5
    // is deleted. A newer one that cannot be started is deleted as well, and this program keeps
    // running.
    if (FileVersion(temporary) > ownVersion && StartProgram(temporary, word, folder))
        return true;
    DeleteFileW(Wide(temporary).c_str());
    return false;
}

} // namespace orbund
