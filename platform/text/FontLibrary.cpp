// Finding faces: private font files first, then the faces fontconfig knows, matched by exact
// family name ignoring case.
#include "platform/text/FontInternal.h"

#include "platform/base/Platform.h"
#include "platform/base/Utf.h"
#include "platform/base/WinError.h"
#include "platform/text/Text.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

// One added font file. `references` starts at 1 and counts repeated adds of the same path; the
// entry is erased when it falls to 0. `faces` is not empty for a registered file, because
// AddFontResourceExW rejects a file without usable faces.
struct PrivateFont {
    std::string path;
    int references = 0;
    std::vector<FaceChoice> faces;
};

// `mutex` guards both the font list and the policy. Pointers into `privateFonts` hold only while
// it is locked.
struct FontRegistry {
    std::mutex mutex;
    std::vector<PrivateFont> privateFonts;
    FontMatchPolicy policy = FontMatchPolicy::ExactOnly;
};

FontRegistry& Registry()
{
    // Allocated once and not destroyed, so it stays usable while other static objects are torn
    // down at exit.
    static FontRegistry* registry = new FontRegistry;
    return *registry;
}

std::atomic<bool> g_antialias {true};

// Drops private fonts whatever their reference counts and restores the default policy and
// antialiasing.
void ResetFonts()
{
    FontRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.privateFonts.clear();
    registry.policy = FontMatchPolicy::ExactOnly;
    g_antialias = true;
}

// The constant exists for its initializer, which registers the reset hook during static
// initialization.
const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetFonts);
    return true;
}();

// Folds only ASCII capitals and U+00C0..U+00DE, each 0x20 below its small letter: U+00C0 becomes
// U+00E0. U+00D7 is the multiplication sign, not a letter, so it is left out. Other scripts still
// compare by exact case.
char16_t FoldCase(char16_t c)
{
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return char16_t(c + 0x20);
    return c;
}

// OpenType weight (100..900) of a fontconfig weight.
int OpenTypeWeight(int fcWeight)
{
    return FcWeightToOpenType(fcWeight);
}

FcConfig* Config()
{
    static FcConfig* config = [] {
        FcInit();
        return FcConfigGetCurrent();
    }();
    return config;
}

// How far a face is from the request: width first (normal), then slant, then weight.
int Distance(int width, int weight, bool italic, int wantedWeight, bool wantedItalic)
{
    // Between upright faces of normal width, a request for 400 scores a 700 face 300 and a 500
    // face 100. A wrong slant adds 10000, so an upright bold beats an italic regular.
    return std::abs(width - FC_WIDTH_NORMAL) * 100 + (italic != wantedItalic ? 10000 : 0)
        + std::abs(weight - wantedWeight);
}

// Copies what it needs out of the pattern, which owns the strings, so callers may destroy the
// pattern afterwards. Only a missing file name fails; a missing index, weight or slant keeps the
// default set before its lookup.
std::optional<FaceChoice> ChoiceFromPattern(FcPattern* font)
{
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    FaceChoice choice;
    choice.path = reinterpret_cast<const char*>(file);
    int index = 0;
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    choice.index = index;
    int weight = FC_WEIGHT_REGULAR;
    FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
    choice.weight = OpenTypeWeight(weight);
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    // Oblique faces count as italic too.
    choice.italic = slant != FC_SLANT_ROMAN;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) == FcResultMatch)
        choice.family = Utf8ToWide(reinterpret_cast<const char*>(family));
    return choice;
}

std::optional<FaceChoice> FindInstalled(std::u16string_view family, int weight, bool italic)
{
    const std::string name = WideToUtf8(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // Keeps bitmap-only fonts out of the list.
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // Listed patterns carry only the properties named here, so one that ChoiceFromPattern or the
    // width lookup reads must be in this set.
    FcObjectSet* objects
        = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, FC_WIDTH, nullptr);
    FcFontSet* fonts = FcFontList(Config(), pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    std::optional<FaceChoice> best;
    int bestDistance = 0;
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        // fontconfig also matches names that differ in spaces; insist on the exact name.
        bool named = false;
        FcChar8* value = nullptr;
        // A face can carry several family names, for example in different languages, and a match
        // on one of them is enough.
        for (int n = 0; FcPatternGetString(font, FC_FAMILY, n, &value) == FcResultMatch; ++n)
            named
                = named || SameFamilyName(Utf8ToWide(reinterpret_cast<const char*>(value)), family);
        if (!named)
            continue;
        std::optional<FaceChoice> choice = ChoiceFromPattern(font);
        if (!choice)
            continue;
        int width = FC_WIDTH_NORMAL;
        FcPatternGetInteger(font, FC_WIDTH, 0, &width);
        const int distance = Distance(width, choice->weight, choice->italic, weight, italic);
        // Equal distances go to the path that sorts first, so the result does not depend on the
        // order in which fontconfig lists the files.
        if (!best || distance < bestDistance
            || (distance == bestDistance && choice->path < best->path)) {
            best = std::move(choice);
            bestDistance = distance;
        }
    }
    if (fonts)
        FcFontSetDestroy(fonts);
    // Reports the family as the caller spelled it, not the first name stored in the font.
    if (best)
        best->family = std::u16string(family);
    return best;
}

std::optional<FaceChoice> FindSubstitute(const char* family, int weight, bool italic)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    // FcFontMatch expects the configuration's substitutions and then the defaults to have been
    // applied to the pattern, in this order.
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(Config(), pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return std::nullopt;
    // The choice keeps the family of the face that was found, which may differ from the one
    // requested.
    std::optional<FaceChoice> choice = ChoiceFromPattern(match);
    FcPatternDestroy(match);
    return choice;
}

} // namespace

bool SameFamilyName(std::u16string_view a, std::u16string_view b)
{
    // The size test must come first, because std::equal walks `b` for as many units as `a` has.
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(),
            [](char16_t x, char16_t y) { return FoldCase(x) == FoldCase(y); });
}

std::recursive_mutex& FreeTypeLock()
{
    // Recursive, so a thread already holding it can call another function that locks it again.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

FT_Library FreeTypeLibrary()
{
    static FT_Library library = [] {
        FT_Library made = nullptr;
        FT_Init_FreeType(&made);
        return made;
    }();
    return library;
}

std::optional<FaceChoice> FindFace(
    std::u16string_view family, int weight, bool italic, BYTE pitchAndFamily, bool substitute)
{
    // FW_DONTCARE is 0; left as it is, it would make the thinnest face score closest.
    if (weight == FW_DONTCARE)
        weight = FW_NORMAL;
    if (family.empty()) {
        // The high four bits hold the family kind and the low two the pitch. FF_ROMAN with
        // VARIABLE_PITCH gives serif, while FIXED_PITCH gives monospace whatever the kind.
        const BYTE kind = pitchAndFamily & 0xF0;
        const char* generic = "sans-serif";
        if ((pitchAndFamily & 0x03) == FIXED_PITCH || kind == FF_MODERN)
            generic = "monospace";
        else if (kind == FF_ROMAN)
            generic = "serif";
        return FindSubstitute(generic, weight, italic);
    }
    {
        // This block ends before fontconfig is searched, so the registry is not locked during that
        // search. `best` points into the registry, so the face is copied out while the lock is
        // still held.
        FontRegistry& registry = Registry();
        std::lock_guard lock(registry.mutex);
        const FaceChoice* best = nullptr;
        int bestDistance = 0;
        for (const PrivateFont& font : registry.privateFonts) {
            for (const FaceChoice& face : font.faces) {
                if (!SameFamilyName(face.family, family))
                    continue;
                // Private faces record no width, so the width term is always 0 here.
                const int distance
                    = Distance(FC_WIDTH_NORMAL, face.weight, face.italic, weight, italic);
                // The strict comparison lets the file added first win a tie.
                if (!best || distance < bestDistance) {
                    best = &face;
                    bestDistance = distance;
                }
            }
        }
        // A family match among private fonts ends the search however far its style is: a private
        // regular face is taken for a bold request even if a bold one is installed.
        if (best)
            return *best;
    }
    if (std::optional<FaceChoice> installed = FindInstalled(family, weight, italic))
        return installed;
    // The match policy is not read here; the caller decides through `substitute`.
    if (!substitute)
        return std::nullopt;
    return FindSubstitute(WideToUtf8(family).c_str(), weight, italic);
}

std::vector<FaceChoice> PrivateFaces()
{
    FontRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    std::vector<FaceChoice> faces;
    for (const PrivateFont& font : registry.privateFonts)
        faces.insert(faces.end(), font.faces.begin(), font.faces.end());
    return faces;
}

void SetFontMatchPolicy(FontMatchPolicy policy)
{
    FontRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    registry.policy = policy;
}

FontMatchPolicy GetFontMatchPolicy()
{
    FontRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    return registry.policy;
}

void SetTextAntialiasing(bool enabled)
{
    // The flag is atomic, so it needs no registry lock.
    g_antialias = enabled;
}

bool AntialiasingEnabled()
{
    return g_antialias;
}

// The flags and the reserved pointer are ignored. The registry is checked first, then the file is
// read under the FreeType lock alone, and the registry is locked again to store the result.
int AddFontResourceExW(LPCWSTR fileName, DWORD, void*)
{
    if (!fileName)
        return 0;
    const std::string path = WideToUtf8(fileName);
    FontRegistry& registry = Registry();
    {
        std::lock_guard lock(registry.mutex);
        for (PrivateFont& font : registry.privateFonts) {
            // Paths compare as exact strings, so two spellings of one file make two entries, each
            // removed by its own spelling.
            if (font.path == path) {
                ++font.references;
                return int(font.faces.size());
            }
        }
    }
    PrivateFont font;
    font.path = path;
    font.references = 1;
    {
        std::lock_guard lock(FreeTypeLock());
        // The true count is known only once a face is open. A collection of four faces starts with
        // 1, then reads 4 and visits indexes 0 to 3.
        FT_Long faceCount = 1;
        for (FT_Long index = 0; index < faceCount; ++index) {
            FT_Face face = nullptr;
            if (FT_New_Face(FreeTypeLibrary(), path.c_str(), index, &face) != 0)
                break;
            faceCount = face->num_faces;
            // Bitmap-only and nameless faces are skipped, as they could not be matched by family.
            if (FT_IS_SCALABLE(face) && face->family_name) {
                FaceChoice choice;
                choice.path = path;
                choice.index = int(index);
                choice.family = Utf8ToWide(face->family_name);
                choice.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
                // The style flags tell only bold from not bold, so a light face is recorded as
                // FW_NORMAL.
                choice.weight = (face->style_flags & FT_STYLE_FLAG_BOLD) ? FW_BOLD : FW_NORMAL;
                font.faces.push_back(std::move(choice));
            }
            FT_Done_Face(face);
        }
    }
    // Reached when the file does not open as well as when it holds no usable face.
    if (font.faces.empty()) {
        SetLastError(ERROR_BAD_FORMAT);
        return 0;
    }
    std::lock_guard lock(registry.mutex);
    // Counted before the move below empties `font`.
    const int count = int(font.faces.size());
    registry.privateFonts.push_back(std::move(font));
    return count;
}

int AddFontResourceW(LPCWSTR fileName)
{
    return AddFontResourceExW(fileName, 0, nullptr);
}

BOOL RemoveFontResourceExW(LPCWSTR fileName, DWORD, void*)
{
    if (!fileName)
        return FALSE;
    const std::string path = WideToUtf8(fileName);
    FontRegistry& registry = Registry();
    std::lock_guard lock(registry.mutex);
    for (auto font = registry.privateFonts.begin(); font != registry.privateFonts.end(); ++font) {
        if (font->path != path)
            continue;
        // After two adds, the first removal leaves the count at 1 and the second erases the entry.
        // The erase invalidates the iterator, so the loop must end here.
        if (--font->references == 0)
            registry.privateFonts.erase(font);
        return TRUE;
    }
    return FALSE;
}

BOOL RemoveFontResourceW(LPCWSTR fileName)
{
    return RemoveFontResourceExW(fileName, 0, nullptr);
}

std::u32string CodePoints(std::u16string_view text)
{
    std::u32string points;
    points.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // A high surrogate pairs only with a low one right after it. D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            points.push_back(
                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            // One unit yields one code point below 0x10000, which keeps ExtTextOutW's count of
            // units in step with the text.
            points.push_back(0xFFFD);
        } else {
            points.push_back(unit);
        }
    }
    return points;
}
