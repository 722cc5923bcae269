#pragma once
// The update center's dialogs: the message box that sizes itself to its text (107), the offer
// (103), the progress dialog (104) and the settings (105); the About box is a message box. Control
// texts come from the language file, the templates' English texts stand otherwise.

#include "updater/UpdateDescription.h"

#include "platform/win/WinUserTypes.h"

#include <string>
#include <string_view>
#include <vector>

namespace orbund {

class Settings;
class UiLanguage;

enum DialogId : UINT {
    kDialogOffer = 103,
    kDialogProgress = 104,
    kDialogSettings = 105,
    kDialogMessage = 107
};

// The dialogs come in two variants: English (the UI language "en", or none loaded) and
// language-neutral for every other language (the offer's list drawn by the control itself, the
// settings in "Tahoma").
bool UsesEnglishDialogs(std::string_view languageCode);
// Registers the dialog templates of the variant for `languageCode` (each dialog registers its
// variant again when it is shown, so a language change takes effect at once).
void RegisterUpdateDialogs(std::string_view languageCode = "en");

// Dialog 107: the caption and the text (lines split at "\n"); with `cancel` a Cancel button
// beside OK. Returns the button's id (IDOK, IDCANCEL).
int ShowMessageBox(HWND owner, const UiLanguage& language, const std::u16string& caption,
    const std::u16string& text, bool cancel = false);

// The About box: "Kelvor Update Center, ver. a.b.c.d" and the notice line.
void ShowAbout(HWND owner, const UiLanguage& language, std::uint32_t version);

// Dialog 103: the chosen record's index, or -1 (nothing chosen, a remind choice, Cancel). A
// remind choice sets "NextChk" to `now` + 7 or 30 days and writes the settings.
int ShowOfferDialog(HWND owner, const UiLanguage& language,
    const std::vector<UpdateRecord>& records, Settings& settings, long long now);

// Dialog 105: IDOK or IDCANCEL. OK stores the folder (made when missing; an empty folder or one
// that cannot be made keeps the dialog open with message 32793), the options and, when it changed,
// the language (`languageChanged` is then set).
int ShowSettingsDialog(HWND owner, UiLanguage& language, Settings& settings,
    const std::string& programFolder, bool& languageChanged);

// Dialog 104, modeless.
class ProgressDialog {
public:
    ProgressDialog() = default;
    ~ProgressDialog();
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    void Show(HWND owner, const std::u16string& title);
    void SetPosition(int percent);
    void Close();
    HWND Window() const { return m_dialog; }

private:
    HWND m_dialog = nullptr;
};

} // namespace orbund
