/*
 * Measures, fits and draws text, with an optional font selected for the length of a measuring
 * call. DrawText splits its text at line breaks and hands each line to DrawOneLine, which
 * shortens, aligns, wraps and draws it and answers where the next line starts. The functions for
 * narrow text first convert it through the engine's hook and do nothing while no hook is set.
 */
#include "framework/graphics/KvTextOps.h"

#include "framework/base/EngineHooks.h"
#include "framework/graphics/CKvBackPersDC.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/KvTextScopes.h"
#include "framework/graphics/ScreenResolution.h"
#include "framework/graphics/TextEllipsis.h"
#include "platform/base/WideFormat.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using kvtext::DcOrScreen;
using kvtext::FontSelection;
using kvtext::Measure;
using kvtext::TextLength;

namespace {

// Reads "x,y,RR-GG-BB" of a shadow tag.
bool ReadShadowTag(const WCHAR* tag, int* x, int* y, COLORREF* colour)
{
    unsigned red = 0;
    unsigned green = 0;
    unsigned blue = 0;
    // All five fields must be read: "2,1,00-00-80" gives the offset 2, 1 and a dark blue. On
    // failure x and y may already have been written, so callers use the outputs only after true.
    if (!tag || swscanf(tag, u"%d,%d,%2X-%2X-%2X", x, y, &red, &green, &blue) != 5)
        return false;
    *colour = RGB(red & 0xFF, green & 0xFF, blue & 0xFF);
    return true;
}

void DrawLineClipped(HDC dc, int x, int y, const RECT& clip, std::u16string_view line)
{
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &clip, line.data(), UINT(line.size()), nullptr);
}

struct LineContext {
    CDC* cdc;
    HDC dc;
    int lineHeight;
};

// One line (no CR or LF): the y below it.
int DrawOneLine(
    const LineContext& context, std::u16string_view line, const RECT& rect, int y, UINT flags)
{
    HDC dc = context.dc;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    std::u16string shown(line);
    // Shortening comes before measuring, so the alignment below works with the text that is really
    // drawn. The path form wins when both flags are set.
    if (flags & CKvGUIUtils::kPathEllipsis)
        shown = ShortenInMiddle(dc, line, width);
    else if (flags & CKvGUIUtils::kEndEllipsis)
        shown = ShortenAtEnd(dc, line, width);
    const SIZE extent = Measure(dc, shown.data(), int(shown.size()));
    int x = rect.left;
    if (flags & CKvGUIUtils::kVCenter)
        y = rect.top + int(std::floor((height - context.lineHeight) * 0.5 + 0.5));
    if (flags & CKvGUIUtils::kCenter)
        x = rect.left + int(std::floor((width - extent.cx) * 0.5 + 0.5));
    else if (flags & CKvGUIUtils::kRight)
        x = rect.right - extent.cx;
    // Bottom comes last and so overrides vertical centring.
    if (flags & CKvGUIUtils::kBottom)
        y = rect.bottom - extent.cy;
    // Text larger than its rectangle can get a negative position when centred or aligned right or
    // bottom; it then starts at the DC's edge, so its beginning stays visible.
    x = std::max(x, 0);
    y = std::max(y, 0);

    if (flags & CKvGUIUtils::kSingleLine) {
        auto* backBuffer = dynamic_cast<CKvBackPersDC*>(context.cdc);
        int shadowX = 0;
        int shadowY = 0;
        COLORREF shadow = 0;
        // A shadow needs a back buffer whose recorded font carries a readable tag. It is drawn
        // first so that the text lies over it.
        if (backBuffer && backBuffer->GetCurrentFont()
            && ReadShadowTag(backBuffer->GetCurrentFont()->GetTag(), &shadowX, &shadowY, &shadow)) {
            const COLORREF text = ::SetTextColor(dc, shadow);
            DrawLineClipped(dc, x + shadowX, y + shadowY, rect, shown);
            ::SetTextColor(dc, text);
        }
        DrawLineClipped(dc, x, y, rect, shown);
        return y + context.lineHeight;
    }
    std::u16string_view rest(shown);
    // With characters 10 wide and a width of 60, "aa bb cc" measures 80. The last space leaves "aa
    // bb" at 50, which is drawn, and "cc" remains for the next line.
    while (Measure(dc, rest.data(), int(rest.size())).cx > width) {
        // The longest prefix before a space that fits; else up to the first space.
        std::size_t cut = std::u16string_view::npos;
        for (std::size_t space = rest.rfind(u' '); space != std::u16string_view::npos && space > 0;
             space = rest.rfind(u' ', space - 1)) {
            if (Measure(dc, rest.data(), int(space)).cx < width) {
                cut = space;
                break;
            }
        }
        // No prefix fits, so the first word is drawn whole although it is too wide. Without any
        // space the rest goes out as one line.
        if (cut == std::u16string_view::npos)
            cut = rest.find(u' ');
        if (cut == std::u16string_view::npos)
            break;
        TextOutW(dc, x, y, rest.data(), int(cut));
        y += std::max(Measure(dc, rest.data(), int(cut)).cy, LONG(context.lineHeight));
        // The space at the cut is dropped. This removes at least one character each time, even for
        // a leading space with cut 0, so the loop ends.
        rest.remove_prefix(cut + 1);
    }
    TextOutW(dc, x, y, rest.data(), int(rest.size()));
    return y + context.lineHeight;
}

} // namespace

int KvTextOps::PointsToPixels(int points)
{
    // A point is 1/72 inch, so 9 points at 96 pixels per inch are 12 pixels.
    return RoundedScale(points * double(GetScreenLogPixelsY()) / 72.0);
}

void KvTextOps::GetTextExtent(
    const WCHAR* text, int length, CKvFont* font, CDC* dc, SIZE* size, int* descent)
{
    // Both outputs are cleared before the checks, so an early return leaves zeros and no stale
    // values.
    if (descent)
        *descent = 0;
    if (!size)
        return;
    *size = SIZE {0, 0};
    length = TextLength(text, length);
    if (length < 1)
        return;
    DcOrScreen measuring(dc);
    FontSelection selection(measuring.Get(), font);
    *size = Measure(measuring.Get(), text, length);
    if (descent) {
        OUTLINETEXTMETRICW metrics {};
        metrics.otmSize = sizeof(metrics);
        // Fonts without outline metrics, such as bitmap fonts, leave the descent at 0.
        if (GetOutlineTextMetricsW(measuring.Get(), sizeof(metrics), &metrics))
            *descent = metrics.otmTextMetrics.tmDescent;
    }
}

void KvTextOps::GetTextExtentA(const char* text, int length, CKvFont* font, CDC* dc, SIZE* size)
{
    if (!size)
        return;
    *size = SIZE {0, 0};
    if (!text || length == 0)
        return;
    const auto toWide = GetEngineHooks().toWide;
    if (!toWide)
        return;
    // A negative length means up to the terminator. The copy ends in a null even when the given
    // part of the text does not.
    const std::string bounded
        = length < 0 ? std::string(text) : std::string(text, std::size_t(length));
    WCHAR onStack[CKvGUIUtils::kStackTextUnits];
    std::vector<WCHAR> onHeap;
    WCHAR* wide = onStack;
    std::size_t capacity = CKvGUIUtils::kStackTextUnits;
    // The buffer has one unit for each byte and one for the terminator; only text too long for the
    // stack buffer costs an allocation.
    if (bounded.size() >= CKvGUIUtils::kStackTextUnits) {
        onHeap.resize(bounded.size() + 1);
        wide = onHeap.data();
        capacity = onHeap.size();
    }
    toWide(bounded.c_str(), wide, wide + capacity);
    CKvGUIUtils::GetTextExtent(wide, -1, font, dc, size);
}

// Finds the longest prefix that fits by growing in doubling steps and then refining in halving
// ones, which measures far fewer prefixes than trying each length. It relies on the width not
// shrinking as characters are added.
int KvTextOps::FitTextLength(const WCHAR* text, int length, int width, CKvFont* font, CDC* dc)
{
    length = TextLength(text, length);
    if (length < 1)
        return 0;
    DcOrScreen measuring(dc);
    FontSelection selection(measuring.Get(), font);
    const auto fits = [&](int count) { return Measure(measuring.Get(), text, count).cx <= width; };
    int fitted = 0;
    int step = 1;
    // When 6 of 10 characters fit, 1 and 3 pass and 7 fails, which leaves fitted at 3 and step at
    // 4.
    while (fitted < length) {
        const int candidate = std::min(fitted + step, length);
        if (!fits(candidate))
            break;
        fitted = candidate;
        step *= 2;
    }
    // Continuing that example, 5 passes with step 2 and 6 with step 1. If the whole text fitted,
    // no candidate exceeds it and nothing more is measured.
    while (step > 1) {
        step /= 2;
        const int candidate = std::min(fitted + step, length);
        if (candidate > fitted && fits(candidate))
            fitted = candidate;
    }
    return fitted;
}

int KvTextOps::DrawText(CDC* dc, const WCHAR* text, int length, RECT* rect, UINT flags)
{
    length = TextLength(text, length);
    if (!dc || !dc->GetSafeHdc() || !rect || length < 1)
        return 0;
    const HDC handle = dc->GetSafeHdc();
    // The height of "X" is the line height for the whole text, so empty lines advance as far as
    // others.
    const LineContext context {dc, handle, int(Measure(handle, u"X", 1).cy)};
    const std::u16string_view all(text, std::size_t(length));
    // In this mode line breaks are not looked for and the text is drawn as one line.
    if (flags & CKvGUIUtils::kSingleLine)
        return DrawOneLine(context, all, *rect, rect->top, flags);
    int y = rect->top;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = all.find_first_of(u"\r\n", start);
        const std::u16string_view line = all.substr(
            start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start);
        y = DrawOneLine(context, line, *rect, y, flags);
        if (end == std::u16string_view::npos)
            break;
        start = end + 1;
        // CR followed by LF is one break, while a lone CR or LF is also a break.
        if (all[end] == u'\r' && start < all.size() && all[start] == u'\n')
            ++start;
        // A break at the very end starts no further line, so "a" with CR LF is one line.
        if (start >= all.size())
            break;
    }
    return y;
}

int KvTextOps::DrawTextA(CDC* dc, const char* text, RECT* rect, UINT flags)
{
    const auto toWide = GetEngineHooks().toWide;
    if (!text || !rect || !toWide)
        return 0;
    std::vector<WCHAR> wide(std::char_traits<char>::length(text) + 1);
    toWide(text, wide.data(), wide.data() + wide.size());
    DcOrScreen drawing(dc);
    // The flags go to the platform's DrawTextW, not to DrawOneLine, and the result is the
    // platform's. Without a usable dc the text goes to the DC that DcOrScreen supplies.
    return DrawTextW(
        dc && dc->GetSafeHdc() ? dc->GetSafeHdc() : drawing.Get(), wide.data(), -1, rect, flags);
}

