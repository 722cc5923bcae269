#pragma once
// The document of the main program: the dictionary document of the product family tied to the
// main frame's parts. After every search it fills the word lists and the results tree, shows the
// entry found, keeps the window title and the panels that depend on the active dictionary, and
// answers the entry records (links, icons and cursors) as their entry listener. There is one; the
// application makes it at start and it becomes the current application document.

#include "app/document/KelvorDocument.h"
#include "engine/dict/HistoryRing.h"
#include "entryview/document/CKvKelvorEntryListener.h"
#include "toolkit/models/KvTreeNode.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct FtxHit;
struct ResultList;

class CKvComboBox;
class CKvContainer;
class CKvImage;
class CKvListExt;
class CPdkWordListModel;
class CKvTree;
class CKvToggleButton;
struct PdkMainParts;

class CPdkDoc : public CKvKelvorDocument, public CKvKelvorEntryListener {
public:
    // The title every set's name is followed by.
    static constexpr char16_t kTitleSuffix[] = u" - Kelvor Pandrik 5";
    // Find mask bit added when a set opens.
    static constexpr std::uint32_t kFindMaskOpened = 64;
    // Room for entry ids of one result insertion (the engine's result limit).
    static constexpr std::size_t kResultIds = 20000;
    // Longest list line of a result item, in characters.
    static constexpr INT kListLineMax = 128;
    // Flags of InsertResultItems.
    static constexpr INT kInsertCurrentHits = 1;
    static constexpr INT kInsertEmptyFirst = 2;
    // A hit code with this bit names a group (its id is a language string number).
    static constexpr std::uint32_t kGroupCode = 0x4000;
    // The value of a group item of the results tree.
    static constexpr INT kGroupItemValue = 3;
    // Language strings of the results tree's groups and of the dictionaries tab.
    static constexpr INT kDictionariesString = 61406;
    // Show flags of ShowEntry.
    static constexpr INT kShowRebuild = 1;
    static constexpr INT kShowHistory = 2;
    static constexpr INT kShowRemember = 4;
    static constexpr INT kShowSound = 8;
    static constexpr INT kShowFound = 15;
    static constexpr INT kShowNone = 5;
    static constexpr INT kShowIndex = 30;
    // Bit of an entry id that marks a special entry.
    static constexpr EntryId kSpecialEntry = 0x800000;
    // The engine's position query that turns the lookup direction round.
    static constexpr int kPosFlipDirection = 35;
    // The side tabs' positions and the section tabs' kinds.
    static constexpr INT kSideTabs = 7;
    static constexpr INT kSectionTabs = 5;
    // The size values of the section tabs' bar: its width, its height with tabs when the side
    // tabs' bar gives none, and its height folded.
    static constexpr INT kSectionBarWidth = 190;
    static constexpr INT kSectionBarHeight = 27;
    static constexpr INT kSectionBarFolded = 6;
    // The side tabs of the results and of the set's dictionaries.
    static constexpr INT kResultsSideTab = 0;
    static constexpr INT kDictionariesSideTab = 2;
    static constexpr INT kFullTextSideTab = 1;
    // Entries of the results-view record: an id list, none, or the extra list.
    static constexpr INT kExtraListPosition = 5;
    // Images of kind 1: the parts of the skin image "buttons".
    struct ButtonImage {
        const char16_t* name;
        INT left;
        INT top;
        INT width;
        INT height;
    };
    static constexpr std::array<ButtonImage, 5> kButtonImages {{
        {u"morf", 425, 48, 12, 14},
        {u"pron", 425, 181, 18, 19},
        {u"pro2", 425, 202, 20, 19},
        {u"diam1", 398, 17, 11, 11},
        {u"diam2", 408, 17, 11, 11},
    }};

    // Becomes the current application document and the entry records' listener.
    CPdkDoc();
    ~CPdkDoc() override;
    CPdkDoc(const CPdkDoc&) = delete;
    CPdkDoc& operator=(const CPdkDoc&) = delete;

    // The program's document, nullptr while there is none.
    static CPdkDoc* GetCurrentPdkDoc();

    // ---- Overrides of the dictionary documents ----
    void CloseDocument() override;
    // The given window's selection, else the default entry window's.
    void Copy(CKvBaseEntryWnd* window) override;
    void Paste() override;
    void AlphaPrev(CKvBaseEntryWnd* window) override;
    void AlphaNext(CKvBaseEntryWnd* window) override;
    // Nothing while the lists are being refilled (their selection events come back here);
    // otherwise the dictionary document's.
    void DrawEntry(
        EntryId id, CKvBaseEntryWnd* window, INT view, bool addHistory, bool noPlay) override;
    // A word of an entry or of another program: FindWord with the word and the mode.
    INT LookupWord(const WCHAR* word, INT hitKind, INT addToHistory, INT show, INT reserved,
        INT mode, INT reservedSecond, INT reservedThird) override;
    // The skin's lookup: FindWord with the word and the homograph number as its mode, shown in
    // the output component when that is an entry window (else the default entry window); a word
    // list given beside the program's own follows the word as they do.
    INT TranslateWord(const WCHAR* word, CKvContainer* list, CKvContainer* output, INT fromDict,
        INT toDict, INT indexToShow, INT langId, INT homograph) override;
    // Remembers the parts (PdkMainPartsBlock()), finds the user folder, loads the options and
    // fills the search combo boxes' histories of the active set. Returns 1.
    INT LoadOptions(INT loadOptions, INT loadSettings, INT reserved, INT reservedSecond) override;
    // The lists cleared, the set opened, the title and the find masks set, the panels shown as
    // the dictionary wants them, the dictionary tree refilled, the user folder made.
    bool OpenDocument() override;
    void HistoryPrev(CKvBaseEntryWnd* window) override;
    void HistoryNext(CKvBaseEntryWnd* window) override;
    // The search: lists and trees emptied, the word looked up, the lists told, the entry found
    // shown (or none), the results tree refilled. Returns the base lookup's result.
    INT FindWord(const WCHAR* word, INT mode, INT position, INT reserved) override;
    void ShowEntry(EntryId id, INT flags, INT index, CKvBaseEntryWnd* window) override;
    void ShowRelations(CKvBaseEntryWnd* window, EntryId id) override;
    // The base's pictures, then kind 1: the parts of "buttons" by name.
    std::unique_ptr<CKvBufferedImage> GetEntryImage(
        CKvBaseEntry* record, INT kind, const WCHAR* name, INT value) override;

    // ---- CKvKelvorEntryListener ----
    // 21 plays the tag's sound, 22 goes to the application's handler, 23 follows the link.
    void OnLinkActivated(INT tagKind, INT textPosition, CKvBaseEntry* record) override;
    CKvImage* GetItemImage(CKvBaseEntry* record, INT kind, const WCHAR* name, INT value) override;
    // The hand cursor for flag 0, else none.
    HCURSOR GetItemCursor(INT flag) override;
    void OnEntryNotice(INT value) override;

    // ---- Operations of the application's actions ----
    // FindWord shown in a given window (nullptr: the default entry window).
    INT FindWordIn(const WCHAR* word, INT mode, CKvBaseEntryWnd* window);
    // The panels that follow the active dictionary's display flags: "ChngLng" by bit 0, the view
    // selectors and their separators by bit 10.
    void SetComponentVisibility(std::uint32_t flags);
    // ShowEntry of the current entry (0 for a special one), flags 0.
    void ShowCurrentEntry();
    // ShowEntry (flags 8, index 30) of the id, or of the current entry for 0, when the lists are
    // idle; nothing while they are being refilled.
    void ShowEntryIfListsIdle(EntryId id);
    // No entry, an empty headword and text, view 3 redisplayed.
    void ClearEntryWindow(CKvBaseEntryWnd* window);
    // Inserts result entries as tree items under parent (flag 1: the current hits, flag 2: the
    // tree emptied first). `ids` is read up to its first 0 within `count` ids (all of them when
    // count is -1 and the list is terminated). Returns the number of items inserted.
    INT InsertResultItems(
        CKvTree* tree, KvTreeNode parent, const std::uint32_t* ids, std::size_t count, INT flags);
    void FillResultsTree();
    // The results tree, and the index panel while it stands in for the tree (the index mode).
    void FillResultLists();
    // Draws the word lists again (their rows are asked of the engine as they are drawn).
    void RepaintLists();
    void FillDictionaryTree();
    // Selects the results tree's first leaf, scrolls it into view, and fires the selection when
    // asked.
    void SelectResultInTree(bool fire);
    void HideResultTabs(INT group);
    void ShowResultTab(INT stringNumber, INT group, INT position);
    void ShowTabResults(INT group, INT position);
    void UpdateNavigationButtons();
    // The list filled with the headwords nearest to the prefix; returns the number of rows.
    INT FillNearList(CKvListExt* list, const WCHAR* prefix);
    // The conversion from the code page; nullptr when a pointer is nullptr or it fails.
    static WCHAR* AnsiToWide(WCHAR* wide, const char* narrow, INT wideLength, UINT codePage);

    // ---- Outlines, the index panel, advanced search, result tabs, language, relations,
    // morphology, help contents, dictionary sets and the user lists ----
    // Flags of InsertOutlineItems: records of every kind, and levels 0 and 1 as well.
    static constexpr INT kOutlineEveryKind = 0x10;
    static constexpr INT kOutlineEveryLevel = 0x20;
    // A record's code: its kind in the low byte, its level from bit 8, and the request to show
    // it expanded.
    static constexpr std::uint16_t kOutlineExpand = 0x2000;
    // Deeper records are placed at this level.
    static constexpr INT kOutlineDeepest = 7;
    // At most this many items asking to be expanded are expanded; the rest stay collapsed.
    static constexpr std::size_t kOutlineExpandMax = 32;

    // Inserts the records of `list` into the tree as an outline (a tree with a window is
    // emptied first): without kOutlineEveryKind only records of `kind`, without
    // kOutlineEveryLevel only levels 2 and deeper. A record goes under the last record inserted
    // at a shallower level (the root when there is none). Returns the number of records taken.
    INT InsertOutlineItems(CKvTree* tree, const ResultList& list, INT flags, INT kind);
    // The current language pack's help contents as an outline in the tree; the number of lines.
    INT FillHelpContents(CKvTree* tree);
    // A record's text as an outline line in entry mark-up: a "^" not preceded by "\\" starts
    // the marked part, which runs to the end; "\\^" is the character itself.
    static std::u16string OutlineLine(std::u16string_view text);
    // The check-box rows of the index panel, one per entry of `ids` (read up to its first 0),
    // made from the template "IndexItem" as needed and kept; rows beyond the list are hidden and
    // the first row is checked. 0 (the panel unchanged) without "IndexItem" or a panel.
    INT FillIndexList(const std::vector<std::uint32_t>& ids, CKvContainer* panel);
    static constexpr std::size_t kIndexLineMax = 256;
    // Searches by mode: 0 full text (the word as the query, the two filters as the part and
    // style restrictions; the results are the entries that hold hits, in whichever field),
    // 1 wildcard, 2 anagram; the results fill the lists and the results tree, and the first is
    // shown. Returns the number of results; 0 for another mode.
    INT AdvancedSearch(
        const WCHAR* word, INT mode, const WCHAR* partFilter, const WCHAR* styleFilter);
    // Every entry with a hit, once, in the hits' order, at most kResultIds.
    static std::vector<std::uint32_t> EntriesOfHits(const FtxHit* hits);
    // The section tabs of the current entry's relation kinds, captioned and shown.
    void FillResultTabs();
    // After a shown entry's relations were rebuilt: its section tabs, the first one selected
    // and its relations in the relations tree.
    void ShowSectionTabs();
    // Shows or folds away the band that holds the section tabs.
    void ShowSectionBand(bool shown);
    // The direction switched; results of both directions are kept and the trees refilled,
    // otherwise the last word is looked up again in the new direction.
    void ChangeLanguage();
    // Stores the relations mask; when it changed, the trees and tabs follow.
    void ApplyRelationsOptions(std::uint32_t mask);
    // Whether the morphology knows the word (engine text of the UTF-16 word; nullptr or empty:
    // the current entry's headword). Returns the number of lemma candidates.
    INT ShowMorphology(const WCHAR* word, bool otherDirection = false);
    // Makes set `set` the current one: the main search history is saved under "Hist" of the
    // old set and the new set's loaded into both search combo boxes; the set is opened. False
    // for a set that does not exist (nothing changes).
    bool SelectDictionarySet(INT set);
    // The user lists: kind '+' (user dictionary) or '#' (user themes).
    // Every live item of the kind's user dictionaries into the list (headwords of at most 128
    // characters, each row's data the item's id); the number of rows.
    INT FillUserList(CKvListExt* list, char kind);
    // A new item of the kind, added to the list with `text` and selected; 0 when none can be
    // made.
    EntryId AddUserListItem(CKvListExt* list, char kind, const WCHAR* text);
    bool SetUserItemText(EntryId id, const WCHAR* headword, const char* letters,
        const std::u16string& fieldTexts, const std::u16string& lines);
    // The item's headword; empty for an id that names none.
    std::u16string GetUserItemFields(EntryId id);
    // The item's field letters, field texts (one per letter, each ended by a zero) and extra texts
    // as lines, as the item editor shows them; false for an id that names no item.
    bool GetUserItemTexts(
        EntryId id, std::string* letters, std::u16string* fieldTexts, std::u16string* lines);
    // Marks the item of list row `row` deleted and removes the row.
    bool DeleteUserListItem(CKvListExt* list, INT row);
    // Saves the user dictionaries of the kind (the user folder made when missing); false when
    // one could not be saved.
    bool SaveUserTheme(char kind);
    // The entry ids shown by the index panel's rows, in row order.
    const std::vector<std::uint32_t>& GetIndexEntries() const { return m_indexEntries; }
    // The section tab kinds of the current options (ended by 0) and the kind shown last.
    const std::array<int, kSectionTabs + 1>& GetSectionKinds() const { return m_sectionKinds; }
    INT GetLastSectionKind() const { return m_lastSectionKind; }
    // The section tab position (group 1) that shows a section kind; -1 for a kind no tab shows.
    static INT SectionTabPosition(int kind);
    // The number of records the section at `index` of the section kinds would show (0 past the
    // kinds).
    INT SectionTabItemCount(std::size_t index);
    bool HasExtraList() const { return m_extraList; }
    void SetExtraList(bool on) { m_extraList = on; }
    // The grammar mode: the results tree shows the grammar list (the entries of the set's
    // flagged dictionary, the grammar's chapters, as an outline) instead of the search results.
    // Switching on fills it and selects "GramTab"; switching off refills the results and selects
    // "Entries". Returns the mode before.
    bool SetGrammarMode(bool on);
    bool IsGrammarMode() const { return m_grammarMode; }
    // Refills the grammar list while the grammar mode is on (after a set or language change).
    void RefreshGrammarList();

    // ---- The side pages: what each side tab holds for the word looked up last ----
    // The full-text, similar-words and index lists of the word (empty without a word or a set)
    // become those tabs' results views and fill the tabs' own pages when the skin has them.
    void FillSidePages(const std::u16string& word);
    // Shows the side tabs whose lists hold something, captioned.
    void OfferSidePageTabs();
    // The ids the side tab's list holds (empty for a tab without a list of its own); the
    // full-text list is worked out first when it waits to be.
    const std::vector<std::uint32_t>& GetSidePageIds(INT position);
    // Whether the full-text list of the word waits to be worked out (its tab is offered; the
    // list is made when the tab is shown).
    bool IsFullTextPagePending() const { return m_fullTextPending; }
    // Turns the skin's side pages to the page of the tab's list; the word list stands for the
    // results, and for the dictionaries when the skin has no page of their own (the results tree
    // lists them), so the page never keeps another tab's list beside their pressed tab. Nothing
    // for another tab without a page.
    void ShowSidePage(INT position);
    // A row chosen in a side page's list shows its entry.
    void ShowSidePageRow(CKvListExt* list, INT index);
    // The find panel's "Related" tab shown only while the relations tree lists something.
    void OfferRelatedPage();

    // The tab of a group and position (nullptr for a position without a tab or a missing tab).
    CKvToggleButton* ResultTab(INT group, INT position) const;
    // The bar that holds a group's tabs: the container of its first tab there is.
    CKvContainer* TabBar(INT group) const;
    // The size values of the section tabs' bar, with its tabs shown or none.
    void SizeSectionBar(bool tabsShown);
    // The side tab of the position drawn pressed and the others released, without their actions:
    // the pressed tab names what the results tree shows (-1: none pressed).
    void PressSideTab(INT position);
    // After a lookup: a side page on view whose tab is still offered stays, its tab pressed and
    // its list in the results tree; any other gives way to the word list under the results tab,
    // so the side pages never keep a list whose tab is not the pressed one.
    void FollowSidePageOnView();
    // Whether the side pages show the dictionaries' own list (its tab, not the results tab,
    // is then the pressed one).
    bool DictionaryPageOnView() const;
    PdkMainParts* GetParts() const { return m_parts; }
    bool AreListsIdle() const { return m_listsIdle; }
    EntryId GetPendingEntry() const { return m_pendingEntry; }
    CKvBaseEntryWnd* GetSecondEntryWindow() const { return m_secondWindow; }
    void SetSecondEntryWindow(CKvBaseEntryWnd* window) { m_secondWindow = window; }
    const std::u16string& GetUserFolder() const { return m_userFolder; }
    const std::u16string& GetTitle() const { return m_title; }
    bool LastSearchFound() const { return m_lastFound; }
    // The ids the results tree shows (group items left out), in order.
    const std::vector<std::uint32_t>& GetShownResults() const { return m_shownResults; }
    // The sound id OnLinkActivated asked for last (0 before any).
    INT GetRequestedSound() const { return m_requestedSound; }

    // The handler of tag kind 22 (the application's); none by default.
    using TagHandler = void (*)(CKvBaseEntry* record, const WCHAR* tagText);
    static void SetTagHandler(TagHandler handler);
    // How a link shown in the mini window reaches the main window (the application's); none by
    // default, and the link is then shown in the default entry window.
    using MainWindowLink = void (*)(EntryId target);
    static void SetMainWindowLink(MainWindowLink handler);

private:
    // The ring of looked-up entries the back and forward steps walk.
    HistoryRing& LookupHistory();
    // One step back or forward (the ring command) in the looked-up entries.
    void StepHistory(int command, CKvBaseEntryWnd* window);
    // Turns the word lists to the current direction and selects the entry's row.
    void TellListsEntry(EntryId entry);
    // Turns one word list to the current direction: its model, or nullptr for another list.
    CPdkWordListModel* TurnWordList(CKvListExt* list);
    // Clears both lists' selection without their events.
    void ClearListSelections();
    // The start of every search: the lists' selections cleared, the tabs hidden, the trees
    // emptied, the last search forgotten. While the grammar mode is on the results tree keeps
    // the grammar list, which the search's results do not replace.
    void StartSearch();
    // Tells both result lists the new word: each selects and shows the row of the entry to show
    // (the nearest headword's when the search found it, else the first result's), which it
    // returns (0 without results).
    EntryId TellListsWord(const std::u16string& word);
    // Shows the side tabs whose pages have something after a search.
    void ShowSearchTabs();
    // Lays out again the side tabs' bar that holds the tab, and first the panel that holds the bar:
    // the shown tabs may fill other rows, and the bar's strip takes their height.
    void RelayoutSideTabs(CKvContainer* tab);
    // The default entry window of the parts (or the one set before).
    CKvBaseEntryWnd* EntryWindowOr(CKvBaseEntryWnd* window) const;
    bool IsSpecial(EntryId id) const { return (id & kSpecialEntry) != 0; }
    void EmptyTree(CKvTree* tree);

    struct ResultsView {
        enum Kind : BYTE { None, Ids, Extra };
        Kind kind = None;
        std::vector<std::uint32_t> ids;
    };

    PdkMainParts* m_parts = nullptr; // borrowed
    CKvListExt* m_translateList = nullptr; // the skin lookup's own list while it runs; borrowed
    CKvBaseEntryWnd* m_secondWindow = nullptr; // borrowed
    bool m_listsIdle = true;
    bool m_extraList = false;
    bool m_grammarMode = false;
    bool m_lastFound = false;
    EntryId m_pendingEntry = 0;
    std::array<ResultsView, kSideTabs> m_resultsView {};
    INT m_groupCount = 0;
    std::array<int, kSectionTabs + 1> m_sectionKinds {};
    INT m_lastSectionKind = 0;
    std::u16string m_userFolder;
    std::u16string m_title;
    std::vector<std::uint32_t> m_shownResults;
    INT m_requestedSound = 0;
    std::vector<std::uint32_t> m_indexEntries;
    std::array<std::vector<std::uint32_t>, kSideTabs> m_sidePageIds {};
    void FillSidePageList(INT position);
    // The dictionaries' page: the active set's dictionaries (their own entries), listed when
    // the page is shown.
    std::vector<std::uint32_t> m_dictionaryPageIds;
    void FillDictionaryPage();
    // Fills a side list with a row for each id: its headword, or its dictionary's title
    // (`titles`) without mark-up.
    void RefillSideList(CKvListExt& list, const std::vector<std::uint32_t>& ids, bool titles);
    // The full-text page's search of the word, run at lookup only as far as telling whether it
    // has hits; the list of its entries is worked out when the page or its tab is shown.
    DictContext m_fullTextPage;
    bool m_fullTextPending = false;
    void CompleteFullTextPage();
    bool SidePageHasRows(INT position) const;

    // ---- The vocabulary teacher (PdkTeacher.cpp) ----
    // A run steps through the words of the chosen lessons (the user's own entry lists), shown in
    // the default entry window of the main frame: on the step timer (a teacher run) or on the
    // user's answers (an examination, the translation hidden until answered).
public:
    static constexpr UINT_PTR kTeachTimerId = 1001;
    // The one-shot timer that ends the showing of a hidden answer after a wrong one.
    static constexpr UINT_PTR kExamPauseTimerId = 1002;
    static constexpr UINT kExamPauseMs = 3000;
    static constexpr UINT kTeachIntervalDefault = 2400;
    static constexpr INT kTeachModeRun = 1067;
    static constexpr INT kTeachModeExam = 1068;
    // Run state bits.
    static constexpr BYTE kTeachPrepared = 0x01;
    static constexpr BYTE kTeachTimerRuns = 0x02;
    static constexpr BYTE kTeachFirstStep = 0x10;
    static constexpr BYTE kTeachPaused = 0x20;
    static constexpr BYTE kTeachReset = kTeachPrepared | kTeachFirstStep;
    // Option bits ("OptTeac" over "RCA"): random order, each word removed once shown, automatic.
    static constexpr std::uint32_t kTeachRandom = 1;
    static constexpr std::uint32_t kTeachRemoveShown = 2;
    static constexpr std::uint32_t kTeachAutomatic = 4;
    // The most items a step counts, and the lesson list's ids with its closing 0.
    static constexpr INT kTeachStepItemsMax = 32;
    static constexpr std::size_t kLessonIdsMax = 10;
    // A lesson's icon: a folder with deeper lessons after it, else a leaf.
    static constexpr INT kLessonIconFolder = 1;
    static constexpr INT kLessonIconLeaf = 3;

    struct TeacherState {
        BYTE state = 0;
        INT mode = 0;
        UINT interval = kTeachIntervalDefault;
        INT right = 0;
        INT wrong = 0;
        std::uint32_t options = 0;
        std::uint32_t currentLesson = 0;
        INT runCounter = 0;
        // The chosen lessons, ended by 0.
        std::array<std::uint32_t, kLessonIdsMax + 1> chosen {};
        // The lessons listed last (names and ids) and the run's words.
        std::vector<std::uint32_t> lessonIds;
        std::vector<std::u16string> lessonNames;
        std::vector<std::uint16_t> lessonFlags;
        std::vector<std::uint32_t> wordIds;
        std::vector<std::u16string> wordTexts;
        // The word the last step showed (0: none).
        EntryId shownWord = 0;
        bool answerHidden = false;
        bool examPausePending = false;
        // Times "TRES" was shown (for whoever watches the run).
        INT resultsShown = 0;
    };

    // The timer procedure of both teacher timers.
    static void TeachTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
    void TeachStart();
    void TeachTogglePause();
    void TeachStep();
    void TeachShowResults();
    void TeachEnd();
    void ExamToggleAnswer();
    // A right answer: counted, the answer hidden again, the next step.
    void ExamRight();
    void ExamWrong();
    void ExamCheckAnswer(const WCHAR* answer);
    // The lessons of the active set into the tree; the chosen ones selected.
    void FillTeacherTree(CKvTree* tree);
    // The words of the run into the tree (the tree emptied first).
    void FillTeacherWords(CKvTree* tree);
    // Ends the pending showing of an answer without its step (the run is ejected or closed).
    void CancelExamPause();
    // The tree the teacher works in: the one set, else the skin's "TeachTree".
    CKvTree* GetTeacherTree();
    void SetTeacherTree(CKvTree* tree) { m_teacherTree = tree; }
    TeacherState& Teacher() { return m_teacher; }
    const TeacherState& Teacher() const { return m_teacher; }
    bool IsExamPausePending() const { return m_teacher.examPausePending; }
    // With the answer hidden, the teacher's word shows its heading alone.
    INT GetEntryText(WCHAR* buffer, INT size, EntryId id, INT width, INT flags) override;

private:
    // The main frame's window, which carries the teacher's timers.
    HWND TeacherTimerWindow() const;
    void RedisplayDefaultWindow();

    TeacherState m_teacher;
    CKvTree* m_teacherTree = nullptr; // borrowed
};
