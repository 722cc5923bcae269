#pragma once
// The morphology panel ("MorfTab"): the inflected forms of a word as tables, with a row of tab
// buttons for the form groups ("MTButs", made from the template "MTBut" and made exclusive by
// "MTGroup"), a paradigm chooser ("MorfCombo") and the cells as labels in "MTScen". The engine
// lays the tables out and calls back to place each piece; the panel keeps pools of buttons and
// labels that only grow, and the engine's table context with its text area, which the panel's
// record owns (freed by "MorfDone", before each new query and with the record).
//
// Callbacks of the engine's table context and what the panel does with each:
//   labelArea  (x, y, width, height) places the paradigm chooser and empties it;
//   groupLabel (name)                adds a paradigm to the chooser;
//   tabLabel   (label)               adds a group tab button;
//   draw       (x, y, w, h, text)    puts one cell's label;
//   measure    (text)                sizes a cell in the font "current".

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct MorfCallbacks;
class CKvCheckBox;
class CKvFrame;
class CKvLabel;
struct TableContext;

namespace pdkactions {

// The tab buttons' control ids: a range of their own, apart from every id the application
// reacts to. A morphology with more group tabs shows the first kMorphTabIdCount.
inline constexpr INT kMorphTabIdFirst = 30001;
inline constexpr INT kMorphTabIdCount = 256;
inline constexpr INT kMorphTabButtonHeight = 23;
inline constexpr INT kMorphTabWindowHeight = 29;
inline constexpr INT kMorphButtonRowHeight = 27;
inline constexpr INT kMorphButtonRowEmpty = 5;
inline constexpr INT kMorphComboHeight = 24;
inline constexpr INT kMorphCellTextMax = 512;
inline constexpr INT kMorphParadigmMax = 255;

// What the application keeps of the panel.
struct MorphologyPanelState {
    MorphologyPanelState();
    ~MorphologyPanelState();
    MorphologyPanelState(const MorphologyPanelState&) = delete;
    MorphologyPanelState& operator=(const MorphologyPanelState&) = delete;

    CKvFrame* frame = nullptr; // "MorfTab", borrowed
    std::vector<CKvCheckBox*> buttons; // the pool, in creation order (owned by their windows)
    INT buttonsInUse = 0;
    std::vector<CKvLabel*> labels;
    INT labelsInUse = 0;
    INT firstGroupLabel = 0; // labels before it belong to the table's fixed part
    INT formCount = 0; // of the last query
    INT tabsRefused = 0; // group tabs beyond the id range, last query
    std::unique_ptr<TableContext> table; // the engine's table context of the last query
    std::unique_ptr<char[]> textArea; // its text area, kTextAreaBytes
    // The layout metrics the engine reads (minimum width and height, gaps between rows, groups
    // and columns, the label area's offset); the line height it measures itself.
    std::array<std::uint8_t, 11> metrics {50, 50, 0, 15, 10, 10, 0, 15, 8, 0, 0};
};

// The record the actions work on: the application's (SetMorphologyRecord), else their own.
MorphologyPanelState& MorphologyPanel();
void SetMorphologyRecord(MorphologyPanelState* record);

// Runs a query for the word (UTF-16; empty: the current entry's headword) into the panel, which
// must have been built. Returns the number of forms.
INT QueryMorphology(const WCHAR* word);
// Fills the table of tab t.
void FillMorphologyTable(INT tab);
// Frees the form buffer and the table context (nothing when there is none).
void FreeMorphologyForms();

// "OnMorfShow": "selword" (bool, false).
WCHAR* OnMorfShow(CKvMapStringToPtr* params, void* context);
// "MTTab", "MTCombo", "MorfDone": no parameters.
WCHAR* MTTab(CKvMapStringToPtr* params, void* context);
WCHAR* MTCombo(CKvMapStringToPtr* params, void* context);
WCHAR* MorfDone(CKvMapStringToPtr* params, void* context);

// The callbacks the panel installs in the engine's table context (their value: the state).
MorfCallbacks MorphologyPanelCallbacks();

// Forgets the panel (a new skin, or a test's reset); the form buffer is freed.
void ResetMorphologyPanel();

} // namespace pdkactions
