#pragma once
// The objects behind font handles: a LOGFONTW resolved to a face file, and the instance of that
// face at a pixel size with its metrics and caches of advances and rendered glyphs.

#include "platform/gdi/GdiObject.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// Every FreeType call runs under this lock (faces are not thread-safe).
std::recursive_mutex& FreeTypeLock();
FT_Library FreeTypeLibrary();

// An installed face file chosen for a request.
struct FaceChoice {
    std::string path;
    int index = 0;
    std::u16string family;
    int weight = FW_NORMAL;
    bool italic = false;
};

// Finds the face of `family` (exact name, ignoring case) closest to the weight and slant; private
// fonts first. With `substitute`, fontconfig's closest face when the family is missing. Generic
// requests (empty family) always take fontconfig's default for the pitch and family bits.
std::optional<FaceChoice> FindFace(
    std::u16string_view family, int weight, bool italic, BYTE pitchAndFamily, bool substitute);

// The faces of the private font files added so far, in the order they were added.
std::vector<FaceChoice> PrivateFaces();

// Family names compare ignoring the case of Latin letters.
bool SameFamilyName(std::u16string_view a, std::u16string_view b);

struct Glyph {
    int advance = 0;
    int left = 0; // ink origin relative to the pen position
    int top = 0; // rows above the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage; // width * height, 0..255
};

class FontInstance {
public:
    ~FontInstance();
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    // Null when the file cannot be opened as a face.
    static std::shared_ptr<FontInstance> Open(const FaceChoice& choice, const LOGFONTW& request);

    const TEXTMETRICW& Metrics() const { return m_metrics; }
    const OUTLINETEXTMETRICW& OutlineMetrics() const { return m_outline; }
    // Advance width in pixels of a code point.
    int Advance(char32_t code);
    const Glyph& GlyphOf(char32_t code);
    int UnderlinePosition() const { return m_underlinePosition; } // pixels below the baseline
    int UnderlineThickness() const { return m_underlineThickness; }
    int StrikeoutPosition() const { return m_strikeoutPosition; } // pixels above the baseline
    int StrikeoutThickness() const { return m_strikeoutThickness; }
    const std::u16string& Family() const { return m_family; }
    bool Antialiased() const { return m_antialias; }

private:
    FontInstance() = default;
    FT_UInt GlyphIndex(char32_t code) const;
    void LoadGlyph(char32_t code, bool render, Glyph& glyph);

    FT_Face m_face = nullptr;
    std::u16string m_family;
    bool m_syntheticBold = false;
    bool m_syntheticItalic = false;
    bool m_symbolMap = false;
    bool m_antialias = true;
    int m_boldExtra = 0;
    TEXTMETRICW m_metrics {};
    OUTLINETEXTMETRICW m_outline {};
    int m_underlinePosition = 0;
    int m_underlineThickness = 1;
    int m_strikeoutPosition = 0;
    int m_strikeoutThickness = 1;
    std::unordered_map<char32_t, int> m_advances;
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

class FontObject final : public FontObjectBase {
public:
    int Describe(int size, void* buffer) const override;

    LOGFONTW logFont {};
    // Made when the font is first measured or drawn with (stock fonts are made lazily).
    std::shared_ptr<FontInstance> instance;
    std::optional<FaceChoice> face;
};

// The instance of the font selected into a DC; null when there is none to be had.
FontInstance* DcFontInstance(const DcObject& dc);
bool AntialiasingEnabled();

// Code points of UTF-16 text (unpaired surrogates become U+FFFD).
std::u32string CodePoints(std::u16string_view text);
