// The side pages: what each side tab holds for the word looked up last, beside the word list. The
// full-text tab lists the entries whose text holds the word (worked out when the tab is shown: the
// lookup only finds out whether there are any), the similar-words tab the words the
// word may have been mistyped for, the index tab the headwords around it. Each list is the tab's
// results view (the results tree shows it when the tab is chosen) and fills the tab's own page
// when the skin gives it one; a tab whose list is empty is not offered.

#include "app/document/DocScopes.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "app/models/PlainText.h"

#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/OptionLetters.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/WordSearch.h"
#include "framework/base/CKvAppSI.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvLayoutManager.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvListListener.h"
#include "toolkit/models/CKvListDataModel.h"

#include <algorithm>
#include <array>
#include <utility>

using pdkdoc::FlagCleared;

namespace {

// The longest word the side searches take.
constexpr std::size_t kSideWordMax = 254;

// A side tab with a list of its own: its position, the caption's string and the skin's list.
struct SidePage {
    INT position;
    INT captionString;
    const char16_t* list;
};
constexpr std::array<SidePage, 3> kSidePages {{
    {1, 61408, u"FtxList"},
    {3, 61409, u"MisTypeList"},
    {4, 61410, u"MisIndexList"},
}};
// The page of the word list, where the side pages show the results tab.
constexpr const char16_t* kWordListName = u"WordList";
// The dictionaries' page: the active set's dictionaries, a row showing the dictionary's own entry.
constexpr const char16_t* kDictionaryListName = u"DictPageList";

CKvListExt* SideList(const char16_t* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<CKvListExt*>(script->FindComponent(name)) : nullptr;
}

// The lookup context's search state (set, direction, options, the merged user items) without its
// hits and lists: the full-text page searches with it apart from the lookup, whose own hits mark
// the words of the entry shown and whose direction the page's search must not turn.
void TakeSearchState(const DictContext& from, DictContext& to)
{
    to = DictContext {};
    static_cast<LookupContext&>(to) = static_cast<const LookupContext&>(from);
    to.hits = nullptr;
    to.pendingHits = nullptr;
    to.searchFlags = from.searchFlags;
    to.contextFlags = from.contextFlags;
    to.partMask = from.partMask;
    to.slotMask = from.slotMask;
    to.fullTextBits = from.fullTextBits;
    to.searchKindsField = from.searchKindsField;
    to.resultLimit = from.resultLimit;
    to.currentEntry = from.currentEntry;
    to.browsing = from.browsing;
    to.browseSearchFlags = from.browseSearchFlags;
    to.state = from.state;
    to.mergeOptions = from.mergeOptions;
    to.merged[0] = from.merged[0];
    to.merged[1] = from.merged[1];
}

// The tabbed panel that holds the named component's page, and that page's index (-1: none).
std::pair<CKvTabbedPanel*, INT> PageOf(const char16_t* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    auto* component = name && script ? dynamic_cast<CKvContainer*>(script->FindComponent(name)) : nullptr;
    // The page is the component's ancestor that a tabbed panel holds as one of its pages.
    for (CKvContainer* child = component; child; child = child->GetParentComponent()) {
        auto* tabs = dynamic_cast<CKvTabbedPanel*>(child->GetParentComponent());
        CKvLayoutManager* layout = tabs ? tabs->GetLayout() : nullptr;
        if (!layout)
            continue;
        for (INT index = 0; index < layout->GetComponentCount(); ++index)
            if (layout->GetComponent(index) == child)
                return {tabs, index};
    }
    return {nullptr, -1};
}

} // namespace

namespace {

// Rows chosen in a side page's list show their entry (through the current document, so the
// lists may outlive it): the full-text page's in its own entry window when the skin has one,
// the others' in the default entry window.
class SidePageListener : public CKvListListener {
public:
    void ListItemSelected(CKvListExt* list, INT index, INT) override
    {
        if (CPdkDoc* document = CPdkDoc::GetCurrentPdkDoc())
            document->ShowSidePageRow(list, index);
    }
};

CKvListListener* SidePageRows()
{
    static SidePageListener listener;
    return &listener;
}

} // namespace

std::vector<std::uint32_t> CPdkDoc::EntriesOfHits(const FtxHit* hits)
{
    // The hits of one entry follow each other (the hit list is sorted by entry).
    std::vector<std::uint32_t> ids;
    for (const FtxHit* hit = hits; hit && hit->entry && ids.size() < kResultIds; ++hit)
        if (ids.empty() || ids.back() != hit->entry)
            ids.push_back(hit->entry);
    return ids;
}

void CPdkDoc::FillSidePages(const std::u16string& word)
{
    std::array<std::vector<std::uint32_t>, kSideTabs> lists {};
    const std::u16string text = word.substr(0, kSideWordMax);
    m_fullTextPending = false;
    m_fullTextPage = DictContext {};
    if (IsOpen() && !text.empty()) {
        DictContext& context = GetOptions().context;
        // The full-text list only as far as whether it holds anything: the entries the lookup
        // found tell that at once in most cases, the rest waits for the page to be shown.
        if (GetViewOptions() & kViewFullTextResults) {
            TakeSearchState(context, m_fullTextPage);
            m_fullTextPending = FtxSearch(m_fullTextPage,
                                    OptGetFlags("OptFXfull", kAlphabetFind), text, {}, {},
                                    context.results)
                > 0;
        }
        std::vector<std::uint32_t> similar;
        DocSearchKinds(context, text, kKindSimilar, similar, kSearchKindsIds);
        // The word's own entries are the results tab's, not a similar word.
        const std::vector<std::uint32_t>& results = context.results;
        for (const std::uint32_t id : similar)
            if (std::find(results.begin(), results.end(), id) == results.end())
                lists[3].push_back(id);
        DocSearchKinds(context, text, kKindFirstLetter, lists[4], kSearchKindsIds);
    }
    for (const SidePage& page : kSidePages) {
        std::vector<std::uint32_t>& ids = lists[std::size_t(page.position)];
        ResultsView& view = m_resultsView[std::size_t(page.position)];
        if (ids.empty() && !(page.position == kFullTextSideTab && m_fullTextPending))
            view = ResultsView {};
        else {
            view.kind = ResultsView::Ids;
            view.ids = ids;
        }
        m_sidePageIds[std::size_t(page.position)] = std::move(ids);
        FillSidePageList(page.position);
    }
    // A full-text page on view shows the new word's list at once.
    if (m_fullTextPending) {
        const auto [tabs, index] = PageOf(kSidePages[0].list);
        if (tabs && index >= 0 && tabs->GetSelectedIndex() == index)
            CompleteFullTextPage();
    }
}

void CPdkDoc::CompleteFullTextPage()
{
    if (!m_fullTextPending)
        return;
    m_fullTextPending = false;
    FtxCompleteHits(m_fullTextPage);
    std::vector<std::uint32_t> ids = EntriesOfHits(m_fullTextPage.hits);
    m_fullTextPage = DictContext {};
    ResultsView& view = m_resultsView[std::size_t(kFullTextSideTab)];
    if (ids.empty())
        view = ResultsView {};
    else if (view.kind == ResultsView::Ids)
        view.ids = ids;
    m_sidePageIds[std::size_t(kFullTextSideTab)] = std::move(ids);
    FillSidePageList(kFullTextSideTab);
}

bool CPdkDoc::SidePageHasRows(INT position) const
{
    if (position < 0 || position >= kSideTabs)
        return false;
    return !m_sidePageIds[std::size_t(position)].empty()
        || (position == kFullTextSideTab && m_fullTextPending);
}

void CPdkDoc::FillSidePageList(INT position)
{
    const auto page = std::find_if(kSidePages.begin(), kSidePages.end(),
        [position](const SidePage& p) { return p.position == position; });
    if (page == kSidePages.end())
        return;
    CKvListExt* list = SideList(page->list);
    if (list)
        RefillSideList(*list, m_sidePageIds[std::size_t(position)], false);
}

void CPdkDoc::RefillSideList(CKvListExt& list, const std::vector<std::uint32_t>& ids, bool titles)
{
    list.AddListListener(SidePageRows()); // once: the list keeps a listener once
    FlagCleared idle(m_listsIdle);
    list.SetSelectedIndex(-1, false);
    list.RemoveAllItems();
    std::array<WCHAR, kListLineMax + 1> line {};
    std::u16string text;
    for (const std::uint32_t id : ids) {
        line[0] = 0;
        if (titles) {
            // The title as the results tree writes it, without its mark-up (the list draws its
            // text as it is).
            EntrFormatListItem(GetOptions().context, id, line.data(), line.size());
            text = PlainMarkupLine(line.data());
        } else {
            GetHeadword(line.data(), INT(line.size()), INT(id));
            text = line.data();
        }
        list.AddItem(text.empty() ? u"?" : text.c_str(), nullptr, true);
    }
    list.Repaint(true, false);
}

void CPdkDoc::OfferSidePageTabs()
{
    for (const SidePage& page : kSidePages)
        if (SidePageHasRows(page.position))
            ShowResultTab(page.captionString, 0, page.position);
}

const std::vector<std::uint32_t>& CPdkDoc::GetSidePageIds(INT position)
{
    static const std::vector<std::uint32_t> none;
    if (position == kFullTextSideTab)
        CompleteFullTextPage();
    return position >= 0 && position < kSideTabs ? m_sidePageIds[std::size_t(position)] : none;
}

void CPdkDoc::FillDictionaryPage()
{
    CKvListExt* list = SideList(kDictionaryListName);
    m_dictionaryPageIds.clear();
    if (IsOpen())
        DictListSlotIds(GetOptions().context, m_dictionaryPageIds);
    if (list)
        RefillSideList(*list, m_dictionaryPageIds, true);
}

void CPdkDoc::ShowSidePage(INT position)
{
    if (position == kFullTextSideTab)
        CompleteFullTextPage();
    const char16_t* name = nullptr;
    if (position == kResultsSideTab)
        name = kWordListName;
    if (position == kDictionariesSideTab) {
        FillDictionaryPage();
        name = SideList(kDictionaryListName) ? kDictionaryListName : kWordListName;
    }
    for (const SidePage& page : kSidePages)
        if (page.position == position)
            name = page.list;
    const auto [tabs, index] = PageOf(name);
    if (tabs && index >= 0 && tabs->GetSelectedIndex() != index)
        tabs->SetSelectedIndex(index, true);
}

bool CPdkDoc::DictionaryPageOnView() const
{
    const auto [tabs, index] = PageOf(kDictionaryListName);
    return tabs && index >= 0 && tabs->GetSelectedIndex() == index;
}

void CPdkDoc::FollowSidePageOnView()
{
    // The dictionaries' page gives way to the word list under the results tab.
    if (DictionaryPageOnView()) {
        ShowSidePage(kResultsSideTab);
        PressSideTab(kResultsSideTab);
        return;
    }
    for (const SidePage& page : kSidePages) {
        const auto [tabs, index] = PageOf(page.list);
        if (!tabs || index < 0 || tabs->GetSelectedIndex() != index)
            continue;
        CKvToggleButton* tab = ResultTab(0, page.position);
        if (tab && tab->IsVisible(false) && SidePageHasRows(page.position)) {
            PressSideTab(page.position);
            ShowTabResults(0, page.position);
        } else {
            ShowSidePage(kResultsSideTab);
        }
        return;
    }
}

void CPdkDoc::ShowSidePageRow(CKvListExt* list, INT index)
{
    if (!m_listsIdle || !list || index < 0)
        return;
    if (list == SideList(kDictionaryListName)) {
        if (std::size_t(index) < m_dictionaryPageIds.size())
            ShowEntry(m_dictionaryPageIds[std::size_t(index)], kShowFound, kShowIndex, nullptr);
        return;
    }
    for (const SidePage& page : kSidePages) {
        if (SideList(page.list) != list)
            continue;
        const std::vector<std::uint32_t>& ids = m_sidePageIds[std::size_t(page.position)];
        if (std::size_t(index) >= ids.size())
            return;
        CKvBaseEntryWnd* window = page.position == 1 && m_parts ? m_parts->ftxEntryWnd : nullptr;
        ShowEntry(ids[std::size_t(index)], kShowSound | kShowRemember, kShowIndex, window);
        return;
    }
}
