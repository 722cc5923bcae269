#include "tools/sampledict/SampleSource.h"

#include "engine/dict/DescriptionText.h"
#include "engine/dict/DictDescription.h"
#include "engine/dict/DictionarySet.h"
#include "engine/dict/FieldCodes.h"
#include "engine/files/LdFormat.h"
#include "engine/text/EngineText.h"
#include "engine/text/PackedText.h"

#include <algorithm>
#include <map>

namespace {

constexpr char kSourceCodeStart = 0x02;
constexpr char kSourceCodeEnd = 0x05;

// Part text slots by field name (the head, second and third fields of a part or a sub-item).
const std::map<std::string_view, int> kPartFields = {
    {"entr", 0},
    {"labl", 1},
    {"vfem", 2},
    {"vari", 3},
    {"morf", 4},
    {"form", 5},
    {"styl", 6},
    {"cntx", 7},
    {"orig", 8},
    {"prag", 9},
    {"geni", 10},
    {"plus", 11},
    {"rems", 12},
    {"hyph", 13},
    {"segm", 14},
    {"freq", 16},
    {"pron", 17},
    {"equi", 18},
};

// Sub-lists of the sense blocks: (second block, sub-list index).
const std::map<std::string_view, std::pair<bool, int>> kListFields = {
    {"note1", {false, 0}},
    {"user1", {false, 1}},
    {"coll1", {false, 2}},
    {"samp1", {false, 3}},
    {"idis1", {false, 4}},
    {"note2", {true, 0}},
    {"user2", {true, 1}},
    {"coll2", {true, 2}},
    {"samp2", {true, 3}},
    {"idis2", {true, 4}},
};

// Relation texts: (second block, text index).
const std::map<std::string_view, std::pair<int, int>> kRelationFields = {
    {"syns1", {0, 0}},
    {"ants1", {0, 1}},
    {"hype1", {0, 2}},
    {"hypo1", {0, 3}},
    {"back1", {0, 4}},
    {"link1", {0, 5}},
    {"back2", {1, 4}},
    {"link2", {1, 5}},
};

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    // The carriage return is dropped only at the end, which lets text with CRLF line ends read
    // like text with LF.
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Splits "key rest" at the first blank (or, with `separator`, at it).
std::pair<std::string_view, std::string_view> SplitKey(std::string_view line, char separator)
{
    const std::size_t at = line.find(separator);
    if (at == std::string_view::npos)
        return {Trim(line), {}};
    // Only the first separator splits, so "trans to go" gives "trans" and "to go". Blanks around
    // both halves are dropped.
    return {Trim(line.substr(0, at)), Trim(line.substr(at + 1))};
}

// Calls visit with the number and the trimmed text of the lines that are neither blank nor start
// with ';'. Skipped lines are counted too, so the numbers match those of an editor. A visit that
// returns false ends the walk.
template <typename Visit> void ForEachLine(std::string_view text, Visit visit)
{
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        // The last line may have no newline. Adding 1 to npos would wrap to 0, nothing would be
        // removed and the loop would never end, hence the separate case.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number;
        const std::string_view trimmed = Trim(line);
        if (trimmed.empty() || trimmed.front() == ';')
            continue;
        if (!visit(number, trimmed))
            return;
    }
}

std::optional<std::uint32_t> Number(std::string_view text)
{
    std::uint32_t value = 0;
    // Nine digits reach at most 999999999, which fits 32 bits, so the loop below needs no overflow
    // check. Signs and blanks are refused as non-digits.
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

std::string LineError(int line, std::string_view what)
{
    return "line " + std::to_string(line) + ": " + std::string(what);
}

// Builds a dictionary from lines given in source order. Line returns false at the first error,
// after which no more lines should be fed; Finish then reports that error or hands over the
// result. Finish moves the dictionary out, so a reader serves for one text.
class DictionaryReader {
public:
    bool Line(int number, std::string_view line)
    {
        m_line = number;
        auto [key, value] = SplitKey(line, ' ');
        // The @ lines are tested before the check for an open entry, so they may stand anywhere
        // and do not close the entry being read. Flags are added with |=, so @morphology and
        // @grammar combine in either order.
        if (key == "@picture")
            m_dictionary.pictures.emplace_back(value);
        else if (key == "@sound")
            m_dictionary.sounds.emplace_back(value);
        else if (key == "@morphology")
            m_dictionary.headerFlags |= kDataHeaderMarker;
        else if (key == "@grammar")
            m_dictionary.headerFlags |= kDataHeaderPassedOn | kDataHeaderFlagged;
        else if (key == "@title")
            return TitleLine(value);
        else if (key == "entry")
            StartEntry(value);
        else if (!m_entry)
            return Fail("a field before the first entry");
        else if (key == "part")
            StartPart(value);
        else if (key == "sense" || key == "phrase" || key == "derived" || key == "group")
            StartSubItem(key, value);
        else
            return Field(key, value);
        return true;
    }

    Expected<SampleDictionary, std::string> Finish()
    {
        // An error discards everything read so far; no partial dictionary is returned.
        if (!m_error.empty())
            return Unexpected(m_error);
        // The last entry has no following entry line to close it, so it is filed here, before the
        // sort.
        FinishEntry();
        if (m_dictionary.title.parts.empty()) // without a title page the title is the name
            m_dictionary.title.parts.emplace_back().texts[0] = "title";
        // The sort is stable, so entries whose keys are equal, such as homographs, keep their
        // order in the source.
        std::stable_sort(m_dictionary.entries.begin(), m_dictionary.entries.end(),
            [](const EntryDictionaryItem& a, const EntryDictionaryItem& b) {
                return Folded(a.headword) < Folded(b.headword);
            });
        // The index holds a limited run of items a key: entries past it stay readable by
        // their number but are left out of the index.
        std::size_t run = 0;
        for (std::size_t i = 0; i < m_dictionary.entries.size(); ++i) {
            const bool sameKey = i > 0
                && Folded(m_dictionary.entries[i].headword)
                    == Folded(m_dictionary.entries[i - 1].headword);
            run = sameKey ? run + 1 : 1;
            if (run > kLdMaxTerminalRun)
                m_dictionary.entries[i].headword.clear();
        }
        return std::move(m_dictionary);
    }

private:
    // The headword's index key: entries are stored in the index's order.
    static std::string Folded(const std::string& text)
    {
        std::uint8_t key[256];
        const std::size_t length = TextIndexKey(text.c_str(), key, sizeof key, 0, nullptr);
        // std::string compares its characters as unsigned bytes, so sorting these keys follows
        // their byte values even above 127.
        return std::string(reinterpret_cast<const char*>(key), length);
    }

    bool Fail(std::string_view what)
    {
        // The message takes its line number from m_line, which Line sets before anything can fail.
        // Returning false lets callers write "return Fail(...)" and so stop the reading.
        m_error = LineError(m_line, what);
        return false;
    }

    // "@title <field> <value>": a field of the title page's one sub-item.
    bool TitleLine(std::string_view line)
    {
        EntrySource& title = m_dictionary.title;
        // The first @title line creates the page's frame, and later ones fill the same sub-item.
        // Once the frame exists, Finish no longer adds its default title.
        if (title.parts.empty()) {
            title.parts.emplace_back();
            title.parts[0].texts[0] = "?";
            title.groups.emplace_back();
            title.groups[0].subPart.emplace();
            title.groups[0].subPart->texts[0] = "title";
        }
        auto [key, value] = SplitKey(line, ' ');
        // The group is passed directly and m_group stays as it is, so a title line inside an entry
        // does not redirect the entry's following fields.
        return SubItemField(title.groups[0], key, value);
    }

    void StartEntry(std::string_view headword)
    {
        // The previous entry must be filed before m_entry is overwritten. The headword is kept
        // twice: in the item, for sorting and indexing, and as slot 0 of the first part, so an
        // "entr" field in that part changes only the second copy.
        FinishEntry();
        m_entry = EntryDictionaryItem {};
        m_entry->headword = SampleValue(headword);
        m_entry->entry.parts.emplace_back();
        m_entry->entry.parts[0].texts[0] = m_entry->headword;
        // The old pointer refers to a group of the previous entry. Clearing it also sends the next
        // fields to the new entry's first part.
        m_group = nullptr;
    }

    void StartPart(std::string_view form)
    {
        m_entry->entry.parts.emplace_back();
        m_entry->entry.parts.back().texts[0] = SampleValue(form);
        // Fields after a part line belong to that part, even when sub-items came before it.
        m_group = nullptr;
    }

    void StartSubItem(std::string_view kind, std::string_view text)
    {
        // Adding a group may move the earlier ones in memory, so m_group has to be set anew after
        // each addition and must not be kept across one.
        EntrySourceGroup& group = m_entry->entry.groups.emplace_back();
        std::string name;
        // The prefix marks the kind in the name itself: "phrase take off" is stored as "#take
        // off". A sense gets no name, and by this NumberSenses knows it.
        if (kind == "phrase")
            name = "#" + SampleValue(text);
        else if (kind == "derived")
            name = "@" + SampleValue(text);
        else if (kind == "group")
            name = "==" + SampleValue(text);
        if (!name.empty())
            group.subPart.emplace().texts[0] = name;
        m_group = &group;
    }

    // Senses of a run (between group headings) are numbered when the run has more than one.
    void NumberSenses(EntrySource& entry)
    {
        // Numbers can be given only when a run is complete, as its length decides whether there
        // are any. Two senses, a group heading and one more sense give 1, 2 and no number. Phrases
        // and derived words neither join a run nor end it, so a sense on either side of a phrase
        // are 1 and 2. The pointers stay valid because no group is added meanwhile.
        std::vector<EntrySourceGroup*> run;
        auto flush = [&run] {
            if (run.size() > 1) {
                for (std::size_t i = 0; i < run.size(); ++i) {
                    if (!run[i]->subPart)
                        run[i]->subPart.emplace();
                    // Slot 1 is the one the "labl" field fills, so in a run of several senses the
                    // number replaces a label given there.
                    run[i]->subPart->texts[1] = std::to_string(i + 1);
                }
            }
            run.clear();
        };
        for (EntrySourceGroup& group : entry.groups) {
            // A sub-part alone does not make a group named: a sense with, say, a "styl" field has
            // one but still counts as a sense. Only slot 0 decides.
            const bool named = group.subPart && group.subPart->texts[0];
            if (named && group.subPart->texts[0]->starts_with("=="))
                flush();
            else if (!named)
                run.push_back(&group);
        }
        flush();
    }

    void FinishEntry()
    {
        // With no open entry this does nothing, so it can be called for the first entry line and
        // for a text without entries.
        if (!m_entry)
            return;
        NumberSenses(m_entry->entry);
        m_dictionary.entries.push_back(std::move(*m_entry));
        // A moved-from optional still holds a value; without the reset the entry would seem open
        // and could be filed again.
        m_entry.reset();
    }

    bool Field(std::string_view key, std::string_view value)
    {
        // The current sub-item takes the field if there is one, otherwise the last heading part
        // does. "sound" and "extra" are therefore known only before the first sub-item of a part.
        if (m_group)
            return SubItemField(*m_group, key, value);
        EntrySourcePart& part = m_entry->entry.parts.back();
        if (key == "sound" || key == "extra") {
            const std::optional<std::uint32_t> number = Number(value);
            if (!number)
                return Fail("not a number");
            if (key == "extra") {
                // The value belongs to the whole entry, whichever part the line stands in, and
                // bits outside the mask are dropped without an error.
                m_entry->entry.extra = static_cast<std::uint8_t>(*number & kEntryExtraMask);
                return true;
            }
            // Several sound lines add up in one list, whereas a repeated text field replaces the
            // earlier text.
            if (!part.ids[1])
                part.ids[1].emplace();
            part.ids[1]->push_back(*number);
            return true;
        }
        const auto field = kPartFields.find(key);
        if (field == kPartFields.end())
            return Fail("unknown field \"" + std::string(key) + "\" of a heading part");
        part.texts[field->second] = SampleValue(value);
        return true;
    }

    static EntrySourceSense& Sense(EntrySourceGroup& group, bool second)
    {
        // A block is created on first use, so a sub-item without fields for a block leaves it
        // absent rather than empty.
        auto& sense = group.senses[second ? 1 : 0];
        if (!sense)
            sense.emplace();
        return *sense;
    }

    bool SubItemField(EntrySourceGroup& group, std::string_view key, std::string_view value)
    {
        if (key == "trans" || key == "desc2") {
            Sense(group, true).fields[key == "trans" ? 0 : 1] = SampleValue(value);
            return true;
        }
        if (key == "desc1") {
            Sense(group, false).fields[1] = SampleValue(value);
            return true;
        }
        if (const auto list = kListFields.find(key); list != kListFields.end()) {
            const auto [second, index] = list->second;
            // Repeated lines of a list field append, in source order, to the same sub-list.
            auto& subList = Sense(group, second).subLists[index];
            if (!subList)
                subList.emplace();
            // The block and the index decide whether the list holds translations or plain texts.
            // For translations "a | b" becomes the pair a and b, and a line without a bar gets an
            // empty second half.
            if (EntrySubListKind(second, index, 0) == kSubListTranslations) {
                const auto [first, other] = SplitKey(value, '|');
                EntrySourceTranslation translation;
                translation.pairs.emplace_back(SampleValue(first), SampleValue(other));
                subList->translations.push_back(std::move(translation));
            } else {
                subList->texts.push_back(SampleValue(value));
            }
            return true;
        }
        if (const auto relation = kRelationFields.find(key); relation != kRelationFields.end()) {
            auto& block = group.relations[relation->second.first];
            if (!block)
                block.emplace();
            (*block)[relation->second.second] = SampleValue(value);
            return true;
        }
        // Part fields given inside a sub-item go to its own sub-part, which a plain sense gains
        // only at this point.
        if (const auto field = kPartFields.find(key); field != kPartFields.end()) {
            if (!group.subPart)
                group.subPart.emplace();
            group.subPart->texts[field->second] = SampleValue(value);
            return true;
        }
        return Fail("unknown field \"" + std::string(key) + "\" of a sub-item");
    }

    SampleDictionary m_dictionary;
    // Holds a value from an entry line until FinishEntry files the entry.
    std::optional<EntryDictionaryItem> m_entry;
    // Null while fields go to a heading part; otherwise points into the groups of m_entry, which
    // owns the group.
    EntrySourceGroup* m_group = nullptr;
    int m_line = 0;
    std::string m_error;
};

// A layout or setting of a view with field codes written back as field names.
std::string LayoutWithNames(const std::string& layout)
{
    std::string named;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        if (layout[i] != '%' || i + 1 == layout.size()) {
            named += layout[i];
            continue;
        }
        // The code is consumed together with its percent sign, so the second sign of "%%" does not
        // start another code.
        const char code = layout[++i];
        const std::string_view name = DictFieldName(static_cast<unsigned char>(code));
        // The characters %, #, [ and ] keep their short form even if a field name exists for them,
        // as do codes without a name.
        if (std::string_view("%#[]").find(code) != std::string_view::npos || name.empty())
            named += std::string("%") + code;
        else
            named += "%(" + std::string(name) + ")";
    }
    return SampleValue(named);
}

std::optional<std::string> Setting(const std::optional<std::string>& value)
{
    // An absent setting stays absent, so it remains distinct from one that is set to an empty
    // text.
    return value ? std::optional<std::string>(SampleValue(*value)) : std::nullopt;
}

std::optional<std::string> LayoutSetting(const std::optional<std::string>& value)
{
    return value ? std::optional<std::string>(LayoutWithNames(*value)) : std::nullopt;
}

// The key of a template as the text form writes it.
std::string TemplateKey(int section, int code)
{
    if (section == kSectionItem)
        return std::string(DictFieldName(code));
    if (section == kSectionList) {
        static constexpr char kLetters[]
            = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        // The pair is found by trying all 2 * 62 combinations until one yields the code, with 't'
        // before 'u'. A code that no pair yields gives an empty key.
        for (char kind : {'t', 'u'}) {
            for (const char* letter = kLetters; *letter; ++letter) {
                if (DictListCode(kind, *letter) == code)
                    return {kind, *letter};
            }
        }
        return {};
    }
    return std::string(1, static_cast<char>(code));
}

LeViewSource ViewSource(const DictView& view)
{
    LeViewSource source;
    source.name = view.name;
    source.options = static_cast<std::uint8_t>(view.options);
    // Absent layouts are written as empty texts instead of being left out, because a layout is
    // known by its position.
    for (int layout = 0; layout < kLayoutCount; ++layout)
        source.layouts.push_back(
            view.layouts[layout] ? LayoutWithNames(*view.layouts[layout]) : "");
    for (const DictTemplate& templ : view.templates) {
        // The section sits above the low byte: 0x0141 is section 1 with code 0x41. Templates of
        // sections past kSectionList are left out of the source.
        const int section = templ.code >> 8;
        if (section > kSectionList)
            continue;
        source.templates.push_back(
            {section, TemplateKey(section, templ.code & 0xFF), SampleValue(templ.text)});
    }
    source.indt = view.indt.value_or("");
    source.colours = view.colours;
    source.tabs = view.tabs;
    source.aggr = LayoutSetting(view.aggr);
    source.vlnk = LayoutSetting(view.vlnk);
    source.sep1 = Setting(view.sep1);
    source.sep2 = Setting(view.sep2);
    source.rsens = view.rsens;
    source.rcoll = view.rcoll;
    source.rsamp = view.rsamp;
    source.ridis = view.ridis;
    return source;
}

} // namespace

std::string SampleValue(std::string_view text)
{
    std::string value;
    value.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            value += kSourceCodeStart;
        } else if (c == '}') {
            value += kSourceCodeEnd;
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
            value += "\\\\";
            ++i;
        } else if (c == '\\' && i + 5 < text.size() && text[i + 1] == 'u') {
            // A character written by its number is written the way the engine writes it (a
            // letter with its accent, a symbol), so that its index key and its full-text words
            // are those of the same character typed.
            const std::string escape(text.substr(i, 6));
            char16_t ch = 0;
            const char* after = TextDecodeChar(escape.c_str(), ch);
            char encoded[16] = {};
            const char* end = TextEncodeChar(encoded, ch, encoded + sizeof encoded - 1);
            // The escape is replaced only if it decodes to a character other than NUL, uses
            // exactly six characters and can be encoded. Then i moves on by 5 and the loop adds
            // the sixth. In other cases just the backslash is copied, and the characters after it
            // are read as ordinary text.
            if (ch != 0 && after == escape.c_str() + 6 && end != encoded) {
                value.append(encoded, static_cast<std::size_t>(end - encoded));
                i += 5;
            } else {
                value += c;
            }
        } else {
            value += c;
        }
    }
    return value;
}

Expected<SampleDictionary, std::string> ParseSampleDictionary(std::string_view text)
{
    DictionaryReader reader;
    // Lines starting with '#' are skipped here, not in ForEachLine, which drops only blank lines
    // and those with ';'. Reading front() is valid because no empty line is passed on.
    ForEachLine(text, [&reader](int number, std::string_view line) {
        return line.front() == '#' ? true : reader.Line(number, line);
    });
    return reader.Finish();
}

LeDescriptionSource ParseSampleDescription(std::string_view text)
{
    DictDescription description;
    ParseDictDescriptionText(text, description);
    LeDescriptionSource source;
    for (const auto& group : description.groups)
        source.groups.push_back(
            {group->name, group->names, group->lang1, group->lang2, group->list1, group->list2});
    for (const auto& title : description.titles) {
        LeTitleSource& out = source.titles.emplace_back();
        // A mask, where present, takes the place of the title's name.
        out.name = title->mask.value_or(title->name);
        out.names = title->names;
        // Only the first viewCount elements of the views array are taken.
        out.views.assign(title->views, title->views + title->viewCount);
        out.icon = title->icon;
        out.wave = title->wave;
        out.pict = title->pict;
        out.copy = title->copy;
    }
    for (const auto& view : description.views)
        source.views.push_back(ViewSource(*view));
    return source;
}
