/*
 * Lays out, fills and applies the search option panels, and runs the advanced search. Each Init
 * action reads flag words of the open dictionary set, passes them with a row table to
 * ApplyPanelLayout, binds the check boxes to an option mask and brings the stored option letters
 * in step with that mask. The Apply actions go the other way, reading the stored letters back into
 * the document's options. Row tables decide which components show and where, while the separate
 * box tables tie the same components to option bits, so a component usually appears in both.
 */
#include "app/actions/SearchOptions.h"

#include "app/actions/FindFrames.h"
#include "app/actions/TranslateActions.h"
#include "app/document/Histories.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "engine/dict/DictionarySet.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/OptionLetters.h"
#include "engine/doc/SettingsTable.h"
#include "engine/search/PatternSearch.h"
#include "platform/win/Cursors.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/lists/CKvComboBox.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace pdkactions {
namespace {

using namespace kvactions;

// The relations panel always offers these two (kinds of relations every set has).
constexpr std::uint32_t kRelationsAlways = 0x20 | 0x40;
// Top position of the first row in the relations and full text panels; the find panels start at 0
// instead.
constexpr INT kPanelStart = 18;

// Table order is stacking order from top to bottom. Masks are tested only for kRowPlace rows, so
// separator and block rows carry 0.
constexpr PanelRow kRelationsRows[] = {
    {u"OptRels1", 0x01, kRowPlace},
    {u"OptRels2", 0x02, kRowPlace},
    {u"OptRels3", 0x02, kRowPlace},
    {u"OptRels4", 0x08, kRowPlace},
    {u"OptRels5", 0x10, kRowPlace},
    {u"OptRels6", 0x20, kRowPlace},
    {u"OptRels7", 0x40, kRowPlace},
    {u"OR_CONT", 0, kRowSeparator},
    {u"OR_TABS", 0, kRowBlock},
};
// The fifth and sixth rows carry 0x20 and 0x10, so screen order is not bit order; kFullTextBoxes
// pairs the same names with the same bits and must change together with this table.
constexpr PanelRow kFullTextRows[] = {
    {u"OptFtxi1", 0x01, kRowPlace},
    {u"OptFtxi2", 0x02, kRowPlace},
    {u"OptFtxi3", 0x04, kRowPlace},
    {u"OptFtxi4", 0x08, kRowPlace},
    {u"OptFtxi5", 0x20, kRowPlace},
    {u"OptFtxi6", 0x10, kRowPlace},
    {u"OptFtxi7", 0x40, kRowPlace},
    {u"OptFtxi8", 0x80, kRowPlace},
    {u"OF_CONT", 0, kRowSeparator},
    {u"OF_TREE", 0, kRowBlock},
};
constexpr PanelRow kFindRows[] = {
    {u"FindPhon", 0x04, kRowPlace},
    {u"FindMorp", 0x02, kRowPlace},
    {u"FindBoth", 0x01, kRowPlace},
    {u"FindFtx", 0x08, kRowPlace},
};
constexpr PanelRow kAdvancedFullTextRows[] = {
    {u"FxMorf", 0x02, kRowPlace},
    {u"FxBoth", 0x01, kRowPlace},
};
// The case and hyphen rows are blocks, placed whatever the set offers; only WildBoth depends on a
// capability bit.
constexpr PanelRow kAdvancedWildcardRows[] = {
    {u"WildCase", 0, kRowBlock},
    {u"WildHyph", 0, kRowBlock},
    {u"WildBoth", 0x01, kRowPlace},
};
constexpr PanelRow kAdvancedAnagramRows[] = {
    {u"AnagSub", 0, kRowBlock},
    {u"AnagCase", 0, kRowBlock},
    {u"AnagHyph", 0, kRowBlock},
    {u"AnagBoth", 0x01, kRowPlace},
};

// OR_TABS has an option bit of its own, 0x1000, which no row mask tests, because its row is a
// block.
constexpr CheckBoxBit kRelationsBoxes[] = {
    {u"OptRels1", 0x01},
    {u"OptRels2", 0x02},
    {u"OptRels3", 0x04},
    {u"OptRels4", 0x08},
    {u"OptRels5", 0x10},
    {u"OptRels6", 0x20},
    {u"OptRels7", 0x40},
    {u"OR_TABS", 0x1000},
};
constexpr CheckBoxBit kFullTextBoxes[] = {
    {u"OptFtxi1", 0x01},
    {u"OptFtxi2", 0x02},
    {u"OptFtxi3", 0x04},
    {u"OptFtxi4", 0x08},
    {u"OptFtxi5", 0x20},
    {u"OptFtxi6", 0x10},
    {u"OptFtxi7", 0x40},
    {u"OptFtxi8", 0x80},
    {u"OF_TREE", 0x1000},
};
constexpr CheckBoxBit kFindBoxes[] = {
    {u"FindPhon", 0x04},
    {u"FindMorp", 0x02},
    {u"FindBoth", 0x01},
    {u"FindFtx", 0x08},
};
constexpr CheckBoxBit kAdvancedFullTextBoxes[] = {
    {u"FxMorf", 0x02},
    {u"FxBoth", 0x01},
};
// These are bits of the stored option, not capabilities of the set: WildCase is 0x02 here although
// its row has mask 0.
constexpr CheckBoxBit kAdvancedWildcardBoxes[] = {
    {u"WildCase", 0x02},
    {u"WildHyph", 0x04},
    {u"WildBoth", 0x01},
};
constexpr CheckBoxBit kAdvancedAnagramBoxes[] = {
    {u"AnagSub", 0x08},
    {u"AnagCase", 0x02},
    {u"AnagHyph", 0x04},
    {u"AnagBoth", 0x01},
};

// Number of SearchWait objects alive, so that nested searches share one wait cursor.
INT g_waitCount = 0;

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

template <class T> T* ByName(const std::u16string& name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script && !name.empty() ? dynamic_cast<T*>(script->FindComponent(name.c_str()))
                                   : nullptr;
}

// A flag word of the open set: its loaded files' (first) and its only checked files' (second).
struct Words {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};
// Both words are zero without an open document or a set, which makes LayOutPanel hide every
// kRowPlace row unless the caller adds bits of its own.
Words SetWords(int word)
{
    CPdkDoc* document = Doc();
    const DictionarySet* set
        = document && document->IsOpen() ? DictGetSet(document->GetOptions().context.setIndex)
                                         : nullptr;
    if (!set)
        return {};
    return {set->flags[kFlagGroupLoaded][word], set->flags[kFlagGroupChecked][word]};
}

// The visible main search combo box: "DictCombo" unless only "DictCombo2" shows.
CKvComboBox* MainCombo()
{
    PdkMainParts* parts = PdkMainPartsBlock();
    if (!parts)
        return nullptr;
    if (parts->dictCombo && parts->dictCombo->IsVisible(false))
        return parts->dictCombo;
    if (parts->dictCombo2 && parts->dictCombo2->IsVisible(false))
        return parts->dictCombo2;
    // With neither box visible the first one is still returned, and it may be null, so callers
    // must cope with that.
    return parts->dictCombo;
}

// Returns at most limit characters, and an empty string for a null edit.
std::u16string EditText(CKvBaseEdit* edit, INT limit)
{
    if (!edit)
        return {};
    // One extra element leaves room for the terminator; the zero-filled buffer is then cut at the
    // first null, so the result has no trailing zeros.
    std::u16string text(std::size_t(limit) + 1, u'\0');
    edit->GetText(text.data(), limit + 1);
    text.resize(std::char_traits<char16_t>::length(text.c_str()));
    return text;
}

// The wait counter and cursor of the advanced search, balanced on every path.
class SearchWait {
public:
    // Only the outermost wait sets the cursor, when the count goes from 0 to 1; only the last one
    // to end puts the arrow back.
    SearchWait()
    {
        if (g_waitCount++ == 0)
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
    ~SearchWait()
    {
        g_waitCount = std::max(0, g_waitCount - 1);
        if (g_waitCount == 0)
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    SearchWait(const SearchWait&) = delete;
    SearchWait& operator=(const SearchWait&) = delete;
};

} // namespace

// Compares the letters stored under name with mask and rewrites them only on a difference,
// returning true just when it wrote. Bit n belongs to the letter at position n of the alphabet,
// and a blank there means the bit has no letter. With the alphabet "AB C" the lettered bits are 1,
// 2 and 8, so a mask of 0x0F is compared as 0x0B.
bool KeepOptionLettersInStep(const char* name, const char* alphabet, std::uint32_t mask)
{
    if (!name || !alphabet)
        return false;
    // The bits that have a letter: only those can be stored.
    std::uint32_t lettered = 0;
    // At most 16 letters count, which also keeps the shifts below well inside 32 bits.
    const std::size_t letters = std::min<std::size_t>(std::strlen(alphabet), 16);
    for (std::size_t bit = 0; bit < letters; ++bit)
        if (alphabet[bit] != ' ')
            lettered |= 1u << bit;
    // Without this trim a bit that has no letter could never match the stored text, and the
    // setting would be rewritten on each call.
    mask &= lettered;
    const char* stored = DocConfigGet(name, 0);
    if (!stored)
        return false;
    bool clean = true;
    std::uint32_t said = 0;
    for (const char* c = stored; *c && clean; ++c) {
        // A blank in the stored text must not be looked up, since strchr would find the
        // placeholder blank of the alphabet and take it for a letter.
        const char* at = *c == ' ' ? nullptr : std::strchr(alphabet, *c);
        // The value letters stands for "not found"; the range test in the next statement comes
        // before the shift and rejects it.
        const std::size_t bit = at ? std::size_t(at - alphabet) : letters;
        // A repeated letter counts as unclean too: "AA" says the same bits as "A" but is still
        // rewritten.
        clean = bit < letters && !(said & (1u << bit));
        if (clean)
            said |= 1u << bit;
    }
    // Letter order does not matter here, as "BA" and "AB" give the same bits.
    if (clean && said == mask)
        return false;
    OptSetFlags(name, alphabet, mask);
    return true;
}

// Pure calculation, with no window touched: placement i belongs to row i, and the list ends at the
// first row without a name. Only placed rows move the position on. For example, with start 18,
// heights of 20, first 0x01 and second 0x02, a kRowPlace row of mask 0x01 lands at y 18 and the
// next position is 38 + kRowGap; a following row of mask 0x02 is disabled and takes no space.
std::vector<RowPlacement> LayOutPanel(std::span<const PanelRow> rows, std::uint32_t first,
    std::uint32_t second, INT start, std::span<const INT> heights)
{
    std::vector<RowPlacement> placements;
    INT position = start;
    for (std::size_t i = 0; i < rows.size() && rows[i].name && *rows[i].name; ++i) {
        const PanelRow& row = rows[i];
        // A missing or negative height counts as 0, so a row can never pull the following ones
        // upwards.
        const INT height = i < heights.size() ? std::max(heights[i], 0) : 0;
        RowPlacement placement;
        INT kind = row.kind;
        // The first word takes precedence: the second is consulted only when none of the row's
        // bits is in the first, and it can only turn hiding into disabling.
        if (kind == kRowPlace && !(first & row.mask))
            kind = (second & row.mask) ? kRowDisable : kRowHide;
        switch (kind) {
        case kRowHide:
            placement.hidden = true;
            break;
        case kRowDisable:
            placement.disabled = true;
            break;
        case kRowPlace:
        case kRowBlock:
            placement.placed = true;
            placement.y = position;
            position += height + kRowGap;
            break;
        case kRowSeparator:
            // A separator advances by a fixed amount, whatever its measured height.
            placement.placed = true;
            placement.y = position + kSeparatorInset;
            position += kSeparatorAdvance;
            break;
        default:
            // An unknown kind leaves the component as it is.
            break;
        }
        placements.push_back(placement);
    }
    return placements;
}

// The spans returned by these accessors view constant tables of static storage, so callers may
// keep them.
std::span<const PanelRow> RelationsPanelRows() { return kRelationsRows; }
std::span<const PanelRow> FullTextPanelRows() { return kFullTextRows; }
std::span<const PanelRow> FindPanelRows() { return kFindRows; }
std::span<const PanelRow> AdvancedFullTextRows() { return kAdvancedFullTextRows; }
std::span<const PanelRow> AdvancedWildcardRows() { return kAdvancedWildcardRows; }
std::span<const PanelRow> AdvancedAnagramRows() { return kAdvancedAnagramRows; }
std::span<const CheckBoxBit> RelationsCheckBoxes() { return kRelationsBoxes; }
std::span<const CheckBoxBit> FullTextCheckBoxes() { return kFullTextBoxes; }
std::span<const CheckBoxBit> FindCheckBoxes() { return kFindBoxes; }
std::span<const CheckBoxBit> AdvancedFullTextCheckBoxes() { return kAdvancedFullTextBoxes; }
std::span<const CheckBoxBit> AdvancedWildcardCheckBoxes() { return kAdvancedWildcardBoxes; }
std::span<const CheckBoxBit> AdvancedAnagramCheckBoxes() { return kAdvancedAnagramBoxes; }

// Works in two passes: all rows are measured first, then LayOutPanel computes the positions and
// these are applied. Returns the placements, including those of rows whose component was not
// found.
std::vector<RowPlacement> ApplyPanelLayout(
    std::span<const PanelRow> rows, std::uint32_t first, std::uint32_t second, INT start)
{
    std::vector<CKvContainer*> components;
    std::vector<INT> heights;
    std::vector<RECT> places;
    for (const PanelRow& row : rows) {
        if (!row.name || !*row.name)
            break;
        CKvContainer* component = ByName<CKvContainer>(row.name);
        // A row without a component or window keeps this zero rectangle, so its height is 0,
        // though a placed one still uses up kRowGap.
        RECT place {};
        HWND window = component ? component->GetClientWindow() : nullptr;
        if (window && GetWindowRect(window, &place)) {
            // GetWindowRect gives screen coordinates, but SetWindowPos takes a child's position
            // relative to its parent, so both corners are converted.
            POINT corners[2] = {{place.left, place.top}, {place.right, place.bottom}};
            MapWindowPoints(nullptr, GetParent(window), corners, 2);
            place = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
        }
        // Null components are stored as well, because the three lists and the placements are
        // matched by index.
        components.push_back(component);
        places.push_back(place);
        heights.push_back(place.bottom - place.top);
    }
    const std::vector<RowPlacement> placements = LayOutPanel(rows, first, second, start, heights);
    for (std::size_t i = 0; i < placements.size() && i < components.size(); ++i) {
        CKvContainer* component = components[i];
        if (!component)
            continue;
        const RowPlacement& placement = placements[i];
        if (placement.hidden) {
            component->SetVisible(false, false, false);
        } else if (placement.disabled) {
            // A disabled row stays visible but is not moved, since it was given no y.
            component->SetEnabled(false);
            component->SetVisible(true, false, false);
        } else if (placement.placed) {
            // Only y changes: x is the measured left edge, and SWP_NOSIZE makes the zero width and
            // height irrelevant.
            if (HWND window = component->GetClientWindow())
                SetWindowPos(window, nullptr, places[i].left, placement.y, 0, 0,
                    SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            component->SetEnabled(true);
            component->SetVisible(true, false, false);
        }
        // Its parts go where its own layout puts them.
        component->DoLayout();
        component->Repaint(true, false);
    }
    return placements;
}

// Replaces the target's items with the source's in the same order and returns how many were
// collected. A result of 0 can mean an empty source or a refused call, in which case the target
// was left alone.
INT CopyComboHistory(CKvComboBox* source, CKvComboBox* target)
{
    if (!source || !target || source == target)
        return 0;
    std::vector<std::u16string> items;
    CollectComboItems(items, source);
    // Must come before the list is emptied, so that the removal and each added item fall inside
    // the quiet scope.
    QuietScope quiet(target, true);
    target->RemoveAllItems(false);
    for (const std::u16string& item : items)
        target->AddItem(item.c_str(), nullptr, true);
    return INT(items.size());
}

// ---- Actions ----

WCHAR* InitRelsOpt(Params* params, void* context)
{
    Text(params, u"panel", context);
    const Words words = SetWords(kFlagWordRelationClasses);
    // The added bits place OptRels6 (0x20) and OptRels7 (0x40) even when no set is open and both
    // words are zero.
    ApplyPanelLayout(kRelationsRows, words.first | kRelationsAlways, words.second, kPanelStart);
    CPdkDoc* document = Doc();
    // The boxes and the stored letters are both set from the document's mask, so they agree when
    // the panel opens; without a document the boxes get 0 and the setting is not touched.
    BindCheckBoxes(kRelationsBoxes, document ? document->GetOptions().relationsMask : 0);
    if (document)
        KeepOptionLettersInStep("OptRels", kAlphabetRels, document->GetOptions().relationsMask);
    return nullptr;
}

WCHAR* ApplyRelsOpt(Params*, void*)
{
    if (CPdkDoc* document = Doc())
        document->ApplyRelationsOptions(OptGetFlags("OptRels", kAlphabetRels));
    return nullptr;
}

WCHAR* InitFtxiOpt(Params* params, void* context)
{
    Text(params, u"panel", context);
    const Words words = SetWords(kFlagWordFullText);
    ApplyPanelLayout(kFullTextRows, words.first, words.second, kPanelStart);
    CPdkDoc* document = Doc();
    BindCheckBoxes(kFullTextBoxes, document ? document->GetOptions().fullMask : 0);
    if (document)
        KeepOptionLettersInStep("OptFull", kAlphabetFull, document->GetOptions().fullMask);
    return nullptr;
}

WCHAR* ApplyFtxiOpt(Params*, void*)
{
    CPdkDoc* document = Doc();
    if (!document)
        return nullptr;
    // The find mask is handed back unchanged, so only the full text mask can differ; the search
    // runs again only if OptSetFindMasks returns true.
    DocOptions& options = document->GetOptions();
    if (OptSetFindMasks(options, options.findMask, OptGetFlags("OptFull", kAlphabetFull)))
        document->FindWordIn(u"", kInputCurrentText, ActiveEntryWindow());
    return nullptr;
}

WCHAR* InitFindOpt(Params* params, void* context)
{
    Text(params, u"panel", context);
    const Words words = SetWords(kFlagWordCapabilities);
    ApplyPanelLayout(kFindRows, words.first, words.second, 0);
    CPdkDoc* document = Doc();
    BindCheckBoxes(kFindBoxes, document ? document->GetOptions().findMask : 0);
    if (document)
        KeepOptionLettersInStep("OptFind", kAlphabetFind, document->GetOptions().findMask);
    // DoneFindOpt makes the opposite copy, which brings words added to the panel's box back to the
    // main one.
    CopyComboHistory(MainCombo(), ByName<CKvComboBox>(u"FindCombo"));
    return nullptr;
}

// Counterpart of InitFindOpt: the main box's list is replaced by the panel's. If FindCombo is not
// registered, the copy is refused and the main history stays as it was.
WCHAR* DoneFindOpt(Params*, void*)
{
    CopyComboHistory(ByName<CKvComboBox>(u"FindCombo"), MainCombo());
    return nullptr;
}

// Unlike ApplyFtxiOpt this sets both masks from their stored letters and starts no search.
WCHAR* ApplyFindOpt(Params*, void*)
{
    if (CPdkDoc* document = Doc())
        OptSetFindMasks(document->GetOptions(), OptGetFlags("OptFind", kAlphabetFind),
            OptGetFlags("OptFull", kAlphabetFull));
    return nullptr;
}

// Prepares three pages, each laid out only if its parameter names a registered component. The
// check boxes of all three are bound regardless, so a page left out does not stop the others.
WCHAR* InitFindAdvOpt(Params* params, void* context)
{
    const Words words = SetWords(kFlagWordCapabilities);
    struct Page {
        const WCHAR* param;
        std::span<const PanelRow> rows;
    };
    const Page pages[] = {
        {u"EFAFtxPanel", kAdvancedFullTextRows},
        {u"EFAWildPanel", kAdvancedWildcardRows},
        {u"EFAAnagPanel", kAdvancedAnagramRows},
    };
    for (const Page& page : pages) {
        if (ByName<CKvContainer>(Text(params, page.param, context)))
            ApplyPanelLayout(page.rows, words.first, words.second, 0);
    }
    const struct {
        const char* name;
        const char* alphabet;
        std::span<const CheckBoxBit> boxes;
    } settings[] = {
        {"OptFXfull", kAlphabetFind, kAdvancedFullTextBoxes},
        {"OptFXwild", kPatternOptionLetters, kAdvancedWildcardBoxes},
        {"OptFXanag", kPatternOptionLetters, kAdvancedAnagramBoxes},
    };
    for (const auto& setting : settings) {
        // The mask comes from the stored setting itself and needs no document, unlike in the other
        // Init actions.
        const std::uint32_t mask = OptGetFlags(setting.name, setting.alphabet);
        BindCheckBoxes(setting.boxes, mask);
        KeepOptionLettersInStep(setting.name, setting.alphabet, mask);
    }
    return nullptr;
}

// Runs the search of the given type: 0 for the full text fields, 1 for the wildcard field, 2 for
// the anagram field. A missing type becomes -1 and, like other values, ends the action without a
// search.
WCHAR* AdvanceSearch(Params* params, void* context)
{
    // Declared first so that its destructor restores the count and cursor on each of the early
    // returns below.
    SearchWait wait;
    const INT type = Int(-1, params, u"type", context);
    // The binding has to precede reading the frame's parts, since the edits and combo boxes used
    // below are taken from them.
    BindAdvancedFindFrame();
    const FindFrameParts& frame = FindFrameComponents();
    CKvBaseEdit* edit = nullptr;
    CKvComboBox* combo = nullptr;
    switch (type) {
    case 0:
        edit = frame.ftxEdit;
        combo = frame.ftxCombo;
        break;
    case 1:
        edit = frame.wildEdit;
        combo = frame.wildCombo;
        break;
    case 2:
        edit = frame.anagEdit;
        combo = frame.anagCombo;
        break;
    default:
        return nullptr;
    }
    CPdkDoc* document = Doc();
    if (!document)
        return nullptr;
    const std::u16string text = EditText(edit, kAdvancedSearchMax);
    // Full text search may run on either extra field alone, so it gives up only when all three are
    // empty; the other types need the main text.
    if (type == 0) {
        const std::u16string part = EditText(frame.item1, kAdvancedExtraMax);
        const std::u16string style = EditText(frame.item2, kAdvancedExtraMax);
        if (text.empty() && part.empty() && style.empty())
            return nullptr;
        document->AdvancedSearch(text.c_str(), type, part.c_str(), style.c_str());
    } else {
        if (text.empty())
            return nullptr;
        document->AdvancedSearch(text.c_str(), type, nullptr, nullptr);
    }
    // The word joins the history of the combo box belonging to this type, quietly and after the
    // search. A full text search made only with the extra fields adds nothing.
    if (!text.empty() && combo) {
        QuietScope quiet(combo, true);
        AddToHistoryCombo(text.c_str(), combo);
    }
    return nullptr;
}

// Zero whenever no advanced search is running, since each SearchWait takes back its own increment.
INT AdvancedSearchWaitCount()
{
    return g_waitCount;
}

} // namespace pdkactions
