/*
 * Steps one atomic state by compare-and-swap, so two threads calling NextRandom never consume the
 * same step.
 */
#include "platform/base/Random.h"

#include "platform/base/Platform.h"

#include <atomic>
#include <cstdint>

namespace {

constexpr std::uint32_t kMultiplier = 214013;
constexpr std::uint32_t kIncrement = 2531011;

std::atomic<std::uint32_t> g_state {1};

void ResetRandom()
{
    g_state = 1;
}

const bool kResetRegistered = [] {
    PlatformRegisterReset(&ResetRandom);
    return true;
}();

} // namespace

void SeedRandom(unsigned seed)
{
    g_state = seed;
}

int NextRandom()
{
    std::uint32_t current = g_state.load();
    std::uint32_t next = 0;
    do {
        next = current * kMultiplier + kIncrement;
    } while (!g_state.compare_exchange_weak(current, next));
    // From seed 1 the state becomes 2745024, whose bits from 16 up give 41.
    return static_cast<int>((next >> 16) & kRandomMax);
}
