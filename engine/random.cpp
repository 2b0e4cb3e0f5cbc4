#include "engine/random.h"

namespace mRandom {

namespace {
// A 24-bit linear congruential sequence: cheap, stateless apart from the seed, and the same
// on every platform, which keeps colour sequences reproducible in tests.
constexpr uint32_t kStartSeed = 0x50000;
uint32_t g_seed = kStartSeed;
}  // namespace

float Rnd() {
    g_seed = (g_seed * 0x43FD43FDu + 0xC39EC3u) & 0xFFFFFFu;
    return static_cast<float>(g_seed) / 16777216.0f;
}

void resetRnd() {
    g_seed = kStartSeed;
}

void resetRnd(uint32_t seed) {
    g_seed = seed & 0xFFFFFFu;
}

}  // namespace mRandom
