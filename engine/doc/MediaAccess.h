#pragma once
// Reading the media items of an entry (a sound or a picture) from the containers of its slot,
// and the small text helpers of the document's media and language queries.

#include <cstddef>
#include <cstdint>
#include <span>

struct DictContext;

inline constexpr int kMediaOwnContainer = 1;
inline constexpr int kMediaPictures = 2;
inline constexpr int kMediaSounds = 3;

// Reads the item `name` (when given, looked up in the container's index) or `number` of the
// container `source` of the slot of `id` into `out` (cut at its size). Returns the item's first
// byte, its type; 0 when the slot, the container or the item is missing. `length` (may be null)
// receives the item's whole length, 0 when it is missing: a result longer than `out` was cut.
// With an empty `out` and a `length`, only the type and the length are answered, so a caller
// can size its buffer first.
int DictReadMediaItem(DictContext& context, std::uint32_t id, const char* name,
    std::uint32_t number, std::span<std::uint8_t> out, int source, std::size_t* length);

// 8-bit ASCII text into UTF-16, one character per byte, terminated within `out`. Returns the
// position of the terminator.
char16_t* TextAsciiToWide(std::span<char16_t> out, const char* text);

// The language code of the context's current direction as UTF-16; empty without a set.
void DictGetSourceLang(const DictContext& context, std::span<char16_t> out);
