#include "engine/morph/MorphTrie.h"

#include "engine/morph/MorphologyFile.h"

namespace {

std::uint32_t LinkOf(std::uint32_t cell)
{
    return (cell >> kCellLinkShift) & kCellLinkMask;
}

bool IsChild(std::uint32_t cell, std::uint8_t code)
{
    return cell != 0 && (cell & kCellInfoBit) == 0 && (cell & kCellCodeMask) == code;
}

// Calls `visit(cell, extraCell)` for each information cell of the node with link `link`; the
// chain ends at a cell that is empty, not an information cell, or out of place.
template <typename Visit> void WalkChain(MorphologyFile& file, std::uint32_t link, Visit visit)
{
    const std::uint32_t first = link + file.infoOffset;
    std::uint32_t position = 0;
    while (position <= kCellCodeMask) {
        const std::uint32_t cell = ReadMorphCell(file, first + position);
        if ((cell & kCellInfoBit) == 0 || (cell & kCellCodeMask) != position)
            return;
        std::uint32_t flags = 0;
        const std::uint32_t cls = (cell >> kCellClassShift) & kCellClassMask;
        const bool known = MorphFlags(file, cls, flags);
        std::uint32_t extraCell = 0;
        if (known && (flags & kClassExtraCell) != 0) {
            extraCell = ReadMorphCell(file, first + position + 1);
            if ((extraCell & kCellInfoBit) == 0 || (extraCell & kCellCodeMask) != position + 1)
                return;
            ++position;
        }
        ++position;
        if (known && !visit(cell, flags, extraCell))
            return;
    }
}

} // namespace

void CollectEndingMatches(MorphologyFile& file, const std::uint8_t* word, std::size_t start,
    std::uint32_t link, std::uint32_t mask, std::uint32_t options, EndingMatches& out)
{
    out.count = 0;
    for (std::size_t position = start; position < kMaxWordCodes && word[position] != 0;
         ++position) {
        const std::uint8_t code = word[position];
        const std::uint32_t cell = ReadMorphCell(file, link + code);
        if (!IsChild(cell, code))
            return;
        link = LinkOf(cell);
        std::uint32_t compoundNumber = 0;
        bool full = false;
        WalkChain(
            file, link, [&](std::uint32_t info, std::uint32_t flags, std::uint32_t extraCell) {
                EndingMatch match;
                match.stemEnd = static_cast<std::uint8_t>(position + 1);
                match.lemmaNumber
                    = static_cast<std::uint16_t>((info >> kCellNumberShift) & kCellNumberMask);
                if ((flags & kClassExtraCell) != 0) {
                    const std::uint32_t index = (extraCell >> kCellNumberShift) & kCellNumberMask;
                    if (index >= file.m1.size())
                        return true; // a damaged extra index: no match
                    match.extra = file.m1[index];
                    if ((match.extra & 0x60) == 0)
                        flags |= 0x2;
                }
                if ((flags & kClassCompound) != 0) {
                    ++compoundNumber;
                    const std::uint32_t list
                        = LinkOf(ReadMorphCell(file, link + kCompoundListCell));
                    match.secondLink = LinkOf(ReadMorphCell(file, list + compoundNumber));
                }
                match.classFlags = flags;
                if ((mask != 0 && (mask & flags) == 0)
                    || ((flags & kClassCapitalised) != 0 && (options & kClassCapitalised) == 0))
                    return true;
                if (out.count == kMaxMatchesPerWalk) {
                    full = true;
                    return false;
                }
                out.items[out.count++] = match;
                return true;
            });
        if (full)
            return;
    }
}

bool HasLemmaClass(
    MorphologyFile& file, const std::uint8_t* word, std::size_t length, std::uint32_t lemmaNumber)
{
    std::uint32_t link = 0;
    if (length == 0 || length > kMaxWordCodes)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t cell = ReadMorphCell(file, link + word[i]);
        if (!IsChild(cell, word[i]))
            return false;
        link = LinkOf(cell);
    }
    bool found = false;
    WalkChain(file, link, [&](std::uint32_t info, std::uint32_t, std::uint32_t) {
        found = ((info >> kCellNumberShift) & kCellNumberMask) == lemmaNumber;
        return !found;
    });
    return found;
}

void MakeFirstCodes(MorphologyFile& file)
{
    file.firstCodesKnown = false;
    file.firstCodes.fill(false);
    file.prefixFirstCodes.fill(false);
    // An infix taken out at the word's start would put another code first.
    if ((file.options & kOptionInfixRetries) != 0)
        return;
    // A pass without prefixes walks the trie from the root at the word's first code.
    for (unsigned code = 1; code < file.firstCodes.size(); ++code)
        file.firstCodes[code] = HasTrieChild(file, 0, static_cast<std::uint8_t>(code));
    // A prefix sequence's pass goes on only when its first prefix begins the word.
    MorphListReader sequences(file, kListSequences);
    std::size_t length = 0;
    while (const std::uint8_t* sequence = sequences.Next(length)) {
        std::size_t list = 0;
        switch (sequence[0]) {
        case 'G':
            list = kListPrefixG;
            break;
        case 'N':
            list = kListPrefixN;
            break;
        case 'A':
            list = kListPrefixA;
            break;
        case 'P':
            list = kListPrefixP;
            break;
        case 'y':
        case 'z':
            return; // an infix, taken out wherever it is found
        default:
            continue; // no step the analysis knows: the pass ends at once
        }
        MorphListReader prefixes(file, list);
        std::size_t prefixLength = 0;
        while (const std::uint8_t* prefix = prefixes.Next(prefixLength)) {
            file.firstCodes[prefix[0]] = true;
            // An empty prefix lets the sequence's next prefix begin the word.
            if (prefixLength == 0)
                file.prefixFirstCodes.fill(true);
            else
                file.prefixFirstCodes[prefix[0]] = true;
        }
    }
    file.firstCodesKnown = true;
}

bool HasTrieChild(MorphologyFile& file, std::uint32_t link, std::uint8_t code)
{
    return code != 0 && IsChild(ReadMorphCell(file, link + code), code);
}

TrieStep StepIntoTrie(MorphologyFile& file, std::uint32_t& link, std::uint8_t code)
{
    const std::uint32_t cell = ReadMorphCell(file, link + code);
    if (!IsChild(cell, code))
        return TrieStep::Left;
    link = LinkOf(cell);
    // WalkChain's first test: a node whose first cell is no information cell at position 0
    // holds no stem end.
    const std::uint32_t first = ReadMorphCell(file, link + file.infoOffset);
    return (first & kCellInfoBit) != 0 && (first & kCellCodeMask) == 0 ? TrieStep::StemEnd
                                                                        : TrieStep::On;
}
