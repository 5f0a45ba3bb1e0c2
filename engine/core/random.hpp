#pragma once
// The one seedable source of randomness for the whole game (`--seed`): the same
// seed and the same inputs give the same game. PCG32, so sequences do not depend
// on the standard library's distributions.

#include <cstdint>

namespace engine {

class Random {
  public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // Integer in [min, max_exclusive); min when the range is empty.
    static int Range(int min, int max_exclusive);
    // Float in [min, max] (both ends reachable).
    static float Range(float min, float max);
    static float Value();  // [0, 1]
    static uint32_t Next();
};

}  // namespace engine
