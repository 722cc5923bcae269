// The document's searches beyond the plain lookup (full text, wildcard, anagram), its result and
// section tabs, the direction switch, the relations options and the morphology lookup.

#include "app/document/DocScopes.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"

#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/doc/DocMorphology.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/DocSearch.h"
#include "engine/doc/EntryList.h"
#include "engine/doc/OptionLetters.h"
#include "engine/doc/ResultTabs.h"
#include "engine/morph/MorphAnalysis.h"
#include "engine/search/FullTextQuery.h"
#include "engine/search/PatternSearch.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvTabbedPanel.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvTree.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

using pdkdoc::BitsCleared;
using pdkdoc::FlagCleared;

namespace {

// Find mask bit that passes the hit fields to the results tree.
constexpr std::uint32_t kFindHitFields = 0x1000;
// Modes of AdvancedSearch.
constexpr INT kModeFullText = 0;
constexpr INT kModeWildcard = 1;
constexpr INT kModeAnagram = 2;
// The section tabs' kinds by position.
constexpr std::array<int, CPdkDoc::kSectionTabs> kSectionTabKinds {
    kTabSenses, kTabDerived, kTabContents, kTabCompounds, kTabIndex};
constexpr std::size_t kQueryWordMax = 254;
// The caption of the full-text tab.
constexpr INT kFullTextTabString = 61408;

} // namespace

INT CPdkDoc::AdvancedSearch(
    const WCHAR* word, INT mode, const WCHAR* partFilter, const WCHAR* styleFilter)
{
    if (mode < kModeFullText || mode > kModeAnagram)
        return 0;
    // As a lookup: the lists and trees emptied, the last search forgotten.
    StartSearch();
    DocOptions& options = GetOptions();
    DictContext& context = options.context;
    context.results.clear();
    const std::u16string_view text(word ? word : u"");
    INT found = 0;
    if (IsOpen() && mode == kModeFullText) {
        const std::u16string_view part(partFilter ? partFilter : u"");
        const std::u16string_view style(styleFilter ? styleFilter : u"");
        const std::uint32_t mask = OptGetFlags("OptFXfull", kAlphabetFind);
        const std::uint32_t findMask = options.findMask;
        // A restricted search lists its entries without the hit fields.
        if (!part.empty() || !style.empty())
            options.findMask &= ~kFindHitFields;
        // The entries that hold hits, whichever their fields: a phrase found only in an
        // example still finds its entry, as the full-text page lists it.
        if (FtxSearch(context, mask, text, part, style) > 0)
            context.results = EntriesOfHits(context.hits);
        options.findMask = findMask;
    } else if (IsOpen()) {
        const char* setting = mode == kModeWildcard ? "OptFXwild" : "OptFXanag";
        const std::uint32_t flags = OptGetFlags(setting, kPatternOptionLetters)
            | (mode == kModeWildcard ? kPatternWildcard : kPatternAnagram);
        PatternSearchScope scope;
        scope.setIndex = context.setIndex;
        scope.direction = context.direction;
        scope.searchFlags = context.searchFlags;
        scope.slotMask = context.slotMask;
        std::array<std::uint32_t, kPatternResultMax> ids {};
        const int count = WildAnagSearch(scope, text.substr(0, kQueryWordMax), ids.data(), flags);
        for (int i = 0; i < count && ids[std::size_t(i)]; ++i)
            context.results.push_back(ids[std::size_t(i)]);
    }
    found = INT(context.results.size());
    m_lastFound = found > 0;
    m_lastWord.assign(text);
    TellListsWord({});
    if (found)
        ShowEntry(context.results.front(), kShowFound, kShowIndex, nullptr);
    else {
        ShowEntry(0, kShowNone, kShowIndex, nullptr);
        RepaintLists();
    }
    FillSidePages({});
    FillResultsTree();
    SelectResultInTree(false);
    ShowSearchTabs();
    OfferRelatedPage();
    // A full-text search that found something offers its hits on the full-text tab.
    if (mode == kModeFullText && found && m_parts) {
        ShowResultTab(kFullTextTabString, 0, 1);
        RelayoutSideTabs(m_parts->ftxTab);
    }
    // As after a lookup, a side page whose tab went away gives way to the word list.
    FollowSidePageOnView();
    return found;
}

void CPdkDoc::FillResultTabs()
{
    DocOptions& options = GetOptions();
    std::array<std::uint16_t, kSectionTabs> titles {};
    std::array<int, kSectionTabs> kinds {};
    const int count = DocTabsForOptions(options.tabLetters, titles, kinds);
    m_sectionKinds.fill(0);
    for (int i = 0; i < count && i < kSectionTabs; ++i)
        m_sectionKinds[std::size_t(i)] = kinds[std::size_t(i)];
    if (!m_parts)
        return;
    // Only the kinds the shown entry has something of get their tab: a tab left over from an
    // earlier entry (or named by the options alone) would stand there and do nothing.
    INT shown = 0;
    for (int i = 0; i < count && i < kSectionTabs; ++i) {
        const auto at = std::find(kSectionTabKinds.begin(), kSectionTabKinds.end(), kinds[std::size_t(i)]);
        if (at == kSectionTabKinds.end())
            continue;
        const INT position = INT(at - kSectionTabKinds.begin());
        if (SectionTabItemCount(std::size_t(i)) > 0) {
            ShowResultTab(titles[std::size_t(i)], 1, position);
            ++shown;
        } else {
            if (CKvToggleButton* tab = ResultTab(1, position))
                tab->SetVisible(false, false, false);
        }
    }
    SizeSectionBar(shown > 0);
    if (CKvContainer* sideBar = TabBar(0))
        if (CKvContainer* parent = sideBar->GetParentComponent())
            parent->Repaint(true, false);
}

INT CPdkDoc::SectionTabPosition(int kind)
{
    const auto at = std::find(kSectionTabKinds.begin(), kSectionTabKinds.end(), kind);
    return at == kSectionTabKinds.end() ? -1 : INT(at - kSectionTabKinds.begin());
}

INT CPdkDoc::SectionTabItemCount(std::size_t index)
{
    if (index >= m_sectionKinds.size() || !m_sectionKinds[index])
        return 0;
    // Counted as ShowTabResults inserts them, without a tree.
    return InsertOutlineItems(nullptr, GetOptions().related, m_sectionKinds[index], INT(index));
}

void CPdkDoc::ShowSectionTabs()
{
    FillResultTabs();
    if (!m_parts)
        return;
    // The first kind with something to show is the pressed tab; the others are released,
    // without their actions. The band of the section tabs shows only while there is one.
    INT selected = -1;
    for (std::size_t index = 0; index < m_sectionKinds.size() && selected < 0; ++index) {
        const auto at = std::find(kSectionTabKinds.begin(), kSectionTabKinds.end(), m_sectionKinds[index]);
        if (m_sectionKinds[index] && at != kSectionTabKinds.end() && SectionTabItemCount(index) > 0)
            selected = INT(at - kSectionTabKinds.begin());
    }
    ShowSectionBand(selected >= 0);
    // A pressed tab stands for the related page showing its list. While that page is not on view
    // no tab is pressed (a click on a pressed tab does nothing): the first kind's list fills the
    // page all the same, and a click on any tab turns the panel to it.
    // On view within the find panel: the frame itself may be hidden (minimized to the tray).
    bool pageOnView = m_parts->relsTree != nullptr;
    for (const CKvContainer* part = m_parts->relsTree; pageOnView && part; part = part->GetParentComponent()) {
        pageOnView = part->IsVisible(false);
        if (part == m_parts->findTabbedPanel)
            break;
    }
    for (INT position = 0; position < kSectionTabs; ++position) {
        CKvToggleButton* tab = ResultTab(1, position);
        if (!tab)
            continue;
        const bool pressed = pageOnView && position == selected;
        kvactions::QuietScope quiet(tab, true);
        if (tab->IsSelected() != pressed)
            tab->SetSelected(pressed, true);
    }
    if (selected >= 0 && m_parts->relsTree)
        ShowTabResults(1, selected);
    OfferRelatedPage();
}

void CPdkDoc::ShowTabResults(INT group, INT position)
{
    if (!m_parts)
        return;
    if (group == 1) {
        if (position < 0 || position >= kSectionTabs)
            return;
        const int kind = kSectionTabKinds[std::size_t(position)];
        std::size_t index = 0;
        for (std::size_t i = 0; i < m_sectionKinds.size() && m_sectionKinds[i]; ++i) {
            if (m_sectionKinds[i] == kind) {
                index = i;
                break;
            }
        }
        const int entry = m_sectionKinds[index];
        m_lastSectionKind = entry & 15;
        FlagCleared idle(m_listsIdle);
        InsertOutlineItems(m_parts->relsTree, GetOptions().related, entry, INT(index));
        return;
    }
    if (group != 0 || position < 0 || position >= kSideTabs || !m_parts->findTree)
        return;
    if (position == kFullTextSideTab)
        CompleteFullTextPage();
    const ResultsView& view = m_resultsView[std::size_t(position)];
    // A tab without a list of its own shows what it is named for: the results tab the search's
    // results as the search listed them (its current hits alone leave a plain lookup's tree
    // empty), the dictionaries' tab the set's dictionaries (the search's results stay as they
    // are, for the results tab to show again).
    if (view.kind == ResultsView::None && position == kResultsSideTab) {
        FillResultsTree();
        return;
    }
    if (view.kind == ResultsView::None && position == kDictionariesSideTab) {
        std::vector<std::uint32_t> ids;
        if (IsOpen())
            DictListSlotIds(GetOptions().context, ids);
        FlagCleared idle(m_listsIdle);
        m_shownResults.clear();
        InsertResultItems(m_parts->findTree, kTreeNodeRoot, ids.data(), ids.size(), kInsertEmptyFirst);
        return;
    }
    if (view.kind == ResultsView::Extra && m_extraList) {
        // The extra list: the entries of the set's flagged dictionary.
        if (GetDisplayFlags() & 0x80) {
            ResultList entries;
            DocFillEntryList(GetOptions().context, true, entries);
            FlagCleared idle(m_listsIdle);
            m_shownResults = entries.ids;
            InsertOutlineItems(m_parts->findTree, entries, kOutlineEveryKind | kOutlineEveryLevel, 0);
        }
        return;
    }
    const INT flags = (m_lastFound && view.kind == ResultsView::None)
        ? (kInsertEmptyFirst | kInsertCurrentHits)
        : kInsertEmptyFirst;
    FlagCleared idle(m_listsIdle);
    m_shownResults.clear();
    InsertResultItems(m_parts->findTree, kTreeNodeRoot, view.ids.data(), view.ids.size(), flags);
}

void CPdkDoc::ChangeLanguage()
{
    if (!IsOpen())
        return;
    DictContext& context = GetOptions().context;
    if (DocResultsMixDirections(context)) {
        // Both directions' results stay listed; the trees, the word lists and the entry shown
        // follow the direction: its first result shows.
        DocPosInfo(context, kPosFlipDirection, 0);
        FillResultsTree();
        SelectResultInTree(false);
        const auto first = std::find_if(context.results.begin(), context.results.end(),
            [&context](std::uint32_t id) {
                return id && EntryIdDecode(id).direction == (context.direction & 1);
            });
        if (first != context.results.end()) {
            const EntryId shown = *first;
            ShowEntry(shown, kShowRemember | kShowRebuild, kShowIndex, nullptr);
            TellListsEntry(shown);
        }
        return;
    }
    DocPosInfo(context, kPosFlipDirection, 0);
    const std::u16string word = m_lastWord;
    if (word.empty()) {
        FillDictionaryTree();
        return;
    }
    // The direction is the user's choice: a word the new direction lacks shows its nearest
    // headwords there, and the lookup neither searches nor turns back to the direction it came
    // from.
    BitsCleared staying(GetOptions().searchKinds, kKindRetryOtherDirection);
    BitsCleared oneWay(context.searchFlags, kSearchBothDirections);
    FindWordIn(word.c_str(), 0, nullptr);
}

void CPdkDoc::ApplyRelationsOptions(std::uint32_t mask)
{
    DocOptions& options = GetOptions();
    OptSetFlags("OptRels", kAlphabetRels, mask);
    if (!OptSetRels(options, mask))
        return;
    FillResultTabs();
    if (m_parts && m_parts->relsTree && m_sectionKinds[0])
        ShowTabResults(1, INT(std::find(kSectionTabKinds.begin(), kSectionTabKinds.end(),
                                   m_sectionKinds[0])
            - kSectionTabKinds.begin()));
    if (m_secondWindow)
        ShowRelations(m_secondWindow, 0);
    OfferRelatedPage();
}

INT CPdkDoc::ShowMorphology(const WCHAR* word, bool otherDirection)
{
    if (!IsOpen())
        return 0;
    DictContext& context = GetOptions().context;
    auto work = std::make_unique<MorphWork>();
    if (!word || !*word)
        return MorfLookupEntry(context, 0, *work);
    const std::string text = EngineTextFromWide(word, kQueryWordMax);
    return text.empty() ? 0 : MorfLookupWord(context, text.c_str(), otherDirection, *work);
}

// ---- The grammar mode ----

bool CPdkDoc::SetGrammarMode(bool on)
{
    const bool before = m_grammarMode;
    m_grammarMode = on;
    if (m_parts) {
        for (auto [tab, selected] : {std::pair {m_parts->gramTab, on}, {m_parts->entries, !on}}) {
            if (!tab)
                continue;
            kvactions::QuietScope quiet(tab, true);
            tab->SetSelected(selected, true);
        }
    }
    if (on)
        RefreshGrammarList();
    else if (before && IsOpen())
        FillResultsTree();
    return before;
}

void CPdkDoc::RefreshGrammarList()
{
    if (!m_grammarMode || !m_parts || !m_parts->findTree || !IsOpen())
        return;
    ResultList chapters;
    DocFillEntryList(GetOptions().context, true, chapters);
    FlagCleared idle(m_listsIdle);
    m_shownResults = chapters.ids;
    InsertOutlineItems(
        m_parts->findTree, chapters, kOutlineEveryKind | kOutlineEveryLevel, 0);
}
