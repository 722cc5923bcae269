/*
 * Builds and searches the records of a DictDescription. The building functions turn field names
 * into one-byte codes, pack template codes and colours, and hold the tables to their limits. The
 * lookups pick a title by file name, a view by name, a template by code and a localised name by
 * language. Template lookups read the view's compiled cache, which DictAddTemplate drops whenever
 * it accepts a key. Title and view lookups return pointers into the description, which must
 * outlive their use.
 */
#include "engine/dict/DictDescription.h"

#include "engine/dict/BuiltinViews.h"
#include "engine/dict/FieldCodes.h"
#include "engine/dict/ViewTemplates.h"
#include "engine/text/EngineText.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kMaskStartScore = 50;
constexpr int kMaskAnyCharCost = 1;
constexpr int kMaskStarCost = 5;
// With 62 possible letters "t" covers codes 1 to 62 and "u" 64 to 125. The ranges do not meet, and
// neither contains 0, which DictAddTemplate refuses.
constexpr int kListCodeT = 1; // "t" + letter
constexpr int kListCodeU = 64; // "u" + letter
constexpr char kDefaultViewName[] = "vn_def";

void ReportInvalid(std::string_view name)
{
    // The copy supplies the terminator that "%s" needs and a string_view does not promise.
    const std::string text(name);
    std::fprintf(stderr, "!! %s not valid\n", text.c_str());
}

bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return 10 + (c - 'a');
    if (c >= 'A' && c <= 'F')
        return 10 + (c - 'A');
    return 0;
}

// The key code of a template key in its section; -1 when the key names none.
int TemplateKeyCode(int section, std::string_view key)
{
    switch (section) {
    case kSectionItem:
        return DictFieldCode(key);
    case kSectionMtra:
    case kSectionEmph:
        // The cast keeps bytes from 0x80 up positive; sign-extended they would be refused as if
        // the key named no code.
        return key.size() == 1 ? static_cast<unsigned char>(key[0]) : -1;
    case kSectionList: {
        return key.size() == 2 ? DictListCode(key[0], key[1]) : -1;
    }
    default:
        return -1;
    }
}

} // namespace

// Copies the text and rewrites what follows each '%'. If "entr" had the code 65 ('A'), "a%(entr)b"
// would become "a%Ab". Every branch moves i forward, even for an unknown name, so the loop ends.
std::string DictConvertLayout(std::string_view layout)
{
    std::string out;
    std::size_t i = 0;
    while (i < layout.size()) {
        const char c = layout[i];
        if (c != '%' || i + 1 == layout.size()) {
            out += c;
            ++i;
            continue;
        }
        const char next = layout[i + 1];
        // These pairs pass through whole, so the second '%' of "%%" cannot start a field name.
        if (std::strchr("%#[]", next)) {
            out += '%';
            out += next;
            i += 2;
            continue;
        }
        std::string_view name;
        std::size_t after = 0;
        const bool bracketed = next == '(';
        if (bracketed) {
            const std::size_t close = layout.find(')', i + 2);
            // Without a closing bracket the rest of the layout is taken as the name.
            const std::size_t end = close == std::string_view::npos ? layout.size() : close;
            name = layout.substr(i + 2, end - (i + 2));
            after = close == std::string_view::npos ? layout.size() : close + 1;
        } else {
            std::size_t j = i + 1;
            // A '/' belongs to the name in first place only. The scan takes as many letters and
            // digits as it can, so "%entrs" asks for "entrs"; brackets are needed when text
            // follows a name directly.
            if (layout[j] == '/')
                ++j;
            while (j < layout.size() && IsNameChar(layout[j]))
                ++j;
            name = layout.substr(i + 1, j - (i + 1));
            after = j;
        }
        const int code = DictFieldCode(name);
        if (code >= 0) {
            out += '%';
            out += static_cast<char>(code);
            i = after;
        } else if (!bracketed && next == 'M' && i + 2 < layout.size()) {
            // "M" and one character: the morphology-table template of that character.
            out += '%';
            // Takes three characters however far the name scan ran: if "Mab" is no field name,
            // "%Mab" gives "%Ma" and then a plain 'b'.
            out += 'M';
            out += layout[i + 2];
            i += 3;
        } else {
            ReportInvalid(name);
            i = after;
        }
    }
    return out;
}

bool DictAddTemplate(DictView& view, int section, std::string_view key, std::string_view text)
{
    const int keyCode = TemplateKeyCode(section, key);
    if (keyCode <= 0) {
        // A code of 0 would end the view's code table and hide every later template.
        ReportInvalid(key);
        return false;
    }
    // For example 'a' (97) in "#emph" gives 2 << 8 | 97 = 609.
    const auto code = static_cast<std::uint16_t>((section << 8) | keyCode);
    // What was compiled came from the old table, so it is dropped before a text changes. Do not
    // keep a result of DictFindTemplate across this call.
    view.cache.Reset();
    if (key[0] != '/') {
        for (DictTemplate& existing : view.templates) {
            if (existing.code == code) {
                existing.text = text;
                return true;
            }
        }
    }
    // Checked after the search, so a full view still accepts new text for a key it has.
    if (view.templates.size() >= kDictMaxTemplates)
        return false;
    view.templates.push_back({code, std::string(text)});
    return true;
}

void DictSetColour(DictView& view, char letter, std::string_view value)
{
    std::uint8_t colour[kDictColourSize] = {static_cast<std::uint8_t>(letter)};
    // Groups start at 0, 3 and 6 and their third character is skipped: "FF-80-00" gives 255, 128,
    // 0. Without separators "FF8000" gives 255, 0, 0. A character that is no hexadecimal digit
    // counts as 0.
    for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t at = 3 * c;
        const int high = at < value.size() ? HexValue(value[at]) : 0;
        const int low = at + 1 < value.size() ? HexValue(value[at + 1]) : 0;
        colour[1 + c] = static_cast<std::uint8_t>(high * 16 + low);
    }
    // Steps by whole entries, so a red, green or blue byte equal to the letter is not mistaken for
    // one.
    for (std::size_t at = 0; at + kDictColourSize <= view.colours.size(); at += kDictColourSize) {
        if (view.colours[at] == colour[0]) {
            std::copy(colour, colour + kDictColourSize,
                view.colours.begin() + static_cast<std::ptrdiff_t>(at));
            return;
        }
    }
    if (view.colours.size() / kDictColourSize >= kDictMaxColours)
        return;
    view.colours.insert(view.colours.end(), colour, colour + kDictColourSize);
}

int DictListCode(char kind, char letter)
{
    int index = -1;
    if (letter >= 'a' && letter <= 'z')
        index = letter - 'a';
    else if (letter >= 'A' && letter <= 'Z')
        index = 26 + (letter - 'A');
    else if (letter >= '0' && letter <= '9')
        index = 52 + (letter - '0');
    if (index < 0 || (kind != 't' && kind != 'u'))
        return -1;
    // "tB" gives 1 + 27 = 28 and "uB" 64 + 27 = 91.
    return (kind == 't' ? kListCodeT : kListCodeU) + index;
}

void DictCopyLanguageCode(char (&out)[kDictLanguageCodeSize], std::string_view code)
{
    const std::size_t length = std::min(code.size(), kDictLanguageCodeSize - 1);
    std::copy_n(code.data(), length, out);
    // Clears the whole tail, so nothing of a longer earlier code remains.
    std::fill(out + length, out + kDictLanguageCodeSize, '\0');
}

// One pass over the mask with j as the place in the name; letters must match in case. "d?_*"
// against "de_x1" scores 50 - 1 - 5 = 44, while a mask without wildcards scores 50 and so beats
// any with them. 0 means no match.
int DictMaskScore(std::string_view mask, std::string_view name)
{
    int score = kMaskStartScore;
    std::size_t j = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const char c = mask[i];
        if (c == '?') {
            if (j == name.size())
                return 0;
            score -= kMaskAnyCharCost;
            ++j;
        } else if (c == '*') {
            if (j == name.size())
                return 0;
            score -= kMaskStarCost;
            ++j; // at least one character
            // A final '*' takes the rest of the name. Elsewhere it stops at the first later
            // occurrence of the next mask character, and the scan does not go back to try another.
            if (i + 1 == mask.size())
                j = name.size();
            else
                while (j < name.size() && name[j] != mask[i + 1])
                    ++j;
        } else {
            if (j == name.size() || name[j] != c)
                return 0;
            ++j;
        }
    }
    return j == name.size() ? score : 0;
}

const DictTitle* DictSetBestGroup(const DictDescription& description, std::string_view fileName)
{
    const DictTitle* best = nullptr;
    int bestScore = 0;
    for (const auto& title : description.titles) {
        const int score = DictMaskScore(title->mask ? *title->mask : title->name, fileName);
        // Starting from 0 with a strict comparison keeps a title that does not match from being
        // chosen.
        if (score > bestScore) {
            best = title.get();
            bestScore = score;
        }
    }
    return best ? best : &description.defaultTitle;
}

const DictView* DictFindView(const DictDescription& description, const char* name, bool wantDefault)
{
    if (name && name[0] != 0) {
        // The description's own views are searched first, so one of them can replace a built-in
        // view of the same name.
        for (const auto& view : description.views)
            if (view->name == name)
                return view.get();
        // Fills a mutable member of a const description, once. A lookup that may get here needs
        // the same exclusion between threads as a write.
        if (description.builtinViewsWanted && description.builtinViews.empty())
            description.builtinViews = DictMakeBuiltinViews();
        for (const auto& view : description.builtinViews)
            if (view->name == name)
                return view.get();
    }
    if (!wantDefault)
        return nullptr;
    // Passing false stops the recursion after one step, with null if there is no default view
    // either.
    return DictFindView(description, kDefaultViewName, false);
}

const char* DictFindTemplate(const DictView* view, int section, int code)
{
    const CompiledTemplate* found = DictCompiledTemplate(view, section, code);
    return found ? found->source : nullptr;
}

const char* DictFindFieldTemplate(const DictView* view, int code, int next)
{
    const CompiledTemplate* found = DictCompiledFieldTemplate(view, code, next);
    return found ? found->source : nullptr;
}

std::size_t DictGetLanguageName(std::span<const std::string> names, std::string_view language,
    int form, char16_t* out, std::size_t size)
{
    if (!out || size == 0)
        return 0;
    // Terminated before the early return, so an empty list still leaves a valid empty string.
    out[0] = 0;
    if (names.empty())
        return 0;
    const std::string* chosen = &names[0];
    for (const std::string& name : names) {
        // Compares two characters, so a longer code such as "enUS" still selects "en:". If no
        // entry fits, the first one stays chosen.
        if (language.size() >= 2 && name.size() > 2 && name[2] == ':'
            && name.compare(0, 2, language.substr(0, 2)) == 0) {
            chosen = &name;
            break;
        }
    }
    std::string_view text = *chosen;
    const std::size_t colon = text.find(':');
    if (colon != std::string_view::npos)
        text.remove_prefix(colon + 1);
    // With "en:Name|Alt" the text is now "Name|Alt": form 1 gives "Name" and form 2 "Alt". Without
    // a bar form 1 keeps the whole text.
    const std::size_t bar = text.find('|');
    if (form == 1 && bar != std::string_view::npos)
        text = text.substr(0, bar);
    else if (form == 2)
        text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
    // Room includes the terminator, so it is at most 128 units even for a larger buffer.
    const std::size_t room = std::min(size, kDictLanguageNameMax + 1);
    TextRangeToWide(text.data(), text.size(), out, out + room);
    // Counted on the converted text in char16_t units, which can differ from the source's byte
    // count.
    return std::char_traits<char16_t>::length(out);
}
