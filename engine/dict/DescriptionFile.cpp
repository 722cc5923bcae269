/*
 * Reads a dictionary description file into a DictDescription, adding to what it already holds. The
 * header gives the body's size and four record counts; the body is then read once from front to
 * back as groups, help, titles and views, with no offsets to jump by. So each reader must consume
 * exactly its record's fields, in file order, even those it does not keep. New records collect in
 * local lists and join the description only after the whole read succeeds, so a failed load leaves
 * it unchanged.
 */
#include "engine/dict/DescriptionFile.h"

#include "engine/dict/DescriptionFormat.h"
#include "engine/files/DataFileFormat.h"
#include "engine/files/PackedFileCursor.h"

#include <cstring>
#include <limits>
#include <memory>

namespace {

// Unpacked texts longer than this are cut.
constexpr std::size_t kTextBuffer = 8192;
// The largest value a 32-bit body size can have, so this limit excludes no size the field can
// express.
constexpr std::size_t kMaxFileBody = std::numeric_limits<std::uint32_t>::max();

// A forward-only reader over the body. Its methods return false when the data runs out, and the
// output may then be partly filled, so callers give up the whole record.
class BodyReader {
public:
    explicit BodyReader(std::span<const std::uint8_t> body)
        : m_cursor(body)
    {
    }

    bool U8(std::uint8_t& value) { return m_cursor.ReadU8(value); }

    bool Text(std::string& out)
    {
        if (m_cursor.Remaining() == 0)
            return false; // every text takes at least its end code
        m_cursor.UnpackText(m_buffer.get(), m_buffer.get() + kTextBuffer);
        // Copies up to the first zero byte. The copy is needed because the next text overwrites
        // the same buffer.
        out = m_buffer.get();
        return true;
    }

    // An absent text takes no bytes in the file and leaves `out` untouched, so a text that is
    // present but empty stays distinct from a missing one.
    bool OptionalText(bool present, std::optional<std::string>& out)
    {
        if (!present)
            return true;
        std::string text;
        if (!Text(text))
            return false;
        out = std::move(text);
        return true;
    }

    // A count byte and that many texts, of which `keep` are kept.
    bool Texts(std::vector<std::string>& out, std::size_t keep)
    {
        std::uint8_t count = 0;
        if (!U8(count))
            return false;
        for (int i = 0; i < count; ++i) {
            std::string text;
            if (!Text(text))
                return false;
            // Texts past the limit are still unpacked, because the cursor must pass them to reach
            // the next field. With a count of 5 and `keep` of 3, five are read and the first three
            // stay.
            if (out.size() < keep)
                out.push_back(std::move(text));
        }
        return true;
    }

    // The span points into the file's bytes and is valid only as long as they are.
    bool Bytes(std::size_t count, std::span<const std::uint8_t>& out)
    {
        return m_cursor.ReadArray(count, 1, out);
    }

private:
    PackedFileCursor m_cursor;
    // On the heap, left uninitialised: only the bytes the texts take are touched. On the stack
    // the buffer's first bytes, which every text writes, lay 8 KiB below the rest of the
    // opening's frames, a page of stack touched for them alone.
    std::unique_ptr<char[]> m_buffer = std::make_unique_for_overwrite<char[]>(kTextBuffer);
};

bool ReadGroup(BodyReader& reader, DictGroup& group)
{
    std::uint8_t flags = 0;
    std::string lang1;
    std::string lang2;
    // The conditions run left to right and follow the file's order, so rearranging them would
    // misread the record. The flags come first, but the optional texts they announce come last.
    if (!reader.U8(flags) || !reader.Text(group.name) || !reader.Texts(group.names, kDictMaxNames)
        || !reader.Text(lang1) || !reader.Text(lang2))
        return false;
    DictCopyLanguageCode(group.lang1, lang1);
    DictCopyLanguageCode(group.lang2, lang2);
    return reader.OptionalText(flags & kLeGroupList1, group.list1)
        && reader.OptionalText(flags & kLeGroupList2, group.list2);
}

bool ReadHelp(BodyReader& reader, DictHelp& help)
{
    std::uint8_t flags = 0;
    std::string language;
    std::uint8_t ucmd = 0;
    if (!reader.U8(flags) || !reader.Text(help.name) || !reader.Texts(help.texts, kDictMaxNames)
        || !reader.Text(help.mask) || !reader.Text(language) || !reader.U8(ucmd))
        return false;
    DictCopyLanguageCode(help.language, language);
    help.ucmd = static_cast<char>(ucmd);
    return reader.OptionalText(flags & kLeHelpUkey, help.ukey);
}

bool ReadTitle(BodyReader& reader, DictTitle& title)
{
    std::uint8_t flags = 0;
    std::vector<std::string> views;
    if (!reader.U8(flags) || !reader.Text(title.name) || !reader.Texts(title.names, kDictMaxNames)
        || !reader.Texts(views, kDictMaxTitleViews) || !reader.Text(title.icon))
        return false;
    // The read above kept at most kDictMaxTitleViews names, which bounds this index. The view
    // count below is therefore the number kept, not the number stored.
    for (std::size_t i = 0; i < views.size(); ++i)
        title.views[i] = views[i];
    title.viewCount = static_cast<int>(views.size());
    return reader.OptionalText(flags & kLeTitleWave, title.wave)
        && reader.OptionalText(flags & kLeTitlePict, title.pict)
        && reader.OptionalText(flags & kLeTitleCopy, title.copy);
}

// Splits a stored text into an optional section character, a key, the separator and the template
// text. `section` belongs to the caller: a section character changes it for this text and for
// those after it, until another one appears.
void AddStoredTemplate(DictView& view, int& section, std::string_view text)
{
    if (!text.empty()) {
        const char* at = std::strchr(kLeSectionChars, text[0]);
        // strchr also matches the terminating zero, which is no section, hence the second test.
        // The section number is the character's position in the list, so the third character gives
        // 2.
        if (at && *at) {
            section = static_cast<int>(at - kLeSectionChars);
            text.remove_prefix(1);
        }
    }
    // A text without a separator or with an empty key adds no template, but a section change made
    // above remains in force.
    const std::size_t separator = text.find(kLeTemplateSeparator);
    if (separator == std::string_view::npos || separator == 0)
        return;
    DictAddTemplate(view, section, text.substr(0, separator), text.substr(separator + 1));
}

bool ReadView(BodyReader& reader, DictView& view)
{
    std::uint8_t flagsA = 0;
    std::uint8_t flagsB = 0;
    std::uint8_t options = 0;
    std::vector<std::string> layouts;
    if (!reader.U8(flagsA) || !reader.U8(flagsB) || !reader.Text(view.name) || !reader.U8(options)
        || !reader.Texts(layouts, kLayoutCount))
        return false;
    view.options = options & (kDictOptionModifiable | kDictOptionH);
    for (std::size_t i = 0; i < layouts.size(); ++i)
        view.layouts[i] = DictConvertLayout(layouts[i]);

    std::vector<std::string> templates;
    // No limit is needed here: the count is a single byte, so a view stores at most 255 templates.
    if (!reader.Texts(templates, std::numeric_limits<std::size_t>::max()))
        return false;
    int section = kSectionItem;
    for (const std::string& text : templates)
        AddStoredTemplate(view, section, text);

    std::string indt;
    std::uint8_t colourBytes = 0;
    std::span<const std::uint8_t> colours;
    if (!reader.Text(indt) || !reader.U8(colourBytes) || !reader.Bytes(colourBytes, colours))
        return false;
    view.indt = std::move(indt);
    // Cuts the colours to the maximum and then down to whole entries by integer division. If an
    // entry took 4 bytes, 10 bytes would be cut to 8.
    const std::size_t kept
        = std::min(colours.size(), kLeMaxColourBytes) / kDictColourSize * kDictColourSize;
    view.colours.assign(colours.begin(), colours.begin() + static_cast<std::ptrdiff_t>(kept));
    if (!reader.Texts(view.tabs, kDictMaxTabs))
        return false;

    // These two are read as plain text first, since the view holds them in converted form.
    std::optional<std::string> aggr;
    std::optional<std::string> vlnk;
    std::optional<std::string>* const textsA[kLeViewOptionalTexts]
        = {&aggr, &vlnk, &view.sep1, &view.sep2};
    std::optional<std::string>* const textsB[kLeViewOptionalTexts]
        = {&view.rsens, &view.rcoll, &view.rsamp, &view.ridis};
    // Bit n announces the nth text of the array, so the arrays' order is part of the file format.
    // With flagsA equal to 5, bits 0 and 2 are set, and `aggr` and then `sep1` are read.
    for (int bit = 0; bit < kLeViewOptionalTexts; ++bit)
        if (!reader.OptionalText(flagsA & (1u << bit), *textsA[bit]))
            return false;
    for (int bit = 0; bit < kLeViewOptionalTexts; ++bit)
        if (!reader.OptionalText(flagsB & (1u << bit), *textsB[bit]))
            return false;
    if (aggr)
        view.aggr = DictConvertLayout(*aggr);
    if (vlnk)
        view.vlnk = DictConvertLayout(*vlnk);
    return true;
}

// Reads `count` records into `out`, of which the list keeps what fits under `limit` (counting
// what the description already holds).
template <typename Record, typename ReadFunction>
bool ReadRecords(BodyReader& reader, std::uint16_t count, ReadFunction read,
    std::vector<std::unique_ptr<Record>>& out, std::size_t room)
{
    // Records beyond `room` are read and dropped, because the next list begins where this one
    // ends. One unreadable record fails the whole list, even if it would have been dropped.
    for (std::uint16_t i = 0; i < count; ++i) {
        auto record = std::make_unique<Record>();
        if (!read(reader, *record))
            return false;
        if (out.size() < room)
            out.push_back(std::move(record));
    }
    return true;
}

// Moves ownership only: the records stay at their addresses, after those already in `to`, and
// `from` is left with null pointers.
template <typename Record>
void Append(std::vector<std::unique_ptr<Record>>& to, std::vector<std::unique_ptr<Record>>& from)
{
    for (auto& record : from)
        to.push_back(std::move(record));
}

// Guards the unsigned subtraction: with a limit of 10 and 12 used it gives 0, where a plain
// difference would wrap to a huge number.
std::size_t Room(std::size_t limit, std::size_t used)
{
    return used < limit ? limit - used : 0;
}

} // namespace

int LoadDescriptionBytes(std::span<const std::uint8_t> file, DictDescription& description)
{
    if (file.size() < kDataFileHeaderSize)
        return -1;
    const std::uint8_t* header = file.data();
    const std::uint32_t bodySize = LoadLe32(header + kLeBodySizeField);
    // The header check above keeps this subtraction from wrapping. Bytes after the stated body are
    // allowed and ignored.
    if (bodySize > file.size() - kDataFileHeaderSize)
        return -1;
    BodyReader reader(file.subspan(kDataFileHeaderSize, bodySize));
    std::vector<std::unique_ptr<DictGroup>> groups;
    std::vector<std::unique_ptr<DictHelp>> help;
    std::vector<std::unique_ptr<DictTitle>> titles;
    std::vector<std::unique_ptr<DictView>> views;
    // The && chain fixes the order of the four lists and stops at the first that fails. Room is
    // worked out from the description as it was before this load.
    const bool read = ReadRecords(reader, LoadLe16(header + kLeGroupCountField), ReadGroup, groups,
                          Room(kDictMaxGroups, description.groups.size()))
        && ReadRecords(reader, LoadLe16(header + kLeHelpCountField), ReadHelp, help,
            Room(kDictMaxHelp, description.help.size()))
        && ReadRecords(reader, LoadLe16(header + kLeTitleCountField), ReadTitle, titles,
            Room(kDictMaxTitles, description.titles.size()))
        && ReadRecords(reader, LoadLe16(header + kLeViewCountField), ReadView, views,
            Room(kDictMaxViews, description.views.size()));
    if (!read)
        return -1;
    Append(description.groups, groups);
    Append(description.help, help);
    Append(description.titles, titles);
    Append(description.views, views);
    return 0;
}

int LoadDescriptionFile(const char* path, DictDescription& description)
{
    const auto file = ReadSmallDataFile(path, kTypeDescription, kLeBodySizeField, kMaxFileBody);
    if (!file)
        return -1;
    // The file's bytes can go when this returns, since the readers copy texts into strings and
    // colours into the view's own list.
    return LoadDescriptionBytes(*file, description);
}
