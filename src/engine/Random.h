#pragma once
// The one shared uniform random generator (xoshiro128**). Seeded at Engine::Init from --seed, or
// from the clock; the same seed gives the same sequence on every platform.
#include <cstdint>

namespace Random {

void InitState(uint32_t seed);
// The seed of the last InitState.
uint32_t seed();
// [minInclusive, maxExclusive); minInclusive when the range is empty.
int Range(int minInclusive, int maxExclusive);
// [min, max], both inclusive.
float Range(float minInclusive, float maxInclusive);
// [0, 1], both inclusive.
float value();
// Raw 32 bits.
uint32_t NextUInt();

} // namespace Random
