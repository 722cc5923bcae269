#pragma once
// A host's input context. Over the spot when the input method offers it: the composition shows
// where the system caret stands. Otherwise (or without a font set) the root-window style, where
// the input method shows it in a window of its own.

#include <X11/Xlib.h>

#include <memory>

class X11InputContext {
public:
    // Null when the input method gives no context for the window.
    static std::unique_ptr<X11InputContext> Create(
        Display* display, XIM inputMethod, ::Window window);
    ~X11InputContext();
    X11InputContext(const X11InputContext&) = delete;
    X11InputContext& operator=(const X11InputContext&) = delete;

    XIC Context() const { return m_context; }
    bool IsOverTheSpot() const { return m_fontSet != nullptr; }
    // The caret's bottom-left corner, in the window's coordinates.
    void SetSpot(int x, int y);
    void SetFocus(bool focused);

private:
    X11InputContext(Display* display, XIC context, XFontSet fontSet);

    Display* m_display;
    XIC m_context;
    XFontSet m_fontSet; // over the spot only
};
