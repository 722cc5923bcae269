#pragma once
// The components of the main frame that the application works on, bound by their skin names
// once the skin is built. The application owns one block; the main-frame binding fills it, the
// document keeps its address from LoadOptions on, and the application's actions reach it through
// PdkMainParts(). Every pointer is null when the skin has no component of that name (or one of
// another class); each step that needs a missing component does nothing. The components belong
// to the main frame, never to this block.

#include "platform/base/WinTypes.h"

class CKvBaseEdit;
class CKvBaseEntryWnd;
class CKvComboBox;
class CKvContainer;
class CKvFrame;
class CKvListExt;
class CKvSplitPanel;
class CKvTabbedPanel;
class CKvToggleButton;
class CKvTree;

struct PdkMainParts {
    // The main frame (the skin builder's first frame); null until bound.
    CKvFrame* mainFrame = nullptr;

    // ---- The 51 names, in the order they are looked up ----
    // Split panels.
    CKvSplitPanel* mainSplit = nullptr; // "MainSplit"
    CKvSplitPanel* toolSplit = nullptr; // "ToolSplit"
    CKvSplitPanel* relsSplit = nullptr; // "RelsSplit"
    CKvSplitPanel* ftxSplit = nullptr; // "FtxSplit"
    // Search fields of the standard window.
    CKvBaseEdit* dictEdit = nullptr; // "DictEdit"
    CKvBaseEdit* dictEdit2 = nullptr; // "DictEdit2"
    // Entry windows.
    CKvBaseEntryWnd* dictEntry = nullptr; // "DictEntry"
    CKvBaseEntryWnd* ftxEntryWnd = nullptr; // "FtxEntryWnd"
    // Morphology controls.
    CKvContainer* morf = nullptr; // "Morf"
    CKvContainer* morf2 = nullptr; // "Morf2"
    // Direction switch buttons.
    CKvToggleButton* chngLng = nullptr; // "ChngLng"
    CKvToggleButton* chngLng2 = nullptr; // "ChngLng2"
    // History and alphabetical step buttons, then their twins of the second tool bar.
    CKvContainer* histPrev = nullptr; // "HistPrev"
    CKvContainer* histNext = nullptr; // "HistNext"
    CKvContainer* alphaPrev = nullptr; // "AlphaPrev"
    CKvContainer* alphaNext = nullptr; // "AlphaNext"
    CKvContainer* histPrev2 = nullptr; // "HistPrev2"
    CKvContainer* histNext2 = nullptr; // "HistNext2"
    CKvContainer* alphaPrev2 = nullptr; // "AlphaPrev2"
    CKvContainer* alphaNext2 = nullptr; // "AlphaNext2"
    // Side tabs (tab group 0), by position.
    CKvToggleButton* entries = nullptr; // "Entries"
    CKvToggleButton* ftxTab = nullptr; // "FtxTab"
    CKvToggleButton* dictsTab = nullptr; // "DictsTab"
    CKvToggleButton* misType = nullptr; // "MisType"
    CKvToggleButton* misIndex = nullptr; // "MisIndex"
    CKvToggleButton* gramTab = nullptr; // "GramTab"
    // Section tabs of the shown entry (tab group 1).
    CKvToggleButton* senseTab = nullptr; // "SenseTab"
    CKvToggleButton* derivTab = nullptr; // "DerivTab"
    CKvToggleButton* compTab = nullptr; // "CompTab"
    CKvToggleButton* indexTab = nullptr; // "IndexTab"
    // On-screen keyboard views.
    CKvContainer* keybView = nullptr; // "KeybView"
    CKvContainer* keybView2 = nullptr; // "KeybView2"
    CKvContainer* hideSplit = nullptr; // "HideSplit"
    CKvTabbedPanel* findTabbedPanel = nullptr; // "FindTabbedPanel"
    // Tab bars (or their buttons, as a skin makes them).
    CKvContainer* findTabBtn = nullptr; // "FindTabBtn"
    CKvContainer* relsTabBtn = nullptr; // "RelsTabBtn"
    CKvContainer* gramTabBtn = nullptr; // "GramTabBtn"
    // Entry view selectors: standard tool bar, then the second one.
    CKvToggleButton* view1 = nullptr; // "View1"
    CKvToggleButton* view2 = nullptr; // "View2"
    CKvToggleButton* view3 = nullptr; // "View3"
    CKvToggleButton* view12 = nullptr; // "View12"
    CKvToggleButton* view22 = nullptr; // "View22"
    CKvToggleButton* view32 = nullptr; // "View32"
    CKvContainer* viewSep = nullptr; // "ViewSep"
    CKvContainer* viewSep2 = nullptr; // "ViewSep2"
    // Search combo boxes.
    CKvComboBox* dictCombo = nullptr; // "DictCombo"
    CKvComboBox* dictCombo2 = nullptr; // "DictCombo2"
    // The find result tree and the relations tree.
    CKvTree* findTree = nullptr; // "FindTree"
    CKvTree* relsTree = nullptr; // "RelsTree"
    // Tool bars.
    CKvContainer* toolbar = nullptr; // "Toolbar"
    CKvContainer* toolbar2 = nullptr; // "Toolbar2"

    // ---- Beyond the names ----
    // The two result lists: the word list (component id 3232) and the second list; null when
    // the main frame has none.
    CKvListExt* wordList = nullptr;
    CKvListExt* wordList2 = nullptr;
    // Set while the index panel stands in for the results tree (the index mode).
    BYTE indexMode = 0;
    // Set while the secondary search layout is active ("DictCombo" then stands for "DictCombo2").
    BYTE secondLayout = 0;
};

// The block the application installed, or null before it did (and in tests without one).
// Installing does not pass ownership.
PdkMainParts* PdkMainPartsBlock();
void SetPdkMainPartsBlock(PdkMainParts* parts);

// Number of the names of the main frame bound by skin name.
inline constexpr INT kPdkMainPartNames = 51;

// Calls visit(name, slot) for each of the 51 names in lookup order, with the typed pointer of
// that name by reference, so the binding fills the block from one list:
//     ForEachPdkMainPart(parts, [&](const WCHAR* name, auto*& slot) { ... });
template <class Visit> void ForEachPdkMainPart(PdkMainParts& parts, Visit&& visit)
{
    visit(u"MainSplit", parts.mainSplit);
    visit(u"ToolSplit", parts.toolSplit);
    visit(u"RelsSplit", parts.relsSplit);
    visit(u"FtxSplit", parts.ftxSplit);
    visit(u"DictEdit", parts.dictEdit);
    visit(u"DictEdit2", parts.dictEdit2);
    visit(u"DictEntry", parts.dictEntry);
    visit(u"FtxEntryWnd", parts.ftxEntryWnd);
    visit(u"Morf", parts.morf);
    visit(u"Morf2", parts.morf2);
    visit(u"ChngLng", parts.chngLng);
    visit(u"ChngLng2", parts.chngLng2);
    visit(u"HistPrev", parts.histPrev);
    visit(u"HistNext", parts.histNext);
    visit(u"AlphaPrev", parts.alphaPrev);
    visit(u"AlphaNext", parts.alphaNext);
    visit(u"HistPrev2", parts.histPrev2);
    visit(u"HistNext2", parts.histNext2);
    visit(u"AlphaPrev2", parts.alphaPrev2);
    visit(u"AlphaNext2", parts.alphaNext2);
    visit(u"Entries", parts.entries);
    visit(u"FtxTab", parts.ftxTab);
    visit(u"DictsTab", parts.dictsTab);
    visit(u"MisType", parts.misType);
    visit(u"MisIndex", parts.misIndex);
    visit(u"GramTab", parts.gramTab);
    visit(u"SenseTab", parts.senseTab);
    visit(u"DerivTab", parts.derivTab);
    visit(u"CompTab", parts.compTab);
    visit(u"IndexTab", parts.indexTab);
    visit(u"KeybView", parts.keybView);
    visit(u"KeybView2", parts.keybView2);
    visit(u"HideSplit", parts.hideSplit);
    visit(u"FindTabbedPanel", parts.findTabbedPanel);
    visit(u"FindTabBtn", parts.findTabBtn);
    visit(u"RelsTabBtn", parts.relsTabBtn);
    visit(u"GramTabBtn", parts.gramTabBtn);
    visit(u"View1", parts.view1);
    visit(u"View2", parts.view2);
    visit(u"View3", parts.view3);
    visit(u"View12", parts.view12);
    visit(u"View22", parts.view22);
    visit(u"View32", parts.view32);
    visit(u"ViewSep", parts.viewSep);
    visit(u"ViewSep2", parts.viewSep2);
    visit(u"DictCombo", parts.dictCombo);
    visit(u"DictCombo2", parts.dictCombo2);
    visit(u"FindTree", parts.findTree);
    visit(u"RelsTree", parts.relsTree);
    visit(u"Toolbar", parts.toolbar);
    visit(u"Toolbar2", parts.toolbar2);
}
