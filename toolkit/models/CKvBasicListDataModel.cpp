/*
 * Keeps a list's items in an array whose first m_count slots are in use. Insertion goes to a
 * requested index, to the end or, in a sorted list, to the place found by collation, and the later
 * items shift by one. A search turns the typed word and the stripped item texts into engine sort
 * keys and walks these unit by unit, for an equal item or the nearest greater one. Removal is
 * announced while the items can still be read.
 */
#include "toolkit/models/CKvBasicListDataModel.h"

#include "engine/text/Collation.h"
#include "framework/base/CKvString.h"
#include "framework/base/EngineHooks.h"
#include "framework/base/TextCollation.h"
#include "framework/base/TextCopies.h"
#include "framework/base/TextEncoding.h"

#include <algorithm>
#include <string>

namespace {

// The characters the search leaves out of its keys: the insignificant ones and the bar.
constexpr char kSearchIgnoreSet[] = " -()'+|";
// Greater items that may follow the last smaller one before the nearest search gives up.
constexpr INT kNearestBudget = 10;
constexpr int kSecondaryLevel = 2;
constexpr int kPrimaryLevel = 1;

// Leaves out a leading "#" and a leading "*" part through its first space.
std::u16string_view WithoutMarks(std::u16string_view text)
{
    if (!text.empty() && text.front() == u'#')
        text.remove_prefix(1);
    // Example: "#*12 Tea" gives "Tea"; a "*" part without a space leaves nothing.
    if (!text.empty() && text.front() == u'*') {
        const std::size_t space = text.find(u' ');
        text.remove_prefix(space == text.npos ? text.size() : space + 1);
    }
    return text;
}

std::string SortKey(const std::u16string& text)
{
    const EngineHooks& hooks = GetEngineHooks();
    if (!hooks.makeSortKey)
        return {};
    const KvNarrowText engine(WideToNarrowAlloc(text.c_str(), nullptr, kEncodingEngine));
    return engine ? hooks.makeSortKey(engine.get()) : std::string();
}

struct Comparison {
    INT order; // -1 the item is smaller, 0 equal, 1 greater
    INT matched; // units equal before the first difference
};

// Without the hook any two keys count as equal, which leaves the decision to the character counts
// in CompareWithSearch. Two units of 0 end the walk as equal; a differing pair ends it with
// matched holding the shared length.
Comparison CompareAtLevel(const std::string& itemKey, const std::string& searchKey, int level)
{
    const EngineHooks& hooks = GetEngineHooks();
    Comparison result {0, 0};
    if (!hooks.nextCollationUnit)
        return result;
    const char* itemCursor = itemKey.c_str();
    const char* searchCursor = searchKey.c_str();
    // Every unit moves a cursor on, so the walk ends within the longer key.
    for (std::size_t step = 0; step <= itemKey.size() + searchKey.size(); ++step) {
        const int itemUnit = hooks.nextCollationUnit(&itemCursor, level);
        const int searchUnit = hooks.nextCollationUnit(&searchCursor, level);
        if (itemUnit != searchUnit) {
            result.order = itemUnit > searchUnit ? 1 : -1;
            return result;
        }
        if (itemUnit == 0)
            break;
        ++result.matched;
    }
    return result;
}

// Both levels must find no difference before the counts of significant characters decide. With
// equal keys, an item of 5 such characters against a search of 3 is greater with 3 matched; an
// item of 2 is smaller with 0.
Comparison CompareWithSearch(
    const std::u16string& itemText, const std::string& searchKey, INT searchSignificant)
{
    const std::string itemKey = SortKey(itemText);
    for (const int level : {kSecondaryLevel, kPrimaryLevel}) {
        const Comparison result = CompareAtLevel(itemKey, searchKey, level);
        if (result.order != 0)
            return result;
    }
    const INT significant = CountSignificantChars(itemText.c_str());
    if (significant == searchSignificant)
        return {0, 0};
    if (significant > searchSignificant)
        return {1, searchSignificant};
    return {-1, 0};
}

// The engine fold of a character that is one engine byte; other characters stand for
// themselves.
char32_t FoldedFirstLetter(const std::u16string& text)
{
    if (text.empty())
        return 0;
    const EngineHooks& hooks = GetEngineHooks();
    char encoded[16];
    if (hooks.encodeChar) {
        const char* end = hooks.encodeChar(encoded, text.front(), encoded + sizeof encoded);
        if (end == encoded + 1)
            return static_cast<unsigned char>(FoldEngineChar(encoded[0]));
    }
    // The offset lifts these values above every folded byte, so such a character cannot pass for a
    // one-byte one.
    return 0x10000 + text.front();
}

} // namespace

CKvBasicListDataModel::CKvBasicListDataModel(INT initialCapacity, INT growthStep)
    : m_initialCapacity(std::max(initialCapacity, 1))
    , m_growthStep(std::max(growthStep, 1))
    , m_items(static_cast<std::size_t>(m_initialCapacity))
{
}

CKvBasicListDataModel::~CKvBasicListDataModel()
{
    for (INT index = 0; index < m_count; ++index)
        ReleaseItem(m_items[index]);
}

std::u16string CKvBasicListDataModel::ComparisonText(const WCHAR* text)
{
    std::u16string_view rest = WithoutMarks(WideView(text));
    std::size_t end = rest.find(u'*');
    // In "Tea\^s^x*y" the first "*" is at 8; the "^" at 4 is escaped and skipped, the one at 6 is
    // not, so the result is "Tea\^s" with its backslash kept.
    for (std::size_t caret = rest.find(u'^'); caret != rest.npos && caret < end;
         caret = rest.find(u'^', caret + 1)) {
        if (caret == 0 || rest[caret - 1] != u'\\') {
            end = caret;
            break;
        }
    }
    return std::u16string(rest.substr(0, end));
}

std::u16string CKvBasicListDataModel::SearchText(const WCHAR* text)
{
    std::u16string_view rest = WithoutMarks(WideView(text));
    return std::u16string(rest.substr(0, std::min(rest.find(u'^'), rest.find(u'*'))));
}

// Answers the index of the first unpinned item greater than text, so a text lands behind its
// equals. The scan is linear: pinned items may stand out of order, which a binary search could not
// bear.
INT CKvBasicListDataModel::SortedPosition(const WCHAR* text) const
{
    for (INT index = 0; index < m_count; ++index) {
        const Item& item = m_items[index];
        // An item requested at 3 counts as pinned from index 3 on; if removals bring it down to 2,
        // it takes part in the comparison again.
        const bool pinned = item.requestedPosition != -1 && item.requestedPosition <= index;
        if (pinned)
            continue;
        const std::u16string comparison = ComparisonText(item.text);
        if (CollateCompareIgnoring(text, comparison.c_str()) < 0)
            return index;
    }
    return m_count;
}

// The model takes over data, which goes with the item. A position of -1 means the sorted place, or
// the end in an unsorted list; other positions outside 0 to m_count also mean the end.
INT CKvBasicListDataModel::AddItem(const WCHAR* text, CKvListDataItem* data, INT position)
{
    INT index = position;
    if (position == -1 && IsSorted())
        index = SortedPosition(text);
    else if (position < 0 || position > m_count)
        index = m_count;

    // Grown one item early, as the list always has; the step is at least 1, so there is room.
    if (m_count + 1 >= GetCapacity())
        m_items.resize(m_items.size() + static_cast<std::size_t>(m_growthStep));

    // Opens a gap at index. An item's text pointer moves along with the copy it points to, so
    // moving ownedText must keep the address of its characters.
    std::move_backward(
        m_items.begin() + index, m_items.begin() + m_count, m_items.begin() + m_count + 1);
    Item& item = m_items[index];
    item = Item {};
    StoreText(item, text);
    item.data.reset(data);
    item.flag = 1;
    item.requestedPosition = position;
    ++m_count;
    return index;
}

// The pool flag is read at each store, so pooled and private texts may stand side by side.
// ownedText is set just for private ones, which lets ReleaseItem treat both alike.
void CKvBasicListDataModel::StoreText(Item& item, const WCHAR* text)
{
    item.ownedText.reset();
    if (!text) {
        item.text = nullptr;
    } else if (m_pooledTexts) {
        item.text = PoolStringDup(text);
    } else {
        item.ownedText.reset(DuplicateWide(text));
        item.text = item.ownedText.get();
    }
}

void CKvBasicListDataModel::ReleaseItem(Item& item)
{
    item = Item {};
}

BYTE CKvBasicListDataModel::GetItemFlag(INT index)
{
    return IsValid(index) ? m_items[index].flag : 0;
}

void CKvBasicListDataModel::SetItemFlag(INT index, BYTE flag)
{
    if (IsValid(index))
        m_items[index].flag = flag;
}

void CKvBasicListDataModel::RemoveItem(INT index)
{
    if (!IsValid(index))
        return;
    NotifyItemRemoving(index);
    // A client may have changed the list while it was told.
    if (!IsValid(index))
        return;
    ReleaseItem(m_items[index]);
    std::move(m_items.begin() + index + 1, m_items.begin() + m_count, m_items.begin() + index);
    --m_count;
    // After the shift the last slot still holds plain members such as the text pointer; clearing
    // it leaves no stale item behind m_count.
    ReleaseItem(m_items[m_count]);
}

INT CKvBasicListDataModel::GetCount()
{
    return m_count;
}

void CKvBasicListDataModel::RemoveAll()
{
    NotifyEmptying();
    for (INT index = 0; index < m_count; ++index)
        ReleaseItem(m_items[index]);
    m_count = 0;
}

// Use the returned pointer only until the text is replaced or the item removed, since a private
// copy is freed then.
const WCHAR* CKvBasicListDataModel::GetItemText(INT index, WCHAR* buffer, INT size)
{
    const WCHAR* text = IsValid(index) ? m_items[index].text : nullptr;
    if (buffer && size > 0) {
        if (text)
            CopyWideBounded(buffer, text, size);
        else
            buffer[0] = 0;
    }
    return text;
}

bool CKvBasicListDataModel::SetItemText(INT index, const WCHAR* text)
{
    if (!IsValid(index) || !text)
        return false;
    StoreText(m_items[index], text);
    return true;
}

INT CKvBasicListDataModel::GetItemTextLength(INT index)
{
    return IsValid(index) ? static_cast<INT>(WideLength(m_items[index].text)) : -1;
}

CKvListDataItem* CKvBasicListDataModel::GetItemData(INT index)
{
    return IsValid(index) ? m_items[index].data.get() : nullptr;
}

void CKvBasicListDataModel::SetItemData(INT index, CKvListDataItem* data)
{
    if (!IsValid(index))
        return;
    // The previous object stays its owner's, as the interface promises.
    static_cast<void>(m_items[index].data.release());
    m_items[index].data.reset(data);
}

// When no item begins with the letter, start itself is returned, so the search still covers the
// items from there.
INT CKvBasicListDataModel::FirstLetterStart(INT start, const std::u16string& search) const
{
    const char32_t letter = FoldedFirstLetter(search);
    for (INT index = start; index < m_count; ++index) {
        if (FoldedFirstLetter(SearchText(m_items[index].text)) == letter)
            return index;
    }
    return start;
}

// An equal item ends the search at once. In nearest mode a greater item becomes the result when it
// matches more units than the best so far, so the first of equally good ones stays; smaller items
// never do. With one unit a letter, "Me" against "Ma", "Mi", "Mo" gives "Mi", as both greater
// items match 1. Without a result the answer is -1.
INT CKvBasicListDataModel::FindItem(INT start, const WCHAR* text, bool nearest, INT* count)
{
    INT result = -1;
    INT equalCount = 0;
    if (text) {
        const std::u16string search(text);
        INT index = FirstLetterStart(std::max(start + 1, 0), search);
        SetCollationIgnoreChars(kSearchIgnoreSet);
        const std::string searchKey = SortKey(search);
        const INT searchSignificant = CountSignificantChars(text);

        INT best = -1;
        INT budget = kNearestBudget;
        bool lastWasGreater = false;
        for (; index < m_count; ++index) {
            const Comparison comparison
                = CompareWithSearch(SearchText(m_items[index].text), searchKey, searchSignificant);
            if (comparison.order == 0) {
                result = index;
                if (nearest) {
                    equalCount = 1;
                    while (index + equalCount < m_count
                        && CompareWithSearch(SearchText(m_items[index + equalCount].text),
                               searchKey, searchSignificant)
                                .order
                            == 0)
                        ++equalCount;
                }
                break;
            }
            if (!nearest)
                continue;
            if (comparison.order > 0) {
                if (comparison.matched > best) {
                    result = index;
                    best = comparison.matched;
                }
                lastWasGreater = true;
                // Ten greater items in a row end the search; a smaller one between them refills
                // the budget, as a better match may still follow.
                if (--budget == 0)
                    break;
            } else if (lastWasGreater) {
                budget = kNearestBudget;
                lastWasGreater = false;
            }
        }
    }
    if (count)
        *count = equalCount;
    return result;
}
