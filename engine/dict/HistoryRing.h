#pragma once
// HistoryRing: the 32 places of a back-and-forward history of entry ids (looked-up entries, help
// pages), and the ring commands.

#include <array>
#include <cstdint>

inline constexpr int kHistoryPlaces = 32;

struct HistoryRing {
    std::array<std::uint32_t, kHistoryPlaces> entries {}; // 0 is an empty place
    std::uint8_t newest = 0;
    std::uint8_t current = 0;
};

inline constexpr int kHistReset = 112;
inline constexpr int kHistAdd = 113;
inline constexpr int kHistContains = 114;
inline constexpr int kHistCanGoBack = 115;
inline constexpr int kHistGoBack = 116;
inline constexpr int kHistCanGoForward = 117;
inline constexpr int kHistGoForward = 118;

// 112 reset: every place emptied, newest = current = 0. 113 add(id): drops the places ahead of
// the current one, stores the id one place further and returns it. 114 contains(id): 1 when a
// place holds it. 115/116 can go / go back n places, 117/118 forward (n = 0
// counts as 1): back stops before reaching the newest place or an empty one, forward never passes
// the newest. The moves return the entry reached, or 0 (ring unchanged). Other codes give 0.
std::int32_t HistCommand(std::uint32_t argument, int code, HistoryRing& ring);
