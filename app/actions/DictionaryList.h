#pragma once
// The pop-up lists under the tool-bar buttons and the main frame's tool-bar layout: the list of
// dictionary sets "DictsListFrm" ("ShowDictList", with Alt+digit hints for the first nine), the
// appendix list "AppeListFrame" ("ShowAppeList"), the switch between the full and the compact
// tool bar ("HidePanel"), the saved split ratios ("ResetRatio" and the splits' size changes), and
// the grammar buttons ("ShowGram"), and the switches of the set ("SelDef") and of the
// direction ("MyChangeLang").
//
// The state lives in a record the application holds (PdkDictionaryListState); the actions work on
// the record installed with SetDictionaryListRecord and do nothing without one.

#include "framework/base/CKvAppSI.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class IPicture;

class CKvContainer;
class CKvFrame;
class CKvListExt;
class CKvSplitPanel;

// The dictionary icons: the image list and the names of what it holds. A name's position is
// its icon id; "names" lists the names in that order, each followed by ";".
struct PdkDictionaryIcons {
    PdkDictionaryIcons();
    ~PdkDictionaryIcons();
    PdkDictionaryIcons(PdkDictionaryIcons&&) noexcept;
    PdkDictionaryIcons& operator=(PdkDictionaryIcons&&) noexcept;

    std::vector<std::unique_ptr<IPicture>> images;
    std::u16string names;
    std::map<std::u16string, INT> ids;
};

struct PdkDictionaryListState {
    // The saved split ratios in percent (0: none): "MainSplit", "RelsSplit", "FtxSplit".
    double ratios[3] {};
    // The dictionary sets' pop-up and its list, once built.
    CKvFrame* setsFrame = nullptr;
    CKvListExt* setsList = nullptr;
    // The texts the sets' list shows now (for the tests' eyes and the redraw).
    std::vector<std::u16string> setRows;
    // The dictionary icons loaded from the skin folder.
    PdkDictionaryIcons icons;
};

namespace pdkactions {

// A "ToolSplit" position below this selects the compact tool bar.
inline constexpr INT kCompactLayoutBelow = 135;
// The ids of "ResetRatio".
inline constexpr INT kResetRelationsRatio = 2101;
inline constexpr INT kResetFullTextRatio = 2102;
// How many sets get an Alt+digit hint.
inline constexpr INT kSetHints = 9;
// The view option bit that keeps the split ratios while the window is resized.
inline constexpr std::uint32_t kViewResizeNavigation = 0x40;
// The display flag bit of a set that offers a grammar list, and one whose dictionary has a
// morphology.
inline constexpr std::uint32_t kGrammarBit = 0x80;
inline constexpr std::uint32_t kMorphologyBit = 0x10;
// The longest search word "SelDef" reads back.
inline constexpr INT kSearchWordUnits = 256;

// The extension of an icon file, the icons loaded first in this order, and the most bytes an
// icon file may hold.
inline constexpr char16_t kIconExtension[] = u".icx";
inline constexpr const char16_t* kFirstIcons[] = {u"dict0", u"book1", u"book2", u"list"};
inline constexpr std::size_t kIconFileLimit = 1024 * 1024;

// The record the actions use (the application's); nullptr uninstalls. Installing it also makes
// its icons the ones the tree and list painters draw (app/models/ListIcons.h).
void SetDictionaryListRecord(PdkDictionaryListState* state);
// The icon at `position` of the installed record's icons; nullptr without a record.
const IPicture* CurrentDictionaryIcon(INT position);
PdkDictionaryListState* DictionaryListRecord();

// "ShowDictList": "show" (bool, false), "component" (component name).
WCHAR* ShowDictList(CKvMapStringToPtr* params, void* context);
// "ShowAppeList": "show" (bool, false), "component" (component name).
WCHAR* ShowAppeList(CKvMapStringToPtr* params, void* context);
// The container of the appendix list's items: the parent of the grammar item "Gram"; nullptr
// while "AppeListFrame" is not built or has no "Gram".
CKvContainer* AppendixItems();
// "HidePanel": "pos" (int, -1).
WCHAR* HidePanel(CKvMapStringToPtr* params, void* context);
// "ResetRatio": "id" (int, -1).
WCHAR* ResetRatio(CKvMapStringToPtr* params, void* context);
// "ShowGram": "show" (bool, false).
WCHAR* ShowGram(CKvMapStringToPtr* params, void* context);
// "SelDef": "id" (int, -1): closes the sets' list, makes set "id" the current one and looks the
// search word up again.
WCHAR* SelDef(CKvMapStringToPtr* params, void* context);
// "MyChangeLang": switches the translation direction and brings the buttons in line.
WCHAR* MyChangeLang(CKvMapStringToPtr* params, void* context);

// The row text of set `index` named `name`: the whole name, and for the first kSetHints sets a
// tab,
// "Alt+", the number index + 1 and a blank.
std::u16string SetRowText(const std::u16string& name, INT index);
// Closes the sets' list (as "ShowDictList" with "show" false and no anchor).
void CloseDictionaryList();

// The position a ratio (percent, clamped to 0..100) gives in a split `extent` pixels long;
// nothing while the extent is 0 or less.
std::optional<INT> PositionOfRatio(double ratio, INT extent);
// The ratio (percent, 0..100) of a position in a split `extent` pixels long; nothing while the
// extent is 0 or less.
std::optional<double> RatioOfPosition(INT position, INT extent);
// The split's extent along its divider's movement (0 without a window).
INT SplitExtent(CKvSplitPanel* split);
// A split reported a change of size: the ratios are kept as the view option "ResNavi" says.
void SplitResized(CKvSplitPanel* split);
// Applies the tool-bar layout at a "ToolSplit" position (-1: its current position); moveMain
// false keeps "MainSplit" where it is.
void ApplyToolbarLayout(INT position, bool moveMain);
// The grammar buttons shown (or hidden), as the set's grammar bit says, and selected as asked.
void UpdateGrammarButtons(bool shown, bool selected);

// Empties `icons` and fills it from the ".icx" files of `folder`: first the kFirstIcons that
// are there, then every other one the folder holds (by name). A file that is missing, larger
// than kIconFileLimit, or that does not decode (damaged, truncated) is logged and skipped: it
// gets no position and the next one takes the place. Returns the number of icons loaded.
INT LoadDictionaryIcons(const std::u16string& folder, PdkDictionaryIcons& icons);
// Decodes one icon's bytes and appends it under `name`; false (nothing added) when they do not
// decode or the name is already there.
bool AddDictionaryIcon(
    PdkDictionaryIcons& icons, const std::u16string& name, std::span<const std::uint8_t> bytes);
// The icon at `position`; nullptr beyond the loaded count (or below 0).
const IPicture* DictionaryIcon(const PdkDictionaryIcons& icons, INT position);
// The position of the icon named `name`, -1 when none is loaded under it.
INT DictionaryIconId(const PdkDictionaryIcons& icons, const std::u16string& name);

} // namespace pdkactions
