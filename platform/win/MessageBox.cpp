// Message boxes: windows of this core drawn with the graphics layer, so they look and behave the
// same on every backend. The box is a captioned top-level owned by the owner's top-level; its
// buttons are child windows whose ids are the answers.
#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/text/Text.h"
#include "platform/win/AnsiText.h"
#include "platform/win/Monitors.h"
#include "platform/win/WinUser.h"
#include "platform/win/WindowClasses.h"
#include "platform/win/WindowCore.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr const char16_t* kBoxClass = u"#MessageBox";
constexpr const char16_t* kButtonClass = u"#MessageBoxButton";
constexpr int kMargin = 12;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr int kButtonGap = 8;

// The buttons are listed from left to right, which is also the order the MB_DEFBUTTON bits count
// in.
struct ButtonSet {
    std::vector<std::pair<int, const char16_t*>> buttons;
    int escape; // the answer of Esc and of closing the box, 0: ignored
};

// MB_YESNO and MB_ABORTRETRYIGNORE have no neutral answer, so their escape is 0 and Esc or closing
// leaves the box open. An unlisted type value gets the single OK button, so the list is never
// empty and DefaultAnswer can subtract one from its size.
ButtonSet ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}}, IDCANCEL};
    case MB_RETRYCANCEL:
        return {{{IDRETRY, u"Retry"}, {IDCANCEL, u"Cancel"}}, IDCANCEL};
    case MB_YESNO:
        return {{{IDYES, u"Yes"}, {IDNO, u"No"}}, 0};
    case MB_YESNOCANCEL:
        return {{{IDYES, u"Yes"}, {IDNO, u"No"}, {IDCANCEL, u"Cancel"}}, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {{{IDABORT, u"Abort"}, {IDRETRY, u"Retry"}, {IDIGNORE, u"Ignore"}}, 0};
    default:
        return {{{IDOK, u"OK"}}, IDOK};
    }
}

int DefaultAnswer(UINT type)
{
    const ButtonSet set = ButtonsOf(type);
    // The default-button bits sit one byte up, so shifting by 8 gives a zero-based index: MB_YESNO
    // with MB_DEFBUTTON2 (0x100) gives 1, which is IDNO. An index past the last button is clamped:
    // MB_OK with MB_DEFBUTTON3 gives 2, cut to 0, which is IDOK.
    const std::size_t index
        = std::min<std::size_t>((type & MB_DEFMASK) >> 8, set.buttons.size() - 1);
    return set.buttons[index].first;
}

// What the running box knows, reached through the box window's user data.
struct BoxState {
    std::vector<std::u16string> lines;
    HFONT font = nullptr;
    int lineHeight = 0;
    int defaultAnswer = IDOK;
    int escapeAnswer = 0;
    int answer = 0;
    bool done = false;
};

// Null before RunBox stores the pointer and after it clears it again, so handlers that run while
// the window is created or destroyed must test the result.
BoxState* StateOf(HWND box)
{
    return reinterpret_cast<BoxState*>(GetWindowLongPtrW(box, GWLP_USERDATA));
}

// Records the answer and leaves the window alone; RunBox sees `done` once the message has been
// dispatched and does the teardown itself. An answer of 0 is dropped, which is how Esc does
// nothing in a Yes/No box.
void Finish(HWND box, int answer)
{
    if (BoxState* state = StateOf(box); state && answer != 0) {
        state->answer = answer;
        state->done = true;
    }
}

void Paint(HWND window, bool isButton)
{
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    // The whole client area is filled here because both window procedures answer WM_ERASEBKGND
    // without drawing.
    const HBRUSH background = CreateSolidBrush(isButton ? RGB(225, 225, 225) : RGB(255, 255, 255));
    FillRect(dc, &client, background);
    DeleteObject(background);
    const HWND box = isButton ? GetParent(window) : window;
    const BoxState* state = StateOf(box);
    if (state) {
        const HGDIOBJ previousFont = SelectObject(dc, state->font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        if (isButton) {
            const HBRUSH frame = CreateSolidBrush(RGB(0, 0, 0));
            FrameRect(dc, &client, frame);
            if (GetDlgCtrlID(window) == state->defaultAnswer) {
                RECT inner = client;
                InflateRect(&inner, -1, -1);
                FrameRect(dc, &inner, frame);
            }
            DeleteObject(frame);
            WCHAR label[32];
            const int length = GetWindowTextW(window, label, 32);
            DrawTextW(dc, label, length, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        } else {
            int y = kMargin;
            for (const std::u16string& line : state->lines) {
                TextOutW(dc, kMargin, y, line.c_str(), int(line.size()));
                y += state->lineHeight;
            }
        }
        // The font belongs to RunBox, which deletes it later, so it must not stay selected in this
        // DC.
        SelectObject(dc, previousFont);
    }
    EndPaint(window, &paint);
}

LRESULT ButtonProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(window, true);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_LBUTTONUP:
        Finish(GetParent(window), GetDlgCtrlID(window));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

LRESULT BoxProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT:
        Paint(window, false);
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_KEYDOWN:
        if (BoxState* state = StateOf(window)) {
            if (wParam == VK_RETURN)
                Finish(window, state->defaultAnswer);
            else if (wParam == VK_ESCAPE)
                Finish(window, state->escapeAnswer);
        }
        return 0;
    // Not passed on to DefWindowProcW, whose default for WM_CLOSE destroys the window: the loop in
    // RunBox would then end with the answer still 0.
    case WM_CLOSE:
        if (BoxState* state = StateOf(window))
            Finish(window, state->escapeAnswer);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void RegisterBoxClasses()
{
    const std::pair<const char16_t*, WNDPROC> classes[]
        = {{kBoxClass, &BoxProcedure}, {kButtonClass, &ButtonProcedure}};
    for (const auto& [name, procedure] : classes) {
        if (FindWindowClass(name))
            continue;
        WNDCLASSW windowClass {};
        windowClass.lpfnWndProc = procedure;
        windowClass.lpszClassName = name;
        RegisterClassW(&windowClass);
    }
}

// Splits at line breaks and wraps words to `maxWidth`.
std::vector<std::u16string> LayOutLines(HDC dc, std::u16string_view text, int maxWidth)
{
    const auto widthOf = [dc](std::u16string_view part) {
        SIZE size {0, 0};
        GetTextExtentPoint32W(dc, part.data(), int(part.size()), &size);
        return int(size.cx);
    };
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    // The `<=` lets the position just past the text still yield a line: empty text gives one empty
    // line, and an "a" followed by a line break gives "a" and an empty line.
    while (start <= text.size()) {
        std::size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos)
            end = text.size();
        std::u16string_view paragraph = text.substr(start, end - start);
        if (!paragraph.empty() && paragraph.back() == u'\r')
            paragraph.remove_suffix(1);
        std::u16string line;
        std::size_t at = 0;
        while (at < paragraph.size()) {
            std::size_t wordEnd = paragraph.find(u' ', at);
            if (wordEnd == std::u16string_view::npos)
                wordEnd = paragraph.size();
            const std::u16string_view word = paragraph.substr(at, wordEnd - at);
            // An empty word, from a second space in a row, still adds its space, so runs of spaces
            // inside a line survive. At the start of a line they vanish, because `line` is still
            // empty there.
            std::u16string candidate
                = line.empty() ? std::u16string(word) : line + u" " + std::u16string(word);
            // A word wider than `maxWidth` is kept whole on a line of its own, so the result can
            // be wider than the limit and RunBox measures the finished lines again.
            if (!line.empty() && widthOf(candidate) > maxWidth) {
                lines.push_back(line);
                line = std::u16string(word);
            } else {
                line = std::move(candidate);
            }
            at = wordEnd + 1;
        }
        lines.push_back(line);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return lines;
}

// Runs the box modally: measures the text, creates the window and its buttons, then pumps messages
// until there is an answer. Returns 0 when the box cannot be created or is destroyed from
// elsewhere before it is answered.
int RunBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type)
{
    RegisterBoxClasses();
    const ButtonSet set = ButtonsOf(type);
    BoxState state;
    state.defaultAnswer = DefaultAnswer(type);
    state.escapeAnswer = set.escape;
    LOGFONTW logFont;
    GetIconTitleLogFont(&logFont);
    state.font = CreateFontIndirectW(&logFont);

    HWND ownerTop = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
    RECT ownerRect {};
    // A hidden or minimised owner gives no useful place on screen, so the box then goes to the
    // monitor nearest the cursor.
    const bool overOwner = ownerTop && IsWindowVisible(ownerTop) && !IsIconic(ownerTop)
        && GetWindowRect(ownerTop, &ownerRect);
    POINT cursor;
    GetCursorPos(&cursor);
    const RECT work = NearestMonitor(
        overOwner ? ownerRect : RECT {cursor.x, cursor.y, cursor.x + 1, cursor.y + 1})
                          .work;

    const HDC measure = GetDC(nullptr);
    const HGDIOBJ previousFont = SelectObject(measure, state.font);
    TEXTMETRICW metrics {};
    GetTextMetricsW(measure, &metrics);
    state.lineHeight = std::max<LONG>(1, metrics.tmHeight);
    state.lines = LayOutLines(measure, text, (work.right - work.left) / 2);
    int textWidth = 0;
    for (const std::u16string& line : state.lines) {
        SIZE size {0, 0};
        GetTextExtentPoint32W(measure, line.c_str(), int(line.size()), &size);
        textWidth = std::max<int>(textWidth, size.cx);
    }
    SelectObject(measure, previousFont);
    ReleaseDC(nullptr, measure);

    // No gap follows the last button: two buttons take 2 * 83 - 8 = 158, three take 241.
    const int buttonsWidth = int(set.buttons.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    const int width = std::max(textWidth, buttonsWidth) + 2 * kMargin;
    const int height
        = kMargin + int(state.lines.size()) * state.lineHeight + kMargin + kButtonHeight + kMargin;
    const RECT centre = overOwner ? ownerRect : work;
    int x = centre.left + (centre.right - centre.left - width) / 2;
    int y = centre.top + (centre.bottom - centre.top - height) / 2;
    // The left and top limits are applied last, so a box larger than the work area keeps its top
    // left corner visible: a width of 1200 in 0 to 1000 centres at -100, is pulled to -200, then
    // set to 0.
    x = std::max<int>(work.left, std::min<int>(x, work.right - width));
    y = std::max<int>(work.top, std::min<int>(y, work.bottom - height));

    const HWND box = CreateWindowExW((type & MB_TOPMOST) != 0 ? WS_EX_TOPMOST : 0, kBoxClass,
        caption.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, width, height, ownerTop, nullptr,
        nullptr, nullptr);
    if (!box) {
        DeleteObject(state.font);
        return 0;
    }
    // The window now points at a local of this function, so the pointer must be cleared before
    // returning.
    SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    int buttonX = (width - buttonsWidth) / 2;
    for (const auto& [answer, label] : set.buttons) {
        CreateWindowExW(0, kButtonClass, label, WS_CHILD | WS_VISIBLE, buttonX,
            height - kMargin - kButtonHeight, kButtonWidth, kButtonHeight, box,
            reinterpret_cast<HMENU>(ULONG_PTR(answer)), nullptr, nullptr);
        buttonX += kButtonWidth + kButtonGap;
    }
    // An owner that was already disabled, say by an outer box, is left so and is not enabled when
    // this one ends.
    const bool ownerWasEnabled = ownerTop && IsWindowEnabled(ownerTop);
    if (ownerWasEnabled)
        EnableWindow(ownerTop, FALSE);
    ShowWindow(box, SW_SHOW);
    if ((type & MB_SETFOREGROUND) != 0)
        SetForegroundWindow(box);

    bool quit = false;
    int quitCode = 0;
    MSG message;
    while (!state.done && IsWindow(box)) {
        const BOOL result = GetMessageW(&message, nullptr, 0, 0);
        // No message can be had any more. The box answers as Esc would, or with the default where
        // Esc has no answer: IDYES for a plain MB_YESNO.
        if (result == -1) {
            state.answer = state.escapeAnswer != 0 ? state.escapeAnswer : state.defaultAnswer;
            break;
        }
        // WM_QUIT is meant for the loop outside as well; it is kept and posted again once the box
        // is gone, so that loop ends too.
        if (result == 0) {
            quit = true;
            quitCode = int(message.wParam);
            state.answer = state.escapeAnswer != 0 ? state.escapeAnswer : state.defaultAnswer;
            break;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The owner is enabled before the box goes, since a disabled window is passed over when the
    // activation moves on.
    if (ownerWasEnabled && IsWindow(ownerTop))
        EnableWindow(ownerTop, TRUE);
    if (IsWindow(box)) {
        // Messages that arrive during the destruction then find no state.
        SetWindowLongPtrW(box, GWLP_USERDATA, 0);
        DestroyWindow(box);
    }
    if (ownerTop && IsWindowVisible(ownerTop))
        SetActiveWindow(ownerTop);
    DeleteObject(state.font);
    if (quit)
        PostQuitMessage(quitCode);
    return state.answer;
}

} // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    WindowCore& core = WindowCore::Get();
    if (owner && !core.Find(owner))
        owner = nullptr;
    const std::u16string body = text ? text : u"";
    const std::u16string title = caption ? caption : u"Error";
    int answer = 0;
    if (const WindowCore::MessageBoxHandler& handler = core.MessageBoxStandIn()) {
        answer = handler(owner, body, title, type);
    } else if (!core.RunsMessageBoxes()) {
        // No test ever waits on a box nobody answers: it is recorded and takes the Enter choice.
        answer = DefaultAnswer(type);
        std::fprintf(stderr, "message box \"%s\": %s\n", WideToAnsi(title).c_str(),
            WideToAnsi(body).c_str());
    } else {
        answer = RunBox(owner, body, title, type);
    }
    // Recorded once the answer is known, so a box opened while this one runs is recorded before
    // it.
    core.RecordMessageBox(MessageBoxRecord {owner, body, title, type, answer});
    return answer;
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const std::u16string wideText = AnsiToWide(text ? text : "");
    const std::u16string wideCaption = AnsiToWide(caption ? caption : "");
    // A null pointer is passed on as null, so a missing caption still becomes "Error" while an
    // empty one stays empty.
    return MessageBoxW(
        owner, text ? wideText.c_str() : nullptr, caption ? wideCaption.c_str() : nullptr, type);
}
