#pragma once
// The option panels of the searches (relations, full text, find, and the advanced find's pages)
// and the advanced search itself. Each panel shows only the options the open dictionaries offer:
// a layout table decides per row whether it is hidden, disabled or placed (and where, top to
// bottom), from two capability words; the placement is worked out as a pure function first and
// then applied to the skin's components. The check boxes follow the document's option masks
// (CheckBoxBinder.h). The applying actions read the option letters the skin's check boxes wrote
// into the settings back into the document.
//
// The word histories move between combo boxes as texts (CopyComboHistory), never through a
// buffer of fixed size.

#include "app/actions/CheckBoxBinder.h"
#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <span>
#include <vector>

class CKvComboBox;

namespace pdkactions {

// Placement kinds of a layout row.
enum : INT {
    kRowHide = 0,
    kRowDisable = 1,
    kRowPlace = 2, // placed when the first word offers one of the mask's bits
    kRowSeparator = 3,
    kRowBlock = 4,
};
inline constexpr INT kRowGap = 2;
inline constexpr INT kSeparatorInset = 3;
inline constexpr INT kSeparatorAdvance = 10;
inline constexpr INT kPanelRowNameMax = 32;

struct PanelRow {
    const char16_t* name; // the component's skin name; the table ends at an empty one
    std::uint32_t mask;
    INT kind;
};

// Where a row ends up: hidden, disabled (left where it is), or shown at y.
struct RowPlacement {
    bool hidden = false;
    bool disabled = false;
    bool placed = false;
    INT y = 0;
};

// The layout of a panel: rows (up to the first empty name) with their current heights
// (heights[i] for rows[i]; a missing height counts as 0), the capability words and the start
// position. A kind-2 row whose mask the first word lacks is disabled when the second word has
// one of its bits and hidden otherwise; else it is placed at the running position, which grows
// by its height and the gap. A separator is placed 3 below the running position, which grows by
// 10; a block is placed at the running position, which grows by its height and the gap.
std::vector<RowPlacement> LayOutPanel(std::span<const PanelRow> rows, std::uint32_t first,
    std::uint32_t second, INT start, std::span<const INT> heights);

// Makes the letters stored in setting `name` say exactly `mask` in `alphabet` (the bits that
// have a letter) when they do not: the panels tick their boxes from a mask, and the skin's boxes
// add or remove one letter each, so letters outside the alphabet, a letter stored twice or a
// mask other than the one shown would leave the boxes out of step with what they change. A value
// that already says the mask (in any order) is not rewritten. True when it was rewritten.
bool KeepOptionLettersInStep(const char* name, const char* alphabet, std::uint32_t mask);

// The tables of the panels.
std::span<const PanelRow> RelationsPanelRows();
std::span<const PanelRow> FullTextPanelRows();
std::span<const PanelRow> FindPanelRows();
std::span<const PanelRow> AdvancedFullTextRows();
std::span<const PanelRow> AdvancedWildcardRows();
std::span<const PanelRow> AdvancedAnagramRows();
std::span<const CheckBoxBit> RelationsCheckBoxes();
std::span<const CheckBoxBit> FullTextCheckBoxes();
std::span<const CheckBoxBit> FindCheckBoxes();
std::span<const CheckBoxBit> AdvancedFullTextCheckBoxes();
std::span<const CheckBoxBit> AdvancedWildcardCheckBoxes();
std::span<const CheckBoxBit> AdvancedAnagramCheckBoxes();

// Lays the panel's rows out among the components the skin has (found by name; a missing one is
// passed over) and applies the result. Returns the placements.
std::vector<RowPlacement> ApplyPanelLayout(
    std::span<const PanelRow> rows, std::uint32_t first, std::uint32_t second, INT start);

// Replaces the target's items by the source's, in order; nothing when either is missing.
// Returns the number of items copied.
INT CopyComboHistory(CKvComboBox* source, CKvComboBox* target);

// "InitRelsOpt": "panel" (component name).
WCHAR* InitRelsOpt(CKvMapStringToPtr* params, void* context);
// "ApplyRelsOpt".
WCHAR* ApplyRelsOpt(CKvMapStringToPtr* params, void* context);
// "InitFtxiOpt": "panel" (component name).
WCHAR* InitFtxiOpt(CKvMapStringToPtr* params, void* context);
// "ApplyFtxiOpt".
WCHAR* ApplyFtxiOpt(CKvMapStringToPtr* params, void* context);
// "InitFindOpt": "panel" (component name).
WCHAR* InitFindOpt(CKvMapStringToPtr* params, void* context);
// "DoneFindOpt".
WCHAR* DoneFindOpt(CKvMapStringToPtr* params, void* context);
// "ApplyFindOpt".
WCHAR* ApplyFindOpt(CKvMapStringToPtr* params, void* context);
// "InitFindAdvOpt": "EFAFtxPanel", "EFAWildPanel", "EFAAnagPanel" (component names).
WCHAR* InitFindAdvOpt(CKvMapStringToPtr* params, void* context);
// "AdvanceSearch": "type" (int, -1): 0 full text, 1 wildcard, 2 anagram.
WCHAR* AdvanceSearch(CKvMapStringToPtr* params, void* context);

// The longest texts the advanced find reads: its extra edits and its search edit.
inline constexpr INT kAdvancedExtraMax = 128;
inline constexpr INT kAdvancedSearchMax = 256;

// The main frame's wait counter of the advanced search (0 when no search runs).
INT AdvancedSearchWaitCount();

} // namespace pdkactions
