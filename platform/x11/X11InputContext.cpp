/*
 * Creates an Xlib input context for one window and owns it together with its font set. Create
 * tries the over-the-spot style first and falls back to the root-window style when the style, the
 * font set or the context cannot be had. A non-null m_fontSet records that the first try
 * succeeded, and SetSpot depends on it.
 */
#include "platform/x11/X11InputContext.h"

#include <climits>

namespace {

constexpr XIMStyle kOverTheSpot = XIMPreeditPosition | XIMStatusNothing;
constexpr XIMStyle kRootWindow = XIMPreeditNothing | XIMStatusNothing;
// Any font of the server will do for the composition: the input method draws it, not we.
constexpr const char* kBaseFontName
    = "-*-*-medium-r-normal--14-*-*-*-*-*-*-*,-*-*-*-r-*--*-*-*-*-*-*-*-*,*";

bool Offers(XIM inputMethod, XIMStyle wanted)
{
    XIMStyles* styles = nullptr;
    // XGetIMValues returns null on success, otherwise the name of the value it could not get.
    if (XGetIMValues(inputMethod, XNQueryInputStyle, &styles, nullptr) != nullptr || !styles)
        return false;
    bool found = false;
    for (unsigned short index = 0; index < styles->count_styles; ++index)
        found = found || styles->supported_styles[index] == wanted;
    XFree(styles);
    return found;
}

short ClampToShort(int value)
{
    // XPoint holds shorts: 40000 becomes 32767 here, where a bare cast would wrap it to -25536.
    return short(value < SHRT_MIN ? SHRT_MIN : value > SHRT_MAX ? SHRT_MAX : value);
}

} // namespace

std::unique_ptr<X11InputContext> X11InputContext::Create(
    Display* display, XIM inputMethod, ::Window window)
{
    if (!inputMethod)
        return nullptr;
    if (Offers(inputMethod, kOverTheSpot)) {
        char** missing = nullptr;
        int missingCount = 0;
        char* defaultText = nullptr;
        XFontSet fontSet
            = XCreateFontSet(display, kBaseFontName, &missing, &missingCount, &defaultText);
        // Character sets without a font do not make the call fail; the list just has to be freed.
        if (missing)
            XFreeStringList(missing);
        if (fontSet) {
            XPoint spot {0, 0};
            // The list keeps pointers to its values, so spot must live until the context is
            // created.
            XVaNestedList preedit
                = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, fontSet, nullptr);
            XIC context = XCreateIC(inputMethod, XNInputStyle, kOverTheSpot, XNClientWindow, window,
                XNFocusWindow, window, XNPreeditAttributes, preedit, nullptr);
            XFree(preedit);
            if (context)
                return std::unique_ptr<X11InputContext>(
                    new X11InputContext(display, context, fontSet));
            // No object took over the font set, so it is freed here before the fallback.
            XFreeFontSet(display, fontSet);
        }
    }
    XIC context = XCreateIC(inputMethod, XNInputStyle, kRootWindow, XNClientWindow, window,
        XNFocusWindow, window, nullptr);
    if (!context)
        return nullptr;
    return std::unique_ptr<X11InputContext>(new X11InputContext(display, context, nullptr));
}

X11InputContext::X11InputContext(Display* display, XIC context, XFontSet fontSet)
    : m_display(display)
    , m_context(context)
    , m_fontSet(fontSet)
{
}

X11InputContext::~X11InputContext()
{
    // The context goes first, as it was created with the font set and may still use it.
    XDestroyIC(m_context);
    if (m_fontSet)
        XFreeFontSet(m_display, m_fontSet);
}

void X11InputContext::SetSpot(int x, int y)
{
    // The root-window style has no spot to move.
    if (!m_fontSet)
        return;
    XPoint spot {ClampToShort(x), ClampToShort(y)};
    XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    XSetICValues(m_context, XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
}

void X11InputContext::SetFocus(bool focused)
{
    if (focused)
        XSetICFocus(m_context);
    else
        XUnsetICFocus(m_context);
}
