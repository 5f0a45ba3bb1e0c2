#pragma once
// The one seedable source of randomness for the whole game (`--seed`): the same
// seed and the same inputs give the same game. PCG32, so sequences do not depend
// on the standard library's distributions.

#include <cstdint>

namespace engine {

// One PCG32 stream. `Random` draws from one of these; a part whose draws must
// not shift the game's (the autoplay bot) keeps a stream of its own.
class Pcg32 {
  public:
    explicit Pcg32(uint64_t seed = 0) { Seed(seed); }
    void Seed(uint64_t seed);
    uint64_t SeedValue() const { return seed_; }
    uint32_t Next();

  private:
    static constexpr uint64_t kIncrement = 1442695040888963407ull;
    uint64_t state_ = 0;
    uint64_t seed_ = 0;
};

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
