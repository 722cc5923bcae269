// The side pages: what each side tab holds for the word looked up last, beside the word list. The
// full-text tab lists the entries whose text holds the word, the similar-words tab the words the
// word may have been mistyped for, the index tab the headwords around it. Each list is the tab's
// results view (the results tree shows it when the tab is chosen) and fills the tab's own page
// when the skin gives it one; a tab whose list is empty is not offered.

#include "app/document/DocScopes.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"

#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/OptionLetters.h"
#include "engine/search/FullTextQuery.h"
#include "framework/base/CKvAppSI.h"
#include "toolkit/controls/CKvTabbedPanel.h"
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

CKvListExt* SideList(const char16_t* name)
{
    CKvAppSI* script = CKvAppSI::Get();
    return script ? dynamic_cast<CKvListExt*>(script->FindComponent(name)) : nullptr;
}

// The full-text search of the word, with the context's own hits (which mark the words of the
// entry shown) put back afterwards, still waiting to be worked out whole if they were: the list is
// moved aside, not copied, so the pending query still knows it as its own.
std::vector<std::uint32_t> FullTextIds(DictContext& context, const std::u16string& word)
{
    std::vector<std::uint32_t> ids;
    const FtxHit* hits = context.hits;
    const bool ownHits = hits && !context.ownedHits.empty() && hits == context.ownedHits.data();
    std::vector<FtxHit> owned = std::move(context.ownedHits);
    context.ownedHits.clear();
    const PendingHits* pending = context.pendingHits;
    FtxDeferredQuery deferred = std::move(context.deferred);
    context.deferred = FtxDeferredQuery {};
    context.pendingHits = nullptr;
    const int hitCount = context.hitCount;
    const int error = context.fullTextError;
    const bool operators = context.hadOperators;
    if (FtxSearch(context, OptGetFlags("OptFXfull", kAlphabetFind), word, {}, {}) > 0) {
        // Every entry with a hit, once, in the hits' order (the hits of one entry follow each
        // other).
        for (const FtxHit* hit = context.hits; hit && hit->entry && ids.size() < CPdkDoc::kResultIds;
             ++hit)
            if (ids.empty() || ids.back() != hit->entry)
                ids.push_back(hit->entry);
    }
    context.ownedHits = std::move(owned);
    context.hits = ownHits ? context.ownedHits.data() : hits;
    context.pendingHits = pending;
    context.deferred = std::move(deferred);
    context.hitCount = hitCount;
    context.fullTextError = error;
    context.hadOperators = operators;
    return ids;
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

void CPdkDoc::FillSidePages(const std::u16string& word)
{
    std::array<std::vector<std::uint32_t>, kSideTabs> lists {};
    const std::u16string text = word.substr(0, kSideWordMax);
    if (IsOpen() && !text.empty()) {
        DictContext& context = GetOptions().context;
        lists[1] = FullTextIds(context, text);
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
        if (ids.empty())
            view = ResultsView {};
        else {
            view.kind = ResultsView::Ids;
            view.ids = ids;
        }
        m_sidePageIds[std::size_t(page.position)] = std::move(ids);
        FillSidePageList(page.position);
    }
}

void CPdkDoc::FillSidePageList(INT position)
{
    const auto page = std::find_if(kSidePages.begin(), kSidePages.end(),
        [position](const SidePage& p) { return p.position == position; });
    if (page == kSidePages.end())
        return;
    CKvListExt* list = SideList(page->list);
    if (!list)
        return;
    list->AddListListener(SidePageRows()); // once: the list keeps a listener once
    FlagCleared idle(m_listsIdle);
    list->SetSelectedIndex(-1, false);
    list->RemoveAllItems();
    std::array<WCHAR, kListLineMax + 1> headword {};
    for (const std::uint32_t id : m_sidePageIds[std::size_t(position)]) {
        headword[0] = 0;
        GetHeadword(headword.data(), INT(headword.size()), INT(id));
        list->AddItem(headword[0] ? headword.data() : u"?", nullptr, true);
    }
    list->Repaint(true, false);
}

void CPdkDoc::OfferSidePageTabs()
{
    for (const SidePage& page : kSidePages)
        if (!m_sidePageIds[std::size_t(page.position)].empty())
            ShowResultTab(page.captionString, 0, page.position);
}

const std::vector<std::uint32_t>& CPdkDoc::GetSidePageIds(INT position) const
{
    static const std::vector<std::uint32_t> none;
    return position >= 0 && position < kSideTabs ? m_sidePageIds[std::size_t(position)] : none;
}

void CPdkDoc::ShowSidePage(INT position)
{
    const char16_t* name = nullptr;
    if (position == kResultsSideTab)
        name = kWordListName;
    for (const SidePage& page : kSidePages)
        if (page.position == position)
            name = page.list;
    CKvAppSI* script = CKvAppSI::Get();
    auto* component = name && script ? dynamic_cast<CKvContainer*>(script->FindComponent(name)) : nullptr;
    // The page is the component's ancestor that a tabbed panel holds as one of its pages.
    for (CKvContainer* child = component; child; child = child->GetParentComponent()) {
        auto* tabs = dynamic_cast<CKvTabbedPanel*>(child->GetParentComponent());
        CKvLayoutManager* layout = tabs ? tabs->GetLayout() : nullptr;
        if (!layout)
            continue;
        for (INT index = 0; index < layout->GetComponentCount(); ++index) {
            if (layout->GetComponent(index) == child) {
                if (tabs->GetSelectedIndex() != index)
                    tabs->SetSelectedIndex(index, true);
                return;
            }
        }
    }
}

void CPdkDoc::ShowSidePageRow(CKvListExt* list, INT index)
{
    if (!m_listsIdle || !list || index < 0)
        return;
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
