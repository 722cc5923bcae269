#pragma once
// DictDescription: how the engine presents the dictionaries of a product (names, icons, media,
// views with their layouts and templates), filled from text descriptions
// (engine/dict/DescriptionText.h) and "LE" files (engine/dict/DescriptionFile.h), plus the
// built-in views (engine/dict/BuiltinViews.h) and the lookups over all of them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::size_t kDictMaxGroups = 32;
inline constexpr std::size_t kDictMaxHelp = 16;
inline constexpr std::size_t kDictMaxTitles = 64;
inline constexpr std::size_t kDictMaxViews = 64;
inline constexpr std::size_t kDictMaxNames = 24;
inline constexpr std::size_t kDictMaxTitleViews = 16;
inline constexpr std::size_t kDictMaxTemplates = 256;
inline constexpr std::size_t kDictMaxTabs = 50;
inline constexpr std::size_t kDictMaxColours = 25;
inline constexpr std::size_t kDictColourSize = 4; // letter, red, green, blue
inline constexpr std::size_t kDictLanguageCodeSize = 5;
inline constexpr std::size_t kDictLanguageNameMax = 127;

inline constexpr std::uint32_t kDictOptionModifiable = 0x01; // 'M': later sections may change it
inline constexpr std::uint32_t kDictOptionH = 0x10; // 'H'

// Template sections; a template's code is section << 8 | key code.
inline constexpr int kSectionItem = 0;
inline constexpr int kSectionMtra = 1;
inline constexpr int kSectionEmph = 2;
inline constexpr int kSectionList = 3;
inline constexpr int kSectionColo = 4;
inline constexpr int kSectionTabs = 5;

// Part layouts of a view, in stored order.
inline constexpr int kLayoutHead = 0;
inline constexpr int kLayoutSens = 1;
inline constexpr int kLayoutGrps = 2;
inline constexpr int kLayoutDeri = 3;
inline constexpr int kLayoutPhrs = 4;
inline constexpr int kLayoutHdex = 5;
inline constexpr int kLayoutCount = 6;
inline constexpr const char* kLayoutNames[kLayoutCount]
    = {"head", "sens", "grps", "deri", "phrs", "hdex"};

struct DictGroup {
    std::string name;
    char lang1[kDictLanguageCodeSize] = {};
    char lang2[kDictLanguageCodeSize] = {};
    std::vector<std::string> names; // "en:Name|Alt", at most 24
    std::optional<std::string> list1;
    std::optional<std::string> list2;
};

struct DictHelp {
    std::string name;
    std::string mask;
    char language[kDictLanguageCodeSize] = {};
    char ucmd = 0;
    std::optional<std::string> ukey;
    std::vector<std::string> texts; // at most 24
};

struct DictTitle {
    std::string name;
    std::optional<std::string> mask; // none: the name is the mask
    std::uint32_t flags = 0; // kDictOptionModifiable
    std::vector<std::string> names; // at most 24
    std::string views[kDictMaxTitleViews];
    int viewCount = 0; // highest index set plus one
    std::string icon;
    std::optional<std::string> wave;
    std::optional<std::string> pict;
    std::optional<std::string> copy;
};

struct DictTemplate {
    std::uint16_t code = 0; // section << 8 | key code
    std::string text;
};

struct DictViewTemplates; // engine/dict/ViewTemplates.h

// What formatting makes of a view once (its templates indexed by code and compiled, see
// engine/dict/ViewTemplates.h), made on first use. A copy of a view starts without it; the
// description's own setters drop it, a view whose template table moved has it made again, and a
// layout changed since is compiled again.
class DictViewCache {
public:
    DictViewCache();
    DictViewCache(const DictViewCache&);
    DictViewCache& operator=(const DictViewCache&);
    ~DictViewCache();

    DictViewTemplates* Get() const { return m_made.get(); }
    void Set(std::unique_ptr<DictViewTemplates> made) const;
    void Reset() const;

private:
    mutable std::unique_ptr<DictViewTemplates> m_made;
};

// Layouts, "aggr" and "vlnk" hold field codes: "%" and a one-byte code in place of each name.
struct DictView {
    std::string name;
    std::uint32_t options = 0;
    std::optional<std::string> layouts[kLayoutCount];
    std::optional<std::string> aggr, vlnk;
    std::optional<std::string> indt, sep1, sep2, rsens, rcoll, rsamp, ridis;
    std::vector<std::uint8_t> colours; // four bytes a colour, at most 25 colours
    std::vector<DictTemplate> templates;
    std::vector<std::string> tabs;
    DictViewCache cache;
};

struct DictDescription {
    std::vector<std::unique_ptr<DictGroup>> groups;
    std::vector<std::unique_ptr<DictHelp>> help;
    std::vector<std::unique_ptr<DictTitle>> titles;
    std::vector<std::unique_ptr<DictView>> views;
    // The built-in views (BuiltinViews.h), made by the first DictFindView that reaches them when
    // they are wanted.
    mutable std::vector<std::unique_ptr<DictView>> builtinViews;
    bool builtinViewsWanted = false;
    DictTitle defaultTitle;
};

// --- Building records (shared by both readers and the built-in views) -----------------------

// A layout text with its field names ("%entr", "%(entr)") replaced by "%" and their codes. An
// unknown name is reported as "!! <name> not valid" on the error output and left out.
std::string DictConvertLayout(std::string_view layout);

// Adds a template of `section` keyed by `key` (a field name in "#item", one character in "#mtra"
// and "#emph", "t" or "u" and a letter in "#list"). A key already in the view has its text
// replaced, unless it begins with '/' (always added). A key that names no code is reported and
// skipped. False when nothing was added.
bool DictAddTemplate(DictView& view, int section, std::string_view key, std::string_view text);

// Sets colour `letter` from a value of three three-character groups whose first two characters
// are hexadecimal digits; missing digits count as 0. A letter in the table is overwritten; a new
// one past the 25th is ignored.
void DictSetColour(DictView& view, char letter, std::string_view value);

// The key code of a two-letter embedded code: "t" and a letter give 1 plus the letter's index,
// "u" and a letter 64 plus it ('a'-'z' count 0-25, 'A'-'Z' 26-51, '0'-'9' 52-61); -1 otherwise.
int DictListCode(char kind, char letter);

// Copies at most four characters of a language code, terminated.
void DictCopyLanguageCode(char (&out)[kDictLanguageCodeSize], std::string_view code);

// --- Lookups ---------------------------------------------------------------------------------

// The title whose mask best matches `fileName` (score 50, '?' costs 1, '*' costs 5; mask and
// name must end together); of equal scores the first. The default title when none matches.
const DictTitle* DictSetBestGroup(const DictDescription& description, std::string_view fileName);
int DictMaskScore(std::string_view mask, std::string_view name);

// The view of that name, else the built-in view of that name, else "vn_def" when `wantDefault`,
// else null. A null or empty name gives "vn_def" or null the same way.
const DictView* DictFindView(
    const DictDescription& description, const char* name, bool wantDefault);

// The template of `section` and key code in the view; null when it has none.
const char* DictFindTemplate(const DictView* view, int section, int code);

// The "#item" template of a field code, for 'M' the "#mtra" template of `next`. Fields without
// one fall back: '#' to '"', 'C' and 'I' to 'X', 'c' and 'i' to 'x'.
const char* DictFindFieldTemplate(const DictView* view, int code, int next = 0);

// The localised name for a two-letter language code (else the first name): form 0 the whole
// text, 1 the part before '|', 2 the part after it (empty without one). At most 127 characters
// and `size` - 1, terminated. Returns the length.
std::size_t DictGetLanguageName(std::span<const std::string> names, std::string_view language,
    int form, char16_t* out, std::size_t size);
