// The dialog manager: creation from templates, the dialog window's default behaviour, keyboard
// navigation and the modal loop.

#include "platform/dlg/Dialogs.h"

#include "platform/dlg/DialogControls.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"
#include "platform/win/CommonControls.h"
#include "platform/win/Monitors.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

constexpr const char16_t* kDialogClass = u"#32770";
// BaseUnitsOf passes the length, 52, as a number, so the two must change together.
constexpr char16_t kLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// What the manager keeps for one dialog from its creation to WM_NCDESTROY. CreateFromTemplate
// fills it, DefDlgProcW answers messages from it, and EndDialog reports to RunModal through
// `ended` and `result`.
struct DialogState {
    DLGPROC procedure = nullptr;
    UINT templateId = 0;
    HFONT font = nullptr; // owned
    int baseX = 4;
    int baseY = 8;
    // The button Enter presses when the focused control is not a push button: IDOK unless the
    // template has a default push button or DM_SETDEFID names another.
    int defaultId = IDOK;
    bool ended = false;
    INT_PTR result = 0;
    // May name a window that has since been destroyed, hidden or disabled, so RestoreFocus checks
    // it before use.
    HWND lastFocus = nullptr;
};

// The states are held by pointer, so their addresses do not change while the table grows. The map
// itself is not deleted and so outlasts static destruction.
std::map<HWND, std::unique_ptr<DialogState>>& Dialogs()
{
    static auto* dialogs = new std::map<HWND, std::unique_ptr<DialogState>>;
    return *dialogs;
}

// Null for a window that is not a dialog, and for a dialog once WM_NCDESTROY has removed its
// entry. A pointer from here can dangle after any message that may destroy the dialog, so callers
// look it up again after such calls.
DialogState* StateOf(HWND dialog)
{
    const auto found = Dialogs().find(dialog);
    return found == Dialogs().end() ? nullptr : found->second.get();
}

// The font of a template: its face when it can be made, else the icon-title font's face with
// the template's size and weight; the icon-title font itself without DS_SETFONT.
HFONT MakeDialogFont(const DialogTemplate& dialog)
{
    LOGFONTW logFont;
    GetIconTitleLogFont(&logFont);
    if ((dialog.style & DS_SETFONT) == 0 || !dialog.fontFace)
        return CreateFontIndirectW(&logFont);
    LOGFONTW wanted = logFont;
    // Points to pixels at 96 per inch, negative to ask for the character height without internal
    // leading: 9 points give -12, and 8 points give -11.
    wanted.lfHeight = -MulDiv(dialog.fontPointSize, 96, 72);
    wanted.lfWidth = 0;
    wanted.lfWeight = dialog.fontWeight != 0 ? dialog.fontWeight : FW_NORMAL;
    const std::u16string_view face(dialog.fontFace);
    // At most LF_FACESIZE - 1 units are copied, so the terminator written below fits in the array.
    const std::size_t count = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::copy_n(face.begin(), count, wanted.lfFaceName);
    wanted.lfFaceName[count] = 0;
    if (const HFONT exact = CreateFontIndirectW(&wanted))
        return exact;
    std::copy(std::begin(logFont.lfFaceName), std::end(logFont.lfFaceName), wanted.lfFaceName);
    return CreateFontIndirectW(&wanted);
}

// Takes the average letter width over the alphabet in both cases, rounded to the nearest pixel,
// and the font's full height. Over 52 letters, an extent of 338 gives 338 / 26 = 13, and (13 + 1)
// / 2 = 7, for an average of 6.5. Both units are at least 1.
void BaseUnitsOf(HFONT font, int& baseX, int& baseY)
{
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, font);
    SIZE size {0, 0};
    GetTextExtentPoint32W(dc, kLetters, 52, &size);
    TEXTMETRICW metrics {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    baseX = std::max<int>(1, (size.cx / 26 + 1) / 2);
    baseY = std::max<int>(1, metrics.tmHeight);
}

// Dialog units are quarters of the base width and eighths of the base height. The right and bottom
// edges are mapped from x + width and y + height, not from the size alone, so controls that touch
// in the template still touch after rounding. With baseX 6, x 7 and width 50 give edges 11 and 86.
RECT MapUnits(int x, int y, int width, int height, int baseX, int baseY)
{
    return RECT {MulDiv(x, baseX, 4), MulDiv(y, baseY, 8), MulDiv(x + width, baseX, 4),
        MulDiv(y + height, baseY, 8)};
}

LRESULT DialogProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(window, message, wParam, lParam);
}

// Does nothing when the class exists, so it can run before every dialog. The extra window bytes,
// DLGWINDOWEXTRA, hold the DWLP_ values that the dialog code sets and reads.
void RegisterDialogClass()
{
    WNDCLASSW existing {};
    if (GetClassInfoW(nullptr, kDialogClass, &existing))
        return;
    WNDCLASSW windowClass {};
    windowClass.lpfnWndProc = &DialogProcedure;
    windowClass.cbWndExtra = DLGWINDOWEXTRA;
    windowClass.lpszClassName = kDialogClass;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterClassW(&windowClass);
}

void RegisterAllClasses()
{
    RegisterDialogClass();
    RegisterControlClasses();
}

// The comma expression lets the registrar be set as part of static initialisation, with no call
// needed from elsewhere; the constant itself carries no information.
[[maybe_unused]] const bool kRegistrarSet
    = (SetStandardControlRegistrar(&RegisterAllClasses), true);

bool IsUsable(HWND control)
{
    return IsWindowVisible(control) && IsWindowEnabled(control);
}

// A copy of the direct children in z-order, which is also the order that tab, group and access-key
// searches follow. Working on a copy keeps a search steady if a message sent on the way changes
// the children.
std::vector<HWND> ChildrenOf(HWND dialog)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

DWORD StyleOf(HWND window)
{
    return DWORD(GetWindowLongW(window, GWL_STYLE));
}

// Passing the message lets a control decide by the very key pressed; without one it gets zeros and
// answers in general.
LRESULT DialogCodeOf(HWND control, MSG* message = nullptr)
{
    return SendMessageW(control, WM_GETDLGCODE, message ? message->wParam : 0,
        reinterpret_cast<LPARAM>(message));
}

// The direct child of the dialog that holds `window`.
HWND ControlOf(HWND dialog, HWND window)
{
    while (window && GetParent(window) != dialog) {
        // For a window that is not a child GetParent returns its owner, so climbing further would
        // leave the dialog's own tree. The dialog itself also ends up as null.
        if ((StyleOf(window) & WS_CHILD) == 0)
            return nullptr;
        window = GetParent(window);
    }
    return window;
}

void Notify(HWND dialog, int id, WORD code, HWND control)
{
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

// Records the control as well as focusing it, so RestoreFocus can come back to it. A null control
// changes nothing.
void FocusControl(HWND dialog, HWND control)
{
    if (!control)
        return;
    SetFocus(control);
    if (DialogState* state = StateOf(dialog))
        state->lastFocus = control;
}

// The focus back on the control that had it, else on the first tab stop.
void RestoreFocus(HWND dialog, DialogState* state)
{
    if (state && state->lastFocus && IsChild(dialog, state->lastFocus) && IsUsable(state->lastFocus))
        SetFocus(state->lastFocus);
    else if (const HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE))
        FocusControl(dialog, first);
}

// Presses the button with this id as Enter and Esc do (the command goes to the dialog even
// without such a button, as for IDCANCEL).
void PressDefault(HWND dialog, int id)
{
    const HWND button = GetDlgItem(dialog, id);
    // A disabled button blocks the key or the close. A missing one does not: the command is then
    // sent with a null control handle.
    if (button && !IsWindowEnabled(button))
        return;
    Notify(dialog, id, BN_CLICKED, button);
}

std::u16string TextOf(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    std::u16string text(std::size_t(std::max(length, 0)) + 1, u'\0');
    const int copied = GetWindowTextW(window, text.data(), int(text.size()));
    text.resize(std::size_t(std::max(copied, 0)));
    return text;
}

// The upper-case access key of a label, or 0 for none. A doubled ampersand stands for a literal
// one and is skipped as a pair: in "A&&B &C" the result is C, not B. A single ampersand at the
// very end names nothing. Only a to z are folded to upper case, just as ActivateAccessKey does
// with the typed character.
char16_t AccessKeyOf(const std::u16string& text)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] == u'&') {
            ++i;
            continue;
        }
        char16_t key = text[i + 1];
        if (key >= u'a' && key <= u'z')
            key = char16_t(key - u'a' + u'A');
        return key;
    }
    return 0;
}

// The control an access key names: the control itself, or for a static label or group box the
// next tab stop after it. False when no control has that key.
bool ActivateAccessKey(HWND dialog, char16_t character)
{
    if (character >= u'a' && character <= u'z')
        character = char16_t(character - u'a' + u'A');
    const std::vector<HWND> children = ChildrenOf(dialog);
    for (std::size_t i = 0; i < children.size(); ++i) {
        const HWND control = children[i];
        // Hidden and disabled controls are passed over, so a later control with the same letter
        // can still answer.
        if (!IsUsable(control) || AccessKeyOf(TextOf(control)) != character)
            continue;
        const LRESULT code = DialogCodeOf(control);
        const bool isLabel = (code & DLGC_STATIC) != 0
            || ((code & DLGC_BUTTON) != 0 && (StyleOf(control) & BS_TYPEMASK) == BS_GROUPBOX);
        if (isLabel) {
            for (std::size_t next = i + 1; next < children.size(); ++next) {
                if ((StyleOf(children[next]) & WS_TABSTOP) != 0 && IsUsable(children[next])) {
                    FocusControl(dialog, children[next]);
                    return true;
                }
            }
            // A label with no usable tab stop after it still uses up the key.
            return true;
        }
        if ((code & DLGC_BUTTON) != 0) {
            FocusControl(dialog, control);
            // The focus moves first, so the button already has it while its click is handled.
            SendMessageW(control, BM_CLICK, 0, 0);
        } else {
            FocusControl(dialog, control);
        }
        return true;
    }
    return false;
}

// Called by RunModal once WM_INITDIALOG is done, so the record holds the texts the dialog
// procedure set, not just those of the template.
void RecordShown(HWND dialog, UINT templateId)
{
    DialogRecord record;
    record.templateId = templateId;
    record.caption = TextOf(dialog);
    for (const HWND control : ChildrenOf(dialog))
        record.controls.emplace_back(GetDlgCtrlID(control), TextOf(control));
    DialogHooks().shown.push_back(std::move(record));
}

void CentreOverOwner(HWND dialog, HWND owner)
{
    RECT rect;
    GetWindowRect(dialog, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    RECT ownerRect {};
    // A hidden or minimised owner gives no useful position; the dialog is then centred in the work
    // area of the monitor nearest to itself.
    const bool overOwner
        = owner && IsWindowVisible(owner) && !IsIconic(owner) && GetWindowRect(owner, &ownerRect);
    const RECT work = NearestMonitor(overOwner ? ownerRect : rect).work;
    const RECT centre = overOwner ? ownerRect : work;
    int x = centre.left + (centre.right - centre.left - width) / 2;
    int y = centre.top + (centre.bottom - centre.top - height) / 2;
    // The lower bound is applied last, so a dialog larger than the work area keeps its left and
    // top edges visible. With a work area from 0 to 1000 and a width of 1200, x becomes min(x,
    // -200) and then 0.
    x = std::max<int>(work.left, std::min<int>(x, work.right - width));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));
    SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Builds the dialog hidden, then its controls, and then sends WM_INITDIALOG, so the procedure
// finds all the controls in place. Returns null if the window cannot be made or the procedure
// destroys it during initialisation. A modal dialog is left hidden for RunModal to show.
HWND CreateFromTemplate(UINT templateId, HINSTANCE instance, const DialogTemplate& dialog,
    HWND owner, DLGPROC procedure, LPARAM parameter, bool modal)
{
    RegisterAllClasses();
    auto state = std::make_unique<DialogState>();
    state->procedure = procedure;
    state->templateId = templateId;
    state->font = MakeDialogFont(dialog);
    // The font comes first because each position and size in the template is measured in its
    // units.
    BaseUnitsOf(state->font, state->baseX, state->baseY);
    const RECT frame = MapUnits(
        dialog.x, dialog.y, dialog.width, dialog.height, state->baseX, state->baseY);
    const bool isChild = (dialog.style & WS_CHILD) != 0;
    // WS_VISIBLE is taken out so the dialog does not appear before it is initialised; the
    // template's own value decides at the end whether a modeless dialog is shown.
    DWORD style = dialog.style & ~(WS_VISIBLE | DS_SETFONT | DS_MODALFRAME | DS_CENTER);
    if (!isChild)
        style |= WS_POPUP;
    const HWND window = CreateWindowExW(dialog.exStyle, kDialogClass,
        dialog.caption ? dialog.caption : u"", style, frame.left, frame.top,
        frame.right - frame.left, frame.bottom - frame.top, owner, nullptr, instance, nullptr);
    // The state is not in the table yet, so no WM_NCDESTROY handling will free the font; it is
    // deleted here.
    if (!window) {
        DeleteObject(state->font);
        return nullptr;
    }
    // The pointer moves into the table but the object stays where it is, so this reference remains
    // good.
    DialogState& live = *state;
    Dialogs()[window] = std::move(state);
    // The state and the procedure are in place before any control exists, since controls already
    // send to the dialog while being set up: an owner-drawn combo box asks for its item height on
    // WM_SETFONT.
    SetWindowLongPtrW(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(procedure));
    for (const DialogItemTemplate& item : dialog.items) {
        const RECT place
            = MapUnits(item.x, item.y, item.width, item.height, live.baseX, live.baseY);
        const HWND control = CreateWindowExW(item.exStyle, item.className,
            item.text ? item.text : u"", (item.style | WS_CHILD | WS_VISIBLE) & ~WS_POPUP, place.left, place.top,
            place.right - place.left, place.bottom - place.top, window,
            reinterpret_cast<HMENU>(ULONG_PTR(item.id)), instance, nullptr);
        if (!control)
            continue; // a control of an unknown class is left out, as Windows leaves the dialog
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(live.font), FALSE);
        // The type bits mean something else in other classes, so the control is also asked whether
        // it is a button at all.
        if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON
            && (DialogCodeOf(control) & DLGC_BUTTON) != 0)
            live.defaultId = item.id;
    }
    // A top-level dialog is always centred, so the template's x and y decide the place of child
    // dialogs alone.
    if (!isChild)
        CentreOverOwner(window, owner);
    const HWND firstTab = GetNextDlgTabItem(window, nullptr, FALSE);
    // A nonzero answer lets the manager focus the first tab stop; a procedure that set the focus
    // itself returns 0.
    const LRESULT focusFirst = SendMessageW(
        window, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), parameter);
    if (!IsWindow(window))
        return nullptr;
    // The procedure may already have called EndDialog; a dialog that has ended gets no focus.
    if (focusFirst && firstTab && !StateOf(window)->ended)
        FocusControl(window, firstTab);
    if (!modal && (dialog.style & WS_VISIBLE) != 0)
        ShowWindow(window, SW_SHOW);
    return window;
}

// Creates the dialog, blocks its owner and runs messages until EndDialog, the end of the window or
// WM_QUIT. Returns the EndDialog result, -1 when the dialog cannot be made, and IDCANCEL when the
// loop stops without an answer.
INT_PTR RunModal(UINT templateId, HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
    DLGPROC procedure, LPARAM parameter)
{
    if (!dialog)
        return -1;
    // The top-level window is the one to disable; an owner given as a child control would leave
    // the rest of its window usable.
    const HWND ownerTop = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    const HWND window
        = CreateFromTemplate(templateId, instance, *dialog, ownerTop, procedure, parameter, true);
    if (!window)
        return -1;
    // Remembered so that an owner already disabled, as by an outer modal dialog, is not enabled
    // when this one ends.
    const bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerWasEnabled)
        EnableWindow(ownerTop, FALSE);
    RecordShown(window, templateId);
    std::function<void(HWND)> handler;
    if (DialogHooks().handlerFor)
        handler = DialogHooks().handlerFor(templateId);
    // A dialog ended during WM_INITDIALOG is never shown, and the loop below stops before it
    // fetches a message.
    if (!StateOf(window)->ended) {
        ShowWindow(window, SW_SHOW);
        if (const HWND focus = GetFocus(); !focus || !IsChild(window, focus))
            RestoreFocus(window, StateOf(window));
    }

    // The handler runs after WM_INITDIALOG and then whenever the loop would wait (the headless
    // backend calls the idle hook from its wait).
    const std::function<void()> outerIdle = DialogHooks().idle;
    if (handler) {
        // The window and the handler are captured by value, and the window is checked at each call
        // because the hook can run after the dialog is gone. The outer hook was saved, so a dialog
        // opened from another gives it back afterwards.
        DialogHooks().idle = [window, handler] {
            if (IsWindow(window))
                handler(window);
        };
        if (!StateOf(window)->ended)
            handler(window);
    }
    bool quit = false;
    int quitCode = 0;
    MSG message;
    // Pairs the enter and leave calls on each way out. The object lives to the end of the
    // function, so the loop counts as modal until the owner is enabled again and the dialog
    // destroyed.
    struct ModalLoop {
        ModalLoop() { WindowCore::Get().EnterModalLoop(); }
        ~ModalLoop() { WindowCore::Get().LeaveModalLoop(); }
        ModalLoop(const ModalLoop&) = delete;
        ModalLoop& operator=(const ModalLoop&) = delete;
    } modalLoop;
    for (;;) {
        DialogState* state = StateOf(window);
        if (!state || state->ended)
            break;
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // Looked up again because the dialog can be destroyed while GetMessageW waits; the earlier
        // pointer would then dangle.
        state = StateOf(window);
        if (!state)
            break;
        if (got == -1) {
            state->result = IDCANCEL; // the loop cannot go on: nobody will answer
            break;
        }
        if (got == 0) {
            quit = true;
            quitCode = int(message.wParam);
            state->result = IDCANCEL;
            break;
        }
        // The dialog gets the message first, for its keyboard handling. Messages for windows
        // outside it, such as a combo box's popup list, are refused there and dispatched here.
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    DialogHooks().idle = outerIdle;
    INT_PTR result = IDCANCEL;
    // If the dialog was destroyed without EndDialog its state is gone, and the result stays
    // IDCANCEL.
    if (DialogState* state = StateOf(window))
        result = state->result;
    // The owner is enabled before the dialog is destroyed: a disabled window cannot take over the
    // activation, which would pass to some other window.
    if (ownerWasEnabled && IsWindow(ownerTop))
        EnableWindow(ownerTop, TRUE);
    if (IsWindow(window))
        DestroyWindow(window);
    if (ownerTop && IsWindowVisible(ownerTop))
        SetActiveWindow(ownerTop);
    // This loop has used up the WM_QUIT; posting it again lets the outer loop end as well.
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

} // namespace

DialogTestHooks& DialogHooks()
{
    static auto* hooks = new DialogTestHooks;
    return *hooks;
}

// The face MakeDialogFont falls back to when a template's own cannot be made.
std::u16string DialogFallbackFace()
{
    LOGFONTW logFont;
    GetIconTitleLogFont(&logFont);
    return logFont.lfFaceName;
}

INT_PTR DialogBoxParamW(
    HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    const DialogTemplate* dialog = FindDialogTemplate(instance, templateName);
    // A template given by name has no number and is recorded with id 0. A missing template is
    // passed on as null, and RunModal answers -1.
    const UINT id = IS_INTRESOURCE(templateName) ? UINT(reinterpret_cast<ULONG_PTR>(templateName)) : 0;
    return RunModal(id, instance, dialog, owner, procedure, parameter);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
    DLGPROC procedure, LPARAM parameter)
{
    return RunModal(0, instance, dialog, owner, procedure, parameter);
}

HWND CreateDialogParamW(
    HINSTANCE instance, LPCWSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    const DialogTemplate* dialog = FindDialogTemplate(instance, templateName);
    if (!dialog)
        return nullptr;
    const UINT id = IS_INTRESOURCE(templateName) ? UINT(reinterpret_cast<ULONG_PTR>(templateName)) : 0;
    return CreateFromTemplate(id, instance, *dialog, owner, procedure, parameter, false);
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, const DialogTemplate* dialog, HWND owner,
    DLGPROC procedure, LPARAM parameter)
{
    if (!dialog)
        return nullptr;
    return CreateFromTemplate(0, instance, *dialog, owner, procedure, parameter, false);
}

// Only marks the dialog as ended and stores the result; the window is destroyed by RunModal after
// its loop. It can be called as early as WM_INITDIALOG. Returns FALSE for a window that is not a
// live dialog.
BOOL EndDialog(HWND dialog, INT_PTR result)
{
    DialogState* state = StateOf(dialog);
    if (!state)
        return FALSE;
    state->ended = true;
    state->result = result;
    // Wakes a loop that waits: the next step sees the end.
    PostMessageW(dialog, WM_NULL, 0, 0);
    return TRUE;
}

// The dialog procedure sees each message first, and what it does not handle gets the default
// treatment below. Messages that arrive during creation, before the state is in the table, go
// straight to the defaults.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    DialogState* state = StateOf(dialog);
    if (state && state->procedure) {
        // Cleared beforehand, so a procedure that handles a message without setting a result
        // returns 0 and not the value left by an earlier one.
        SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR handled = state->procedure(dialog, message, wParam, lParam);
        // Here the return value is itself the answer, whether to set the default focus, so
        // DWLP_MSGRESULT is not consulted.
        if (message == WM_INITDIALOG)
            return handled;
        if (handled)
            return GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
        state = StateOf(dialog); // the procedure may have destroyed the dialog
    }
    switch (message) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_CLOSE:
        // Closing the window acts like Esc: the procedure gets an IDCANCEL command and decides
        // whether to end. Nothing is destroyed here.
        PressDefault(dialog, IDCANCEL);
        return 0;
    case WM_GETFONT:
        return state ? reinterpret_cast<LRESULT>(state->font) : 0;
    case DM_GETDEFID:
        // The id is in the low word and DC_HASDEFID in the high word, which tells IsDialogMessageW
        // that the id is valid.
        return state ? LRESULT(MAKELONG(state->defaultId, DC_HASDEFID)) : 0;
    case DM_SETDEFID:
        if (state) {
            // The old default button loses its heavy frame before the new one gets it, so two
            // buttons do not look like the default.
            if (const HWND old = GetDlgItem(dialog, state->defaultId))
                SendMessageW(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
            state->defaultId = int(wParam);
            if (const HWND now = GetDlgItem(dialog, state->defaultId))
                SendMessageW(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        }
        return TRUE;
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(dialog, &client);
        const HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
        FillRect(reinterpret_cast<HDC>(wParam), &client, face);
        DeleteObject(face);
        return TRUE;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            // Keeps the control that had the focus for when the dialog is active again.
            if (state && GetFocus() && IsChild(dialog, GetFocus()))
                state->lastFocus = ControlOf(dialog, GetFocus());
            return 0;
        }
        RestoreFocus(dialog, state);
        return 0;
    case WM_SETFOCUS:
        RestoreFocus(dialog, state);
        return 0;
    case WM_NEXTDLGCTL: {
        // With lParam set, wParam is the handle of the control to focus. Otherwise the focus moves
        // one tab stop, backwards when wParam is nonzero.
        const HWND target = lParam ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, ControlOf(dialog, GetFocus()), wParam != 0);
        FocusControl(dialog, target);
        return 0;
    }
    case WM_NCDESTROY:
        // WM_NCDESTROY comes after the children are destroyed, so no control still uses the font.
        // Once the entry is erased StateOf gives null, which also ends a modal loop running for
        // this dialog.
        if (const auto found = Dialogs().find(dialog); found != Dialogs().end()) {
            DeleteObject(found->second->font);
            Dialogs().erase(found);
        }
        break;
    default:
        break;
    }
    return DefWindowProcW(dialog, message, wParam, lParam);
}

// Handles the dialog keys or dispatches the message itself. TRUE means that the message is dealt
// with, and the caller must not dispatch it again; FALSE means that it belongs to a window outside
// the dialog.
BOOL IsDialogMessageW(HWND dialog, MSG* message)
{
    if (!dialog || !message || !IsWindow(dialog))
        return FALSE;
    if (message->hwnd != dialog && !IsChild(dialog, message->hwnd))
        return FALSE;
    const HWND control = ControlOf(dialog, message->hwnd);
    const LRESULT code = control ? DialogCodeOf(control, message) : 0;
    // A control that wants all keys gets even Tab, Enter and Esc. In the cases below a `break`
    // leaves the key to the control through the normal dispatch, while a return uses it up.
    if (message->message == WM_KEYDOWN && (code & DLGC_WANTALLKEYS) == 0) {
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        switch (message->wParam) {
        case VK_TAB:
            if ((code & DLGC_WANTTAB) != 0)
                break;
            FocusControl(dialog, GetNextDlgTabItem(dialog, control, shift));
            return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN: {
            if ((code & DLGC_WANTARROWS) != 0)
                break;
            const bool back = message->wParam == VK_LEFT || message->wParam == VK_UP;
            const HWND next = GetNextDlgGroupItem(dialog, control, back);
            // GetNextDlgGroupItem returns the same control when it finds no other, so the focus
            // stays put and nothing is clicked.
            if (next && next != control) {
                FocusControl(dialog, next);
                // Moving onto an automatic radio button also clicks it, so the choice follows the
                // arrow keys; other controls just get the focus.
                if ((DialogCodeOf(next) & DLGC_RADIOBUTTON) != 0
                    && (StyleOf(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                    SendMessageW(next, BM_CLICK, 0, 0);
            }
            return TRUE;
        }
        case VK_RETURN: {
            // A focused push button answers Enter itself, ahead of the dialog's default button.
            if (control && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0) {
                SendMessageW(control, BM_CLICK, 0, 0);
                return TRUE;
            }
            const LRESULT defaultId = SendMessageW(dialog, DM_GETDEFID, 0, 0);
            PressDefault(dialog, HIWORD(defaultId) == DC_HASDEFID ? LOWORD(defaultId) : IDOK);
            return TRUE;
        }
        case VK_ESCAPE:
            PressDefault(dialog, IDCANCEL);
            return TRUE;
        default:
            break;
        }
    }
    // Alt with a letter is tried as an access key wherever the focus is. A plain letter is tried
    // only when the control does not want characters, so typing in an edit field does not press
    // buttons. A character that matches nothing is dispatched as usual.
    if (message->message == WM_SYSCHAR
        || (message->message == WM_CHAR && (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) == 0)) {
        if (ActivateAccessKey(dialog, char16_t(message->wParam)))
            return TRUE;
    }
    TranslateMessage(message);
    DispatchMessageW(message);
    return TRUE;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text)
{
    const HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextW(control, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int size)
{
    if (!text || size <= 0)
        return 0;
    // Emptied first, so the caller has a terminated string even when the control does not exist.
    text[0] = 0;
    const HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    const int copied = GetWindowTextW(control, text, size);
    // Keeps the terminator inside the buffer: for size 10 it goes to index 9 at most.
    text[std::clamp(copied, 0, size - 1)] = 0;
    return UINT(std::max(copied, 0));
}

LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageW(control, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    const HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageW(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    const HWND control = GetDlgItem(dialog, id);
    return control ? UINT(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

// Checks the one button and clears the others in the id range, both ends included. Ids without a
// control are skipped, and a `check` outside the range leaves all of them cleared.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    for (int id = first; id <= last; ++id) {
        if (const HWND control = GetDlgItem(dialog, id))
            SendMessageW(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return TRUE;
}

// Turns dialog units into pixels in place, with the base units of this dialog's own font. Returns
// FALSE and leaves the rectangle alone when the window is not a live dialog.
BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    const DialogState* state = StateOf(dialog);
    if (!state || !rect)
        return FALSE;
    *rect = MapUnits(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
        state->baseX, state->baseY);
    return TRUE;
}

// The base units of the icon-title font, width in the low word and height in the high word; 4 and
// 8 if the font cannot be made. A dialog with its own font has other units, for which
// MapDialogRect serves.
LONG GetDialogBaseUnits()
{
    LOGFONTW logFont;
    GetIconTitleLogFont(&logFont);
    const HFONT font = CreateFontIndirectW(&logFont);
    int baseX = 4;
    int baseY = 8;
    if (font) {
        BaseUnitsOf(font, baseX, baseY);
        DeleteObject(font);
    }
    return LONG(MAKELONG(baseX, baseY));
}

// Walks the children in a circle from `control` to the next usable tab stop; for `previous` the
// list is reversed and walked the same way. Returns `control` unchanged when there is none, which
// is null for a search from null.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    std::vector<HWND> children = ChildrenOf(dialog);
    if (previous)
        std::reverse(children.begin(), children.end());
    const auto start = std::find(children.begin(), children.end(), control);
    const std::size_t count = children.size();
    // An unknown or null control counts as the last position, so the first step lands on index 0:
    // the first child, or the last one when going backwards.
    const std::size_t from = start == children.end() ? count - 1 : std::size_t(start - children.begin());
    // The last step comes back to the starting control, so a lone tab stop finds itself. Without
    // children the loop does not run, and the wrapped value of `from` is not used.
    for (std::size_t step = 1; step <= count; ++step) {
        const HWND candidate = children[(from + step) % count];
        if ((StyleOf(candidate) & WS_TABSTOP) != 0 && IsUsable(candidate))
            return candidate;
    }
    return control;
}

// Moves within the control's group and wraps at its ends. With children 0 to 3 and WS_GROUP on 0
// and 3, the group of child 2 is 0 to 2: forward from 2 gives (2 + 1) % 3 = 0, and back from 0
// gives (0 + 3 - 1) % 3 = 2. A control that is not a direct child yields the first child.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> children = ChildrenOf(dialog);
    const auto at = std::find(children.begin(), children.end(), control);
    if (at == children.end())
        return children.empty() ? nullptr : children.front();
    // The group: from the nearest WS_GROUP at or before the control to the next WS_GROUP.
    std::size_t first = std::size_t(at - children.begin());
    // Without a WS_GROUP before the control the group begins at the first child.
    while (first > 0 && (StyleOf(children[first]) & WS_GROUP) == 0)
        --first;
    std::size_t end = std::size_t(at - children.begin()) + 1;
    while (end < children.size() && (StyleOf(children[end]) & WS_GROUP) == 0)
        ++end;
    const std::size_t size = end - first;
    const std::size_t index = std::size_t(at - children.begin()) - first;
    for (std::size_t step = 1; step < size; ++step) {
        // Adding `size` before subtracting keeps the unsigned value from wrapping below zero.
        const std::size_t next = previous ? (index + size - step) % size : (index + step) % size;
        if (IsUsable(children[first + next]))
            return children[first + next];
    }
    return control;
}
