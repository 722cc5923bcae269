#pragma once
// The program's pseudo-random numbers: the classic 15-bit linear congruential generator
// (seed × 214013 + 2531011, bits 16 to 30), so every caller gets 0..32767 whatever the C
// library's range. One generator per process; the platform's reset seeds it with 1.

// Starts the sequence again from seed.
void SeedRandom(unsigned seed);
// The next number, 0..32767.
int NextRandom();

inline constexpr int kRandomMax = 32767;
