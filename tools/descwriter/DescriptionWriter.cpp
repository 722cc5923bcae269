/*
 * Serialises a description, given as plain structures, into the bytes of a data file.
 * WriteDescriptionFile feeds the groups, help, titles and views through one BodyWriter, then
 * builds the header from the finished body and joins the two. Optional texts leave no placeholder:
 * a flag byte at the start of their record tells which ones follow.
 */
#include "tools/descwriter/DescriptionWriter.h"

#include "engine/dict/DescriptionFormat.h"
#include "engine/files/DataFileFormat.h"
#include "tools/entrywriter/PackedField.h"
#include "tools/ldbuilder/DataFileWriter.h"

#include <algorithm>

namespace {

constexpr std::uint16_t kWriterFlags = 0x0100;
constexpr std::uint32_t kWriterStamp = 0x2026;

class BodyWriter {
public:
    void U8(std::uint8_t value) { m_bytes.push_back(value); }

    void Text(const std::string& text)
    {
        const std::vector<std::uint8_t> packed = PackField(text, 0);
        m_bytes.insert(m_bytes.end(), packed.begin(), packed.end());
    }

    void Texts(const std::vector<std::string>& texts)
    {
        // The count is one byte, so the list is cut to match it: 300 texts give a count of 255 and
        // the first 255 texts.
        U8(static_cast<std::uint8_t>(std::min<std::size_t>(texts.size(), 255)));
        for (std::size_t i = 0; i < texts.size() && i < 255; ++i)
            Text(texts[i]);
    }

    void Optional(const std::optional<std::string>& text)
    {
        // An absent text writes nothing, so the caller must already have written a flag that says
        // so.
        if (text)
            Text(*text);
    }

    // Moves the buffer out, so the writer is finished after this call.
    std::vector<std::uint8_t> Take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Bit i stands for the i-th text of the list: with the first and third present the result is 1 + 4
// = 5. One byte has room for eight texts.
std::uint8_t PresenceBits(std::initializer_list<const std::optional<std::string>*> texts)
{
    std::uint8_t bits = 0;
    int bit = 0;
    for (const auto* text : texts) {
        if (text->has_value())
            bits |= static_cast<std::uint8_t>(1u << bit);
        ++bit;
    }
    return bits;
}

void WriteView(BodyWriter& out, const LeViewSource& view)
{
    // These two bytes cover the eight optional texts written at the end of the view; both places
    // must keep the same order.
    out.U8(PresenceBits({&view.aggr, &view.vlnk, &view.sep1, &view.sep2}));
    out.U8(PresenceBits({&view.rsens, &view.rcoll, &view.rsamp, &view.ridis}));
    out.Text(view.name);
    out.U8(view.options);
    out.Texts(view.layouts);
    std::vector<std::string> templates;
    for (const LeTemplateSource& entry : view.templates)
        templates.push_back(std::string(1, kLeSectionChars[entry.section]) + entry.key
            + kLeTemplateSeparator + entry.text);
    out.Texts(templates);
    out.Text(view.indt);
    // The count is in bytes, not colours: two colours of four bytes each give 8.
    out.U8(static_cast<std::uint8_t>(std::min<std::size_t>(view.colours.size(), 255)));
    for (std::size_t i = 0; i < view.colours.size() && i < 255; ++i)
        out.U8(view.colours[i]);
    out.Texts(view.tabs);
    for (const auto* text : {&view.aggr, &view.vlnk, &view.sep1, &view.sep2, &view.rsens,
             &view.rcoll, &view.rsamp, &view.ridis})
        out.Optional(*text);
}

} // namespace

std::vector<std::uint8_t> WriteDescriptionFile(const LeDescriptionSource& source)
{
    BodyWriter out;
    for (const LeGroupSource& group : source.groups) {
        out.U8(static_cast<std::uint8_t>(
            (group.list1 ? kLeGroupList1 : 0) | (group.list2 ? kLeGroupList2 : 0)));
        out.Text(group.name);
        out.Texts(group.names);
        out.Text(group.lang1);
        out.Text(group.lang2);
        out.Optional(group.list1);
        out.Optional(group.list2);
    }
    // The body has no marks between the kinds of record, so the fixed order and the header's
    // counts are what separate them.
    for (const LeHelpSource& help : source.help) {
        out.U8(help.ukey ? kLeHelpUkey : 0);
        out.Text(help.name);
        out.Texts(help.texts);
        out.Text(help.mask);
        out.Text(help.language);
        out.U8(static_cast<std::uint8_t>(help.ucmd));
        out.Optional(help.ukey);
    }
    for (const LeTitleSource& title : source.titles) {
        out.U8(static_cast<std::uint8_t>((title.wave ? kLeTitleWave : 0)
            | (title.pict ? kLeTitlePict : 0) | (title.copy ? kLeTitleCopy : 0)));
        out.Text(title.name);
        out.Texts(title.names);
        out.Texts(title.views);
        out.Text(title.icon);
        out.Optional(title.wave);
        out.Optional(title.pict);
        out.Optional(title.copy);
    }
    for (const LeViewSource& view : source.views)
        WriteView(out, view);

    // The body is finished before the header is filled, because its size is one of the header's
    // fields.
    const std::vector<std::uint8_t> body = out.Take();
    std::vector<std::uint8_t> file(kDataFileHeaderSize, 0);
    const std::string title = "Pandrik description";
    std::copy(title.begin(), title.end(), file.begin());
    std::uint8_t* header = file.data();
    StoreLe32(header + kLeBodySizeField, static_cast<std::uint32_t>(body.size()));
    StoreLe16(header + kLeGroupCountField, static_cast<std::uint16_t>(source.groups.size()));
    StoreLe16(header + kLeTitleCountField, static_cast<std::uint16_t>(source.titles.size()));
    StoreLe16(header + kLeViewCountField, static_cast<std::uint16_t>(source.views.size()));
    StoreLe16(header + kLeHelpCountField, static_cast<std::uint16_t>(source.help.size()));
    // Called once the title, size and counts are in place in the header.
    WriteDataFileHeader(header, kTypeDescription, kWriterFlags, kWriterStamp);
    file.insert(file.end(), body.begin(), body.end());
    return file;
}
