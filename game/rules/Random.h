#pragma once

#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace game {

// A seedable pseudo-random source. Integer draws are unbiased and do not depend on the standard
// library's distributions, so a seed gives the same sequence everywhere (tests rely on that).
class Random {
public:
    Random(); // seeded by the platform
    explicit Random(uint64_t seed);

    // An integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
    int Next(int minInclusive, int maxExclusive);
    int Next(int maxExclusive) { return Next(0, maxExclusive); }

    static uint64_t PlatformSeed();

private:
    std::mt19937_64 _engine;
};

// Uniform in-place shuffle (Fisher-Yates): for n from the size down to 2, swap element n - 1 with a
// random one of the first n.
template <class T>
void FisherYatesShuffle(std::vector<T>& list, Random& random) {
    for (int n = static_cast<int>(list.size()); n >= 2; --n) std::swap(list[random.Next(0, n)], list[n - 1]);
}

// The model's random helpers.
class Utils {
public:
    Random random;
    int uniqueID = 0;

    Utils() = default;
    explicit Utils(uint64_t seed) : random(seed) {}

    // Uniform in-place shuffle (Fisher-Yates); returns the same list.
    template <class T>
    std::vector<T>& ShuffleList(std::vector<T>& list) {
        FisherYatesShuffle(list, random);
        return list;
    }

    // An element chosen with equal odds; the list must not be empty.
    template <class T>
    const T& RandomElement(const std::vector<T>& list) {
        return list[random.Next(0, static_cast<int>(list.size()))];
    }

    template <class T>
    std::vector<T>& AddTo(const std::vector<T>& from, std::vector<T>& to) {
        to.insert(to.end(), from.begin(), from.end());
        return to;
    }

    int GenerateUniqueID() { return ++uniqueID; }
};

// The list shuffler with one generator kept for the whole run.
class ListRandomize {
public:
    ListRandomize() = default;
    explicit ListRandomize(uint64_t seed) : _random(seed) {}

    static ListRandomize& Shared();

    template <class T>
    void Shuffle(std::vector<T>& list) {
        FisherYatesShuffle(list, _random);
    }

private:
    Random _random;
};

} // namespace game
