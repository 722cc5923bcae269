/*
 * Compiles the templates and layouts of a view into lists of steps and answers lookups from the
 * set kept in the view's cache. Templates are compiled first and indexed by section and code,
 * because layout steps hold pointers to them. Lookups go through DictGetViewTemplates before they
 * touch the cache. Layouts and separators are checked against the view's current text on lookup
 * and compiled again when it differs. Returned pointers lead into the cached set, so they must not
 * be kept once it is replaced or reset.
 */
#include "engine/dict/ViewTemplates.h"

#include "engine/dict/FieldCodes.h"
#include "engine/dict/FieldReads.h"

#include <limits>
#include <memory>

namespace {

void CompileLayout(const DictView& view, const std::optional<std::string>& layout,
    CompiledLayout& out)
{
    if (!layout)
        return;
    out.text = *layout;
    // Points into the view's own string, while `text` is a copy. Byte steps count their offset
    // from here.
    out.source = layout->c_str();
    if (layout->find('\\') != std::string::npos || layout->size() > (1u << 30)) {
        out.interpreted = true;
        return;
    }
    std::size_t runStart = 0;
    // Turns the characters gathered since the last step into one text step, or none if there are
    // none. It has to run before another kind of step is added, or the output order would change:
    // "a|b%[" gives a text step at 0 of length 3, then the open group.
    const auto endRun = [&] {
        if (out.chars.size() > runStart)
            out.steps.push_back({kLayoutStepText, 0, 0, 0, 0, static_cast<std::uint32_t>(runStart),
                static_cast<std::uint32_t>(out.chars.size() - runStart), nullptr});
        runStart = out.chars.size();
    };
    // The walk of the entry formatter over a layout.
    const char* p = out.source;
    while (*p) {
        if (*p != '%') {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x80) {
                out.chars += c == '|' ? kMarkupCode : static_cast<char16_t>(c);
            } else {
                endRun();
                out.steps.push_back({kLayoutStepByte, 0, 0, 0, 0,
                    static_cast<std::uint32_t>(p - out.source), 1, nullptr});
            }
            ++p;
            continue;
        }
        const auto code = static_cast<unsigned char>(p[1]);
        // A lone "%" at the end stops the walk here; stepping over two characters would pass the
        // terminator.
        if (code == 0)
            break;
        p += 2;
        // Stays inside the current run, so "5%%x" becomes the single run "5%x".
        if (code == '%') {
            out.chars += u'%';
            continue;
        }
        endRun();
        if (code == '[') {
            out.steps.push_back({kLayoutStepOpenGroup, 0, 0, 0, 0, 0, 0, nullptr});
        } else if (code == ']') {
            out.steps.push_back({kLayoutStepCloseGroup, 0, 0, 0, 0, 0, 0, nullptr});
        } else if (code == kFieldMorphTable) {
            // The character after this code selects the template and is consumed with it, unless
            // the text ends there. The step is added even when no template is found, whereas other
            // codes without a template add none.
            const CompiledTemplate* templ = DictCompiledFieldTemplate(&view, code, *p ? *p++ : 0);
            out.steps.push_back({kLayoutStepMorphTable, code, 0, 0, 0, 0, 0, templ});
        } else if (const CompiledTemplate* templ = DictCompiledFieldTemplate(&view, code)) {
            const FieldRead& read = kFieldReads[code];
            const std::uint8_t texts = FieldTextsOf(read);
            if (texts != kFieldTextsNone)
                out.steps.push_back(
                    {kLayoutStepText1, code, texts, read.index, read.fieldId, 0, 0, templ});
            else
                out.steps.push_back({kLayoutStepField, code, 0, 0, 0, 0, 0, templ});
        }
    }
    endRun();
    // EntrMoveRun reads kRunPadding characters from a run's start however short the run is, so the
    // last run needs this many behind it. No step's length includes them.
    out.chars.append(kRunPadding, u'\0');
}

std::unique_ptr<DictViewTemplates> Make(const DictView& view)
{
    auto made = std::make_unique<DictViewTemplates>();
    made->madeFrom = view.templates.data();
    made->madeFromCount = view.templates.size();
    // Sized once before anything points into it: `codes` and the layout steps keep addresses of
    // these elements, which later growth would move.
    made->compiled.resize(view.templates.size());
    for (std::size_t i = 0; i < view.templates.size(); ++i) {
        const DictTemplate& entry = view.templates[i];
        EntrCompileTemplate(entry.text.c_str(), made->compiled[i]);
        const int section = entry.code >> 8;
        // The first template of a code wins, as a search of the list finds it.
        if (section >= kViewIndexedSections || i >= std::numeric_limits<std::uint16_t>::max())
            continue;
        std::uint16_t& slot = made->index[static_cast<std::size_t>(entry.code)];
        if (slot == 0)
            slot = static_cast<std::uint16_t>(i + 1);
    }
    // The view's own template for a letter comes first, then the built-in one; a letter with
    // neither gets null.
    for (std::size_t letter = 0; letter < made->codes.size(); ++letter) {
        const std::uint16_t slot = made->index[(kSectionEmph << 8) | letter];
        const CompiledTemplate* templ = slot ? &made->compiled[slot - 1u] : nullptr;
        if (!templ || !templ->source)
            templ = EntrDefaultCodeTemplate(static_cast<char>(letter));
        made->codes[letter] = templ && templ->source ? templ : nullptr;
    }
    return made;
}

void MakeLayouts(const DictView& view, DictViewTemplates& made)
{
    for (int i = 0; i < kLayoutCount; ++i)
        CompileLayout(view, view.layouts[i], made.layouts[i]);
    CompileLayout(view, view.aggr, made.layouts[kLayoutCount]);
}

// Searches sections outside the index. `compiled` runs parallel to the view's templates, so a
// position in one serves for the other.
const CompiledTemplate* Linear(const DictView& view, const DictViewTemplates& made, int wanted)
{
    for (std::size_t i = 0; i < view.templates.size(); ++i)
        if (view.templates[i].code == wanted)
            return &made.compiled[i];
    return nullptr;
}

} // namespace

void DictViewCache::Set(std::unique_ptr<DictViewTemplates> made) const
{
    m_made = std::move(made);
}

void DictViewCache::Reset() const
{
    m_made.reset();
}

DictViewCache::DictViewCache() = default;

// A copy starts empty, since compiled entries point into the strings of the view they were made
// from.
DictViewCache::DictViewCache(const DictViewCache&) { }

DictViewCache& DictViewCache::operator=(const DictViewCache&)
{
    Reset();
    return *this;
}

DictViewCache::~DictViewCache() = default;

const DictViewTemplates* DictMakeViewTemplates(const DictView& view)
{
    std::unique_ptr<DictViewTemplates> fresh = Make(view);
    DictViewTemplates& now = *fresh;
    // The set must be in the cache before the layouts are compiled, because their template lookups
    // go through the view. The move passes on ownership only, so `now` stays valid.
    view.cache.Set(std::move(fresh));
    // The layouts find their templates through the index made above.
    MakeLayouts(view, now);
    return &now;
}

namespace {

// The view's layout `index` compiled, compiled again when its text changed since.
const CompiledLayout* CompiledLayoutAt(const DictView& view, DictViewTemplates& made, int index)
{
    const std::optional<std::string>& text = index < kLayoutCount ? view.layouts[index] : view.aggr;
    if (!text)
        return nullptr;
    CompiledLayout& compiled = made.layouts[index];
    if (!DictMadeFrom(compiled.text, compiled.source, *text)) {
        // Changed since it was compiled.
        compiled = CompiledLayout {};
        CompileLayout(view, text, compiled);
    }
    return &compiled;
}

} // namespace

// Matches by address, not by content: `layout` must be the c_str() of one of the view's own layout
// strings, and an equal text elsewhere gives null.
const CompiledLayout* DictCompiledLayout(const DictView* view, const char* layout)
{
    if (!layout || !DictGetViewTemplates(view))
        return nullptr;
    DictViewTemplates& made = *view->cache.Get();
    for (int i = 0; i <= kLayoutCount; ++i) {
        const std::optional<std::string>& text = i < kLayoutCount ? view->layouts[i] : view->aggr;
        if (text && text->c_str() == layout)
            return CompiledLayoutAt(*view, made, i);
    }
    return nullptr;
}

// Index kLayoutCount stands for the view's `aggr` text, behind the numbered layouts.
const CompiledLayout* DictCompiledLayoutAt(const DictView* view, int index)
{
    if (index < 0 || index > kLayoutCount || !DictGetViewTemplates(view))
        return nullptr;
    return CompiledLayoutAt(*view, *view->cache.Get(), index);
}

const CompiledTemplate* DictCompiledSeparator(const DictView* view, int which)
{
    if (which < 0 || which > 1 || !DictGetViewTemplates(view))
        return nullptr;
    const std::optional<std::string>& text = which == 0 ? view->sep1 : view->sep2;
    if (!text)
        return nullptr;
    DictViewTemplates::Separator& separator = view->cache.Get()->separators[which];
    // Separators are not compiled with the rest of the set but here, when first asked for.
    if (!DictMadeFrom(separator.text, separator.compiled.source, *text)) {
        separator.text = *text;
        EntrCompileTemplate(text->c_str(), separator.compiled);
    }
    return &separator.compiled;
}

const CompiledTemplate* DictCompiledTemplate(const DictView* view, int section, int code)
{
    const DictViewTemplates* made = DictGetViewTemplates(view);
    if (!made)
        return nullptr;
    // The mask keeps a negative char from spilling into the section bits: -28 becomes 0xE4, and
    // section 2 with code 'x' gives 0x278.
    const int wanted = static_cast<std::uint16_t>((section << 8) | (code & 0xFF));
    if ((wanted >> 8) >= kViewIndexedSections)
        return Linear(*view, *made, wanted);
    const std::uint16_t slot = made->index[static_cast<std::size_t>(wanted)];
    return slot ? &made->compiled[slot - 1u] : nullptr;
}

const CompiledTemplate* DictCompiledFieldTemplate(const DictView* view, int code, int next)
{
    if (code == kFieldMorphTable)
        return DictCompiledTemplate(view, kSectionMtra, next);
    if (const CompiledTemplate* found = DictCompiledTemplate(view, kSectionItem, code))
        return found;
    switch (code) {
    case '#':
        return DictCompiledTemplate(view, kSectionItem, '"');
    case 'C':
    case 'I':
        return DictCompiledTemplate(view, kSectionItem, 'X');
    case 'c':
    case 'i':
        return DictCompiledTemplate(view, kSectionItem, 'x');
    default:
        return nullptr;
    }
}
