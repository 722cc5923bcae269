// The drawing callbacks of the entry layout over device contexts: fonts chosen from the style
// code through the shared font cache, colours, measuring, text in the drawing modes, embedded
// images, frames and fills; and the layout operations the GUI utilities use for one-line mark-up.

#include "entryview/layout/EntryLayout.h"

#include "framework/graphics/CKvColor.h"
#include "framework/graphics/CKvColorCache.h"
#include "framework/graphics/CKvFont.h"
#include "framework/graphics/CKvFontCache.h"
#include "framework/graphics/CKvGUIUtils.h"
#include "framework/graphics/CKvUIManager.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiOwner.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/mfc/Dc.h"
#include "platform/text/Text.h"

#include <algorithm>
#include <memory>
#include <string_view>

namespace {

// A CDC over a DC handle for the GUI utilities' calls, detached again on leaving.
class AttachedDc {
public:
    // The handle stays the caller's. The destructor detaches it first, because a CDC that still
    // holds a handle when it is destroyed deletes that DC.
    explicit AttachedDc(HDC dc) { m_dc.Attach(dc); }
    ~AttachedDc() { m_dc.Detach(); }
    AttachedDc(const AttachedDc&) = delete;
    AttachedDc& operator=(const AttachedDc&) = delete;
    CDC* Get() { return &m_dc; }

private:
    CDC m_dc;
};

// True when the font was made with the face asked for (the platform answers the asked name only
// for an installed or private face, never for a substitute).
bool HasFace(HDC reference, CKvFont* font, const WCHAR* face)
{
    if (!font || !font->GetFontHandle() || !face)
        return false;
    // The probe runs in a memory DC, so the font selected in the reference DC is left alone. A
    // null reference gives a memory DC compatible with the screen.
    HDC dc = CreateCompatibleDC(reference);
    if (!dc)
        return false;
    HGDIOBJ previous = SelectObject(dc, font->GetFontHandle());
    WCHAR made[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, made);
    // The old font goes back in before the DC is deleted, so that the shared font is not still
    // selected in a DC.
    SelectObject(dc, previous);
    DeleteDC(dc);
    // The comparison is exact, including case. If the face name cannot be read, the zeroed array
    // stays an empty name, which matches no real face.
    return std::u16string_view(made) == std::u16string_view(face);
}

// True when the phonetic byte face for this base font is present.
bool PhoneticFacePresent(HDC reference, CKvFont* base)
{
    // A style code with 1 in the family field, the value CreateStyleFont tests for phonetic text,
    // and 4 in the size field. Only the face of the resulting choice matters here, so the weight
    // and the other attributes are left plain.
    const UINT phonetic = (1u << kStyleFamilyShift) | (4u << kStyleSizeShift);
    const CKvGUIUtils::MarkupFace choice = CKvGUIUtils::ChooseMarkupFace(base, phonetic);
    CKvFont* font = GetFontCache()->GetFont(
        choice.face, choice.points, 0, choice.charSet, FW_NORMAL, 0, 0, 0, -1);
    return HasFace(reference, font, choice.face);
}

// Turns a style code into a font in two steps: ChooseMarkupFace picks face, size and character
// set, and the weight, italic and underline bits are read here. Phonetic styles first try the byte
// face and fall back to the base font's own face. Returns null only early, when there is neither a
// base nor a default window font; otherwise the result is what the font cache gives.
CKvFont* CreateStyleFont(KvLayoutState* host, CKvFont* base, UINT style)
{
    EntryLayoutState* state = LayoutStateOf(host);
    if (!base)
        base = GetUIDefault(u"window.font").AsFont();
    if (!base)
        return nullptr;
    CKvGUIUtils::MarkupFace choice = CKvGUIUtils::ChooseMarkupFace(base, style);
    const LONG weight = (style & kStyleBold) ? FW_BOLD : FW_NORMAL;
    const BYTE italic = (style & kStyleItalic) ? 1 : 0;
    const BYTE underline = (style & kStyleUnderline) ? 1 : 0;
    // Only a printer DC passes its own vertical resolution to the cache; for other targets the
    // value stays -1.
    INT pixelsPerInch = -1;
    if (host && host->dc && IsPrinterDC(host->dc))
        pixelsPerInch = GetDeviceCaps(host->dc, LOGPIXELSY);
    const bool phonetic = ((style >> kStyleFamilyShift) & 7) == 1;
    // Once kTextUnicodeIpa is set, later phonetic requests skip this probe. Without a layout state
    // the flag cannot be stored, so the base face is used at once.
    if (phonetic && state && !(state->textFlags & kTextUnicodeIpa)) {
        CKvFont* font = GetFontCache()->GetFont(choice.face, choice.points, 0, choice.charSet,
            weight, italic, underline, 0, pixelsPerInch);
        if (HasFace(host ? host->dc : nullptr, font, choice.face))
            return font;
        // No byte face: phonetic text is written as Unicode IPA in the base face.
        state->textFlags |= kTextUnicodeIpa;
    }
    // Only face and character set are replaced; the point size chosen for the phonetic style is
    // kept.
    if (phonetic) {
        choice.face = base->GetLogFont().lfFaceName;
        choice.charSet = base->GetLogFont().lfCharSet;
    }
    return GetFontCache()->GetFont(choice.face, choice.points, 0, choice.charSet, weight, italic,
        underline, 0, pixelsPerInch);
}

void ReleaseFont(KvLayoutState*, CKvFont*)
{
    // Fonts of the cache stay with the cache.
}

void SelectStyleFont(KvLayoutState* host, CKvFont* font)
{
    if (!host || !host->dc || !font)
        return;
    AttachedDc dc(host->dc);
    CKvGUIUtils::SelectFont(dc.Get(), font);
    TEXTMETRICW metrics {};
    // The ascent is refreshed with each font selected here, because MeasureRun reports it and
    // DrawRun subtracts it from the baseline. A stale value would shift the text vertically.
    if (EntryLayoutState* state = LayoutStateOf(host); state && GetTextMetricsW(host->dc, &metrics))
        state->fontAscent = metrics.tmAscent;
}

LayoutColour MakeColour(KvLayoutState*, int red, int green, int blue)
{
    // RGB keeps only the low byte of each part, so 300 would turn into 44 and -1 into 255.
    // Clamping gives 255 and 0 instead.
    return RGB(std::clamp(red, 0, 255), std::clamp(green, 0, 255), std::clamp(blue, 0, 255));
}

// MakeColour returns a plain RGB value and allocates nothing, so there is nothing to give back.
void ReleaseColour(KvLayoutState*, LayoutColour)
{
}

void SetTextColour(KvLayoutState* host, LayoutColour colour)
{
    if (!host || !host->dc)
        return;
    AttachedDc dc(host->dc);
    CKvGUIUtils::SetTextColor(dc.Get(), GetColorFromColorRef(colour));
}

void SetBackColour(KvLayoutState* host, LayoutColour colour)
{
    if (!host || !host->dc)
        return;
    AttachedDc dc(host->dc);
    CKvGUIUtils::SetBkColor(dc.Get(), GetColorFromColorRef(colour));
}

// The extent is zeroed before the checks, so a missing DC, null text or an empty run measures as
// nothing. The size refers to the font currently selected in the DC, so the style must be applied
// first.
void MeasureRun(KvLayoutState* host, const WCHAR* text, std::int32_t length, LayoutExtent* extent)
{
    *extent = LayoutExtent {};
    if (!host || !host->dc || !text || length < 1)
        return;
    SIZE size {0, 0};
    GetTextExtentPoint32W(host->dc, text, length, &size);
    extent->width = size.cx;
    extent->height = size.cy;
    EntryLayoutState* state = LayoutStateOf(host);
    TEXTMETRICW metrics {};
    // The ascent stored by SelectStyleFont is preferred; the DC is asked only when none has been
    // recorded yet.
    if (state && state->fontAscent > 0)
        extent->ascent = state->fontAscent;
    else if (GetTextMetricsW(host->dc, &metrics))
        extent->ascent = metrics.tmAscent;
}

// Draws one run with the mode and background that the caller has left in state->run. The text
// colour is the one already set in the DC, except in the modes that replace it.
void DrawRun(KvLayoutState* host, INT x, INT baseline, INT otherBaseline, const WCHAR* text,
    INT length)
{
    EntryLayoutState* state = LayoutStateOf(host);
    if (!host || !host->dc || !state || !text || length < 1)
        return;
    HDC dc = host->dc;
    const LayoutRun& run = state->run;
    // Colours and background mode are saved here and restored at the end, so that a selected or
    // highlighted run does not change how the next one looks.
    const COLORREF text0 = GetTextColor(dc);
    const COLORREF back0 = GetBkColor(dc);
    const int mode0 = GetBkMode(dc);
    switch (run.mode) {
    // Text in the background colour keeps its place on the line but does not show on a plain
    // background.
    case kRunInBackground:
        SetTextColor(dc, state->background);
        SetBkMode(dc, TRANSPARENT);
        break;
    // Foreground and background of the state are swapped, whatever colours the run itself has.
    case kRunSelected:
        SetTextColor(dc, state->background);
        SetBkColor(dc, state->foreground);
        SetBkMode(dc, OPAQUE);
        break;
    // The opaque background overpaints the inverted cells left by kRunSelected, which is how the
    // hit test takes a selection back.
    case kRunUnselected:
        SetBkColor(dc, run.background);
        SetBkMode(dc, OPAQUE);
        break;
    case kRunHighlighted:
        SetTextColor(dc, state->background);
        SetBkColor(dc, state->highlight);
        SetBkMode(dc, OPAQUE);
        break;
    default: // normal and phonetic text
        // Cells are filled only when the run has a background of its own. Otherwise the text is
        // drawn transparently and keeps what is already painted below it.
        if (run.background != state->background) {
            SetBkColor(dc, run.background);
            SetBkMode(dc, OPAQUE);
        } else {
            SetBkMode(dc, TRANSPARENT);
        }
        break;
    }
    // The larger y of the two baselines wins. With 40 and 44 the run stands on 44: TextOutW gets y
    // 44 under kDrawBaseline, or 32 with an ascent of 12 when y means the top of the text.
    const INT lower = std::max(baseline, otherBaseline);
    if (state->drawFlags & kDrawBaseline) {
        TextOutW(dc, x, lower, text, length);
    } else {
        TextOutW(dc, x, lower - state->fontAscent, text, length);
    }
    SetTextColor(dc, text0);
    SetBkColor(dc, back0);
    SetBkMode(dc, mode0);
}

// Measures an embedded image and, outside the measuring phases, draws it. The extent stays zero
// when there is no image source, no identifier or no bitmap, so such an object takes no room.
void DrawObject(KvLayoutState* host, const LayoutBox* box, int kind, const char* identifier,
    std::uint32_t flags, int count, LayoutExtent* extent)
{
    *extent = LayoutExtent {};
    EntryLayoutState* state = LayoutStateOf(host);
    if (!state || !state->imageSource || !identifier)
        return;
    const char* name = identifier;
    // The image "pron" is swapped for "pro2" unless the state asks for wide icons; other names are
    // looked up unchanged.
    if (std::string_view(name) == "pron" && !state->wideIcons)
        name = "pro2";
    LayoutImage image;
    if (!state->imageSource(state->callbacks.owner, kind, name, &image) || !image.bitmap)
        return;
    count = std::max(1, count);
    extent->width = image.size.cx * count;
    // The ascent equals the full height, so the picture stands on the baseline with nothing below
    // it.
    extent->height = extent->ascent = image.size.cy;
    // The extent is already filled at this point, since the measuring phases need the size but
    // must not paint.
    if ((flags & (kLayoutFirstPass | kLayoutMeasuringLine)) || !host->dc || !box)
        return;
    AttachedDc dc(host->dc);
    // The picture is aligned to the bottom of the box: with bottom 50 and height 16 it starts at
    // 34. Repeated copies follow side by side, so a width of 16 from left 10 puts them at 10, 26
    // and 42.
    const INT top = box->bottom - image.size.cy;
    // A picture with a transparent colour stands on the line's own background (a heading band,
    // a marked run); one without it is drawn whole.
    const UINT mode = image.transparent ? CKvGUIUtils::kTransparent : 0;
    for (int i = 0; i < count; ++i)
        CKvGUIUtils::DrawImage(dc.Get(), image.bitmap, image.size, image.transparent,
            image.origin.x, image.origin.y, mode,
            POINT {box->left + i * image.size.cx, top}, nullptr);
}

void FrameBox(KvLayoutState* host, const LayoutBox* box, LayoutColour colour)
{
    if (!host || !host->dc || !box)
        return;
    const RECT rect {box->left, box->top, box->right, box->bottom};
    // The brush is made for this one call and owned by the local object, so no GDI handle has to
    // be tracked between calls.
    const BrushOwner brush(CreateSolidBrush(GetColorFromColorRef(colour)->GetColor()));
    FrameRect(host->dc, &rect, brush.Get());
}

void FillBox(KvLayoutState* host, const LayoutBox* box, LayoutColour colour)
{
    if (!host || !host->dc || !box)
        return;
    const RECT rect {box->left, box->top, box->right, box->bottom};
    const BrushOwner brush(CreateSolidBrush(GetColorFromColorRef(colour)->GetColor()));
    // FillRect leaves out the right and bottom edges, so boxes that share an edge do not overlap.
    FillRect(host->dc, &rect, brush.Get());
}

void FillSolid(KvLayoutState* host, const LayoutBox* box, LayoutColour colour)
{
    if (!host || !host->dc || !box)
        return;
    const RECT rect {box->left, box->top, box->right, box->bottom};
    const COLORREF previous = SetBkColor(host->dc, colour);
    // With ETO_OPAQUE and no text, this call just fills the rectangle with the current background
    // colour. It needs no brush, but the DC's background colour has to be set before and restored
    // after.
    ExtTextOutW(host->dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
    SetBkColor(host->dc, previous);
}

// ---- The operations of the GUI utilities' layout seam ------------------------------------------

// The pass behind a framework state: its own, or one made on first use for a state that is
// no entry layout state (the GUI utilities' and other owners' states).
EntryLayoutState* PassOf(KvLayoutState* state)
{
    if (!state)
        return nullptr;
    if (!state->layout) {
        auto pass = std::make_unique<EntryLayoutState>();
        EntryLayoutState* made = pass.release();
        // The host must be set before LayoutInitGdiCallbacks runs, because that function writes
        // through state->host. The raw pointer in state->layout owns the pass from here on, until
        // ReleaseLayoutOperation takes it back.
        made->host = state;
        state->layout = made;
        // Both pointers are read now because LayoutInitGdiCallbacks overwrites them in the host.
        KvLayoutSelectFont select = state->selectFont;
        KvLayoutTextOut out = state->textOut;
        LayoutInitGdiCallbacks(made, state->owner);
        // Callbacks the owner put in place stay.
        if (select)
            state->selectFont = select;
        if (out)
            state->textOut = out;
    }
    return LayoutStateOf(state);
}

void InitGdiCallbacksOperation(KvLayoutState* state, void* owner)
{
    if (!state)
        return;
    if (!state->layout) {
        PassOf(state);
    }
    // Unlike PassOf, this call does replace the owner's selectFont and textOut, including those
    // PassOf has just kept for a new pass. It also resets the foreground to black and the
    // background to white.
    LayoutInitGdiCallbacks(LayoutStateOf(state), owner);
}

INT ReadEntryHeaderOperation(const WCHAR* markup)
{
    // The body begins after the leading "|I" header tags.
    if (!markup)
        return 0;
    const std::int32_t length = std::int32_t(std::u16string_view(markup).size());
    std::int32_t at = 0;
    // Each round skips one header: the mark, "I", U+0002, the tag text and U+0005. With two
    // characters of tag text the header fills positions 0 to 5 and the next round starts at 6, so
    // several headers in a row are all skipped.
    while (at + 2 < length && markup[at] == 0x7F && markup[at + 1] == u'I' && markup[at + 2] == 2) {
        std::int32_t i = at + 3;
        while (i < length && markup[i] != 5)
            ++i;
        // A tag without its end mark runs to the end of the text, so the result is the full length
        // and no body remains.
        at = i < length ? i + 1 : i;
    }
    return at;
}

// Lays out one line of mark-up with the font currently selected in the DC as the base font. Pass,
// fonts and styles are kept between calls and renewed only when something they depend on has
// changed.
INT SingleLineOperation(KvLayoutState* state, const WCHAR* markup, UINT flags)
{
    EntryLayoutState* pass = PassOf(state);
    if (!pass || !markup)
        return 0;
    if (state->dc) {
        CKvFont* base = GetFontCache()->GetFontForCFont(
            static_cast<HFONT>(GetCurrentObject(state->dc, OBJ_FONT)));
        // Styled fonts derive from the base font, so those of the old base are released before the
        // new one is recorded.
        if (base != pass->baseFont) {
            LayoutReleaseFonts(pass);
            pass->baseFont = base;
        }
    }
    if (pass->colourCount == 0 || pass->fontCount == 0)
        LayoutInitStyles(pass, nullptr);
    // The owner's font callback may ask for a phonetic byte face that is not there: phonetic
    // text is then written as Unicode IPA, which the base face shows.
    if (!(pass->textFlags & kTextUnicodeIpa) && pass->baseFont
        && pass->phoneticCheckedFor != pass->baseFont && state->selectFont != &CreateStyleFont) {
        // Remembering the base font keeps the probe from running again on each call with the same
        // font. States whose callback is CreateStyleFont skip this block, as that function makes
        // the same fallback itself.
        pass->phoneticCheckedFor = pass->baseFont;
        if (!PhoneticFacePresent(state->dc, pass->baseFont))
            pass->textFlags |= kTextUnicodeIpa;
    }
    const std::int32_t length = std::int32_t(std::u16string_view(markup).size());
    return LayoutSingleLine(markup, length, pass, flags);
}

void BeginPaintOperation(KvLayoutState* state, HDC dc, const RECT* rect)
{
    if (EntryLayoutState* pass = PassOf(state))
        LayoutBeginPaint(pass, rect, dc);
}

void ReleaseFontsOperation(KvLayoutState* state)
{
    // A state without a pass is left as it is; going through PassOf would create one just to
    // release its fonts.
    if (state && state->layout)
        LayoutReleaseFonts(LayoutStateOf(state));
}

void ReleaseLayoutOperation(KvLayoutState* state)
{
    if (!state || !state->layout)
        return;
    EntryLayoutState* pass = LayoutStateOf(state);
    if (state == &pass->frame || pass->host != state)
        return; // an entry layout state's own frame: its owner frees it
    // The contents are freed while the pass is still whole, then the host's pointer is cleared,
    // and the pass itself is deleted when `owned` leaves scope. A later PassOf call then makes a
    // fresh one.
    LayoutFree(pass);
    state->layout = nullptr;
    std::unique_ptr<EntryLayoutState> owned(pass);
}

} // namespace

// Fills the callback table of the pass and the two callbacks of its host frame, so state->host
// must already be set. It can be called again to change the owner, but each call also resets the
// default colours.
void LayoutInitGdiCallbacks(EntryLayoutState* state, void* owner)
{
    if (!state)
        return;
    LayoutCallbacks& c = state->callbacks;
    c.owner = owner;
    c.createFont = &CreateStyleFont;
    c.releaseFont = &ReleaseFont;
    c.selectFont = &SelectStyleFont;
    c.makeColour = &MakeColour;
    c.releaseColour = &ReleaseColour;
    c.setTextColour = &SetTextColour;
    c.setBackColour = &SetBackColour;
    c.measureRun = &MeasureRun;
    c.drawRun = &DrawRun;
    c.drawObject = &DrawObject;
    c.frameRect = &FrameBox;
    c.fillRect = &FillBox;
    c.fillSolid = &FillSolid;
    state->host->owner = owner;
    // The frame's selectFont takes the function that returns a font for a style, not
    // SelectStyleFont, which puts a font into the DC. SingleLineOperation compares against this
    // same pointer.
    state->host->selectFont = c.createFont;
    state->host->textOut = c.drawRun;
    state->foreground = RGB(0, 0, 0);
    state->background = RGB(255, 255, 255);
    state->hasDefaultColours = true;
    GetColorFromColorRef(state->foreground);
    GetColorFromColorRef(state->background);
}

void LayoutBeginPaint(EntryLayoutState* state, const RECT* rect, HDC dc)
{
    if (!state)
        return;
    // The rectangle's edges become an origin and a size: left 10 and right 210 give a width of
    // 200. Without a rectangle all four values are zero.
    if (rect) {
        state->left = rect->left;
        state->top = rect->top;
        state->width = rect->right - rect->left;
        state->height = rect->bottom - rect->top;
    } else {
        state->left = state->top = state->width = state->height = 0;
    }
    // A null DC is stored too, so callbacks that test host->dc do nothing rather than use the DC
    // of an earlier paint.
    state->host->dc = dc;
    if (!dc)
        return;
    SetBkMode(dc, TRANSPARENT);
    // This must agree with DrawRun, which passes the baseline itself as y when kDrawBaseline is
    // set. The flag therefore has to be chosen before painting begins and kept until it ends.
    if (state->drawFlags & kDrawBaseline)
        SetTextAlign(dc, TA_BASELINE | TA_LEFT);
}

// The operations have internal linkage, so other files reach them only through the pointers set
// here. A new operation needs its assignment in this function as well.
void InstallEntryLayoutOperations()
{
    KvLayoutOperations operations;
    operations.initGdiCallbacks = &InitGdiCallbacksOperation;
    operations.readEntryHeader = &ReadEntryHeaderOperation;
    operations.singleLine = &SingleLineOperation;
    operations.beginPaint = &BeginPaintOperation;
    operations.releaseFonts = &ReleaseFontsOperation;
    operations.releaseLayout = &ReleaseLayoutOperation;
    SetLayoutOperations(operations);
}
