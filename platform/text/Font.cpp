// Font handles, face instances with Windows-style metrics, and text measuring.
#include "platform/text/Text.h"

#include "platform/base/Platform.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/SurfaceDc.h"
#include "platform/text/FontInternal.h"

#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace {

// A cell height for lfHeight 0.
constexpr int kDefaultCellHeight = 16;
// Synthetic italics slant by this much (x += 0.2 y).
constexpr FT_Fixed kObliqueShear = 0x3333;

// Halves go away from zero, so 2.5 gives 3 and -2.5 gives -3.
int Round(double value)
{
    return int(std::lround(value));
}

using InstanceKey
    = std::tuple<std::string, int, long, long, bool, bool, bool, bool, BYTE, BYTE, BYTE, BYTE>;

// Holds weak references only: fonts own their instances, and the cache merely lets equal requests
// find a live one. The mutex guards the map.
struct InstanceCache {
    std::mutex mutex;
    std::map<InstanceKey, std::weak_ptr<FontInstance>> instances;
};

// Allocated once and never deleted, so the cache stays usable for code that runs during static
// destruction.
InstanceCache& Instances()
{
    static InstanceCache* cache = new InstanceCache;
    return *cache;
}

// Fonts made before a reset keep their instances; later ones start from a cold cache.
void ResetInstances()
{
    InstanceCache& cache = Instances();
    std::lock_guard lock(cache.mutex);
    cache.instances.clear();
}

// The initializer runs during static initialization purely for its side effect, which hooks
// ResetInstances into the platform reset.
const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetInstances);
    return true;
}();

// The scan stops at LF_FACESIZE, so a name that fills the whole array without a terminator is
// still read within bounds. An empty name yields an empty string.
std::u16string FaceName(const LOGFONTW& font)
{
    std::size_t length = 0;
    while (length < std::size_t(LF_FACESIZE) && font.lfFaceName[length] != 0)
        ++length;
    return std::u16string(font.lfFaceName, length);
}

// Both the global switch and the request must agree. The result is part of the cache key and is
// compared again in DcFontInstance, so flipping the switch leads to a different instance.
bool WantsAntialiasing(const LOGFONTW& font)
{
    return AntialiasingEnabled() && font.lfQuality != NONANTIALIASED_QUALITY;
}

// Looks for a live instance under the key and opens one otherwise. The cache mutex stays held
// across Open, so two threads asking for the same font do not load it twice. That fixes the lock
// order: cache mutex first, FreeType lock second.
std::shared_ptr<FontInstance> InstanceFor(const FaceChoice& face, const LOGFONTW& request)
{
    // The instance depends on the face, the size, the synthetic styles and the rendering, and its
    // metrics report the requested style bits, character set and family: fonts differing in any
    // of them share no instance, or an underlined font could draw as its plain twin.
    const InstanceKey key {face.path, face.index, request.lfHeight, request.lfWidth,
        request.lfWeight >= FW_SEMIBOLD && face.weight < FW_SEMIBOLD,
        request.lfItalic != 0 && !face.italic, request.lfCharSet == SYMBOL_CHARSET,
        WantsAntialiasing(request), BYTE(request.lfItalic != 0),
        BYTE((request.lfUnderline != 0) | ((request.lfStrikeOut != 0) << 1)), request.lfCharSet,
        BYTE(request.lfPitchAndFamily & 0xF0)};
    InstanceCache& cache = Instances();
    std::lock_guard lock(cache.mutex);
    // An expired or newly created entry locks to null and falls through to Open. A failed Open
    // stores an empty reference, so the next request for that key tries again.
    if (std::shared_ptr<FontInstance> existing = cache.instances[key].lock())
        return existing;
    std::shared_ptr<FontInstance> made = FontInstance::Open(face, request);
    cache.instances[key] = made;
    return made;
}

// The kind is checked before the cast because a handle may name another sort of GDI object; the
// static_cast itself verifies nothing.
FontObject* FindFont(HFONT font)
{
    GdiObject* object = FindGdiObject(font);
    if (!object || object->Kind() != GdiKind::Font)
        return nullptr;
    return static_cast<FontObject*>(object);
}

FontInstance* FontOfDc(HDC dc)
{
    const DcObject* object = FindDc(dc);
    return object ? DcFontInstance(*object) : nullptr;
}

// Null text and non-positive lengths become an empty view. Nothing is copied, so the view is valid
// only as long as the caller's buffer.
std::u16string_view TextOf(LPCWSTR text, int length)
{
    if (!text || length <= 0)
        return {};
    return std::u16string_view(text, std::size_t(length));
}

} // namespace

// Closing a face changes state shared through the FreeType library, hence the lock. When Open
// fails after creating the instance, this runs while Open still holds that lock, so the lock has
// to be re-entrant.
FontInstance::~FontInstance()
{
    std::lock_guard lock(FreeTypeLock());
    if (m_face)
        FT_Done_Face(m_face);
}

// Builds an instance in a fixed order: load the face, pick a character map, derive the size, then
// fill the metrics from it. Returns null if the file cannot be opened, the face is not scalable,
// its metrics are empty or the size is out of range.
std::shared_ptr<FontInstance> FontInstance::Open(const FaceChoice& choice, const LOGFONTW& request)
{
    std::lock_guard lock(FreeTypeLock());
    FT_Face face = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), choice.path.c_str(), choice.index, &face) != 0)
        return nullptr;
    std::shared_ptr<FontInstance> instance(new FontInstance);
    // Ownership of the face passes to the instance at once, so each early return below releases it
    // through the destructor.
    instance->m_face = face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return nullptr;
    instance->m_family = choice.family;
    instance->m_syntheticBold = request.lfWeight >= FW_SEMIBOLD && choice.weight < FW_SEMIBOLD;
    instance->m_syntheticItalic = request.lfItalic != 0 && !choice.italic;
    instance->m_antialias = WantsAntialiasing(request);

    // Symbol faces map their codes through the (3,0) cmap; a face with nothing else uses it
    // whatever the request says.
    const bool wantsSymbol = request.lfCharSet == SYMBOL_CHARSET;
    // A symbol request skips the Unicode attempt because of the short circuit. If the face has no
    // symbol map, the else branch selects Unicode even for a symbol request, and m_symbolMap keeps
    // its initial value.
    if ((wantsSymbol || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        && FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0)
        instance->m_symbolMap = true;
    else
        FT_Select_Charmap(face, FT_ENCODING_UNICODE);

    // FreeType returns null for a table the face lacks, so every use below has a fallback or is
    // skipped. The tables belong to the face and are not freed here.
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST));
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const double unitsPerEm = face->units_per_EM;
    // FreeType gives the descender as a negative number below the baseline; it is negated so that
    // ascent and descent add up to the cell height. The OS/2 Windows values replace this pair when
    // at least one of them is set.
    double winAscent = face->ascender;
    double winDescent = -face->descender;
    if (os2 && os2->version != 0xFFFF && (os2->usWinAscent != 0 || os2->usWinDescent != 0)) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    // The sum is a divisor in the em calculation below, so it must be positive.
    if (winAscent + winDescent <= 0)
        return nullptr;

    const int requestedHeight = request.lfHeight == 0 ? kDefaultCellHeight : request.lfHeight;
    // A negative height is the em; a positive one the cell (ascent + descent).
    const double em = requestedHeight < 0 ? -double(requestedHeight)
                                          : requestedHeight * unitsPerEm / (winAscent + winDescent);
    double emWidth = em;
    // A positive width stretches the face horizontally until its average character is that wide.
    // With an average of 1024 units in an em of 2048, a width of 10 makes the horizontal em 20
    // pixels, whatever the vertical em is.
    if (request.lfWidth > 0 && os2 && os2->xAvgCharWidth > 0)
        emWidth = request.lfWidth * unitsPerEm / os2->xAvgCharWidth;
    // Sizes are passed in 26.6 fixed point, so an em of 14.32 pixels becomes 916. The zero
    // resolutions tell FreeType that these are pixels already, not points.
    FT_Size_RequestRec size {FT_SIZE_REQUEST_TYPE_NOMINAL, FT_Long(std::lround(emWidth * 64)),
        FT_Long(std::lround(em * 64)), 0, 0};
    // An em that rounds to zero cannot be rendered, and the upper bound of 4096 pixels limits how
    // large a single glyph bitmap can get.
    if (size.width <= 0 || size.height <= 0 || em > 4096 || emWidth > 4096
        || FT_Request_Size(face, &size) != 0)
        return nullptr;
    const double scale = em / unitsPerEm;
    const double scaleX = emWidth / unitsPerEm;
    // The extra stroke width in pixels, at least one: an em of 16 gives 1, an em of 96 gives 3.
    // Advance and GlyphOf both use it, which keeps the spacing in step with the thickened outline.
    instance->m_boldExtra = instance->m_syntheticBold ? std::max(1, Round(em / 32)) : 0;

    TEXTMETRICW& tm = instance->m_metrics;
    tm.tmAscent = Round(winAscent * scale);
    // For a cell height the descent is whatever the ascent leaves, so rounding cannot make
    // tmHeight differ from the request. In the example of 16 with a Windows ascent of 1854 units,
    // the ascent rounds to 13 and the descent is 3.
    tm.tmDescent = requestedHeight > 0 ? requestedHeight - tm.tmAscent : Round(winDescent * scale);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0, tm.tmHeight - Round(em));
    if (hhea) {
        // The Windows cell may already cover part of the line gap, so only the rest counts. A gap
        // of 200 units with a Windows cell of 2300 and an hhea span of 2200 leaves 100; a negative
        // rest becomes 0.
        const double gap = hhea->Line_Gap
            - ((winAscent + winDescent) - (double(hhea->Ascender) - double(hhea->Descender)));
        tm.tmExternalLeading = std::max(0, Round(gap * scale));
        tm.tmMaxCharWidth = Round(hhea->advance_Width_Max * scaleX) + instance->m_boldExtra;
    }
    // Falling back to the width of x needs the size, the character map and m_boldExtra to be set
    // already. Advance also takes the FreeType lock again.
    tm.tmAveCharWidth = os2 && os2->xAvgCharWidth > 0
        ? Round(os2->xAvgCharWidth * scaleX) + instance->m_boldExtra
        : instance->Advance(U'x');
    tm.tmWeight = instance->m_syntheticBold ? FW_BOLD : choice.weight;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = GetScreenConfig().dpi;
    tm.tmDigitizedAspectY = GetScreenConfig().dpi;
    tm.tmFirstChar = os2 ? os2->usFirstCharIndex : 0x20;
    tm.tmLastChar = os2 ? os2->usLastCharIndex : 0xFFFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = request.lfItalic ? 1 : 0;
    tm.tmUnderlined = request.lfUnderline ? 1 : 0;
    tm.tmStruckOut = request.lfStrikeOut ? 1 : 0;
    BYTE family = request.lfPitchAndFamily & 0xF0;
    if (family == FF_DONTCARE)
        family = FT_IS_FIXED_WIDTH(face) ? FF_MODERN : FF_SWISS;
    // TMPF_FIXED_PITCH is set for variable-pitch fonts, despite its name, so the test is inverted
    // on purpose.
    tm.tmPitchAndFamily = BYTE(
        family | TMPF_VECTOR | TMPF_TRUETYPE | (FT_IS_FIXED_WIDTH(face) ? 0 : TMPF_FIXED_PITCH));
    // The character map really selected wins over the request, and DEFAULT_CHARSET is reported as
    // a concrete set.
    tm.tmCharSet = instance->m_symbolMap       ? SYMBOL_CHARSET
        : request.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET
                                               : request.lfCharSet;

    const double underlinePosition = post ? post->underlinePosition : -unitsPerEm / 10;
    const double underlineThickness = post ? post->underlineThickness : unitsPerEm / 20;
    // The font measures upward from the baseline, so a line below it is negative. The member holds
    // a positive distance downward, at least one pixel so the underline never touches the baseline
    // row.
    instance->m_underlinePosition = std::max(1, Round(-underlinePosition * scale));
    instance->m_underlineThickness = std::max(1, Round(underlineThickness * scale));
    const double strikePosition = os2 ? os2->yStrikeoutPosition : winAscent / 3;
    const double strikeSize = os2 ? os2->yStrikeoutSize : underlineThickness;
    instance->m_strikeoutPosition = Round(strikePosition * scale);
    instance->m_strikeoutThickness = std::max(1, Round(strikeSize * scale));

    OUTLINETEXTMETRICW& otm = instance->m_outline;
    otm.otmSize = sizeof(OUTLINETEXTMETRICW);
    // This is a copy, so the text metrics must be complete before this line; later changes to tm
    // would not reach the outline metrics.
    otm.otmTextMetrics = tm;
    if (os2) {
        std::memcpy(&otm.otmPanoseNumber, os2->panose, sizeof(otm.otmPanoseNumber));
        otm.otmfsType = os2->fsType;
        otm.otmAscent = Round(os2->sTypoAscender * scale);
        otm.otmDescent = Round(os2->sTypoDescender * scale);
        otm.otmLineGap = UINT(std::max(0, Round(os2->sTypoLineGap * scale)));
        otm.otmsCapEmHeight = UINT(std::max(0, Round(os2->sCapHeight * scale)));
        otm.otmsXHeight = UINT(std::max(0, Round(os2->sxHeight * scale)));
        otm.otmptSubscriptSize
            = POINT {Round(os2->ySubscriptXSize * scaleX), Round(os2->ySubscriptYSize * scale)};
        otm.otmptSubscriptOffset
            = POINT {Round(os2->ySubscriptXOffset * scaleX), Round(os2->ySubscriptYOffset * scale)};
        otm.otmptSuperscriptSize
            = POINT {Round(os2->ySuperscriptXSize * scaleX), Round(os2->ySuperscriptYSize * scale)};
        otm.otmptSuperscriptOffset = POINT {
            Round(os2->ySuperscriptXOffset * scaleX), Round(os2->ySuperscriptYOffset * scale)};
    }
    otm.otmfsSelection = (request.lfItalic ? 0x01u : 0u) | (request.lfUnderline ? 0x02u : 0u)
        | (request.lfStrikeOut ? 0x10u : 0u) | (tm.tmWeight >= FW_BOLD ? 0x20u : 0u);
    otm.otmsCharSlopeRise = 1;
    otm.otmsCharSlopeRun = 0;
    otm.otmItalicAngle = post ? int(post->italicAngle / 6554) : 0; // 16.16 degrees to tenths
    otm.otmEMSquare = UINT(face->units_per_EM);
    if (hhea) {
        otm.otmMacAscent = Round(hhea->Ascender * scale);
        otm.otmMacDescent = Round(hhea->Descender * scale);
        otm.otmMacLineGap = UINT(std::max(0, Round(hhea->Line_Gap * scale)));
    }
    // Coordinates grow upward here, so top takes yMax and is normally greater than bottom.
    otm.otmrcFontBox = RECT {Round(face->bbox.xMin * scaleX), Round(face->bbox.yMax * scale),
        Round(face->bbox.xMax * scaleX), Round(face->bbox.yMin * scale)};
    otm.otmusMinimumPPEM = head ? head->Lowest_Rec_PPEM : 0;
    otm.otmsStrikeoutSize = UINT(instance->m_strikeoutThickness);
    otm.otmsStrikeoutPosition = instance->m_strikeoutPosition;
    otm.otmsUnderscoreSize = instance->m_underlineThickness;
    // Negated back to the upward-growing convention of the outline metrics, where a position below
    // the baseline is negative.
    otm.otmsUnderscorePosition = -instance->m_underlinePosition;
    return instance;
}

// Returns 0, the missing glyph, when the code is not mapped. For a symbol face, 0x41 is tried as
// 0xF041 first and then as itself, while a code already given as 0xF041 goes straight to the plain
// lookup. Advance and GlyphOf call this with the FreeType lock held.
FT_UInt FontInstance::GlyphIndex(char32_t code) const
{
    if (m_symbolMap) {
        // Symbol fonts place their glyphs at U+F0xx; text addresses them as U+00xx.
        if (code >= 0x20 && code <= 0xFF) {
            if (const FT_UInt index = FT_Get_Char_Index(m_face, 0xF000 + code))
                return index;
        }
        return FT_Get_Char_Index(m_face, code);
    }
    return FT_Get_Char_Index(m_face, code);
}

// Measures without rendering and remembers the result per code. A failure is remembered too, as
// width 0, and is not tried again.
int FontInstance::Advance(char32_t code)
{
    std::lock_guard lock(FreeTypeLock());
    if (const auto found = m_advances.find(code); found != m_advances.end())
        return found->second;
    FT_Fixed advance = 0;
    int pixels = 0;
    // The advance is in 16.16 pixels, and adding 0x8000 rounds it: 7.5 pixels is 0x78000, which
    // becomes 0x80000 and shifts down to 8.
    if (FT_Get_Advance(m_face, GlyphIndex(code), FT_LOAD_NO_HINTING, &advance) == 0)
        pixels = int((advance + 0x8000) >> 16) + m_boldExtra;
    m_advances.emplace(code, pixels);
    return pixels;
}

// Loads the outline, applies the synthetic styles, renders it and copies the pixels into the
// cache. The face has a single glyph slot that the next load overwrites, so the lock must be held
// until the copy is done.
const Glyph& FontInstance::GlyphOf(char32_t code)
{
    std::lock_guard lock(FreeTypeLock());
    if (const auto found = m_glyphs.find(code); found != m_glyphs.end())
        return found->second;
    // The entry is created before loading, so a glyph that fails to load or render stays cached
    // with just its advance filled in. Text keeps its spacing and the load is not repeated.
    Glyph& glyph = m_glyphs[code];
    glyph.advance = Advance(code);
    // Embedded bitmaps are refused because the bold and italic steps below work only on outlines.
    // The hinting target has to match the render mode chosen later.
    const FT_Int32 flags
        = FT_LOAD_NO_BITMAP | (m_antialias ? FT_LOAD_TARGET_LIGHT : FT_LOAD_TARGET_MONO);
    if (FT_Load_Glyph(m_face, GlyphIndex(code), flags) != 0)
        return glyph;
    FT_GlyphSlot slot = m_face->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // Outline units are 1/64 pixel, hence the factor. Only the width grows, by the same amount
        // that Advance adds.
        if (m_syntheticBold)
            FT_Outline_EmboldenXY(&slot->outline, m_boldExtra * 64, 0);
        if (m_syntheticItalic) {
            // The matrix leaves y alone, so a point 10 pixels above the baseline moves 2 pixels
            // right and one on the baseline stays put. The advance is not changed by the slant.
            FT_Matrix shear {0x10000, kObliqueShear, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    if (FT_Render_Glyph(slot, m_antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        return glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = int(bitmap.width);
    glyph.height = int(bitmap.rows);
    // One byte per pixel, row by row without padding. A glyph with no ink, such as a space, gets
    // an empty buffer and skips the loops.
    glyph.coverage.assign(std::size_t(glyph.width) * std::size_t(glyph.height), 0);
    for (int y = 0; y < glyph.height; ++y) {
        // Rows are found through the pitch, not the width, because FreeType may pad them.
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            std::uint8_t value = 0;
            // Monochrome rows hold eight pixels per byte, leftmost in the highest bit: x = 10
            // reads byte 1 shifted right by 5. Bits expand to 0 or 255, so both render modes
            // produce the same coverage format.
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                value = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 255 : 0;
            else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY)
                value = row[x];
            glyph.coverage[std::size_t(y) * std::size_t(glyph.width) + std::size_t(x)] = value;
        }
    }
    return glyph;
}

// A null buffer asks for the size needed. A buffer that is too small gets nothing written and 0
// returned, never a partial structure.
int FontObject::Describe(int size, void* buffer) const
{
    if (!buffer)
        return int(sizeof(LOGFONTW));
    if (size < int(sizeof(LOGFONTW)))
        return 0;
    std::memcpy(buffer, &logFont, sizeof(LOGFONTW));
    return int(sizeof(LOGFONTW));
}

// Resolves the selected font to an instance, finding the face on first use, as stock fonts are
// made without one. The font object owns the result, and a later call can replace it when
// antialiasing changes, so callers should not keep the pointer.
FontInstance* DcFontInstance(const DcObject& dc)
{
    FontObject* font = FindFont(dc.state.font);
    if (!font)
        return nullptr;
    if (!font->face) {
        // The last argument takes the place of the policy test in CreateFontIndirectW: here
        // substitution is always allowed, whatever the policy says.
        font->face = FindFace(FaceName(font->logFont), font->logFont.lfWeight,
            font->logFont.lfItalic != 0, font->logFont.lfPitchAndFamily, true);
        if (!font->face)
            return nullptr;
    }
    if (!font->instance || WantsAntialiasing(font->logFont) != font->instance->Antialiased())
        font->instance = InstanceFor(*font->face, font->logFont);
    return font->instance.get();
}

// Face and instance are resolved before a handle exists, so a bad request fails here with an error
// code and not later while drawing. No matching face gives ERROR_FILE_NOT_FOUND; a face that
// cannot be opened or sized gives ERROR_BAD_FORMAT.
HFONT CreateFontIndirectW(const LOGFONTW* request)
{
    if (!request) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::u16string name = FaceName(*request);
    std::optional<FaceChoice> face = FindFace(name, request->lfWeight, request->lfItalic != 0,
        request->lfPitchAndFamily, GetFontMatchPolicy() == FontMatchPolicy::Substitute);
    if (!face) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    std::shared_ptr<FontInstance> instance = InstanceFor(*face, *request);
    if (!instance) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    auto font = std::make_unique<FontObject>();
    font->logFont = *request;
    // The stored name is always terminated, so readers of the LOGFONTW copied out by Describe can
    // treat it as a plain string.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    font->face = std::move(face);
    font->instance = std::move(instance);
    return RegisterAs<HFONT>(std::move(font));
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
    DWORD quality, DWORD pitchAndFamily, LPCWSTR faceName)
{
    LOGFONTW font {};
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    // Flags are compared with zero before narrowing; a plain cast would turn a value such as 256
    // into 0.
    font.lfItalic = BYTE(italic != 0);
    font.lfUnderline = BYTE(underline != 0);
    font.lfStrikeOut = BYTE(strikeOut != 0);
    font.lfCharSet = BYTE(charSet);
    font.lfOutPrecision = BYTE(outPrecision);
    font.lfClipPrecision = BYTE(clipPrecision);
    font.lfQuality = BYTE(quality);
    font.lfPitchAndFamily = BYTE(pitchAndFamily);
    if (faceName) {
        // At most LF_FACESIZE - 1 units are copied into a zeroed structure, so a longer name is
        // cut but stays terminated.
        for (int i = 0; i < LF_FACESIZE - 1 && faceName[i] != 0; ++i)
            font.lfFaceName[i] = faceName[i];
    }
    return CreateFontIndirectW(&font);
}

// Stock fonts: a proportional or fixed face of the default GUI size, found lazily.
HFONT MakeStockFont(int index)
{
    // Face and instance stay empty here, and DcFontInstance fills them in when the font is first
    // used through a device context.
    auto font = std::make_unique<FontObject>();
    // Eight points as a negative height, meaning the em: at 96 dpi, 8 * 96 / 72 rounds to 11,
    // giving -11.
    font->logFont.lfHeight = -MulDiv(8, GetScreenConfig().dpi, 72);
    font->logFont.lfWeight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
    font->logFont.lfCharSet = DEFAULT_CHARSET;
    const bool fixed
        = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
    font->logFont.lfPitchAndFamily
        = fixed ? BYTE(FIXED_PITCH | FF_MODERN) : BYTE(VARIABLE_PITCH | FF_SWISS);
    return RegisterAs<HFONT>(std::move(font));
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    FontInstance* font = FontOfDc(dc);
    if (!font || !metrics)
        return FALSE;
    *metrics = font->Metrics();
    return TRUE;
}

// Null metrics ask for the size. The structure is written whole or not at all, so a short buffer
// returns 0.
UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics)
{
    FontInstance* font = FontOfDc(dc);
    if (!font)
        return 0;
    if (!metrics)
        return sizeof(OUTLINETEXTMETRICW);
    if (size < sizeof(OUTLINETEXTMETRICW))
        return 0;
    *metrics = font->OutlineMetrics();
    return sizeof(OUTLINETEXTMETRICW);
}

// Adds up the rounded advances one character at a time, without kerning. Null text is accepted
// when the length is 0; the width is then 0 but the height is still the full cell.
BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int length, SIZE* size)
{
    FontInstance* font = FontOfDc(dc);
    if (!font || !size || length < 0 || (length > 0 && !text))
        return FALSE;
    long width = 0;
    for (char32_t code : CodePoints(TextOf(text, length)))
        width += font->Advance(code);
    size->cx = LONG(width);
    size->cy = font->Metrics().tmHeight;
    return TRUE;
}

// The range includes both ends, so 65 to 67 writes three widths. The upper limit also keeps the
// loop counter from wrapping past last.
BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, int* widths)
{
    FontInstance* font = FontOfDc(dc);
    if (!font || !widths || last < first || last > 0x10FFFF)
        return FALSE;
    for (UINT code = first; code <= last; ++code)
        widths[code - first] = font->Advance(char32_t(code));
    return TRUE;
}

BOOL GetCharWidthW(HDC dc, UINT first, UINT last, int* widths)
{
    return GetCharWidth32W(dc, first, last, widths);
}

// Reports the family of the face actually chosen, which may differ from the name requested. The
// count includes the terminator: for a five-letter family, a count of 4 copies three letters and
// returns 3. With a null buffer the result is 6, terminator included.
int GetTextFaceW(HDC dc, int count, LPWSTR faceName)
{
    FontInstance* font = FontOfDc(dc);
    if (!font)
        return 0;
    const std::u16string& name = font->Family();
    if (!faceName)
        return int(name.size()) + 1;
    if (count <= 0)
        return 0;
    const int copied = std::min(count - 1, int(name.size()));
    std::copy_n(name.begin(), copied, faceName);
    faceName[copied] = 0;
    return copied;
}
