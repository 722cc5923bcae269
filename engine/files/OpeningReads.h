#pragma once
// The reads of a file's opening: the tables a loader reads one after another often lie end to
// end near the file's head, so it reads that span in one go and takes each table from memory,
// not one positioned read a table. A read outside the span goes to the file as before.

#include "platform/fs/PinnedFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class OpeningReads {
public:
    // Reads through `file`, which must outlive this object.
    explicit OpeningReads(const PinnedFile& file)
        : m_file(file)
    {
    }
    OpeningReads(const OpeningReads&) = delete;
    OpeningReads& operator=(const OpeningReads&) = delete;

    // The bytes from `at` to `end` read in one go (none when the read fails, the span is empty
    // or memory runs out: every read then goes to the file).
    void ReadAhead(std::uint64_t at, std::uint64_t end);
    // Takes `bytes`, already read from `at` on and kept by the caller while this object is
    // used, as the span read ahead.
    void Keep(std::uint64_t at, std::span<const std::uint8_t> bytes);

    // `count` bytes at `offset` into `out`, from the span read ahead when they lie inside it;
    // false when the file read fails or is short.
    bool Read(std::uint64_t offset, void* out, std::size_t count) const;

private:
    const PinnedFile& m_file;
    std::uint64_t m_aheadAt = 0;
    std::span<const std::uint8_t> m_span; // the bytes from m_aheadAt on: m_ahead's or kept
    std::vector<std::uint8_t> m_ahead;
};
