// Enumerating faces and the character sets each family supports.
#include "platform/text/Text.h"

#include "platform/base/Utf.h"
#include "platform/text/FontInternal.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

namespace {

// The em size of the fonts described to enumeration callbacks.
constexpr LONG kEnumEmHeight = 16;

// The script name is held in the row: a table of pointers would be relocated at every start.
struct CharsetProbe {
    BYTE charset;
    // Sized for the longest name in the table, "Central European", which takes 16 units plus the
    // terminator. A longer name needs a larger array.
    char16_t script[17];
    char32_t probe; // a letter every font of the script has
};

// Order matters: face entries collect their character sets in table order, and EnumFontsW reports
// the first, so a face with Western letters is described as ANSI_CHARSET.
constexpr CharsetProbe kCharsets[] = {
    {ANSI_CHARSET, u"Western", 0x00E9},
    {EASTEUROPE_CHARSET, u"Central European", 0x0150},
    {RUSSIAN_CHARSET, u"Cyrillic", 0x0416},
    {GREEK_CHARSET, u"Greek", 0x03A9},
    {TURKISH_CHARSET, u"Turkish", 0x011E},
    {HEBREW_CHARSET, u"Hebrew", 0x05D0},
    {ARABIC_CHARSET, u"Arabic", 0x0627},
    {BALTIC_CHARSET, u"Baltic", 0x0116},
    {VIETNAMESE_CHARSET, u"Vietnamese", 0x1EA0},
    {THAI_CHARSET, u"Thai", 0x0E01},
    {SHIFTJIS_CHARSET, u"Japanese", 0x3042},
    {HANGUL_CHARSET, u"Hangul", 0xAC00},
    {GB2312_CHARSET, u"CHINESE_GB2312", 0x4E2D},
    {CHINESEBIG5_CHARSET, u"CHINESE_BIG5", 0x7E41},
    {SYMBOL_CHARSET, u"Symbol", 0xF041},
};

// A face together with its style name and the character sets found for it, in table order. The
// list can be empty.
struct FaceEntry {
    FaceChoice choice;
    std::u16string style;
    std::vector<BYTE> charsets;
};

// Cuts the name to leave room for the terminator, so a capacity of 32 keeps 31 units. The capacity
// must be at least 1, or the subtraction wraps around.
void CopyName(std::u16string_view name, WCHAR* out, std::size_t capacity)
{
    const std::size_t count = std::min(name.size(), capacity - 1);
    std::copy_n(name.begin(), count, out);
    out[count] = 0;
}

// The character sets of a face file, probed through its character maps.
std::vector<BYTE> ProbeCharsets(const FaceChoice& face)
{
    std::vector<BYTE> charsets;
    std::lock_guard lock(FreeTypeLock());
    FT_Face opened = nullptr;
    if (FT_New_Face(FreeTypeLibrary(), face.path.c_str(), face.index, &opened) != 0)
        return charsets;
    // Remembered so that a face without a Unicode map skips the letter probes and can still report
    // the symbol set.
    const bool hasUnicode = FT_Select_Charmap(opened, FT_ENCODING_UNICODE) == 0;
    for (const CharsetProbe& probe : kCharsets) {
        if (probe.charset == SYMBOL_CHARSET) {
            // The symbol set is recognized by the presence of its character map, not by looking up
            // the probe letter.
            if (FT_Select_Charmap(opened, FT_ENCODING_MS_SYMBOL) == 0)
                charsets.push_back(SYMBOL_CHARSET);
            continue;
        }
        // Unicode is selected again for each probe because the symbol test changes the active map.
        // This keeps the result independent of where the symbol row stands in the table.
        if (hasUnicode && FT_Select_Charmap(opened, FT_ENCODING_UNICODE) == 0
            && FT_Get_Char_Index(opened, probe.probe) != 0)
            charsets.push_back(probe.charset);
    }
    FT_Done_Face(opened);
    return charsets;
}

// An empty family lists everything. Private faces keep their own order at the front, and the
// installed ones follow, sorted by family, style and path. Callers that take the first face of a
// family therefore prefer a private one.
std::vector<FaceEntry> ListFaces(std::u16string_view family)
{
    std::vector<FaceEntry> faces;
    // Private fonts come first, as they do when fonts are made.
    for (const FaceChoice& face : PrivateFaces()) {
        if (!family.empty() && !SameFamilyName(face.family, family))
            continue;
        FaceEntry entry;
        entry.choice = face;
        // A FaceChoice carries no style name, so one is made from slant and weight: an upright
        // face of weight 700 becomes Bold, one of 600 Regular.
        entry.style = face.italic ? (face.weight >= FW_BOLD ? u"Bold Italic" : u"Italic")
                                  : (face.weight >= FW_BOLD ? u"Bold" : u"Regular");
        entry.charsets = ProbeCharsets(face);
        faces.push_back(std::move(entry));
    }
    // Marks where the private faces end, so the sort below leaves them alone.
    const std::size_t privateCount = faces.size();
    FcPattern* pattern = FcPatternCreate();
    if (!family.empty()) {
        const std::string name = WideToUtf8(family);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    }
    // Bitmap-only fonts are left out; FontInstance::Open would reject them as not scalable.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(
        FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_CHARSET, nullptr);
    FcInit();
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcChar8* value = nullptr;
        // A font can carry several family names. When listing everything, each name becomes its
        // own entry; when a family was asked for, the first matching name is enough and the loop
        // stops.
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &value) == FcResultMatch; ++n) {
            const std::u16string name = Utf8ToWide(reinterpret_cast<const char*>(value));
            if (!family.empty() && !SameFamilyName(name, family))
                continue;
            FaceEntry entry;
            FcChar8* file = nullptr;
            // Without a file nothing can be opened under any of the font's names, so the rest are
            // skipped too.
            if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
                break;
            entry.choice.path = reinterpret_cast<const char*>(file);
            FcPatternGetInteger(font, FC_INDEX, 0, &entry.choice.index);
            // Fontconfig has its own weight scale, where regular is 80; the conversion turns that
            // into 400, comparable with FW_NORMAL. The preset values remain when the pattern has
            // no such property.
            int weight = FC_WEIGHT_REGULAR;
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            entry.choice.weight = FcWeightToOpenType(weight);
            int slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            // Oblique faces count as italic too.
            entry.choice.italic = slant != FC_SLANT_ROMAN;
            entry.choice.family = name;
            FcChar8* style = nullptr;
            if (FcPatternGetString(font, FC_STYLE, 0, &style) == FcResultMatch)
                entry.style = Utf8ToWide(reinterpret_cast<const char*>(style));
            FcCharSet* charset = nullptr;
            // Installed fonts are probed through the coverage fontconfig already holds, which
            // avoids opening each file as ProbeCharsets does. The set belongs to the pattern and
            // is not freed here.
            if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) == FcResultMatch) {
                for (const CharsetProbe& probe : kCharsets)
                    if (FcCharSetHasChar(charset, probe.probe))
                        entry.charsets.push_back(probe.charset);
            }
            faces.push_back(std::move(entry));
            if (!family.empty())
                break;
        }
    }
    // Strings read from the patterns belong to this set, so it is released only after all entries
    // have made their own copies.
    if (fonts)
        FcFontSetDestroy(fonts);
    std::sort(faces.begin() + std::ptrdiff_t(privateCount), faces.end(),
        [](const FaceEntry& a, const FaceEntry& b) {
            return std::tie(a.choice.family, a.style, a.choice.path)
                < std::tie(b.choice.family, b.style, b.choice.path);
        });
    return faces;
}

// Font lists show each family once: its upright face nearest the normal weight stands for it.
std::vector<FaceEntry> OneFacePerFamily(std::vector<FaceEntry> faces)
{
    // The italic penalty outweighs any ordinary weight difference: an upright face of weight 900
    // scores 500 and still beats an italic of weight 400, which scores 10000.
    const auto distance = [](const FaceEntry& face) {
        return (face.choice.italic ? 10000 : 0) + std::abs(face.choice.weight - FW_NORMAL);
    };
    std::vector<FaceEntry> chosen;
    // A better face takes over the slot of the one it replaces, so families keep the order of
    // their first appearance. The comparison is strict, so on a tie the earlier face stays.
    for (FaceEntry& face : faces) {
        const auto same = std::find_if(chosen.begin(), chosen.end(), [&](const FaceEntry& kept) {
            return SameFamilyName(kept.choice.family, face.choice.family);
        });
        if (same == chosen.end())
            chosen.push_back(std::move(face));
        else if (distance(face) < distance(*same))
            *same = std::move(face);
    }
    return chosen;
}

// The result points into the static table, or to an empty string for a set the table does not
// list, so it stays valid and needs no release.
const char16_t* ScriptName(BYTE charset)
{
    for (const CharsetProbe& probe : kCharsets)
        if (probe.charset == charset)
            return probe.script;
    return u"";
}

// Describes a face to a callback; false when the face cannot be opened.
bool Describe(const FaceEntry& face, BYTE charset, ENUMLOGFONTEXW& font, NEWTEXTMETRICEXW& metrics)
{
    // The structure does double duty: first it is the request for an em of 16 pixels, then its
    // height and width are overwritten with the measured cell. The font is opened directly,
    // outside the instance cache, and closed again on return.
    font = ENUMLOGFONTEXW {};
    LOGFONTW& logFont = font.elfLogFont;
    logFont.lfHeight = -kEnumEmHeight;
    logFont.lfWeight = face.choice.weight;
    logFont.lfItalic = face.choice.italic ? 1 : 0;
    logFont.lfCharSet = charset;
    CopyName(face.choice.family, logFont.lfFaceName, LF_FACESIZE);
    const std::shared_ptr<FontInstance> instance = FontInstance::Open(face.choice, logFont);
    if (!instance)
        return false;
    const TEXTMETRICW& tm = instance->Metrics();
    logFont.lfHeight = tm.tmHeight;
    logFont.lfWidth = tm.tmAveCharWidth;
    // TMPF_FIXED_PITCH means variable pitch when set, so the bit is translated into the LOGFONTW
    // pitch constants instead of being copied.
    logFont.lfPitchAndFamily = BYTE((tm.tmPitchAndFamily & 0xF0)
        | ((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH));
    logFont.lfOutPrecision = OUT_TT_PRECIS;
    CopyName(face.choice.family + u" " + face.style, font.elfFullName, LF_FULLFACESIZE);
    CopyName(face.style, font.elfStyle, LF_FACESIZE);
    CopyName(ScriptName(charset), font.elfScript, LF_FACESIZE);
    metrics = NEWTEXTMETRICEXW {};
    NEWTEXTMETRICW& ntm = metrics.ntmTm;
    // NEWTEXTMETRICW begins with the same fields as TEXTMETRICW, so the common part can be copied
    // as one block before the extra fields are set.
    std::memcpy(&ntm, &tm, sizeof(TEXTMETRICW));
    // Open may report another set, depending on the character map it selected; the callback should
    // see the one being enumerated.
    ntm.tmCharSet = charset;
    ntm.ntmSizeEM = UINT(kEnumEmHeight);
    ntm.ntmCellHeight = UINT(tm.tmHeight);
    ntm.ntmAvgWidth = UINT(tm.tmAveCharWidth);
    return true;
}

} // namespace

// Without a name, each family is reported once; with a name, each face of that family is. A zero
// from the callback stops the listing, and the last answer is returned, or 1 if no callback was
// made.
int EnumFontsW(HDC, LPCWSTR faceName, FONTENUMPROCW callback, LPARAM data)
{
    if (!callback)
        return 0;
    const std::u16string family = faceName ? std::u16string(faceName) : std::u16string();
    std::vector<FaceEntry> faces = ListFaces(family);
    if (family.empty())
        faces = OneFacePerFamily(std::move(faces));
    int answer = 1;
    for (const FaceEntry& face : faces) {
        // Each face is described for a single character set, unlike EnumFontFamiliesExW, which
        // reports every matching one.
        const BYTE charset = face.charsets.empty() ? ANSI_CHARSET : face.charsets.front();
        ENUMLOGFONTEXW font;
        NEWTEXTMETRICEXW metrics;
        // A face that cannot be opened is passed over and leaves the answer unchanged.
        if (!Describe(face, charset, font, metrics))
            continue;
        // The pointers lead to the larger structures, whose first members are the types the
        // callback expects, so it may cast back to read the full and style names. They are locals,
        // valid only during the call.
        answer = callback(&font.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&metrics),
            TRUETYPE_FONTTYPE, data);
        if (answer == 0)
            break;
    }
    return answer;
}

// Reports one face per family, once for each character set that matches the request. A family
// covering Western and Greek gets two calls under DEFAULT_CHARSET and one under GREEK_CHARSET. A
// zero from the callback ends everything at once.
int EnumFontFamiliesExW(HDC, LOGFONTW* request, FONTENUMPROCW callback, LPARAM data, DWORD)
{
    if (!request || !callback)
        return 0;
    std::size_t length = 0;
    while (length < std::size_t(LF_FACESIZE) && request->lfFaceName[length] != 0)
        ++length;
    const std::u16string family(request->lfFaceName, length);
    std::set<std::u16string> seen;
    int answer = 1;
    for (const FaceEntry& face : ListFaces(family)) {
        // One call per family and character set: the family's first face stands for it.
        if (!seen.insert(face.choice.family).second)
            continue;
        for (BYTE charset : face.charsets) {
            if (request->lfCharSet != DEFAULT_CHARSET && request->lfCharSet != charset)
                continue;
            ENUMLOGFONTEXW font;
            NEWTEXTMETRICEXW metrics;
            // Opening fails because of the face and not the character set, so the remaining sets
            // are skipped as well.
            if (!Describe(face, charset, font, metrics))
                break;
            answer = callback(reinterpret_cast<const LOGFONTW*>(&font),
                reinterpret_cast<const TEXTMETRICW*>(&metrics), TRUETYPE_FONTTYPE, data);
            if (answer == 0)
                return answer;
        }
    }
    return answer;
}
