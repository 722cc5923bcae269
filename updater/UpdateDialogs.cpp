/*
 * Shows the dialogs from templates built in memory and brings the user's choices back to the
 * caller. A modal dialog is shown by registering the templates for the current language, then
 * opening one by its number with a pointer to a state struct that lives on the caller's stack. The
 * window procedure fills the controls from that struct on WM_INITDIALOG and writes results into
 * it, or straight into Settings, before EndDialog lets the call return. Control numbers tie the
 * parts together: templates, text lists and procedures use the same ids, so renumbering a control
 * means changing it in all of them.
 */
#include "updater/UpdateDialogs.h"

#include "updater/UpdateCheck.h"
#include "updater/UpdateSettings.h"

#include "platform/base/Utf.h"
#include "platform/dlg/Dialogs.h"
#include "platform/fs/FileApi.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/proc/DesktopLaunch.h"
#include "platform/text/Text.h"
#include "platform/win/ResourceTables.h"
#include "platform/win/WinUser.h"

#include <algorithm>

namespace orbund {

namespace {

// WS_VISIBLE is left out on purpose of order: a modal dialog is shown only after WM_INITDIALOG has
// run, so texts and sizes set there are in place before the user sees the box.
constexpr DWORD kDialogStyle = DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// Message box: the label and OK; a second button (Cancel) is shown only when asked for.
const DialogItemTemplate kMessageItems[] = {
    {u"STATIC", 260, u"", kChild | SS_LEFT | SS_NOPREFIX, 7, 7, 186, 10},
    {u"BUTTON", IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 72, 24, 50, 14},
    {u"BUTTON", IDCANCEL, u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 128, 24, 50, 14},
};
// The 200 x 45 units are the smallest size of the box; MessageProcedure only widens it and makes
// it taller to fit the text.
const DialogTemplate kMessage {
    kDialogStyle, 0, 0, 0, 200, 45, u"Kelvor Update Center", u"MS Shell Dlg 2", 8, kMessageItems};

// These items serve the English variant. OfferProcedure drives both variants by the same ids, so a
// control added or renumbered here needs the same change in kOfferNeutralItems. WS_GROUP on 235
// starts the radio group, and the ids 235 to 237 must stay consecutive for CheckRadioButton.
// CBS_OWNERDRAWFIXED makes the combo box send WM_MEASUREITEM and WM_DRAWITEM. There is no
// CBS_SORT, which keeps list positions equal to record indexes.
const DialogItemTemplate kOfferItems[] = {
    {u"BUTTON", -1, u"", kChild | BS_GROUPBOX, 7, 4, 236, 114},
    {u"STATIC", 231, u"Choose update:", kChild | SS_LEFT, 14, 14, 120, 9},
    {u"COMBOBOX", 230, u"",
        kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, 14, 25, 222,
        80},
    {u"STATIC", 232, u"", kChild | SS_LEFT | SS_NOPREFIX, 14, 42, 222, 36},
    {u"BUTTON", 235, u"Install", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 14, 82, 150,
        10},
    {u"BUTTON", 236, u"Remind in 7 days", kChild | BS_AUTORADIOBUTTON, 14, 93, 150, 10},
    {u"BUTTON", 237, u"Remind in 30 days", kChild | BS_AUTORADIOBUTTON, 14, 104, 150, 10},
    {u"BUTTON", IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 124, 50, 14},
    {u"BUTTON", IDCANCEL, u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 193, 124, 50, 14},
};
const DialogTemplate kOffer {
    kDialogStyle, 0, 0, 0, 250, 145, u"Kelvor Update Center", u"MS Shell Dlg 2", 8, kOfferItems};
// The language-neutral offer: the list is drawn by the control itself, in the dialog's font.
const DialogItemTemplate kOfferNeutralItems[] = {
    {u"BUTTON", -1, u"", kChild | BS_GROUPBOX, 7, 4, 236, 114},
    {u"STATIC", 231, u"Choose update:", kChild | SS_LEFT, 14, 14, 120, 9},
    {u"COMBOBOX", 230, u"", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 14, 25, 222,
        80},
    {u"STATIC", 232, u"", kChild | SS_LEFT | SS_NOPREFIX, 14, 42, 222, 36},
    {u"BUTTON", 235, u"Install", kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 14, 82, 150,
        10},
    {u"BUTTON", 236, u"Remind in 7 days", kChild | BS_AUTORADIOBUTTON, 14, 93, 150, 10},
    {u"BUTTON", 237, u"Remind in 30 days", kChild | BS_AUTORADIOBUTTON, 14, 104, 150, 10},
    {u"BUTTON", IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 136, 124, 50, 14},
    {u"BUTTON", IDCANCEL, u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 193, 124, 50, 14},
};
const DialogTemplate kOfferNeutral {kDialogStyle, 0, 0, 0, 250, 145, u"Kelvor Update Center",
    u"MS Shell Dlg 2", 8, kOfferNeutralItems};

// The bar has no text or button, so the user cannot end this dialog from within it; its owner does
// that through Close().
const DialogItemTemplate kProgressItems[] = {
    {u"msctls_progress32", 234, u"", kChild, 7, 7, 186, 12},
};
// This dialog is modeless, and CreateDialogParamW shows a window only when its template has
// WS_VISIBLE, so the flag is needed here. Without WS_SYSMENU the caption has no close box.
const DialogTemplate kProgress {DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 0, 0, 200, 26,
    u"Kelvor Update Center", u"MS Shell Dlg 2", 8, kProgressItems};

// Both settings templates share this array, so a change here reaches either variant. The radio
// buttons are BS_RADIOBUTTON, not the automatic kind, and change their mark only because
// SettingsProcedure handles their clicks.
const DialogItemTemplate kSettingsItems[] = {
    {u"STATIC", 248, u"Language:", kChild | SS_LEFT, 7, 9, 60, 9},
    {u"COMBOBOX", 249, u"", kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_HASSTRINGS, 70, 7, 140,
        80},
    {u"BUTTON", 247, u"Delete update file after update is installed",
        kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 26, 210, 10},
    {u"STATIC", 241, u"Install updates from", kChild | SS_LEFT, 7, 44, 120, 9},
    {u"BUTTON", 242, u"Internet", kChild | WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON, 14, 56, 80, 10},
    {u"BUTTON", 243, u"Directory", kChild | BS_RADIOBUTTON, 14, 68, 80, 10},
    {u"STATIC", 246, u"Directory with update files:", kChild | SS_LEFT, 7, 84, 150, 9},
    {u"EDIT", 244, u"", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 95, 186, 13},
    {u"BUTTON", 245, u"...", kChild | WS_TABSTOP | BS_PUSHBUTTON, 197, 95, 20, 13},
    {u"BUTTON", IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 110, 116, 50, 14},
    {u"BUTTON", IDCANCEL, u"Cancel", kChild | WS_TABSTOP | BS_PUSHBUTTON, 167, 116, 50, 14},
};
const DialogTemplate kSettingsDialog {
    kDialogStyle, 0, 0, 0, 224, 137, u"Settings", u"MS Shell Dlg 2", 8, kSettingsItems};
// The language-neutral settings: the same controls in "Tahoma".
const DialogTemplate kSettingsNeutral {
    kDialogStyle, 0, 0, 0, 224, 137, u"Settings", u"Tahoma", 8, kSettingsItems};

// The control texts a language file may give for each dialog.
void ApplyTexts(
    HWND dialog, UINT id, const UiLanguage& language, std::initializer_list<int> controls)
{
    // Control number 0 stands for the dialog's own caption. A text that the language does not give
    // leaves the template's English one in place.
    if (const auto caption = language.DialogText(int(id), 0))
        SetWindowTextW(dialog, caption->c_str());
    for (int control : controls)
        if (const auto text = language.DialogText(int(id), control))
            SetDlgItemTextW(dialog, control, text->c_str());
    // OK and Cancel come from the language's general strings, not from the per-dialog texts, so
    // one translation serves the dialogs. An empty string counts as not translated.
    const std::u16string ok = language.String(kStringOk);
    const std::u16string cancel = language.String(kStringCancel);
    if (!ok.empty() && GetDlgItem(dialog, IDOK))
        SetDlgItemTextW(dialog, IDOK, ok.c_str());
    if (!cancel.empty() && GetDlgItem(dialog, IDCANCEL))
        SetDlgItemTextW(dialog, IDCANCEL, cancel.c_str());
}

// Gives a child's rectangle in the dialog's client coordinates, the ones MoveWindow expects for a
// child. GetWindowRect reports screen coordinates, so both corners are converted: with the client
// area at (300, 200), a child at screen (311, 212) comes out at (11, 12).
RECT ChildRect(HWND dialog, int id)
{
    RECT rect {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    POINT topLeft {rect.left, rect.top};
    POINT bottomRight {rect.right, rect.bottom};
    ScreenToClient(dialog, &topLeft);
    ScreenToClient(dialog, &bottomRight);
    return RECT {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// Reads a control's whole text, however long; an empty control gives an empty string.
std::u16string ControlText(HWND dialog, int id)
{
    const int length = GetWindowTextLengthW(GetDlgItem(dialog, id));
    // One extra character leaves room for the terminator that GetDlgItemTextW writes. The reported
    // length may be larger than the real one, so the string is cut at the terminator afterwards.
    std::u16string text(std::size_t(std::max(length, 0)) + 1, u'\0');
    GetDlgItemTextW(dialog, id, text.data(), int(text.size()));
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

// Input for one message box, read only during WM_INITDIALOG; the answer travels back through
// EndDialog instead of through this struct.
struct MessageState {
    const UiLanguage* language;
    std::u16string caption;
    std::u16string text;
    bool cancel;
};

// Lays the box out once, on WM_INITDIALOG, then waits for OK or Cancel. The state pointer is not
// kept, so code for later messages cannot reach the text or the language.
INT_PTR MessageProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* state = reinterpret_cast<MessageState*>(lParam);
        SetWindowTextW(dialog, state->caption.c_str());
        SetDlgItemTextW(dialog, 260, state->text.c_str());
        const std::u16string ok = state->language->String(kStringOk);
        if (!ok.empty())
            SetDlgItemTextW(dialog, IDOK, ok.c_str());
        const std::u16string cancel = state->language->String(kStringCancel);
        if (!cancel.empty())
            SetDlgItemTextW(dialog, IDCANCEL, cancel.c_str());
        // The button is hidden, not destroyed, so the layout below can still move it. Esc and the
        // close box still arrive as IDCANCEL.
        if (!state->cancel)
            ShowWindow(GetDlgItem(dialog, IDCANCEL), SW_HIDE);
        // Measure the lines with the dialog's font: the widest gives the width, every line after
        // the first makes the box taller.
        const HFONT font = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
        // The dialog's font has to be selected for the measurement, since a fresh device context
        // carries the system font and would give other widths. The old font goes back before the
        // context is released.
        const HDC dc = GetDC(dialog);
        const HGDIOBJ old = SelectObject(dc, font);
        int width = 0, height = 0, growth = 0;
        std::size_t start = 0;
        for (bool first = true;; first = false) {
            // With no further line break, find gives npos and min turns it into the text's end.
            // "ab\ncd" thus yields "ab" (0 to 2) and then "cd" (3 to 5), where the loop stops. A
            // text ending in a break yields one more, empty line.
            const std::size_t end = std::min(state->text.find(u'\n', start), state->text.size());
            const std::u16string line = state->text.substr(start, end - start);
            SIZE size {};
            // An empty line is measured as a single space, because an empty string has no height
            // and blank lines would vanish from the box.
            GetTextExtentPoint32W(
                dc, line.empty() ? u" " : line.c_str(), line.empty() ? 1 : int(line.size()), &size);
            width = std::max(width, int(size.cx));
            height += size.cy;
            if (!first)
                growth += size.cy;
            if (end >= state->text.size())
                break;
            start = end + 1;
        }
        SelectObject(dc, old);
        ReleaseDC(dialog, dc);
        // The label is measured before it is moved: its template position gives the left margin,
        // and its old bottom edge is needed below for the gap to the buttons.
        const RECT label = ChildRect(dialog, 260);
        RECT box {};
        GetWindowRect(dialog, &box);
        // The label's left margin is kept on both sides, and a short text never makes the box
        // narrower than its template.
        const int boxWidth = std::max<int>(width + 2 * label.left, box.right - box.left);
        const int centre = (box.left + box.right) / 2;
        // The box grows evenly around its centre. Three lines of 13 pixels give a height of 39 and
        // a growth of 26, so the top edge moves up 13 and the box becomes 26 taller.
        MoveWindow(dialog, centre - boxWidth / 2, box.top - growth / 2, boxWidth,
            box.bottom - box.top + growth, TRUE);
        MoveWindow(GetDlgItem(dialog, 260), label.left, label.top, width, height, TRUE);
        const RECT ok1 = ChildRect(dialog, IDOK);
        const int buttonWidth = ok1.right - ok1.left;
        // The visible buttons are centred as one block with 6 pixels between them. With a box
        // width of 400, a margin of 11 and two buttons of 75, the block is 156 wide and starts at
        // 11 + (378 - 156) / 2 = 122.
        const int buttons = state->cancel ? 2 * buttonWidth + 6 : buttonWidth;
        const int left = label.left + (boxWidth - 2 * label.left - buttons) / 2;
        // Keeps the template's distance between label and buttons below the new, taller label.
        const int top = label.top + height + (ok1.top - label.bottom);
        MoveWindow(GetDlgItem(dialog, IDOK), left, top, buttonWidth, ok1.bottom - ok1.top, TRUE);
        MoveWindow(GetDlgItem(dialog, IDCANCEL), left + buttonWidth + 6, top, buttonWidth,
            ok1.bottom - ok1.top, TRUE);
        return TRUE;
    }
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Shared by ShowOfferDialog and OfferProcedure. `now` is in seconds, and `chosen` stays -1 unless
// OK is pressed with Install marked and a valid list selection.
struct OfferState {
    const UiLanguage* language;
    const std::vector<UpdateRecord>* records;
    Settings* settings;
    long long now;
    int chosen = -1;
};

// The state pointer arrives only with WM_INITDIALOG and is kept in DWLP_USER for later messages.
// Until then `state` is null, so a case that can run earlier must not use it.
INT_PTR OfferProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<OfferState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<OfferState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        ApplyTexts(dialog, kDialogOffer, *state->language, {231, 235, 236, 237});
        // Records are added in vector order, and the handlers below use the list position directly
        // as the index into `records`.
        for (const UpdateRecord& record : *state->records) {
            const std::u16string name = Utf8ToWide(record.displayName);
            SendDlgItemMessageW(
                dialog, 230, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        }
        // CB_SETCURSEL sends no CBN_SELCHANGE, so the first record's description has to be set by
        // hand here.
        SendDlgItemMessageW(dialog, 230, CB_SETCURSEL, 0, 0);
        if (!state->records->empty())
            SetDlgItemTextW(dialog, 232, Utf8ToWide(state->records->front().description).c_str());
        CheckRadioButton(dialog, 235, 237, 235);
        return TRUE;
    }
    // A fixed owner-drawn combo box asks for its item height while it is being created, before
    // WM_INITDIALOG. `state` is still null then, so this case works without it.
    case WM_MEASUREITEM: {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        item->itemHeight = 16;
        return TRUE;
    }
    // Sent only for the English variant, whose list is owner-drawn. The background is painted
    // first, in the selection colour when the item is selected, and the name is drawn over it with
    // a transparent background.
    case WM_DRAWITEM: {
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
        const bool selected = (item->itemState & ODS_SELECTED) != 0;
        const HBRUSH background
            = CreateSolidBrush(GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        FillRect(item->hDC, &item->rcItem, background);
        DeleteObject(background);
        // An item id of -1 means that the combo box has no item to draw, as with an empty list;
        // only the background is painted then.
        if (item->itemID != UINT(-1) && item->itemID < state->records->size()) {
            const std::u16string name = Utf8ToWide((*state->records)[item->itemID].displayName);
            const HGDIOBJ old = SelectObject(
                item->hDC, reinterpret_cast<HGDIOBJ>(SendMessageW(dialog, WM_GETFONT, 0, 0)));
            SetBkMode(item->hDC, TRANSPARENT);
            SetTextColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            RECT text = item->rcItem;
            text.left += 2;
            DrawTextW(item->hDC, name.c_str(), int(name.size()), &text,
                DT_LEFT | DT_VCENTER | DT_SINGLELINE);
            SelectObject(item->hDC, old);
        }
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case 230:
            if (HIWORD(wParam) == CBN_SELCHANGE) {
                const LRESULT index = SendDlgItemMessageW(dialog, 230, CB_GETCURSEL, 0, 0);
                if (index >= 0 && std::size_t(index) < state->records->size())
                    SetDlgItemTextW(dialog, 232,
                        Utf8ToWide((*state->records)[std::size_t(index)].description).c_str());
            }
            return TRUE;
        // With Install marked, the selected index goes into `chosen`; otherwise the next check is
        // postponed and `chosen` stays -1. The value given to EndDialog is not used by
        // ShowOfferDialog.
        case IDOK: {
            if (IsDlgButtonChecked(dialog, 235) == BST_CHECKED) {
                const LRESULT index = SendDlgItemMessageW(dialog, 230, CB_GETCURSEL, 0, 0);
                if (index >= 0 && std::size_t(index) < state->records->size())
                    state->chosen = int(index);
            } else {
                // If 236 is not marked, the choice counts as 30 days. Seven days add 7 * 86400 =
                // 604800 seconds to `now`, thirty add 2592000.
                const int days = IsDlgButtonChecked(dialog, 236) == BST_CHECKED ? 7 : 30;
                state->settings->SetNumber("NextChk", state->now + days * 86400LL);
                state->settings->Write();
            }
            EndDialog(dialog, 1);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, 2);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// `language` and `settings` point to the caller's objects, which OK changes in place. `languages`
// must keep the order of the combo box, since the list position is its index.
struct SettingsState {
    UiLanguage* language;
    Settings* settings;
    std::string programFolder;
    std::vector<LanguageFile> languages;
    bool languageChanged = false;
};

// Shows the current settings and changes them only on OK, after the folder has passed its check,
// so Cancel leaves Settings untouched. The state pointer is kept in DWLP_USER, as in
// OfferProcedure.
INT_PTR SettingsProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<SettingsState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<SettingsState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        ApplyTexts(dialog, kDialogSettings, *state->language, {241, 242, 243, 246, 247, 248});
        const int options = state->settings->OptionBits();
        CheckRadioButton(dialog, 242, 243, (options & kOptionInternet) ? 242 : 243);
        CheckDlgButton(dialog, 247, (options & kOptionDeletePackage) ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemTextW(dialog, 244, Utf8ToWide(state->settings->DownloadFolder()).c_str());
        for (const LanguageFile& file : state->languages)
            SendDlgItemMessageW(
                dialog, 249, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(file.name.c_str()));
        // The first entry is preselected whatever it is, so the order that AvailableLanguages
        // returns decides which language is shown.
        SendDlgItemMessageW(dialog, 249, CB_SETCURSEL, 0, 0);
        return TRUE;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case 242:
        case 243:
            // These buttons do not mark themselves: this call sets the clicked one and clears the
            // other.
            CheckRadioButton(dialog, 242, 243, LOWORD(wParam));
            return TRUE;
        case 245: {
            // The error code tells a missing chooser from a dialog that ended without a folder, so
            // it is read right after the call, before another call can replace it. In other cases
            // without a folder, the field stays as it was.
            if (const auto chosen
                = DesktopChooseFolder(u"Directory with update files:", ControlText(dialog, 244))) {
                SetDlgItemTextW(dialog, 244, chosen->c_str());
            } else if (GetLastError() == ERROR_FILE_NOT_FOUND) {
                // Without a chooser the button would do nothing at all: the user is told to type.
                ShowMessageBox(dialog, *state->language, state->language->String(kStringError),
                    state->language->String(kStringNoFolderChooser));
                SetFocus(GetDlgItem(dialog, 244));
            }
            return TRUE;
        }
        case IDOK: {
            std::u16string folder = ControlText(dialog, 244);
            bool good = !folder.empty();
            if (good) {
                // The closing separator lets the loop below reach the last folder level too, and
                // the stored folder then ends in a separator.
                if (folder.back() != u'/' && folder.back() != u'\\')
                    folder += u'/';
                // Creates the levels one by one, because CreateDirectoryW makes only the last part
                // of a path: "/a/b/" gives "/a", then "/a/b". The search starts at 1 so that a
                // leading separator is not cut to an empty name.
                for (std::size_t cut = folder.find_first_of(u"/\\", 1); cut != std::u16string::npos;
                     cut = folder.find_first_of(u"/\\", cut + 1))
                    CreateDirectoryW(folder.substr(0, cut).c_str(), nullptr);
                // The results of CreateDirectoryW are ignored, since it also fails for folders
                // that already exist. What counts is whether a directory is there at the end; a
                // plain file of that name is refused.
                const DWORD attributes = GetFileAttributesW(folder.c_str());
                good = attributes != INVALID_FILE_ATTRIBUTES
                    && (attributes & FILE_ATTRIBUTE_DIRECTORY);
            }
            if (!good) {
                const std::u16string text = state->language->String(kStringFolderError);
                if (!text.empty())
                    ShowMessageBox(
                        dialog, *state->language, state->language->String(kStringError), text);
                return TRUE; // the dialog stays open
            }
            state->settings->Set("DirDown", WideToUtf8(folder));
            // The value is built anew instead of changing the old one, so bits other than the four
            // named here are not carried over.
            int options = kOptionSaved | kOptionAutomatic;
            if (IsDlgButtonChecked(dialog, 242) == BST_CHECKED)
                options |= kOptionInternet;
            if (IsDlgButtonChecked(dialog, 247) == BST_CHECKED)
                options |= kOptionDeletePackage;
            state->settings->SetNumber("Options", options);
            const LRESULT index = SendDlgItemMessageW(dialog, 249, CB_GETCURSEL, 0, 0);
            if (index >= 0 && std::size_t(index) < state->languages.size()) {
                const std::string& code = state->languages[std::size_t(index)].code;
                // The comparison is with the stored "ActLang", not with the loaded language; a
                // missing entry counts as empty. Only a different code reloads the caller's
                // UiLanguage and raises the flag.
                if (code != state->settings->Get("ActLang").value_or("")) {
                    state->settings->Set("ActLang", code);
                    state->language->LoadCode(state->programFolder, code);
                    state->languageChanged = true;
                }
            }
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// The range of 0 to 100 matches the limits in SetPosition, so percentages go to the bar unscaled.
// Everything else is left to the default dialog handling.
INT_PTR ProgressProcedure(HWND dialog, UINT message, WPARAM, LPARAM)
{
    if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(dialog, 234, PBM_SETRANGE32, 0, 100);
        SendDlgItemMessageW(dialog, 234, PBM_SETPOS, 0, 0);
        return TRUE;
    }
    return FALSE;
}

} // namespace

bool UsesEnglishDialogs(std::string_view languageCode)
{
    return languageCode.empty() || languageCode == "en";
}

// Only the offer and the settings differ between the variants; the message box and the progress
// dialog have one template each.
void RegisterUpdateDialogs(std::string_view languageCode)
{
    const bool english = UsesEnglishDialogs(languageCode);
    RegisterDialogTemplate(nullptr, kDialogMessage, kMessage);
    RegisterDialogTemplate(nullptr, kDialogOffer, english ? kOffer : kOfferNeutral);
    RegisterDialogTemplate(nullptr, kDialogProgress, kProgress);
    RegisterDialogTemplate(nullptr, kDialogSettings, english ? kSettingsDialog : kSettingsNeutral);
}

// The caption and text are copied into the state, which lives on this stack frame; that is enough
// because DialogBoxParamW returns only once the box is closed.
int ShowMessageBox(HWND owner, const UiLanguage& language, const std::u16string& caption,
    const std::u16string& text, bool cancel)
{
    RegisterUpdateDialogs(language.Code());
    MessageState state {&language, caption, text, cancel};
    const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogMessage), owner,
        &MessageProcedure, reinterpret_cast<LPARAM>(&state));
    // Every result but IDOK becomes IDCANCEL, including the one for a box that could not be
    // opened, so a failure never counts as consent.
    return result == IDOK ? IDOK : IDCANCEL;
}

void ShowAbout(HWND owner, const UiLanguage& language, std::uint32_t version)
{
    const std::u16string text = u"Kelvor Update Center, ver. "
        + Utf8ToWide(std::to_string(version >> 24) + "." + std::to_string((version >> 16) & 0xFF)
            + "." + std::to_string((version >> 8) & 0xFF) + "." + std::to_string(version & 0xFF))
        + u"\nChecks for and installs updates of Kelvor programs.";
    ShowMessageBox(owner, language, language.String(204), text);
}

// The result is taken from the state and not from the dialog's return value, so a dialog that
// fails to open also gives -1.
int ShowOfferDialog(HWND owner, const UiLanguage& language,
    const std::vector<UpdateRecord>& records, Settings& settings, long long now)
{
    RegisterUpdateDialogs(language.Code());
    OfferState state {&language, &records, &settings, now};
    DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogOffer), owner, &OfferProcedure,
        reinterpret_cast<LPARAM>(&state));
    return state.chosen;
}

// The language list is read anew on each call. `languageChanged` is assigned in every case, so the
// caller need not clear it, and after Cancel it is false.
int ShowSettingsDialog(HWND owner, UiLanguage& language, Settings& settings,
    const std::string& programFolder, bool& languageChanged)
{
    RegisterUpdateDialogs(language.Code());
    SettingsState state {&language, &settings, programFolder,
        AvailableLanguages(programFolder, language.Code()), false};
    const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogSettings), owner,
        &SettingsProcedure, reinterpret_cast<LPARAM>(&state));
    languageChanged = state.languageChanged;
    return result == IDOK ? IDOK : IDCANCEL;
}

ProgressDialog::~ProgressDialog()
{
    Close();
}

// Calling it again while the window is open only changes the title; the first owner and the bar's
// position stay. The default language is enough for the registration, as the progress template is
// the same in both variants.
void ProgressDialog::Show(HWND owner, const std::u16string& title)
{
    RegisterUpdateDialogs();
    if (m_dialog == nullptr)
        m_dialog = CreateDialogParamW(
            nullptr, MAKEINTRESOURCEW(kDialogProgress), owner, &ProgressProcedure, 0);
    // If the window could not be created, m_dialog stays null and the other methods do nothing, so
    // progress reports are lost but the work can go on.
    if (m_dialog != nullptr)
        SetWindowTextW(m_dialog, title.c_str());
}

// Values outside 0 to 100 are clamped: 130 shows a full bar, -5 an empty one.
void ProgressDialog::SetPosition(int percent)
{
    if (m_dialog != nullptr)
        SendDlgItemMessageW(m_dialog, 234, PBM_SETPOS, WPARAM(std::clamp(percent, 0, 100)), 0);
}

// A modeless window is ended with DestroyWindow, not EndDialog. Clearing the handle makes a second
// Close(), or the destructor after one, do nothing and lets Show() create a new window.
void ProgressDialog::Close()
{
    if (m_dialog != nullptr)
        DestroyWindow(m_dialog);
    m_dialog = nullptr;
}

} // namespace orbund
