#pragma once
// The settings frame, the About frame and the system information: the settings frame bound once
// (the user folder, the interface languages, the entry font's face and size) and refreshed on
// every opening, the About frame brought up or to the front, the system information shown in
// its list and copied to the clipboard, and the program's version text.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

class CKvFrame;
class CListSystRenderer;

namespace pdkactions {

// What the application keeps of the settings and system information frames.
struct SettingsState {
    CKvFrame* settings = nullptr; // "SettingsDlg", once built and filled
    // The renderer of the system information list, owned by the list it was given to.
    CListSystRenderer* systemRenderer = nullptr;
};
void SetSettingsState(SettingsState* state);
SettingsState& Settings();

inline constexpr INT kUserDirLimit = 512;
inline constexpr INT kFontSizeFirst = 6;
inline constexpr INT kFontSizeLast = 19;
inline constexpr INT kFontRows = 8;
// The view option bits the two check boxes show ("O" and "S" of "OptView"): the main window on
// top, and the full-text results offered beside the entry.
inline constexpr std::uint32_t kViewSettRef = 0x20;
inline constexpr std::uint32_t kViewSettFull = 0x08;
// The system information: lines of at most 255 characters, at most 2,048 bytes in all (each line
// and the closing empty line with their terminators).
inline constexpr std::size_t kSystemInfoBytes = 2048;
inline constexpr std::size_t kSystemInfoLineMax = 255;
inline constexpr char16_t kVersionPrefix[] = u"Kelvor Pandrik 5, ver. ";
inline constexpr char16_t kLongUserDirNote[]
    = u"This folder name is longer than the field allows; it is shown and kept as it is.";

// "ShowSettings": "owner" (frame name).
WCHAR* ShowSettings(CKvMapStringToPtr* params, void* context);
WCHAR* ShowAbout(CKvMapStringToPtr* params, void* context);
WCHAR* ShowSystInfo(CKvMapStringToPtr* params, void* context);
WCHAR* CopySystInfo(CKvMapStringToPtr* params, void* context);
WCHAR* GetVersion(CKvMapStringToPtr* params, void* context);

// The version text "Kelvor Pandrik 5, ver. a.b.c.d".
std::u16string VersionText();
// The lines of the system information ("name<TAB>value", UTF-8), at most kSystemInfoBytes in
// all: lines that do not fit are dropped and a last line says how many.
std::vector<std::string> SystemInfoLines();
// The lines as the engine's text keeps them: each ended by a NUL, then an empty line.
std::string SystemInfoText(const std::vector<std::string>& lines);
// Puts a NUL-separated text (ended by an empty line) on the clipboard as plain text, its lines
// joined by line feeds and ended by one; an empty text leaves the clipboard alone. False when
// nothing was put there.
bool CopySystemInfoText(const std::string& text);

void ResetSettingsFrames();

} // namespace pdkactions
