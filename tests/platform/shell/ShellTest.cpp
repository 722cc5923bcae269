// Clipboard, viewer chain, drops, tray, mouse hook and sends from other processes.
#include "platform/mfc/OleDataSource.h"
#include "platform/mfc/OleDropTarget.h"
#include "platform/shell/Clipboard.h"
#include "platform/shell/MouseHook.h"
#include "platform/shell/Tray.h"
#include "tests/platform/win/WinTestSupport.h"

#include <cstring>

namespace {

using Shell = wintest::WindowTest;

// Keeps exactly the view's characters and adds no terminator, so "word" gives 4 bytes; a test that
// wants a terminator passes it in the view.
std::vector<std::uint8_t> Bytes(std::string_view text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> WideBytes(std::u16string_view text)
{
    std::vector<std::uint8_t> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// Reads a text block the way a careless caller would: up to its terminator.
std::string NarrowOf(HGLOBAL block)
{
    const auto* text = static_cast<const char*>(GlobalLock(block));
    // The bound keeps the read inside the block even when the terminator checked below is absent.
    const std::string value(text, strnlen(text, GlobalSize(block)));
    EXPECT_EQ(text[GlobalSize(block) - 1], '\0') << "terminated within its block";
    return value;
}

std::u16string WideOf(HGLOBAL block)
{
    const auto* text = static_cast<const char16_t*>(GlobalLock(block));
    // Rounds down, so an odd last byte is not counted as a unit.
    const std::size_t units = GlobalSize(block) / 2;
    EXPECT_EQ(text[units - 1], u'\0') << "terminated within its block";
    return std::u16string(text, std::char_traits<char16_t>::length(text));
}

// Makes one complete clipboard change for owner. EmptyClipboard must follow OpenClipboard and
// precede the data, because it drops the old formats and makes owner the clipboard owner.
// SetClipboardData hands the block over, so it is not freed here. A failed open ends only this
// helper; the calling test goes on.
void PutText(HWND owner, UINT format, const std::vector<std::uint8_t>& bytes)
{
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(format, GlobalFromBytes(bytes));
    CloseClipboard();
}

TEST_F(Shell, TextFormatsAreMadeFromEachOther)
{
    const HWND owner = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    // Five letters and the terminator are 6 units; the explicit length is needed because a string
    // built from the literal alone would stop at the zero.
    PutText(owner, CF_UNICODETEXT, WideBytes(std::u16string(u"Gr\u00FC\u00DFe\0", 6)));
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(CountClipboardFormats(), 2);
    EXPECT_EQ(EnumClipboardFormats(0), CF_UNICODETEXT);
    EXPECT_EQ(EnumClipboardFormats(CF_UNICODETEXT), CF_TEXT);
    ASSERT_TRUE(OpenClipboard(owner));
    // The literal is split because a hex escape takes every hex digit after it, so the e would
    // become part of the escape.
    EXPECT_EQ(NarrowOf(GetClipboardData(CF_TEXT)),
        "Gr\xFC\xDF"
        "e");
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"Gr\u00FC\u00DFe");
    CloseClipboard();
    EXPECT_EQ(GetClipboardOwner(), owner);

    PutText(owner, CF_TEXT, Bytes(std::string("caf\xE9", 5)));
    ASSERT_TRUE(OpenClipboard(owner));
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"caf\u00E9");
    CloseClipboard();
    EXPECT_EQ(RegisterClipboardFormatW(u"Rich Text"), RegisterClipboardFormatW(u"RICH TEXT"));
    EXPECT_GE(RegisterClipboardFormatW(u"Rich Text"), 0xC000u);
    // The name as first registered, cut to the room given; none for other formats.
    const UINT entry = RegisterClipboardFormatW(u"Pandrik Entry");
    WCHAR name[16] = {};
    EXPECT_EQ(GetClipboardFormatNameW(RegisterClipboardFormatW(u"PANDRIK ENTRY"), name, 16), 13);
    EXPECT_EQ(std::u16string(name), u"Pandrik Entry");
    // Room for 5 units holds 4 letters and the terminator, and the terminator is not in the
    // returned count.
    EXPECT_EQ(GetClipboardFormatNameW(entry, name, 5), 4);
    EXPECT_EQ(std::u16string(name), u"Pand");
    EXPECT_EQ(GetClipboardFormatNameW(CF_UNICODETEXT, name, 16), 0);
    EXPECT_EQ(GetClipboardFormatNameW(0xFFFF, name, 16), 0);
}

TEST_F(Shell, ForeignTextIsBoundedTerminatedAndOwnedElsewhere)
{
    // Another program's text with no terminator, and an odd number of bytes.
    std::vector<std::uint8_t> unterminated = WideBytes(u"abc");
    // The block is now 7 bytes: three units and a stray byte that must not show up in either text.
    unterminated.push_back('d');
    headless::ForeignClipboard({FormatData {CF_UNICODETEXT, unterminated}});
    headless::RunUntilIdle();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(WideOf(GetClipboardData(CF_UNICODETEXT)), u"abc");
    EXPECT_EQ(NarrowOf(GetClipboardData(CF_TEXT)), "abc");
    CloseClipboard();
    const HWND owner = GetClipboardOwner();
    // A foreign owner has a handle that is not null yet names no window of ours, which is how a
    // caller can tell it from both a missing owner and its own windows.
    EXPECT_NE(owner, nullptr);
    EXPECT_FALSE(IsWindow(owner));
    headless::ForeignClipboard({FormatData {CF_TEXT, Bytes("xyz")}});
    headless::RunUntilIdle();
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(NarrowOf(GetClipboardData(CF_TEXT)), "xyz");
    CloseClipboard();
}

TEST_F(Shell, TheViewerChainHearsOfEveryChangeOnce)
{
    std::vector<UINT> seen;
    const wintest::Handler record
        = [&](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_DRAWCLIPBOARD || message == WM_CHANGECBCHAIN
            || message == WM_CLIPBOARDUPDATE)
            seen.push_back(message);
        return std::nullopt;
    };
    const HWND viewer = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr, record);
    // No pump stands between this call and the next check, so the first WM_DRAWCLIPBOARD must
    // arrive before the call returns. The null result means no viewer was there before.
    EXPECT_EQ(SetClipboardViewer(viewer), nullptr);
    EXPECT_EQ(seen, (std::vector<UINT> {WM_DRAWCLIPBOARD})) << "joining sends one at once";
    seen.clear();
    const DWORD sequence = GetClipboardSequenceNumber();
    PutText(viewer, CF_TEXT, Bytes("one"));
    headless::ForeignClipboard({FormatData {CF_TEXT, Bytes("two")}});
    headless::RunUntilIdle();
    EXPECT_EQ(seen, (std::vector<UINT> {WM_DRAWCLIPBOARD, WM_DRAWCLIPBOARD}));
    // One step for each change, not for each call: PutText empties and fills the clipboard but
    // counts once.
    EXPECT_EQ(GetClipboardSequenceNumber(), sequence + 2);
    seen.clear();
    const HWND other = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10});
    // The other window never joined the chain, so its removal is simply passed to the viewer as
    // WM_CHANGECBCHAIN.
    ChangeClipboardChain(other, nullptr);
    EXPECT_EQ(seen, (std::vector<UINT> {WM_CHANGECBCHAIN}));
    ChangeClipboardChain(viewer, nullptr);
    seen.clear();
    PutText(viewer, CF_TEXT, Bytes("three"));
    EXPECT_TRUE(seen.empty()) << "left the chain";
    ASSERT_TRUE(AddClipboardFormatListener(viewer));
    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, GlobalFromBytes(Bytes("four")));
    EXPECT_TRUE(source.SetClipboard());
    headless::RunUntilIdle();
    EXPECT_EQ(seen, (std::vector<UINT> {WM_CLIPBOARDUPDATE}));
    EXPECT_EQ(headless::Backend().published.size(), 1u);
}

// A drop target recording what it is told.
class RecordingTarget : public COleDropTarget {
public:
    DROPEFFECT OnDragEnter(CWnd*, COleDataObject*, DWORD keys, POINT) override
    {
        events.push_back("enter");
        this->keys = keys;
        return DROPEFFECT_COPY;
    }
    DROPEFFECT OnDragOver(CWnd*, COleDataObject*, DWORD, POINT point) override
    {
        events.push_back("over");
        last = point;
        return DROPEFFECT_COPY;
    }
    void OnDragLeave(CWnd*) override { events.push_back("leave"); }
    BOOL OnDrop(CWnd* window, COleDataObject* data, DROPEFFECT, POINT point) override
    {
        events.push_back("drop");
        target = window->m_hWnd;
        last = point;
        if (data->IsDataAvailable(CF_TEXT)) {
            // The block from GetGlobalData belongs to the caller, so its text is copied out before
            // it is freed.
            const HGLOBAL block = data->GetGlobalData(CF_TEXT);
            text = NarrowOf(block);
            GlobalFree(block);
        } else {
            // A marker of its own, so that a drop without text cannot be taken for an empty text
            // or for what an earlier drop left behind.
            text = "(none)";
        }
        return TRUE;
    }
    std::vector<std::string> events;
    std::string text;
    HWND target = nullptr;
    POINT last {};
    DWORD keys = 0;
};

TEST_F(Shell, DropsReachTheRegisteredAncestorWithBoundedText)
{
    // The child begins at 150,150 on the screen, so 110,110 hits the frame and 160,160 the child.
    // Only the frame is registered, and going from one to the other must not count as leaving it.
    const HWND frame = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {100, 100, 300, 300});
    const HWND child = wintest::Make(WS_CHILD | WS_VISIBLE, RECT {50, 50, 100, 100}, frame);
    CWnd* frameObject = CWnd::FromHandle(frame);
    RecordingTarget target;
    ASSERT_TRUE(target.Register(frameObject));

    struct Case {
        const char* what;
        std::vector<FormatData> data;
        std::string text;
    };
    // The first text is 9 bytes long with a zero after "word", so "junk" must be cut off; the
    // second has no zero at all and must end with its data; the third must be offered as CF_TEXT
    // although only the wide form was dropped.
    const Case cases[] = {
        {"CF_TEXT terminated", {{CF_TEXT, Bytes(std::string("word\0junk", 9))}}, "word"},
        {"CF_TEXT without a terminator", {{CF_TEXT, Bytes("word")}}, "word"},
        {"only CF_UNICODETEXT", {{CF_UNICODETEXT, WideBytes(u"wide")}}, "wide"},
        {"no text", {{CF_HDROP, Bytes("x")}}, "(none)"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        target.events.clear();
        headless::DragOver(POINT {110, 110}, test.data, MK_CONTROL);
        headless::DragOver(POINT {160, 160}, test.data, MK_CONTROL);
        headless::Drop(POINT {170, 170}, test.data, MK_CONTROL);
        headless::RunUntilIdle();
        // The first DragOver gives enter and over, the second one over, and Drop gives a last over
        // before the drop itself.
        EXPECT_EQ(
            target.events, (std::vector<std::string> {"enter", "over", "over", "over", "drop"}));
        EXPECT_EQ(target.text, test.text);
        EXPECT_EQ(target.target, frame) << "the registered ancestor of the child under the point";
        // Screen 170 less the frame's left edge at 100: the point is relative to the registered
        // window, not to the child, which would give 20.
        EXPECT_EQ(target.last.x, 70);
        EXPECT_EQ(target.keys, DWORD(MK_CONTROL));
    }
    target.events.clear();
    headless::DragOver(POINT {150, 150}, {{CF_TEXT, Bytes("a")}});
    headless::DragOver(POINT {500, 500}, {{CF_TEXT, Bytes("a")}});
    headless::DragOver(POINT {150, 150}, {{CF_TEXT, Bytes("a")}});
    headless::DragLeave();
    headless::RunUntilIdle();
    EXPECT_EQ(target.events,
        (std::vector<std::string> {"enter", "over", "leave", "enter", "over", "leave"}));
    (void)child;
}

TEST_F(Shell, TrayIconsPostTheirCallback)
{
    std::vector<std::pair<WPARAM, LPARAM>> callbacks;
    const HWND window = wintest::Make(WS_OVERLAPPEDWINDOW, RECT {0, 0, 10, 10}, nullptr,
        [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message == 0x8064)
                callbacks.emplace_back(wParam, lParam);
            return std::nullopt;
        });
    NOTIFYICONDATAW data {};
    data.cbSize = 936;
    data.hWnd = window;
    data.uID = 11150;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = 0x8064;
    for (WCHAR& unit : data.szTip)
        unit = u'x'; // no terminator: read up to the bound
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    ASSERT_EQ(headless::Backend().trayIcons.size(), 1u);
    // The field has 128 units and all of them are x, so the tip must stop at the field's end.
    EXPECT_EQ(headless::Backend().trayIcons[0].tip.size(), 128u);
    std::u16string tip = u"Pandrik";
    std::copy(tip.begin(), tip.end(), data.szTip);
    data.szTip[tip.size()] = 0;
    // Only the tip is flagged now, so the callback message given at NIM_ADD must survive the
    // change; the click below depends on it.
    data.uFlags = NIF_TIP;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &data));
    EXPECT_EQ(headless::Backend().trayIcons[0].tip, u"Pandrik");
    headless::TrayClick(11150, WM_RBUTTONDOWN);
    headless::RunUntilIdle();
    EXPECT_EQ(
        callbacks, (std::vector<std::pair<WPARAM, LPARAM>> {{11150, LPARAM(WM_RBUTTONDOWN)}}));
    EXPECT_TRUE(Shell_NotifyIconW(NIM_DELETE, &data));
    EXPECT_TRUE(headless::Backend().trayIcons.empty());
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &data));
    headless::SetTrayHost(false);
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &data)) << "no tray host";
}

std::vector<MOUSEHOOKSTRUCT> g_hooked;

LRESULT RecordHook(int code, WPARAM wParam, LPARAM lParam)
{
    EXPECT_EQ(code, HC_ACTION);
    EXPECT_EQ(wParam, WPARAM(WM_MOUSEMOVE));
    // Copied, because the structure behind lParam can be relied on only for the length of the
    // call.
    g_hooked.push_back(*reinterpret_cast<const MOUSEHOOKSTRUCT*>(lParam));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(Shell, AMouseHookSeesMovesOutsideOurWindows)
{
    g_hooked.clear();
    const HWND window = wintest::Make(WS_POPUP | WS_VISIBLE, RECT {0, 0, 100, 100});
    // Cleared so that the error read below can only come from the refused call; a hook type other
    // than WH_MOUSE is turned down.
    SetLastError(0);
    EXPECT_EQ(SetWindowsHookExW(2, &RecordHook, nullptr, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HOOK_FILTER);
    const HHOOK hook = SetWindowsHookExW(WH_MOUSE, &RecordHook, nullptr, 0);
    ASSERT_TRUE(hook);
    EXPECT_TRUE(headless::Backend().watchingPointer);
    // Installed with thread id 0, the hook also hears of a pointer outside the program's windows
    // and then gets a null hwnd. The backend's watching is expected to stop once the hook is gone.
    headless::MoveMouse(POINT {500, 500});
    headless::RunUntilIdle();
    headless::MoveMouse(POINT {50, 50});
    headless::RunUntilIdle();
    ASSERT_EQ(g_hooked.size(), 2u);
    EXPECT_EQ(g_hooked[0].hwnd, nullptr);
    EXPECT_EQ(g_hooked[0].pt.x, 500);
    EXPECT_EQ(g_hooked[1].hwnd, window);
    EXPECT_TRUE(UnhookWindowsHookEx(hook));
    EXPECT_FALSE(UnhookWindowsHookEx(hook));
    headless::MoveMouse(POINT {600, 600});
    headless::RunUntilIdle();
    EXPECT_EQ(g_hooked.size(), 2u);
    EXPECT_FALSE(headless::Backend().watchingPointer);
}

TEST_F(Shell, CopyDataFromAnotherProcessIsAnsweredInsideAModalLoop)
{
    std::string received;
    bool sawOtherSender = false;
    const HWND window = wintest::Make(WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT {0, 0, 100, 100},
        nullptr, [&](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_COPYDATA)
                return std::nullopt;
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            received.assign(static_cast<const char*>(data->lpData), data->cbData);
            sawOtherSender = !IsWindow(reinterpret_cast<HWND>(wParam));
            EXPECT_TRUE(InSendMessage());
            return 77;
        });
    headless::RunMessageBoxes(true);
    std::shared_ptr<std::optional<LRESULT>> answer;
    // Runs when the message box's loop is idle. The first run sends the request, later runs wait
    // for its answer, and only then is Return tapped, so the box cannot close before the answer is
    // there. A null pointer means not sent yet; a pointer to an empty optional means sent and
    // waiting.
    headless::SetIdleHandler([&] {
        if (!answer) {
            answer = headless::SendFromForeign(window, WM_COPYDATA, 0, Bytes("lookup"), 1);
            return;
        }
        if (answer->has_value()) {
            // Removed first, so that Return is tapped once.
            headless::SetIdleHandler(nullptr);
            headless::Tap(VK_RETURN);
        }
    });
    EXPECT_EQ(MessageBoxW(window, u"Busy", u"Program", MB_OK), IDOK);
    ASSERT_TRUE(answer && answer->has_value());
    EXPECT_EQ(**answer, 77);
    EXPECT_EQ(received, "lookup");
    EXPECT_TRUE(sawOtherSender);
    EXPECT_FALSE(InSendMessage());
}

} // namespace
