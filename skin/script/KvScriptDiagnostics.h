#pragma once
// The script engine's and the skin loader's one-line diagnostics: written through the graphics
// resources' channel (framework/graphics/KvDiagnostics.h), once per subject, each subject starting
// with "skin:". Subjects name the action, the event and the owner, or the file and the element,
// so that a repeated fault (a timer's action) writes its line once. Nothing changes for the
// script: the results stay as the engine gives them.

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>

// UTF-16 to UTF-8 for a diagnostic line (nullptr gives "").
std::string DiagnosticText(const WCHAR* text);
std::string DiagnosticText(std::u16string_view text);
// Writes "skin: <subject>: <reason>" once per subject.
void ReportScriptDiagnostic(std::string_view subject, std::string_view reason);
