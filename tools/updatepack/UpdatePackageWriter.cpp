/*
 * Serialises an update package, and the description text that goes with it, into memory. A package
 * is a version, a scrambled descriptor and a chain of entries, each holding its data in scrambled
 * chunks and the offset where the next one starts. The knobs can make the result deliberately
 * wrong: bad checksums, a damaged link or a cut end. The description has two plain lines followed
 * by a body scrambled under a different rule, keyed by distance from the end.
 */
#include "tools/updatepack/UpdatePackageWriter.h"

#include "updater/UpdateFormat.h"

#include <algorithm>

namespace {

using namespace updateformat;

void PutLe16(std::vector<std::uint8_t>& out, std::size_t value)
{
    out.push_back(std::uint8_t(value & 0xFF));
    out.push_back(std::uint8_t((value >> 8) & 0xFF));
}

void PutLe32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(std::uint8_t((value >> shift) & 0xFF));
}

// Overwrites four bytes that must already be in the buffer; it never grows it.
void SetLe32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t value)
{
    for (int byte = 0; byte < 4; ++byte)
        out[at + std::size_t(byte)] = std::uint8_t((value >> (8 * byte)) & 0xFF);
}

// Appends `bytes` scrambled with the package key (index from 0) and answers their checksum.
std::uint8_t PutScrambled(
    std::vector<std::uint8_t>& out, const std::uint8_t* bytes, std::size_t size)
{
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t stored = std::uint8_t(bytes[i] ^ PackageKeyByte(i));
        out.push_back(stored);
        // The sum runs over the scrambled bytes, modulo 256: stored 0xF0 and 0x20 give 0x10.
        sum = std::uint8_t(sum + stored);
    }
    return sum;
}

bool HoldsLineEndOrNul(std::string_view text)
{
    // The explicit length 3 keeps the NUL in the search set; a bare literal would end before it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

} // namespace

std::optional<std::vector<std::uint8_t>> BuildUpdatePackage(
    const UpdatePackageSource& source, const UpdatePackageKnobs& knobs)
{
    // A chunk size of zero would keep the data loop below from ever advancing.
    if (source.descriptor.size() > kMaxDescriptor || knobs.chunkSize == 0
        || knobs.chunkSize > kMaxChunk)
        return std::nullopt;
    for (const UpdatePackageEntry& entry : source.entries) {
        if (entry.name.empty() || entry.name.size() > kMaxEntryName)
            return std::nullopt;
    }

    std::vector<std::uint8_t> out;
    PutLe32(out, source.version);
    // This length counts the checksum byte too, unlike the chunk sizes below.
    PutLe16(out, source.descriptor.size() + 1);
    std::uint8_t sum = PutScrambled(out,
        reinterpret_cast<const std::uint8_t*>(source.descriptor.data()), source.descriptor.size());
    out.push_back(knobs.wrongDescriptorChecksum ? std::uint8_t(sum + 1) : sum);

    for (std::size_t index = 0; index < source.entries.size(); ++index) {
        const UpdatePackageEntry& entry = source.entries[index];
        const std::size_t start = out.size();
        out.push_back(std::uint8_t(entry.name.size()));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        PutLe32(out, entry.timeStamp);
        // The link is reserved as zero and filled in once the entry's end is known.
        const std::size_t nextField = out.size();
        PutLe32(out, 0);
        // Empty data writes no chunk, so a wrong chunk checksum cannot show in such an entry. The
        // key index restarts at 0 for each chunk.
        for (std::size_t at = 0; at < entry.data.size(); at += knobs.chunkSize) {
            const std::size_t size = std::min(knobs.chunkSize, entry.data.size() - at);
            PutLe16(out, size);
            sum = PutScrambled(out, entry.data.data() + at, size);
            const bool last = at + size == entry.data.size();
            const bool wrong = last && int(index) == knobs.wrongChunkChecksumEntry;
            out.push_back(wrong ? std::uint8_t(sum ^ 0x5A) : sum);
        }
        PutLe16(out, 0);
        // Offsets count from the package start. With an empty descriptor the first entry starts at
        // 7; a one-letter name and one chunk of 3 bytes take 18 bytes, so next is 25.
        std::uint32_t next = std::uint32_t(out.size());
        if (int(index) == knobs.damagedNextEntry) {
            switch (knobs.nextEntryDamage) {
            case NextEntryDamage::None:
                break;
            case NextEntryDamage::Backwards:
                next = std::uint32_t(start > 0 ? start - 1 : 0);
                break;
            case NextEntryDamage::OntoItself:
                next = std::uint32_t(start);
                break;
            case NextEntryDamage::PastEnd:
                next = 0x7FFFFFF0u;
                break;
            }
        }
        SetLe32(out, nextField, next);
    }
    // A zero name length ends the chain, which is why empty names are refused above.
    out.push_back(0);
    if (knobs.truncateAt && *knobs.truncateAt < out.size())
        out.resize(*knobs.truncateAt);
    return out;
}

std::optional<std::string> ScrambleDescriptionBody(std::string_view plain)
{
    if (plain.find('\0') != std::string_view::npos)
        return std::nullopt;
    return UnscrambleDescriptionBody(plain); // the rule is its own inverse
}

std::string UnscrambleDescriptionBody(std::string_view stored)
{
    std::string out(stored.size(), '\0');
    // The key position counts down to 1: three bytes use 3, 2, 1. Cutting or extending the text
    // therefore changes how every byte decodes.
    for (std::size_t i = 0; i < stored.size(); ++i)
        out[i] = char(DescriptionByte(std::uint8_t(stored[i]), stored.size() - i));
    return out;
}

std::optional<std::string> BuildUpdateDescription(
    std::string_view versionLine, std::string_view ownPackage, std::string_view body)
{
    // A line end inside either line would shift where the body begins.
    if (HoldsLineEndOrNul(versionLine) || HoldsLineEndOrNul(ownPackage)
        || ownPackage.size() > kMaxOwnPackageLine)
        return std::nullopt;
    std::optional<std::string> scrambled = ScrambleDescriptionBody(body);
    if (!scrambled)
        return std::nullopt;
    std::string out;
    out.append(versionLine).append("\r\n").append(ownPackage).append("\r\n");
    return out + *scrambled;
}
