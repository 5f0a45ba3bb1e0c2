/*
 * Steps a 64-bit state and scrambles it into 32-bit draws. The static functions share one
 * generator, so every draw through them shifts the later ones.
 */
#include "engine/core/random.hpp"

namespace engine {
uint32_t Pcg32::Next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ull + kIncrement;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rotation = static_cast<uint32_t>(old >> 59u);
    // The mask keeps the left shift at 0 when the rotation is 0; shifting by 32 would be
    // undefined.
    return (xorshifted >> rotation) | (xorshifted << ((32u - rotation) & 31u));
}

void Pcg32::Seed(uint64_t seed) {
    seed_ = seed;
    state_ = 0;
    Next();
    state_ += seed;
    Next();
}

namespace {

Pcg32& Generator() {
    // Built on first use with seed 0, so draws before Seed() work.
    static Pcg32 generator(0);
    return generator;
}

}  // namespace

void Random::Seed(uint64_t seed) {
    Generator().Seed(seed);
}

uint64_t Random::CurrentSeed() {
    return Generator().SeedValue();
}

uint32_t Random::Next() {
    return Generator().Next();
}

int Random::Range(int min, int max_exclusive) {
    if (max_exclusive <= min) return min;
    // Widened first, since the difference can overflow an int.
    auto span = static_cast<uint64_t>(static_cast<int64_t>(max_exclusive) - min);
    // Lemire's multiply-shift: unbiased enough for spans far below 2^32.
    uint64_t scaled = static_cast<uint64_t>(Next()) * span;
    // For 10 to 14, a draw of 0x80000000 times 4 leaves 2 in the high half, giving 12.
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(scaled >> 32));
}

// 24 bits: every value is exact in a float, and both 0 and 1 are reachable.
float Random::Value() {
    return static_cast<float>(Next() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

}  // namespace engine
