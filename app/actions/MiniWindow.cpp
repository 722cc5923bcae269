/*
 * Moves the user between the main frame and a small window, and pops up a view of one entry beside
 * the mouse pointer. The functions share one installed record, which caches the frames and
 * controls after their first lookup. A switch closes the dropped lists, carries the search history
 * across, swaps the visible frame and then shows the current entry in the entry window that takes
 * over. The quick view fills its entry window while hidden, chooses its size from the text and
 * fits itself on the monitor before it appears. Window places go to the settings as text and are
 * checked again when read back.
 */
#include "app/actions/MiniWindow.h"

#include "app/actions/DictionaryList.h"
#include "app/actions/PanelSupport.h"
#include "app/actions/ViewOptions.h"
#include "app/document/Histories.h"
#include "app/document/MainParts.h"
#include "app/document/PdkDoc.h"
#include "engine/doc/SettingsTable.h"
#include "entryview/window/CKvBaseEntryWnd.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/win/WinUser.h"
#include "skin/actions/KvActionFrame.h"
#include "toolkit/controls/CKvBaseEdit.h"
#include "toolkit/lists/CKvComboBox.h"
#include "toolkit/windows/CKvFrame.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace pdkactions {
namespace {

using namespace kvactions;
using pdkpanels::ByName;

// The quick view's sizes.
constexpr INT kQuickLineUnits = 50;
constexpr INT kQuickUnit = 12;
// Low and High are the thresholds, Min and Max the values put in their place, so the result jumps
// at the limits: a computed width of 170 becomes 200, while 180 stays 180.
constexpr INT kQuickWidthLow = 175;
constexpr INT kQuickWidthHigh = 350;
constexpr INT kQuickWidthMin = 200;
constexpr INT kQuickWidthMax = 380;
constexpr INT kQuickHeightLow = 100;
constexpr INT kQuickHeightHigh = 300;
constexpr INT kQuickHeightMin = 150;
constexpr INT kQuickHeightMax = 350;

// Borrowed, not owned: the record has to outlive its installation. It is null until one is
// installed, so the functions test it before use.
PdkMiniWindowState* g_state = nullptr;

CPdkDoc* Doc()
{
    return CPdkDoc::GetCurrentPdkDoc();
}

// The main object's frame, else the bound main frame.
CKvFrame* MainFrame()
{
    // A main object that is not a frame makes the cast null, and the bound parts are asked
    // instead. The result can still be null, which callers must test.
    CKvAppSI* script = CKvAppSI::Get();
    if (auto* main = script ? dynamic_cast<CKvFrame*>(script->GetMainObject()) : nullptr)
        return main;
    PdkMainParts* parts = PdkMainPartsBlock();
    return parts ? parts->mainFrame : nullptr;
}

// One decimal number (an optional '-' and digits) at `at`, which moves past it.
bool ReadNumber(const char*& at, const char* end, long& value)
{
    // from_chars does not skip blanks, so they are skipped here, in front of a number. Blanks
    // behind one stay: "10, 20" is accepted by StoredWindowRect, "10 ,20" fails at its comma test.
    while (at != end && (*at == ' ' || *at == '\t'))
        ++at;
    // A value too large for long is reported as an error too, so it is refused instead of being
    // cut.
    const auto [last, error] = std::from_chars(at, end, value);
    if (error != std::errc {} || last == at)
        return false;
    at = last;
    return true;
}

} // namespace

POINT KeptOnMonitor(POINT corner, SIZE size)
{
    // GetMonitorInfoW fails unless cbSize is filled in first.
    MONITORINFO info {};
    info.cbSize = sizeof info;
    // The size counts as at least 1 by 1, so that the monitor search gets a rectangle that is not
    // empty.
    const RECT at {corner.x, corner.y, corner.x + std::max<LONG>(1, size.cx),
        corner.y + std::max<LONG>(1, size.cy)};
    if (!GetMonitorInfoW(MonitorFromRect(&at, MONITOR_DEFAULTTONEAREST), &info))
        return corner;
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires. On a work area from 0 to 1920, a width of 350 moves x from 1800 to 1570; a width
    // of 2000 gives the limits 0 and 0, so the frame starts at the left edge and runs over the
    // right one.
    const RECT& work = info.rcWork;
    return POINT {std::clamp<LONG>(corner.x, work.left, std::max<LONG>(work.left, work.right - size.cx)),
        std::clamp<LONG>(corner.y, work.top, std::max<LONG>(work.top, work.bottom - size.cy))};
}

void ClosePopupLists()
{
    CloseDictionaryList();
    // The appendix list only when it was built: closing it must not build it.
    if (auto* appendices = ByName<CKvFrame>(u"AppeListFrame"))
        appendices->SetVisible(false, false, true);
    for (const WCHAR* name : {u"Dicts", u"EasyDicts", u"Appe", u"EasyAppe"})
        pdkpanels::SetSelectedQuietly(ByName<CKvContainer>(name), false);
}

void SetMiniWindowRecord(PdkMiniWindowState* state)
{
    g_state = state;
}

PdkMiniWindowState* MiniWindowRecord()
{
    return g_state;
}

bool IsMiniWindowActive()
{
    return g_state && g_state->mini;
}

// Reads the text strictly from left to right and gives up at the first thing out of form, so that
// RestoreFrameRect centres the frame instead of using half a rectangle.
std::optional<RECT> StoredWindowRect(const char* text)
{
    if (!text || !*text)
        return std::nullopt;
    const char* at = text;
    const char* end = text + std::strlen(text);
    long values[4] {};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (at == end || *at != ',')
                return std::nullopt;
            ++at;
        }
        if (!ReadNumber(at, end, values[i]))
            return std::nullopt;
    }
    // Everything must be used up by now; even a trailing blank makes the text unusable.
    if (at != end)
        return std::nullopt;
    // The range is tested while the values are still long, before the conversion to LONG, which
    // may be narrower.
    for (const long value : values)
        if (value < 0 || value > kStoredRectMax)
            return std::nullopt;
    const RECT rect {LONG(values[0]), LONG(values[1]), LONG(values[2]), LONG(values[3])};
    if (rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top
        || rect.right > kStoredRectMax || rect.bottom > kStoredRectMax)
        return std::nullopt;
    // For a rectangle narrower or lower than the corner square, the corner shrinks to the
    // rectangle itself.
    const RECT corner {rect.left, rect.top, std::min(rect.right, rect.left + kVisibleCorner),
        std::min(rect.bottom, rect.top + kVisibleCorner)};
    // With MONITOR_DEFAULTTONULL a corner that touches no monitor gives null, as after a screen
    // was unplugged, and the rectangle is refused.
    HMONITOR monitor = MonitorFromRect(&corner, MONITOR_DEFAULTTONULL);
    MONITORINFO info {};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info))
        return std::nullopt;
    // Any overlap is enough, the whole corner need not fit: with a work area 1920 wide, a left
    // edge of 1910 is accepted and one of 1920 is refused.
    const RECT& work = info.rcWork;
    if (corner.right <= work.left || corner.left >= work.right || corner.bottom <= work.top
        || corner.top >= work.bottom)
        return std::nullopt;
    return rect;
}

INT MiniWindowBorderAdjustment()
{
    // A sizing frame 4 pixels wide gives 6; widths of 0 and 1 give 0, because the adjustment must
    // not turn negative.
    return std::max(0, 2 * GetSystemMetrics(SM_CXSIZEFRAME) - 2);
}

std::string FrameRectText(CKvFrame* frame, bool mini)
{
    HWND window = frame ? frame->GetSafeHwnd() : nullptr;
    if (!window)
        return {};
    RECT rect {};
    // The window rectangle of a minimised or maximised frame is not the place it returns to, so
    // the normal position is taken from the placement.
    if (frame->IsMinimized() || frame->IsMaximized()) {
        WINDOWPLACEMENT placement {};
        placement.length = sizeof placement;
        if (!GetWindowPlacement(window, &placement))
            return {};
        rect = placement.rcNormalPosition;
    } else if (!GetWindowRect(window, &rect)) {
        return {};
    }
    // RestoreFrameRect adds the same amount back. With an adjustment of 6, a right edge of 406 is
    // stored as 400 and restored as 406; change both sides together.
    if (mini) {
        rect.right -= MiniWindowBorderAdjustment();
        rect.bottom -= MiniWindowBorderAdjustment();
    }
    // Four 32-bit numbers of at most 11 characters, three commas and the terminator need 48, so 64
    // is enough.
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", int(rect.left), int(rect.top),
        int(rect.right), int(rect.bottom));
    return text;
}

bool RestoreFrameRect(CKvFrame* frame, const char* key, bool mini)
{
    HWND window = frame ? frame->GetSafeHwnd() : nullptr;
    if (!window)
        return false;
    // Missing and malformed settings are treated alike: the frame is centred and keeps its size.
    std::optional<RECT> rect = StoredWindowRect(DocConfigGet(key, 0));
    if (!rect) {
        frame->CenterWindow();
        return false;
    }
    if (mini) {
        rect->right += MiniWindowBorderAdjustment();
        rect->bottom += MiniWindowBorderAdjustment();
    }
    // Stacking order and activation are left alone, so a frame can be put in place before it is
    // shown.
    SetWindowPos(window, nullptr, rect->left, rect->top, std::max<LONG>(1, rect->right - rect->left),
        std::max<LONG>(1, rect->bottom - rect->top), SWP_NOZORDER | SWP_NOACTIVATE);
    return true;
}

void SaveWindowRects()
{
    if (!DocConfigExists())
        return;
    const std::string main = FrameRectText(MainFrame(), false);
    // An empty text means there was no window to measure; the stored place is then kept, not
    // overwritten.
    if (!main.empty())
        DocConfigSet("WinStnd", 0, main.c_str());
    // The record's pointer is read directly, because MiniWindowFrame would build the window just
    // to save its place.
    if (g_state && g_state->miniFrame) {
        const std::string mini = FrameRectText(g_state->miniFrame, true);
        if (!mini.empty())
            DocConfigSet("WinMini", 0, mini.c_str());
    }
}

SIZE QuickViewSize(std::u16string_view markup)
{
    INT lines = 0;
    INT longest = 0;
    INT line = 0;
    auto endLine = [&] {
        // Wrapping is estimated by the count alone: 49 units make one line, 50 make two and 120
        // make three.
        lines += 1 + line / kQuickLineUnits;
        longest = std::max(longest, line);
        line = 0;
    };
    for (std::size_t i = 0; i < markup.size(); ++i) {
        // The line break is a pair of units, 0x7F and 'n', and neither counts towards the length.
        // A 0x7F followed by something else counts as an ordinary character.
        if (markup[i] == 0x7F && i + 1 < markup.size() && markup[i + 1] == u'n') {
            endLine();
            ++i;
            continue;
        }
        ++line;
    }
    // Closes a last line that has no break behind it. Empty mark-up counts as one line, and
    // mark-up ending in a break gets no extra one.
    if (line > 0 || lines == 0)
        endLine();
    // A longest line of 40 gives 240, which is kept; 20 gives 120 and becomes 200; 100 gives 600
    // and becomes 380.
    INT width = longest * kQuickUnit / 2;
    if (width < kQuickWidthLow)
        width = kQuickWidthMin;
    else if (width > kQuickWidthHigh)
        width = kQuickWidthMax;
    // Five lines give 60 and become 150, twenty give 240, and forty give 480 and become 350.
    INT height = lines * kQuickUnit;
    if (height < kQuickHeightLow)
        height = kQuickHeightMin;
    else if (height > kQuickHeightHigh)
        height = kQuickHeightMax;
    return SIZE {width, height};
}

CKvFrame* MiniWindowFrame()
{
    if (!g_state)
        return nullptr;
    if (!g_state->miniPrepared) {
        // Set before the lookup, so a skin without the window is asked once; later calls return
        // the null kept in the record.
        g_state->miniPrepared = true;
        g_state->miniFrame = pdkpanels::FrameOf(u"PdkEasy");
        if (!g_state->miniFrame)
            return nullptr;
        if (CKvFrame* main = MainFrame(); main && main->GetIcon())
            SendMessageW(g_state->miniFrame->GetSafeHwnd(), WM_SETICON, ICON_BIG,
                reinterpret_cast<LPARAM>(main->GetIcon()));
        g_state->easyEdit = ByName<CKvBaseEdit>(u"EasyEdit");
        if (g_state->easyEdit)
            g_state->easyEdit->SetMaxLength(kMiniEditLimit);
        g_state->easyEntry = ByName<CKvBaseEntryWnd>(u"EasyEntry");
        if (g_state->easyEntry)
            g_state->easyEntry->SetTextCapacity(kMiniEntryCapacity);
        g_state->easyCombo = ByName<CKvComboBox>(u"EasyCombo");
        g_state->indexList = ByName<CKvContainer>(u"IndexList");
        // Part of the one-time preparation, so later switches leave the window where the user has
        // moved it.
        RestoreFrameRect(g_state->miniFrame, "WinMini", true);
    }
    return g_state->miniFrame;
}

// ---- Handlers ----

WCHAR* Switch2Easy(Params* params, void* context)
{
    // Does the whole switch in either direction. The order matters: the words are copied while
    // both combo boxes are at hand, and the entry is shown last, in the window that has become the
    // default.
    const bool easy = Bool(false, params, u"easy", context);
    CPdkDoc* document = Doc();
    PdkMainParts* parts = PdkMainPartsBlock();
    if (!g_state || !document)
        return nullptr;
    // Going back takes the frame already in the record, so a switch to the main frame does not
    // build the mini window.
    CKvFrame* mini = easy ? MiniWindowFrame() : g_state->miniFrame;
    CKvFrame* main = MainFrame();
    if (easy && !mini)
        return nullptr; // a skin without a mini window stays in the main frame
    // The lists dropped down under the buttons of the frame that goes away go with it.
    ClosePopupLists();
    g_state->mini = easy;
    if (const PdkPanelHost* host = PanelHost(); host && host->miniWindowChanged)
        host->miniWindowChanged(mini, easy);
    CKvBaseEntryWnd* entry = easy ? g_state->easyEntry : (parts ? parts->dictEntry : nullptr);
    if (mini && main) {
        CKvComboBox* mainCombo = parts ? (parts->secondLayout ? parts->dictCombo2 : parts->dictCombo)
                                       : nullptr;
        // The main side is whichever of the two combo boxes the current layout uses; the copy runs
        // from the frame being left to the one being entered.
        CKvComboBox* from = easy ? mainCombo : g_state->easyCombo;
        CKvComboBox* to = easy ? g_state->easyCombo : mainCombo;
        if (from && to) {
            std::vector<std::u16string> words;
            CollectComboItems(words, from);
            // The word last looked up goes across too: the field the user comes back to shows it.
            std::u16string word(std::size_t(std::max<INT>(from->GetTextLength(), 0)) + 1, u'\0');
            // The buffer has one unit more than the reported length, for the terminator; the
            // resize below cuts the string at the first zero.
            from->GetText(word.data(), INT(word.size()));
            word.resize(std::char_traits<char16_t>::length(word.c_str()));
            QuietScope quiet(to, true);
            to->RemoveAllItems(true);
            for (auto item = words.rbegin(); item != words.rend(); ++item)
                AddToHistoryCombo(item->c_str(), to);
            if (!word.empty())
                to->SetText(word.c_str(), false);
        }
    }
    if (!easy) {
        if (mini)
            mini->SetVisible(false, false, true);
        if (main)
            main->SetVisible(true, true, true);
        ApplyTopMost();
        // Outside the mini window the mouse hook stays on if the automatic option asks for it; the
        // mini window turns it on in any case.
        if (!(document->GetAutoOptions() & kAutoEasyGet))
            SwitchMouseHook(false);
    } else {
        const char* stored = DocConfigGet("WinMini", 0);
        // Without a stored place the window goes to the top right of the primary screen: 400 wide
        // on a screen of 1920, its left edge is at 1520.
        if ((!stored || !*stored) && mini->GetSafeHwnd()) {
            RECT rect {};
            GetWindowRect(mini->GetSafeHwnd(), &rect);
            SetWindowPos(mini->GetSafeHwnd(), nullptr,
                GetSystemMetrics(SM_CXSCREEN) - (rect.right - rect.left), 0, 0, 0,
                SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Saved at once, so that the next switch finds a stored place and does not move the
            // window to the corner again.
            SaveWindowRects();
        }
        if (main)
            main->SetVisible(false, false, true);
        mini->SetVisible(true, true, true);
        SetForegroundWindow(mini->GetSafeHwnd());
        // The word is typed at once, as in the main frame.
        if (g_state->easyEdit)
            static_cast<CKvContainer*>(g_state->easyEdit)->SetFocus();
        ApplyTopMost();
        SwitchMouseHook(true);
    }
    // In the mini window its index list stands in for the results tree: every search refills it
    // (the document's index mode), and it starts with the results of the last search.
    if (parts)
        parts->indexMode = easy && g_state->indexList ? 1 : 0;
    if (easy && g_state->indexList) {
        const std::vector<std::uint32_t>& results = document->GetOptions().context.results;
        // With no results the index list is left as it is.
        if (!results.empty())
            document->FillIndexList(results, g_state->indexList);
    }
    if (entry) {
        // Read before SetDefaultEntryWindow replaces it, since it knows the entry on screen. An
        // index of 0 means it shows none, and the document's current entry is used.
        CKvBaseEntryWnd* previous = document->GetDefaultEntryWindow();
        const EntryId current = previous && previous->GetEntryIndex()
            ? previous->GetEntryIndex()
            : document->GetOptions().context.currentEntry;
        document->SetDefaultEntryWindow(entry);
        document->ShowEntry(current, 0, CPdkDoc::kShowIndex, entry);
    }
    return nullptr;
}

namespace {

// "QuickViewFrm" and "QuickEntry", looked up (the frame built) on first use.
bool PrepareQuickView()
{
    // As with the mini window, the lookup is tried once even if it fails. The record must be
    // installed; the callers have tested that.
    if (!g_state->quickPrepared) {
        g_state->quickPrepared = true;
        g_state->quickFrame = pdkpanels::FrameOf(u"QuickViewFrm");
        g_state->quickEntry = ByName<CKvBaseEntryWnd>(u"QuickEntry");
        if (g_state->quickEntry)
            g_state->quickEntry->SetTextCapacity(kMiniEntryCapacity);
    }
    return g_state->quickFrame && g_state->quickEntry;
}

// The quick view shows the entry beside the mouse pointer, in the view of the active entry
// window. The document's current entry, its direction and the active window stay as they were:
// the quick view only looks.
bool OpenQuickView(CPdkDoc* document, EntryId entry)
{
    if (!PrepareQuickView())
        return false;
    CKvFrame* frame = g_state->quickFrame;
    CKvBaseEntryWnd* quick = g_state->quickEntry;
    // Hidden first, so an open quick view is not seen while its text, size and place change. A
    // failure below therefore leaves it closed.
    frame->SetVisible(false, false, false);
    // Cleared so that the length test below sees what ShowEntry wrote; an old text would otherwise
    // pass as the new entry.
    quick->SetText(u"", false);
    if (CKvBaseEntryWnd* active = document->GetDefaultEntryWindow())
        quick->SetCurrentView(active->GetCurrentView());
    if (!entry)
        return false;
    DictContext& context = document->GetOptions().context;
    const EntryId current = context.currentEntry;
    document->ShowEntry(entry, 0, CPdkDoc::kShowIndex, quick);
    // Put back before the failure returns below, so the main window's entry is kept on each path.
    context.currentEntry = current;
    if (quick->GetTextBufferLength() <= 0)
        return false;
    HWND window = frame->GetSafeHwnd();
    RECT rect {};
    if (!window || !GetWindowRect(window, &rect))
        return false;
    SIZE size {rect.right - rect.left, rect.bottom - rect.top};
    // Unless this option is set, the frame keeps the size it has.
    if (document->GetViewOptions() & kViewResMini)
        size = QuickViewSize(std::u16string_view(quick->GetTextBuffer(),
            std::size_t(quick->GetTextBufferLength())));
    POINT pointer {};
    GetCursorPos(&pointer);
    // Needs the final size, so it comes after the choice above; otherwise a larger view could run
    // off the monitor.
    pointer = KeptOnMonitor(pointer, size);
    SetWindowPos(window, HWND_TOPMOST, pointer.x, pointer.y, size.cx, size.cy, 0);
    frame->Relayout();
    quick->ScrollToLine(0);
    frame->SetVisible(true, true, true);
    return true;
}

} // namespace

WCHAR* ViewMini(Params*, void*)
{
    CPdkDoc* document = Doc();
    if (!g_state || !document)
        return nullptr;
    // The entry the active window shows (the document's current one without a window).
    CKvBaseEntryWnd* active = document->GetDefaultEntryWindow();
    const EntryId current = active && active->GetEntryIndex() ? active->GetEntryIndex()
                                                              : document->GetOptions().context.currentEntry;
    OpenQuickView(document, current);
    return nullptr;
}

bool ViewMiniForWord(const std::u16string& word)
{
    CPdkDoc* document = Doc();
    if (!g_state || !document || word.empty() || !document->IsOpen())
        return false;
    // The word's first result; the lookup may turn the set's direction, which the main
    // window's lists still follow, so it is turned back once the entry is shown.
    DictContext& context = document->GetOptions().context;
    const auto direction = context.direction;
    std::vector<WCHAR> text(std::size_t(kMiniEntryCapacity), 0);
    EntryId entry = 0;
    // The text buffer just gives the lookup room to write; what is used is the entry number, and
    // OpenQuickView loads the entry itself.
    const bool found
        = document->QuickView(word.c_str(), 0, 1, text.data(), INT(text.size()), &entry) != 0 && entry;
    // When nothing is found OpenQuickView is not called, so a quick view already open stays open.
    const bool shown = found && OpenQuickView(document, entry);
    context.direction = direction;
    return shown;
}

} // namespace pdkactions
