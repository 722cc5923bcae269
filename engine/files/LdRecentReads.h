#pragma once
// The last few reads of a container's items, kept: a query reads some posting lists more than
// once (its bounds, the evaluation, the pending direction's completion, the probes of a long
// list near each other), and a read served from here costs a copy instead of a positioned read.

#include "platform/fs/PinnedFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

class LdRecentReads {
public:
    // Reads through the pin; keeps no memory until the first read is kept.
    explicit LdRecentReads(PinnedFile file);
    LdRecentReads(const LdRecentReads&) = delete;
    LdRecentReads& operator=(const LdRecentReads&) = delete;

    // Copies the `count` bytes at `offset` into `out`, from a kept read that holds them all or
    // else from the file; false when the file read fails or is short (nothing is kept then).
    bool Read(std::uint64_t offset, void* out, std::size_t count);

    // The bytes kept, in one ring: a read fits when it is at most kLargestKept long, and the
    // oldest kept reads give way to the newest (as do the oldest of the kPieces reads). On the
    // FreeDict set a long sentence's query reads about one list piece in four again, most of
    // them a few KiB. The ring comes out of the container's read budget (LdReadBudget), where
    // 16 KiB of the cache's places spare more reads than 48 KiB more of ring: 11,000 typed words
    // read 6,600 pieces more than with 64 KiB (pieces up to 16 KiB), of about 760,000 reads.
    static constexpr std::size_t kBytes = 16 * 1024;
    static constexpr std::size_t kPieces = 32;
    static constexpr std::size_t kLargestKept = 4 * 1024;

private:
    struct Piece {
        std::uint64_t offset = 0;
        std::uint32_t length = 0; // 0: none
        std::uint32_t at = 0; // in the ring
    };
    void Keep(std::uint64_t offset, const void* bytes, std::size_t count);

    PinnedFile m_file;
    std::array<Piece, kPieces> m_pieces {};
    std::size_t m_nextPiece = 0;
    std::size_t m_nextByte = 0;
    std::unique_ptr<std::uint8_t[]> m_ring; // kBytes, made by the first read kept
};
