#include "app/document/PdkDoc.h"

#include "app/document/Histories.h"
#include "app/document/DocScopes.h"
#include "app/document/MainParts.h"
#include "app/models/CPdkWordListModel.h"
#include "app/models/PlainText.h"
#include "app/models/tree_data.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/EntryAccess.h"
#include "engine/dict/EntryMarkup.h"
#include "engine/dict/HistoryRing.h"
#include "engine/dict/SetSpec.h"
#include "engine/dict/TemplateExpansion.h"
#include "engine/doc/DocDictionaries.h"
#include "engine/doc/DocOptions.h"
#include "engine/doc/DocResults.h"
#include "engine/doc/EntryTags.h"
#include "engine/doc/SettingsTable.h"
#include "engine/search/Neighbours.h"
#include "engine/search/WordSearch.h"
#include "engine/text/EngineText.h"
#include "entryview/record/CKvBaseEntry.h"
#include "entryview/record/CKvPDKIEntry.h"
#include "entryview/view/CKvBaseEntryView.h"
#include "entryview/view/CKvEntryViewOwnerI.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "framework/base/CKvAppSI.h"
#include "framework/base/CKvString.h"
#include "framework/graphics/CKvBufferedImage.h"
#include "framework/graphics/LocalizedStrings.h"
#include "platform/base/CodePage.h"
#include "platform/fs/FileApi.h"
#include "platform/win/Cursors.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvToggleButton.h"
#include "toolkit/core/CKvWndSimple.h"
#include "toolkit/layout/LayoutSlots.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/lists/CKvListExt.h"
#include "toolkit/lists/CKvTree.h"
#include "toolkit/models/CKvListDataModel.h"
#include "toolkit/models/CKvTreeDataItem.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

using pdkdoc::FlagCleared;
using pdkdoc::RedrawOff;

namespace {

CPdkDoc* g_current = nullptr;
CPdkDoc::TagHandler g_tagHandler = nullptr;
CPdkDoc::MainWindowLink g_mainWindowLink = nullptr;

// Tag kinds of an activated icon or link.
constexpr INT kTagSound = 21;
constexpr INT kTagApplication = 22;
constexpr INT kTagLink = 23;
// An entry record shown in the mini window.
constexpr INT kRecordInMiniWindow = 1;
// Display flag bits of the active dictionary.
constexpr std::uint32_t kDisplayDirectionSwitch = 0x1;
constexpr std::uint32_t kDisplayExtraList = 0x80;
constexpr std::uint32_t kDisplayViewSelectors = 0x400;
// Search kinds whose miss shows the dictionary's title page.
constexpr INT kKindTitlePageFirst = 3;
constexpr INT kKindTitlePageLast = 4;
// The options word bit FindWord sets (the third word of the options record: its search flags).
constexpr std::uint32_t kSearchStarted = 0x10;
// The view a cleared entry window shows.
constexpr INT kClearedView = 3;
constexpr INT kCaptionMax = 128;
constexpr std::uint32_t kHitFieldCode = 0x100;
// The results tree's group labels.
constexpr INT kEntriesGroupString = 61407;

// The application's counted wait cursor: on while any operation holds it.
INT g_waitCount = 0;
class WaitCursor {
public:
    WaitCursor()
    {
        if (g_waitCount++ == 0)
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    }
    ~WaitCursor()
    {
        g_waitCount = std::max(0, g_waitCount - 1);
        if (g_waitCount == 0)
            SetCursor(LoadCursorW(nullptr, IDC_ARROW));
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

void SetVisibleQuietly(CKvContainer* component, bool visible)
{
    if (component)
        component->SetVisible(visible, false, false);
}

std::u16string WideOfEngine(const char* text)
{
    if (!text || !*text)
        return {};
    std::u16string wide(std::strlen(text) + 1, u'\0');
    TextToWide(text, wide.data(), wide.data() + wide.size(), 0);
    wide.resize(std::char_traits<char16_t>::length(wide.c_str()));
    return wide;
}

// The entry window a record is shown in, through its view.
CKvBaseEntryWnd* WindowOfRecord(CKvBaseEntry* record)
{
    if (!record)
        return nullptr;
    auto* view = dynamic_cast<CKvBaseEntryView*>(record->GetOwner());
    if (!view || !view->GetEntryWindow())
        return nullptr;
    return view->GetEntryWindow()->GetViewOwnerWindow();
}

} // namespace

CPdkDoc::CPdkDoc()
{
    g_current = this;
    SetRelationsFlag(true);
    CKvKelvorEntryListener::SetDocumentListener(this);
}

CPdkDoc::~CPdkDoc()
{
    if (CKvKelvorEntryListener::GetDocumentListener() == this)
        CKvKelvorEntryListener::SetDocumentListener(nullptr);
    if (g_current == this)
        g_current = nullptr;
}

CPdkDoc* CPdkDoc::GetCurrentPdkDoc()
{
    return g_current;
}

void CPdkDoc::SetTagHandler(TagHandler handler)
{
    g_tagHandler = handler;
}

void CPdkDoc::SetMainWindowLink(MainWindowLink handler)
{
    g_mainWindowLink = handler;
}

// ---- Overrides ----

void CPdkDoc::CloseDocument()
{
    CKvKelvorDocument::CloseDocument();
}

void CPdkDoc::Copy(CKvBaseEntryWnd* window)
{
    CKvKelvorDocument::Copy(window ? window : GetDefaultEntryWindow());
}

void CPdkDoc::Paste()
{
    CKvKelvorDocument::Paste();
}

void CPdkDoc::AlphaPrev(CKvBaseEntryWnd* window)
{
    CKvKelvorDocument::AlphaPrev(window);
}

void CPdkDoc::AlphaNext(CKvBaseEntryWnd* window)
{
    CKvKelvorDocument::AlphaNext(window);
}

void CPdkDoc::DrawEntry(EntryId id, CKvBaseEntryWnd* window, INT view, bool addHistory, bool noPlay)
{
    if (!m_listsIdle)
        return;
    CKvKelvorDocument::DrawEntry(id, window, view, addHistory, noPlay);
}

INT CPdkDoc::LookupWord(const WCHAR* word, INT, INT, INT, INT, INT mode, INT, INT)
{
    return FindWordIn(word, mode, GetDefaultEntryWindow());
}

INT CPdkDoc::TranslateWord(const WCHAR* word, CKvContainer* list, CKvContainer* output, INT, INT,
    INT, INT, INT homograph)
{
    auto* window = dynamic_cast<CKvBaseEntryWnd*>(output);
    auto* wordList = dynamic_cast<CKvListExt*>(list);
    if (m_parts && (wordList == m_parts->wordList || wordList == m_parts->wordList2))
        wordList = nullptr;
    CKvListExt* const outer = std::exchange(m_translateList, wordList);
    const INT found = FindWordIn(word, homograph, window ? window : GetDefaultEntryWindow());
    m_translateList = outer;
    return found;
}

INT CPdkDoc::LoadOptions(INT loadOptions, INT loadSettings, INT reserved, INT reservedSecond)
{
    m_parts = PdkMainPartsBlock();
    if (m_parts && m_parts->dictEntry && !GetDefaultEntryWindow())
        SetDefaultEntryWindow(m_parts->dictEntry);
    // The user folder is known before the set opens (which makes it); a table made by the base
    // below gets it afterwards.
    const bool hadTable = DocConfigExists();
    if (hadTable)
        initUserDir();
    CKvKelvorDocument::LoadOptions(loadOptions, loadSettings, reserved, reservedSecond);
    if (!hadTable)
        initUserDir();
    m_userFolder = WideOfEngine(DocConfigGet("DirUsr", 0));
    if (m_parts) {
        const int index = GetOptions().activeSet;
        LoadHistoryCombo("Hist", index, m_parts->dictCombo);
        LoadHistoryCombo("Hist", index, m_parts->dictCombo2);
    }
    return 1;
}

bool CPdkDoc::OpenDocument()
{
    ClearListSelections();
    if (CKvBaseEntryWnd* window = GetDefaultEntryWindow())
        ClearEntryWindow(window);
    const bool open = CKvKelvorDocument::OpenDocument();
    DocOptions& options = GetOptions();
    if (open) {
        SetSpec spec {};
        if (DictParseSetSpec(DocConfigGet("Dict", options.activeSet), spec)) {
            m_title = std::u16string(DictSetDisplayName(spec.name)) + kTitleSuffix;
            if (m_parts && m_parts->mainFrame) {
                CKvString title(m_title.c_str());
                m_parts->mainFrame->SetTitle(&title);
            }
        }
        OptSetFindMasks(options, options.findMask | kFindMaskOpened, options.fullMask);
    }
    const std::uint32_t display = GetDisplayFlags();
    SetComponentVisibility(display);
    // The results include the entry list of the set's flagged dictionary while the set says so
    // and has one; else there is none.
    const DictionarySet* set = open ? DictGetSet(options.context.setIndex) : nullptr;
    m_extraList = (display & kDisplayExtraList) && set && DictFindFlaggedSlot(*set, kDataHeaderFlagged);
    FillDictionaryTree();
    SetDefaultViewWidth(kDefaultViewWidth);
    // The user's folder is made when missing; a failure shows later, when saving into it.
    const std::u16string folder = WideOfEngine(DocConfigGet("DirUsr", 0));
    if (!folder.empty() && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryW(folder.c_str(), nullptr);
    return open;
}

// Every entry shown is recorded in the context's first ring, whichever direction it belongs to, so
// one history steps through the lookups of both directions.
HistoryRing& CPdkDoc::LookupHistory()
{
    return GetOptions().context.rings[0];
}

// The word lists go to the entry's row; a step onto an entry of the other direction turns the
// document and its lists round first, so that the lists show the entry's dictionary and the next
// lookup goes the entry's way.
void CPdkDoc::StepHistory(int command, CKvBaseEntryWnd* window)
{
    const std::int32_t id = HistCommand(1, command, LookupHistory());
    if (!id)
        return;
    DictContext& context = GetOptions().context;
    const bool turned = EntryIdDecode(std::uint32_t(id)).direction != (context.direction & 1);
    if (turned)
        DocPosInfo(context, kPosFlipDirection, 0);
    ShowEntry(EntryId(id), kShowRemember | kShowRebuild, kShowIndex, window);
    TellListsEntry(EntryId(id));
}

void CPdkDoc::HistoryPrev(CKvBaseEntryWnd* window)
{
    StepHistory(kHistGoBack, window);
}

void CPdkDoc::HistoryNext(CKvBaseEntryWnd* window)
{
    StepHistory(kHistGoForward, window);
}

void CPdkDoc::StartSearch()
{
    ClearListSelections();
    HideResultTabs(0);
    HideResultTabs(1);
    if (m_parts) {
        if (!m_grammarMode)
            EmptyTree(m_parts->findTree);
        EmptyTree(m_parts->relsTree);
    }
    if (!m_grammarMode)
        m_shownResults.clear();
    GetOptions().searchFlags |= kSearchStarted;
    m_lastWord.clear();
    m_lastHeadword.clear();
    m_pendingEntry = 0;
}

INT CPdkDoc::FindWord(const WCHAR* word, INT mode, INT, INT)
{
    return FindWordIn(word, mode, nullptr);
}

INT CPdkDoc::FindWordIn(const WCHAR* word, INT mode, CKvBaseEntryWnd* window)
{
    // 1-2. Lists and trees emptied, the tabs hidden, the last search forgotten.
    StartSearch();
    // 3. The lookup.
    const INT found = CKvKelvorDocument::FindWord(word ? word : u"", mode, 0, 0);
    m_lastFound = found > 0;
    // 4. The lists follow the word; the entry to show is the nearest headword's when it was
    // found, else the first result.
    const EntryId nearest = TellListsWord(word ? std::u16string(word) : std::u16string());
    // 5-6. The entry found, or none.
    if (m_lastFound) {
        const EntryId shown = nearest ? nearest : m_pendingEntry;
        if (shown)
            ShowEntry(shown, kShowFound, kShowIndex, window);
        else if (mode == kKindTitlePageFirst || mode == kKindTitlePageLast)
            FillDictionaryTree();
        else
            ShowEntry(0, kShowNone, kShowIndex, window);
    } else {
        ShowEntry(0, kShowNone, kShowIndex, window);
        RepaintLists();
        if (CKvBaseEntryWnd* target = EntryWindowOr(window))
            target->Repaint(CKvBaseEntryWnd::kBothParts, true);
    }
    // 7. The results tree, and the index panel while it stands in for the tree.
    FillResultLists();
    // 8. The side tabs' own lists of the word; then the side tabs whose pages have something to
    // show come back: the words (the list follows every search), with a set open its
    // dictionaries, and the lists of the word that hold something. Hidden for good, they would
    // leave an empty band and no way back to those pages.
    FillSidePages(word ? std::u16string(word) : std::u16string());
    ShowSearchTabs();
    FollowSidePageOnView();
    OfferRelatedPage();
    return found;
}

void CPdkDoc::ShowSearchTabs()
{
    if (!m_parts)
        return;
    ShowResultTab(kEntriesGroupString, 0, 0);
    if (IsOpen())
        ShowResultTab(kDictionariesString, 0, 2);
    OfferSidePageTabs();
    for (CKvContainer* tab : {static_cast<CKvContainer*>(m_parts->entries),
             static_cast<CKvContainer*>(m_parts->dictsTab)}) {
        if (CKvContainer* bar = tab ? tab->GetParentComponent() : nullptr) {
            RelayoutSideTabs(tab);
            bar->Repaint(true, false);
            break;
        }
    }
}

void CPdkDoc::ShowEntry(EntryId id, INT flags, INT index, CKvBaseEntryWnd* window)
{
    CKvBaseEntryWnd* target = EntryWindowOr(window);
    const bool indexMode = m_parts && m_parts->indexMode;
    // 2. The pending entry and the second window.
    if ((flags & kShowRebuild) && !indexMode) {
        if (id && !IsSpecial(id)) {
            m_pendingEntry = id;
            if (m_secondWindow)
                ShowRelations(m_secondWindow, 0);
        } else if (id) {
            const EntryId current = GetOptions().context.currentEntry;
            const EntryId other = m_pendingEntry   ? m_pendingEntry
                : (current && !IsSpecial(current)) ? current
                                                   : 0;
            if (m_secondWindow) {
                if (other)
                    CKvKelvorDocument::ShowEntry(other, 0, kShowIndex, m_secondWindow);
                else
                    ClearEntryWindow(m_secondWindow);
            }
            flags &= ~kShowSound;
        }
    }
    // 1. The window shows the entry (nothing of it without a window).
    if (target) {
        if (id)
            CKvKelvorDocument::ShowEntry(id, flags & ~kShowSound, index, target);
        else
            ClearEntryWindow(target);
    }
    // 3-4. The results follow the step; with the relations shown as tabs, the section tabs above
    // the entry follow the shown entry's relations (else they stay hidden from the search on).
    if (id && DocUpdateResults(GetOptions(), unsigned(flags) & 7u, id)) {
        FillResultsTree();
        if (GetRelationsFlag())
            ShowSectionTabs();
    }
    UpdateNavigationButtons();
    // 5. The entry's sound.
    if (target && id && (flags & kShowSound) && (GetAutoOptions() & kAutoPlaySound))
        PlayEntrySound(target, -1, 0);
}

void CPdkDoc::ShowRelations(CKvBaseEntryWnd* window, EntryId id)
{
    if (!window)
        return;
    CKvKelvorDocument::ShowRelations(window, id);
}

std::unique_ptr<CKvBufferedImage> CPdkDoc::GetEntryImage(
    CKvBaseEntry* record, INT kind, const WCHAR* name, INT value)
{
    if (auto image = CKvKelvorDocument::GetEntryImage(record, kind, name, value))
        return image;
    if (kind != 1 || !name)
        return nullptr;
    const std::u16string_view wanted(name);
    for (const ButtonImage& part : kButtonImages) {
        if (wanted != part.name)
            continue;
        auto image = std::make_unique<CKvBufferedImage>(
            u"buttons", part.left, part.top, part.width, part.height);
        // The sheet's corner colour is the pictures' background: the entry's own shows there.
        image->SetTransparentFromPixel(0, 0);
        return image;
    }
    return nullptr;
}

// ---- CKvKelvorEntryListener ----

void CPdkDoc::OnLinkActivated(INT tagKind, INT textPosition, CKvBaseEntry* record)
{
    auto* entry = dynamic_cast<CKvPDKIEntry*>(record);
    const WCHAR* markup = entry ? entry->GetMarkup() : (record ? record->GetText() : nullptr);
    EntryTag tag;
    std::u16string tagText;
    if (markup) {
        const std::u16string_view text(markup);
        if (textPosition >= 0 && std::size_t(textPosition) < text.size()) {
            std::u16string_view rest = text.substr(std::size_t(textPosition));
            // The position names the tag, or the code (mark and letter) that carries it.
            if (rest.size() > 2 && rest[0] == kMarkupCode && rest[2] == kTagStart)
                rest.remove_prefix(2);
            if (rest.front() == kTagStart) {
                const std::size_t end = EntrReadTag(rest, tag);
                tagText.assign(rest.substr(0, std::min(end, rest.size())));
            } else {
                tagText.assign(1, rest.front());
            }
        }
    }
    CKvBaseEntryWnd* window = WindowOfRecord(record);
    switch (tagKind) {
    case kTagSound: {
        const char* number = EntrTagAttr(tag, "num");
        const INT sound = number ? std::atoi(number) : 0;
        const EntryId shown = window ? window->GetEntryIndex() : 0;
        m_requestedSound = INT(std::uint32_t(sound) | (shown & 0xFF000000u));
        // The sound of the entry the window shows.
        if (window && shown)
            PlayEntrySound(window, INT(shown), 0);
        break;
    }
    case kTagApplication:
        if (g_tagHandler)
            g_tagHandler(record, tagText.c_str());
        break;
    case kTagLink: {
        if (!window || window->IsDisabled())
            return;
        const EntryId target = DocResolveLinkTarget(tag, GetOptions().context);
        if (!target)
            return;
        if (record && record->GetMode() == kRecordInMiniWindow && g_mainWindowLink)
            g_mainWindowLink(target);
        else
            ShowEntry(target, 0, kShowIndex, GetDefaultEntryWindow());
        break;
    }
    default:
        break;
    }
}

CKvImage* CPdkDoc::GetItemImage(CKvBaseEntry* record, INT kind, const WCHAR* name, INT value)
{
    return GetEntryImage(record, kind, name, value).release();
}

HCURSOR CPdkDoc::GetItemCursor(INT flag)
{
    return flag == 0 ? LoadCursorW(nullptr, IDC_HAND) : nullptr;
}

void CPdkDoc::OnEntryNotice(INT)
{
}

// ---- Operations of the actions ----

void CPdkDoc::SetComponentVisibility(std::uint32_t flags)
{
    if (!m_parts)
        return;
    SetVisibleQuietly(m_parts->chngLng, (flags & kDisplayDirectionSwitch) != 0);
    const bool views = (flags & kDisplayViewSelectors) != 0;
    for (CKvContainer* part :
        {static_cast<CKvContainer*>(m_parts->view1), static_cast<CKvContainer*>(m_parts->view12),
            static_cast<CKvContainer*>(m_parts->view2), static_cast<CKvContainer*>(m_parts->view22),
            static_cast<CKvContainer*>(m_parts->view3), static_cast<CKvContainer*>(m_parts->view32),
            m_parts->viewSep, m_parts->viewSep2})
        SetVisibleQuietly(part, views);
}

void CPdkDoc::ShowCurrentEntry()
{
    const EntryId current = GetOptions().context.currentEntry;
    ShowEntry(IsSpecial(current) ? 0 : current, 0, -1, nullptr);
}

void CPdkDoc::ShowEntryIfListsIdle(EntryId id)
{
    if (!m_listsIdle)
        return;
    ShowEntry(id ? id : GetOptions().context.currentEntry, kShowSound, kShowIndex, nullptr);
}

void CPdkDoc::ClearEntryWindow(CKvBaseEntryWnd* window)
{
    if (!window)
        return;
    window->SetEntryIndex(0);
    window->SetEntryWord(u"");
    window->SetText(u"", false);
    window->DisplayEntry(0, kClearedView);
}

INT CPdkDoc::InsertResultItems(
    CKvTree* tree, KvTreeNode parent, const std::uint32_t* ids, std::size_t count, INT flags)
{
    WaitCursor wait;
    // One more place than the engine writes, so the list always ends.
    std::vector<std::uint32_t> list(kResultIds + 1, 0);
    std::vector<std::uint32_t> codes(kResultIds + 1, 0);
    std::size_t length = 0;
    if (ids) {
        const std::size_t limit = std::min(count, kResultIds);
        while (length < limit && ids[length])
            ++length;
        std::copy(ids, ids + length, list.begin());
    }
    std::unique_ptr<RedrawOff> redraw;
    if (tree) {
        redraw = std::make_unique<RedrawOff>(tree);
        if (flags & kInsertEmptyFirst)
            EmptyTree(tree);
    }
    DictContext& context = GetOptions().context;
    if (flags & kInsertCurrentHits) {
        if (context.hits) {
            const int copied
                = FtxCopyHits(context, nullptr, list.data(), codes.data(), kResultIds + 1);
            if (copied > 0) {
                length = std::min(std::size_t(copied), kResultIds);
                for (std::size_t i = 0; i < length; ++i)
                    codes[i] |= kHitFieldCode;
            }
        }
    }
    INT inserted = 0;
    KvTreeNode current = parent ? parent : kTreeNodeRoot;
    std::array<WCHAR, kListLineMax + 1> line {};
    for (std::size_t i = 0; i < length && list[i]; ++i) {
        if (codes[i] & kGroupCode) {
            if (tree)
                current = InsertChildTreeItem(
                    tree, parent ? parent : kTreeNodeRoot, INT(list[i]), kGroupItemValue);
            continue;
        }
        if (tree) {
            line[0] = 0;
            const std::uint32_t icon
                = EntrFormatListItem(context, list[i], line.data(), line.size());
            // The renderer draws the line's mark-up; the tooltip shows its text as it is, so the
            // item carries the plain line for it.
            auto data = std::make_unique<tree_data>(list[i], INT(icon));
            const std::u16string plain = PlainMarkupLine(line.data());
            data->Block().Set(plain.c_str(), (plain.size() + 1) * sizeof(char16_t));
            if (tree->InsertItem(current ? current : kTreeNodeRoot, kTreeNodeLast, line.data(),
                    data.release(), 0))
                ++inserted;
        }
        if (tree && tree == (m_parts ? m_parts->findTree : nullptr))
            m_shownResults.push_back(list[i]);
    }
    if (tree) {
        redraw.reset();
        tree->UpdateScrollRange();
        tree->Repaint(true, false);
    }
    return inserted;
}

void CPdkDoc::FillResultsTree()
{
    // While the grammar mode is on the tree shows the grammar list: the results show when it
    // ends. (A chapter chosen in the list is shown from inside the tree's own click, which must
    // not empty the tree under it.)
    if (!m_parts || !m_parts->findTree || m_grammarMode)
        return;
    FlagCleared idle(m_listsIdle);
    CKvTree* tree = m_parts->findTree;
    EmptyTree(tree);
    m_shownResults.clear();
    const std::vector<std::uint32_t>& results = GetOptions().context.results;
    KvTreeNode parent = kTreeNodeRoot;
    if (GetRelationsFlag()) {
        for (ResultsView& view : m_resultsView)
            view = ResultsView {};
        m_resultsView[0].kind = ResultsView::Ids;
        m_resultsView[0].ids = results;
        if (m_extraList)
            m_resultsView[kExtraListPosition].kind = ResultsView::Extra;
        // The side tabs' lists of the word stay their views while its results are redrawn.
        for (std::size_t position = 1; position < m_sidePageIds.size(); ++position) {
            if (!SidePageHasRows(INT(position)) || m_resultsView[position].kind != ResultsView::None)
                continue;
            m_resultsView[position].kind = ResultsView::Ids;
            m_resultsView[position].ids = m_sidePageIds[position];
        }
        m_groupCount = m_extraList ? 5 : 1;
    } else if (!results.empty()) {
        parent = InsertRootTreeItem(tree, kEntriesGroupString);
    }
    InsertResultItems(tree, parent, results.data(), results.size(), 0);
    // The tree shows the results: their tab is the pressed one (the grammar mode keeps its own).
    // An entry shown from the dictionaries' page refills the tree out of sight: that page's tab
    // stays pressed while its list is on view.
    if (!m_grammarMode && !DictionaryPageOnView())
        PressSideTab(kResultsSideTab);
}

void CPdkDoc::FillResultLists()
{
    FillResultsTree();
    if (!m_parts || !m_parts->indexMode)
        return;
    CKvAppSI* script = CKvAppSI::Get();
    FillIndexList(GetOptions().context.results,
        script ? dynamic_cast<CKvContainer*>(script->FindComponent(u"IndexList")) : nullptr);
}

void CPdkDoc::FillDictionaryTree()
{
    // The section tabs belong to a looked-up entry: the dictionaries' own entries have none (the
    // skin may start with them shown).
    HideResultTabs(1);
    DictContext& context = GetOptions().context;
    std::vector<std::uint32_t> ids;
    if (IsOpen())
        DictListSlotIds(context, ids);
    context.results = ids;
    if (m_parts && m_parts->findTree) {
        FlagCleared idle(m_listsIdle);
        m_shownResults.clear();
        InsertResultItems(
            m_parts->findTree, kTreeNodeRoot, ids.data(), ids.size(), kInsertEmptyFirst);
    }
    SelectResultInTree(false);
    if (!ids.empty())
        ShowEntry(ids.front(), kShowFound, kShowIndex, nullptr);
    if (GetRelationsFlag())
        ShowResultTab(kDictionariesString, 0, kDictionariesSideTab);
    // Pressed without its actions: they would list the dictionaries a second time.
    PressSideTab(kDictionariesSideTab);
    ShowSidePage(kDictionariesSideTab);
}

void CPdkDoc::SelectResultInTree(bool fire)
{
    if (!m_parts || !m_parts->findTree)
        return;
    CKvTree* tree = m_parts->findTree;
    KvTreeNode leaf = nullptr;
    {
        // Selected without showing it: the lists' own selection, which the tree's listeners
        // leave alone.
        FlagCleared idle(m_listsIdle);
        leaf = tree->SelectFirstLeaf(kTreeNodeRoot);
    }
    if (!leaf)
        return;
    tree->EnsureVisible(leaf);
    if (!fire) {
        return;
    }
    tree->SelectItem(leaf, false);
}

void CPdkDoc::HideResultTabs(INT group)
{
    if (!m_parts)
        return;
    if (group == 0) {
        RedrawOff redraw(TabBar(0));
        for (INT position = 0; position < kSideTabs; ++position)
            SetVisibleQuietly(ResultTab(0, position), false);
    } else if (group == 1) {
        CKvContainer* bar = TabBar(1);
        if (!bar)
            return;
        {
            RedrawOff redraw(bar);
            for (INT position = 0; position < kSectionTabs; ++position)
                SetVisibleQuietly(ResultTab(1, position), false);
        }
        SizeSectionBar(false);
        ShowSectionBand(false);
    }
}

void CPdkDoc::SizeSectionBar(bool tabsShown)
{
    // The section tabs' bar as wide as the side of the window and, with tabs, as high as the side
    // tabs' bar; folded to a strip without them.
    CKvContainer* bar = TabBar(1);
    if (!bar)
        return;
    INT height = kSectionBarHeight;
    if (CKvContainer* sideBar = TabBar(0)) {
        INT width = 0;
        INT sideHeight = 0;
        sideBar->GetSizeBXY(&width, &sideHeight);
        if (sideHeight > 0)
            height = sideHeight;
    }
    bar->SetSizeB(kSectionBarWidth, tabsShown ? height : kSectionBarFolded);
    bar->Relayout();
}

CKvContainer* CPdkDoc::TabBar(INT group) const
{
    const INT count = group == 0 ? kSideTabs : kSectionTabs;
    for (INT position = 0; position < count; ++position)
        if (CKvToggleButton* tab = ResultTab(group, position))
            return tab->GetParentComponent();
    return nullptr;
}

void CPdkDoc::OfferRelatedPage()
{
    // The find panel's "Related" page lists the shown entry's sections: without any (the
    // default relations options leave some kinds out, and a section may list nothing) it would
    // stand empty, so it is offered only with something to show, and a panel that showed it
    // turns back to the found page.
    CKvContainer* related = m_parts ? m_parts->relsTabBtn : nullptr;
    CKvTree* tree = m_parts ? m_parts->relsTree : nullptr;
    const bool shown = tree && tree->GetFirstChild(kTreeNodeRoot) != nullptr;
    if (!related || related->IsVisible(false) == shown)
        return;
    auto* relatedTab = dynamic_cast<CKvToggleButton*>(related);
    auto* foundTab = dynamic_cast<CKvToggleButton*>(m_parts->findTabBtn);
    if (!shown && relatedTab && relatedTab->IsSelected() && foundTab)
        foundTab->SetSelected(true, true); // its actions turn the panel to its page
    related->SetVisible(shown, false, false);
    if (CKvContainer* bar = related->GetParentComponent()) {
        bar->Relayout();
        bar->Repaint(true, false);
    }
}

void CPdkDoc::ShowSectionBand(bool shown)
{
    // The band is the section tabs' own container; it folds away (its layout gives the entry
    // the room) instead of standing empty above the entry.
    CKvContainer* band = TabBar(1);
    if (!band || band->IsVisible(false) == shown)
        return;
    band->SetVisible(shown, false, false);
    if (CKvContainer* parent = band->GetParentComponent()) {
        parent->Relayout();
        parent->Repaint(true, false);
    }
}

CKvToggleButton* CPdkDoc::ResultTab(INT group, INT position) const
{
    if (!m_parts)
        return nullptr;
    if (group == 0) {
        switch (position) {
        case 0:
            return m_parts->entries;
        case 1:
            return m_parts->ftxTab;
        case 2:
            return m_parts->dictsTab;
        case 3:
            return m_parts->misType;
        case 4:
            return m_parts->misIndex;
        case 5:
            return m_parts->gramTab;
        default:
            return nullptr;
        }
    }
    if (group == 1) {
        switch (position) {
        case 0:
            return m_parts->senseTab;
        case 1:
            return m_parts->derivTab;
        case 3:
            return m_parts->compTab;
        case 4:
            return m_parts->indexTab;
        default:
            return nullptr;
        }
    }
    return nullptr;
}

void CPdkDoc::PressSideTab(INT position)
{
    for (INT at = 0; at < kSideTabs; ++at) {
        CKvToggleButton* tab = ResultTab(0, at);
        if (!tab || tab->IsSelected() == (at == position))
            continue;
        kvactions::QuietScope quiet(tab, true);
        tab->SetSelected(at == position, true);
    }
}

void CPdkDoc::RelayoutSideTabs(CKvContainer* tab)
{
    auto* bar = dynamic_cast<CKvWndSimple*>(tab ? tab->GetParentComponent() : nullptr);
    if (!bar || !IsWindow(bar->GetSafeHwnd()))
        return;
    // Showing or hiding a tab already placed the bar's tabs; the panel that holds the bar is laid
    // out again only when the rows they fill ask for another height (or the bar itself came or
    // went), which leaves every pixel where it was and spares a layout of the side pages at each
    // lookup.
    RECT client {};
    GetClientRect(bar->GetSafeHwnd(), &client);
    const INT needed = NeededHeightOf(bar, client.right - client.left);
    if (needed == client.bottom - client.top)
        return;
    if (CKvContainer* holder = bar->GetParentComponent())
        holder->Relayout();
    bar->Relayout();
}

void CPdkDoc::ShowResultTab(INT stringNumber, INT group, INT position)
{
    CKvToggleButton* tab = ResultTab(group, position);
    if (!tab)
        return;
    std::array<WCHAR, kCaptionMax> caption {};
    GetLanguageString(stringNumber, GetCurrentLanguageTable(), caption.data(), kCaptionMax);
    // Without the string (no language pack) the tab keeps the caption it has.
    if (caption[0])
        tab->SetText(caption.data(), true);
    tab->SetVisible(true, false, false);
}

void CPdkDoc::UpdateNavigationButtons()
{
    if (!m_parts)
        return;
    DictContext& context = GetOptions().context;
    const bool back = IsOpen() && HistCommand(1, kHistCanGoBack, LookupHistory()) != 0;
    const bool forward = IsOpen() && HistCommand(1, kHistCanGoForward, LookupHistory()) != 0;
    const bool previous = IsOpen() && DocPosInfo(context, 2, 0) != 0;
    const bool next = IsOpen() && DocPosInfo(context, 4, 0) != 0;
    auto apply = [](CKvContainer* button, bool enabled) {
        if (!button || !button->IsDisabled() == enabled)
            return;
        button->SetEnabled(enabled);
        button->Repaint(true, true);
    };
    apply(m_parts->histPrev, back);
    apply(m_parts->histPrev2, back);
    apply(m_parts->histNext, forward);
    apply(m_parts->histNext2, forward);
    apply(m_parts->alphaPrev, previous);
    apply(m_parts->alphaPrev2, previous);
    apply(m_parts->alphaNext, next);
    apply(m_parts->alphaNext2, next);
}

INT CPdkDoc::FillNearList(CKvListExt* list, const WCHAR* prefix)
{
    if (!list)
        return 0;
    list->RemoveAllItems();
    if (!IsOpen() || !prefix || !*prefix)
        return 0;
    std::vector<std::uint32_t> ids;
    NearListByPrefix(GetOptions().context, prefix, ids);
    std::array<WCHAR, kListLineMax + 1> headword {};
    for (const std::uint32_t id : ids) {
        headword[0] = 0;
        GetHeadword(headword.data(), INT(headword.size()), INT(id));
        if (headword[0])
            list->AddItem(headword.data(), nullptr, true);
    }
    return list->GetModel() ? list->GetModel()->GetCount() : 0;
}

WCHAR* CPdkDoc::AnsiToWide(WCHAR* wide, const char* narrow, INT wideLength, UINT codePage)
{
    if (!wide || !narrow || wideLength < 1)
        return nullptr;
    const int written = MultiByteToWideChar(codePage, 0, narrow, -1, wide, wideLength);
    if (written <= 0)
        return nullptr;
    wide[wideLength - 1] = 0;
    return wide;
}

// ---- Private ----

void CPdkDoc::ClearListSelections()
{
    if (!m_parts)
        return;
    FlagCleared idle(m_listsIdle);
    for (CKvListExt* list : {m_parts->wordList, m_parts->wordList2}) {
        if (list)
            list->SetSelectedIndex(-1, false);
    }
}

EntryId CPdkDoc::TellListsWord(const std::u16string& word)
{
    const std::vector<std::uint32_t>& results = GetOptions().context.results;
    EntryId shown = results.empty() ? 0 : results.front();
    // A headword written exactly as typed goes first ("turkey" is not "Turkey").
    bool chosen = false;
    std::array<WCHAR, CKvBaseEntryWnd::kHeadwordCapacity> headword {};
    for (const std::uint32_t id : results) {
        if (!id || IsSpecial(id))
            continue;
        headword[0] = 0;
        GetHeadword(headword.data(), INT(headword.size()), INT(id));
        if (!word.empty() && word == headword.data()) {
            shown = id;
            chosen = true;
            break;
        }
    }
    if (!m_parts)
        return shown;
    FlagCleared idle(m_listsIdle);
    for (CKvListExt* list : {m_parts->wordList, m_parts->wordList2, m_translateList}) {
        CPdkWordListModel* model = TurnWordList(list);
        if (!model)
            continue;
        // The headword nearest to the word is shown when the search found it; otherwise the
        // first result, and the list goes to its row (or to the nearest one when it lists
        // another dictionary).
        INT count = 0;
        const INT nearest = word.empty() ? -1 : model->FindItem(0, word.c_str(), true, &count);
        const EntryId nearestEntry = nearest >= 0 ? model->EntryOfRow(nearest) : 0;
        if (!chosen && nearestEntry
            && std::find(results.begin(), results.end(), nearestEntry) != results.end())
            shown = nearestEntry;
        chosen = true;
        // Its own selection event reaches the document while the lists are not idle: ignored.
        if ((!shown || CPdkWordListModel::SelectEntryRow(list, shown) < 0)
            && CPdkWordListModel::SelectRowCentred(list, nearest) < 0)
            list->SetSelectedIndex(-1, false);
        list->Repaint(true, false);
    }
    return shown;
}

CPdkWordListModel* CPdkDoc::TurnWordList(CKvListExt* list)
{
    auto* model = list ? dynamic_cast<CPdkWordListModel*>(list->GetModel()) : nullptr;
    if (!model)
        return nullptr;
    model->SetDirection(GetOptions().context.direction);
    // The list's length follows the set and the direction.
    list->UpdateScrollRanges();
    return model;
}

void CPdkDoc::TellListsEntry(EntryId entry)
{
    if (!m_parts)
        return;
    FlagCleared idle(m_listsIdle);
    for (CKvListExt* list : {m_parts->wordList, m_parts->wordList2, m_translateList}) {
        if (!TurnWordList(list))
            continue;
        if (CPdkWordListModel::SelectEntryRow(list, entry) < 0)
            list->SetSelectedIndex(-1, false);
        list->Repaint(true, false);
    }
}

void CPdkDoc::RepaintLists()
{
    if (!m_parts)
        return;
    for (CKvListExt* list : {m_parts->wordList, m_parts->wordList2}) {
        if (list)
            list->Repaint(true, true);
    }
}

CKvBaseEntryWnd* CPdkDoc::EntryWindowOr(CKvBaseEntryWnd* window) const
{
    return window ? window : GetDefaultEntryWindow();
}

void CPdkDoc::EmptyTree(CKvTree* tree)
{
    if (!tree)
        return;
    FlagCleared idle(m_listsIdle);
    tree->RemoveAllItems(true);
}
