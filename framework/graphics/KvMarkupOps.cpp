/*
 * Measures and draws a line of mark-up through the registered layout operations. A caller may
 * bring its own layout state, which is then used as it stands, or pass none, and the shared state
 * of CKvGUIUtils is set up for the one call. The font and text functions have the signatures of
 * the layout's callbacks: one turns a run's style word into a cached font, the other puts the run
 * on its baseline.
 */
#include "framework/graphics/KvMarkupOps.h"

#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/KvTextScopes.h"
#include "platform/gdi/Gdi.h"
#include "platform/mfc/Dc.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <string_view>

using kvtext::DcOrScreen;
using kvtext::FontSelection;

void KvMarkupOps::MeasureFormattedText(
    KvLayoutState* state, const WCHAR* markup, CKvFont* font, SIZE* size)
{
    if (!size)
        return;
    *size = SIZE {0, 0};
    const KvLayoutOperations& layout = GetLayoutOperations();
    if (!markup || !layout.singleLine)
        return;
    const bool shared = !state;
    // A caller's state must already hold its DC, position and body offset; the font argument is
    // not used with it.
    if (!shared) {
        const INT height = layout.singleLine(state, markup, kLayoutMeasure);
        *size = SIZE {state->lineWidth, height};
        return;
    }
    state = &CKvGUIUtils::Get()->m_layout;
    DcOrScreen measuring(nullptr);
    state->x = state->y = 0;
    state->dc = measuring.Get();
    state->owner = nullptr;
    // The font is selected before the layout runs, so the line is measured with it.
    FontSelection selection(measuring.Get(), font);
    state->bodyOffset = layout.readEntryHeader ? layout.readEntryHeader(markup) : 0;
    const INT height = layout.singleLine(state, markup, kLayoutMeasure);
    *size = SIZE {state->lineWidth, height};
    if (layout.releaseFonts)
        layout.releaseFonts(state);
    // The shared state outlives this call, so it must not keep a DC that was obtained for this
    // call.
    state->dc = nullptr;
}

int KvMarkupOps::DrawFormattedText(
    KvLayoutState* state, CDC* dc, const WCHAR* markup, CKvFont* font, const RECT* rect)
{
    const KvLayoutOperations& layout = GetLayoutOperations();
    if (!markup || !dc || !dc->GetSafeHdc() || !layout.singleLine)
        return 0;
    // With the caller's own state, dc is only checked, while font and rect are not used.
    if (state)
        return layout.singleLine(state, markup, kLayoutDraw);
    state = &CKvGUIUtils::Get()->m_layout;
    state->x = state->y = 0;
    state->dc = dc->GetSafeHdc();
    state->owner = nullptr;
    if (layout.beginPaint)
        layout.beginPaint(state, dc->GetSafeHdc(), rect);
    FontSelection selection(dc->GetSafeHdc(), font);
    state->bodyOffset = layout.readEntryHeader ? layout.readEntryHeader(markup) : 0;
    const INT height = layout.singleLine(state, markup, kLayoutDraw);
    if (layout.releaseFonts)
        layout.releaseFonts(state);
    state->dc = nullptr;
    return height;
}

KvMarkupOps::MarkupFace KvMarkupOps::ChooseMarkupFace(CKvFont* base, UINT style)
{
    MarkupFace choice;
    if (!base)
        return choice;
    const LOGFONTW& baseFont = base->GetLogFont();
    const std::u16string_view baseFace(baseFont.lfFaceName);
    choice.face = baseFont.lfFaceName;
    choice.charSet = baseFont.lfCharSet;
    // Bits 3 to 5 of the style word hold the family and bits 6 to 9 the size step.
    switch ((style >> 3) & 7) {
    case 1: {
        const BYTE family = baseFont.lfPitchAndFamily & 0xF0;
        // Entry 0, the sans-serif face, serves when the base font is neither roman nor monospaced
        // by family or name.
        std::size_t entry = 0;
        if (family == FF_ROMAN || baseFace.starts_with(u"Times"))
            entry = 1;
        else if (family == FF_MODERN || baseFace.starts_with(u"Courier"))
            entry = 2;
        choice.face = CKvGUIUtils::kPhoneticFaces[entry];
        choice.charSet = SYMBOL_CHARSET;
        break;
    }
    case 5:
        choice.face = u"Courier New";
        break;
    default:
        break;
    }
    const int step = int((style >> 6) & 15);
    // Step 4 keeps the base size. The style word 0x189 is bold, family 1 and step 6, so a base of
    // 12 points gives 14; step 0 with a base of 3 would give -1 and is raised to 1.
    choice.points = std::max(1, base->GetPointSize() + step - 4);
    return choice;
}

CKvFont* KvMarkupOps::MarkupSelectFont(KvLayoutState*, CKvFont* base, UINT style)
{
    if (!base)
        return nullptr;
    const LOGFONTW& baseFont = base->GetLogFont();
    const MarkupFace choice = CKvGUIUtils::ChooseMarkupFace(base, style);
    LONG weight = baseFont.lfWeight;
    // Bold lifts a normal weight only; a base font of another weight, such as 600, keeps it.
    if ((style & 1) && weight == FW_NORMAL)
        weight = FW_BOLD;
    const BYTE italic = (style & 2) || baseFont.lfItalic ? 1 : 0;
    const BYTE underline = (style & 4) || baseFont.lfUnderline ? 1 : 0;
    return GetFontCache()->GetFont(choice.face, choice.points, baseFont.lfWidth, choice.charSet,
        weight, italic, underline, 0, -1);
}

void KvMarkupOps::MarkupTextOut(
    KvLayoutState* state, INT x, INT baseline, INT otherBaseline, const WCHAR* text, INT length)
{
    if (!state || !state->dc || !text || length < 1)
        return;
    // The layout places runs by their baseline, whatever alignment the caller's DC has.
    const UINT align = SetTextAlign(state->dc, TA_BASELINE | TA_LEFT);
    TextOutW(state->dc, x, std::max(baseline, otherBaseline), text, length);
    // GDI_ERROR means the alignment was not changed, so there is nothing to restore.
    if (align != GDI_ERROR)
        SetTextAlign(state->dc, align);
}

