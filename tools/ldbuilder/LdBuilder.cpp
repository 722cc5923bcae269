/*
 * Builds a complete container in memory from a list of items. LdBuild checks the input, turns
 * headwords into index keys, packs these into a trie, lays out the item data with its offset
 * tables, and finally joins the blocks behind a header. Positions are read from the growing file
 * just before each block is appended, so the header's offsets can be filled in only at the end.
 * Input that does not fit ends the build with a message instead of a file.
 */
#include "tools/ldbuilder/LdBuilder.h"

#include "engine/files/DataFileFormat.h"
#include "engine/files/LdFormat.h"
#include "engine/text/PackedText.h"
#include "tools/ldbuilder/DataFileWriter.h"
#include "tools/ldbuilder/TriePacker.h"

#include <algorithm>
#include <map>

namespace {

constexpr std::size_t kKeyBufferSize = 256;
constexpr std::uint16_t kBuilderFlags = 0x0100;
constexpr std::uint32_t kAttributePlain = 0;

using BuildResult = Expected<std::vector<std::uint8_t>, std::string>;

BuildResult Fail(const std::string& why)
{
    return Unexpected(why);
}

void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    const std::size_t at = out.size();
    out.resize(at + 4);
    StoreLe32(out.data() + at, value);
}

void AppendLe16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    const std::size_t at = out.size();
    out.resize(at + 2);
    StoreLe16(out.data() + at, value);
}

// The stored bytes of one item, kind byte included when it has one.
std::vector<std::uint8_t> StoredItem(const LdBuildItem& item, bool withKindByte)
{
    std::vector<std::uint8_t> body;
    if (item.kind == kItemKindPackedText) {
        const std::string text(item.data.begin(), item.data.end());
        // Scratch space of two bytes per character plus 16; only the part before the returned end
        // is kept.
        std::vector<std::uint8_t> packed(2 * text.size() + 16);
        std::uint8_t* end = TextPack(text.c_str(), packed.data(), packed.data() + packed.size(), 0);
        body.assign(packed.data(), end);
    } else {
        body = item.data;
        if (item.kind == kItemKindScrambled) {
            for (std::uint8_t& byte : body)
                byte ^= kItemScrambleByte;
        }
    }
    // Inserted after the scrambling above, so the kind byte itself stays readable.
    if (withKindByte)
        body.insert(body.begin(), item.kind);
    return body;
}

} // namespace

BuildResult LdBuild(const std::vector<LdBuildItem>& items, const LdBuildOptions& options)
{
    const auto itemCount = static_cast<std::uint32_t>(items.size());
    if (itemCount == 0)
        return Fail("a container holds at least item 0");
    if (!items[0].headword.empty())
        return Fail("item 0 cannot be indexed: group 0 means no key");
    if (options.pageShift > kLdMaxPageShift)
        return Fail("page shift too large");
    if (!options.keyStringA.empty() && options.keyStringA.size() < kLdMinKeyStringA)
        return Fail("key string A needs at least 3 bytes");
    // By default this equals the item count, so no item gets a kind byte. Otherwise the items from
    // this number on carry one.
    const std::uint32_t itemsWithoutKind = options.itemsWithoutKind.value_or(itemCount);

    // Attribute table: 0 plain, 1 capitals, then every other combination the items use.
    std::vector<std::uint32_t> attributes = {kAttributePlain, kAttributeCapitals};
    // Gives the position of a value, appending it when it is new. The table grows while the keys
    // are gathered, so it can be written only after that loop.
    auto attributeIndex = [&attributes](std::uint32_t value) {
        auto at = std::find(attributes.begin(), attributes.end(), value);
        if (at == attributes.end())
            at = attributes.insert(attributes.end(), value);
        return static_cast<std::uint32_t>(at - attributes.begin());
    };

    // Index keys, their homographs in item order, and the direct table (b = 0: one group per
    // first code, valued the lowest item number among its keys).
    // Keys are held as strings of codes (1-63), which order like the codes themselves.
    std::map<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> keys;
    std::vector<std::uint32_t> direct(kLdRootCount, 0);
    for (std::uint32_t n = 1; n < itemCount; ++n) {
        const LdBuildItem& item = items[n];
        if (item.headword.empty())
            continue;
        std::uint8_t codes[kKeyBufferSize];
        int hadCapitals = 0;
        const std::size_t length = TextIndexKey(
            item.headword.c_str(), codes, sizeof(codes), options.keyClass, &hadCapitals);
        // An empty key would leave codes[0] unset, and that code picks the key's group below.
        if (length == 0)
            return Fail("headword of item " + std::to_string(n) + " has no index key");
        // Capitals found in the headword are merged into the item's own bits, so an item with no
        // bits of its own but with capitals gets index 1.
        const std::uint32_t index
            = attributeIndex(item.attributeBits | (hadCapitals ? kAttributeCapitals : 0));
        // The index shares a trie cell with the item number and must fit its bits there.
        if (index > kCellAttributeMask)
            return Fail("more than 64 attribute values");
        keys[std::string(codes, codes + length)].push_back({n, index});
        // Items are visited in rising order, so the first one seen for a code is the lowest. 0 can
        // mean "not set yet" because item 0 has no headword.
        if (direct[codes[0]] == 0)
            direct[codes[0]] = n;
    }
    TriePacker packer(options.terminalOffset);
    for (const auto& [codes, homographs] : keys) {
        std::vector<TrieTerminal> terminals;
        for (const auto& [item, attribute] : homographs) {
            // Stored relative to the group's lowest item, which keeps the number small and not
            // negative: with a group value of 5, item 12 is stored as 7.
            const std::uint32_t relative = item - direct[static_cast<std::uint8_t>(codes[0])];
            if (relative > kCellItemMask)
                return Fail("item " + std::to_string(item) + " lies too far from its key group");
            terminals.push_back({relative, attribute});
        }
        if (!packer.AddKey(std::vector<std::uint8_t>(codes.begin(), codes.end()), terminals))
            return Fail("more than 64 homographs of one key");
    }
    auto cells = packer.Pack();
    if (!cells)
        return Fail(cells.error());

    // Item data and offsets.
    const std::uint32_t pageSize = 1u << options.pageShift;
    // A page shift of 0 selects unpaged offsets, so pages of a single item do not exist; a shift
    // of 4 means 16 items to a page.
    const bool paged = options.pageShift != 0;
    std::vector<std::uint8_t> data;
    // The extra entry takes the end of the data, so the last item has an end as well.
    std::vector<std::uint32_t> offsets(itemCount + 1, 0);
    for (std::uint32_t n = 0; n < itemCount; ++n) {
        const LdBuildItem& item = items[n];
        if (item.aliasOf) {
            // An alias puts a marked item number where an offset would stand, which paged tables,
            // built from differences between offsets, cannot carry. The target must be an earlier
            // item that is no alias itself, so a single step leads to the data.
            if (paged || *item.aliasOf >= n || items[*item.aliasOf].aliasOf)
                return Fail("item " + std::to_string(n) + ": an alias names an earlier real item");
            offsets[n] = kOffsetAlias | *item.aliasOf;
            continue;
        }
        // Rounds up to a whole unit, because paged offsets are stored in units: if the unit were
        // 8, 13 bytes would grow to 16.
        if (paged)
            data.resize((data.size() + kPagedOffsetUnit - 1) / kPagedOffsetUnit * kPagedOffsetUnit);
        offsets[n] = static_cast<std::uint32_t>(data.size());
        const bool withKindByte = n >= itemsWithoutKind;
        std::vector<std::uint8_t> stored = StoredItem(item, withKindByte);
        // Called once this item's offset is fixed and before its bytes are copied into the data.
        // The span leaves out the kind byte, though the offset points at it, and a span cannot
        // change the length, so later offsets stay right.
        if (options.sealItem) {
            const std::size_t skip = withKindByte ? 1 : 0;
            options.sealItem(n, offsets[n], std::span(stored).subspan(skip));
        }
        data.insert(data.end(), stored.begin(), stored.end());
    }
    // The end offset is stored in units too, so the data is rounded up once more.
    if (paged)
        data.resize((data.size() + kPagedOffsetUnit - 1) / kPagedOffsetUnit * kPagedOffsetUnit);
    offsets[itemCount] = static_cast<std::uint32_t>(data.size());

    std::vector<std::uint32_t> table32;
    std::vector<std::uint16_t> table16;
    if (paged) {
        // The end entry needs a page as well: 32 items at 16 to a page give pages 0, 1 and 2, the
        // last holding just entry 32.
        for (std::uint32_t page = 0; page <= itemCount / pageSize; ++page)
            table32.push_back(offsets[page * pageSize]);
        for (std::uint32_t n = 0; n <= itemCount; ++n) {
            // Distance from the start of the item's page, in units. The division is exact because
            // each offset was rounded up to a whole unit.
            const std::uint32_t within = (offsets[n] - table32[n / pageSize]) / kPagedOffsetUnit;
            if (within > 0xFFFF)
                return Fail("a page spans more bytes than its offsets can reach");
            table16.push_back(static_cast<std::uint16_t>(within));
        }
    } else {
        // Each offset is stored in full here; the 16-bit table stays empty and its count is
        // written as 0.
        table32 = offsets;
    }

    // Extra block: offset 0 cannot name a key string, so the strings start at 1.
    std::vector<std::uint8_t> extra;
    std::uint16_t keyAAt = 0;
    std::uint16_t keyBAt = 0;
    if (!options.keyStringA.empty() || !options.keyStringB.empty()) {
        extra.push_back(0);
        // Each string is followed by a zero byte and its start goes into the matching variable. A
        // string A of 3 bytes lies at 1 and string B then at 1 + 3 + 1 = 5; an absent string keeps
        // position 0.
        for (auto [text, at] :
            {std::pair {&options.keyStringA, &keyAAt}, {&options.keyStringB, &keyBAt}}) {
            if (text->empty())
                continue;
            *at = static_cast<std::uint16_t>(extra.size());
            extra.insert(extra.end(), text->begin(), text->end());
            extra.push_back(0);
        }
    }

    std::vector<std::uint8_t> file(kDataFileHeaderSize, 0);
    file.insert(file.end(), extra.begin(), extra.end());
    for (std::uint32_t value : attributes)
        AppendLe32(file, value);
    for (std::uint32_t value : direct)
        AppendLe32(file, value);
    const auto cellsAt = static_cast<std::uint32_t>(file.size());
    for (std::uint32_t cell : *cells)
        AppendLe32(file, cell);
    const auto tablesAt = static_cast<std::uint32_t>(file.size());
    for (std::uint32_t value : table32)
        AppendLe32(file, value);
    for (std::uint16_t value : table16)
        AppendLe16(file, value);
    // The key strings and 16-bit offsets can leave an odd size, so this pads to a multiple of four
    // before the data: 41 becomes 44.
    file.resize((file.size() + 3) / 4 * 4);
    const auto dataAt = static_cast<std::uint32_t>(file.size());
    file.insert(file.end(), data.begin(), data.end());

    // Taken only after the last append, since a growing vector may move its bytes and leave the
    // pointer dangling.
    std::uint8_t* header = file.data();
    const std::string title = "Pandrik container";
    std::copy(title.begin(), title.end(), header);
    header[kLdTerminalOffsetField] = options.terminalOffset;
    header[kLdKeyClassField] = options.keyClass;
    header[kLdSecondClassField] = options.secondClass;
    header[kLdFixedListLengthField] = options.fixedListLength;
    StoreLe32(header + kLdClassFlagsField, options.classFlags);
    StoreLe16(header + kLdPostingWidthsField, options.postingWidths);
    header[kLdDefaultKindField] = options.defaultKind;
    header[kLdPageShiftField] = static_cast<std::uint8_t>(options.pageShift);
    header[kLdHeadwordCapField] = options.headwordCap;
    header[kLdSecondCapField] = options.secondCap;
    StoreLe32(header + kLdEntryCountField, options.entryCount.value_or(itemCount));
    StoreLe32(header + kLdItemsWithoutKindField, itemsWithoutKind);
    StoreLe16(header + kLdExtraSizeField, static_cast<std::uint16_t>(extra.size()));
    StoreLe16(header + kLdAttributeCountField, static_cast<std::uint16_t>(attributes.size()));
    StoreLe32(header + kLdU32CountField, static_cast<std::uint32_t>(table32.size()));
    StoreLe32(header + kLdU16CountField, static_cast<std::uint32_t>(table16.size()));
    StoreLe32(header + kLdCellsOffsetField, cellsAt);
    // The key comes from the second and third bytes of key string A, hence its minimum of 3 bytes.
    // Without that string the key is 0 and the XOR below leaves both offsets plain.
    const std::uint32_t key = keyAAt != 0
        ? LdScrambleKey(
            LoadLe16(reinterpret_cast<const std::uint8_t*>(options.keyStringA.data()) + 1))
        : 0;
    StoreLe32(header + kLdTablesOffsetField, tablesAt ^ key);
    StoreLe32(header + kLdDataBaseField, dataAt ^ key);
    StoreLe16(header + kLdKeyStringAField, keyAAt);
    StoreLe16(header + kLdKeyStringBField, keyBAt);
    header[kLdCheckAField] = static_cast<std::uint8_t>(
        itemsWithoutKind % (options.smallPages ? kLdCheckASmallPagesModulus : kLdCheckAModulus));
    // Uses the offset before scrambling and keeps the low byte of the sum: with tables at 0x1F8
    // and a cap of 16, 0xF8 + 0x10 = 0x108 is stored as 0x08.
    header[kLdCheckBField] = options.smallPages
        ? static_cast<std::uint8_t>((dataAt & 0xFF) + options.secondCap)
        : static_cast<std::uint8_t>((tablesAt & 0xFF) + options.headwordCap);
    const std::uint16_t flags
        = kBuilderFlags | options.headerFlags | (options.smallPages ? kHeaderSmallPagesFlag : 0);
    // Comes last so that the check bytes are computed with the other header fields already in
    // place.
    WriteDataFileHeader(header, kTypeDictionary, flags, options.stamp);
    return file;
}
