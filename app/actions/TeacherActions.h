#pragma once
// The actions of the vocabulary teacher and the examination: the teacher panel opened and closed
// in the tool panel, a run started (a teacher run on the step timer, or an examination), stepped,
// paused, stopped and ejected, the teacher's options bound to their check boxes, the answers of
// the examination, and the full-text result panel the teacher panel covers. The stepping itself
// is the document's (CPdkDoc's teacher). A part the skin lacks makes its step a no-op; every
// action does nothing without the document.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

class CKvBaseEdit;
class CKvTree;

namespace pdkactions {

// What the application keeps of the teacher panel.
struct TeacherPanelState {
    CKvTree* tree = nullptr; // "TeachTree", once bound
    bool panelShown = false;
    CKvBaseEdit* examEdit = nullptr; // "ExamEdit" while an examination runs
    // Which of the two tool bars (full and compact layout) showed when the panel opened; closing
    // brings back that one only.
    bool toolbarShown = true;
    bool toolbar2Shown = false;
};
// The record the actions work on: the application's once it hands it over, else one of their own.
void SetTeacherPanelState(TeacherPanelState* state);
TeacherPanelState& TeacherPanel();

// The slider of the step speed runs 0..100; intervals of 4,000 to 800 ms.
inline constexpr INT kSpeedSlideMax = 100;
inline constexpr INT kSpeedSlideDefault = 50;
inline constexpr UINT kStepIntervalSlowest = 4000;
inline constexpr UINT kStepIntervalFastest = 800;
inline constexpr INT kStepIntervalUnit = 32;
inline constexpr INT kExamEditLimit = 512;
inline constexpr INT kToolPanelWidth = 200;
// The view option that remembers the full-text result panel as shown ("F" of "OptView").
inline constexpr std::uint32_t kViewFullTextPanel = 0x200;

// The interval of a slider value (clamped to its range), and the value of an interval.
UINT IntervalOfSpeed(INT value);
INT SpeedOfInterval(UINT interval);

// "ShowTeach": "show" (bool, false).
WCHAR* ShowTeach(CKvMapStringToPtr* params, void* context);
WCHAR* TeachNext(CKvMapStringToPtr* params, void* context);
WCHAR* TeachPlay(CKvMapStringToPtr* params, void* context);
WCHAR* TeachPause(CKvMapStringToPtr* params, void* context);
WCHAR* TeachStop(CKvMapStringToPtr* params, void* context);
WCHAR* TeachEject(CKvMapStringToPtr* params, void* context);
WCHAR* InitTeacOpt(CKvMapStringToPtr* params, void* context);
// "StartTeach": "teac" (bool, false), "exam" (bool, false).
WCHAR* StartTeach(CKvMapStringToPtr* params, void* context);
// "ShowFtx": "show" (bool, false).
WCHAR* ShowFtx(CKvMapStringToPtr* params, void* context);
WCHAR* ExamYes(CKvMapStringToPtr* params, void* context);
WCHAR* ExamNo(CKvMapStringToPtr* params, void* context);
WCHAR* ExamShow(CKvMapStringToPtr* params, void* context);
// "ExamTest": "word".
WCHAR* ExamTest(CKvMapStringToPtr* params, void* context);

// Opens or closes the teacher panel (also for the other panels that close it).
void ShowTeacherPanel(bool show);
// Shows or hides the full-text result panel; `remember` keeps the choice in the view options.
void ShowFullTextPanel(bool show, bool remember);
// The start buttons: enabled when lessons are selected and none of them is a folder.
void UpdateTeacherStartButtons();
// "Exer": enabled when the user has entry lists of his own.
void UpdateExerciseButton();
// The teacher's options into their check boxes, and the check boxes' ticks back into "OptTeac"
// (written only when they differ).
void BindTeacherOptions();
void StoreTeacherOptions();

// Forgets the bound parts (a new skin, or a test's reset).
void ResetTeacherActions();

} // namespace pdkactions
