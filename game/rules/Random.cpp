#include "game/rules/Random.h"

namespace game {

Random::Random() : _engine(PlatformSeed()) {}

Random::Random(uint64_t seed) : _engine(seed) {}

uint64_t Random::PlatformSeed() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

int Random::Next(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // Reject the top remainder of the 64-bit range so every value has the same odds.
    const uint64_t limit = UINT64_MAX - (UINT64_MAX % span);
    uint64_t draw = 0;
    do {
        draw = _engine();
    } while (draw >= limit);
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(draw % span));
}

ListRandomize& ListRandomize::Shared() {
    static ListRandomize shared;
    return shared;
}

} // namespace game
