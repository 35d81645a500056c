/*
 * One process-wide xoshiro generator behind all the random calls. InitState expands a seed into
 * the four state words, and every other draw goes through NextUInt, so an extra call anywhere
 * shifts all later results. The same seed and the same order of calls give the same numbers. The
 * state has no lock.
 */
#include "engine/Random.h"

namespace {

// Until InitState runs, the fixed words apply and seed() returns 0, so each process start gives
// the same sequence.
struct RandomState {
    uint32_t s[4] = {1, 2, 3, 4};
    uint32_t seed = 0;
};

RandomState& RandomData() {
    static RandomState state;
    return state;
}

// k must be 1 to 31; with 0 the right shift would be by 32, which is undefined.
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

// SplitMix64 spreads a small seed over the whole state (xoshiro must not start all zero).
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

namespace Random {

void InitState(uint32_t seed) {
    auto& r = RandomData();
    r.seed = seed;
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    r.s[0] = static_cast<uint32_t>(a);
    r.s[1] = static_cast<uint32_t>(a >> 32);
    r.s[2] = static_cast<uint32_t>(b);
    r.s[3] = static_cast<uint32_t>(b >> 32);
    // From an all-zero state every later draw would be 0.
    if ((r.s[0] | r.s[1] | r.s[2] | r.s[3]) == 0) r.s[0] = 1;
}

uint32_t seed() {
    return RandomData().seed;
}

uint32_t NextUInt() {
    auto& st = RandomData().s;
    // Result and t both use st[1] as it was, so they must be computed before the mixing below
    // changes it.
    uint32_t result = Rotl(st[1] * 5, 7) * 9;
    uint32_t t = st[1] << 9;
    st[2] ^= st[0];
    st[3] ^= st[1];
    st[1] ^= st[2];
    st[0] ^= st[3];
    st[2] ^= t;
    st[3] = Rotl(st[3], 11);
    return result;
}

int Range(int minInclusive, int maxExclusive) {
    // An empty or reversed range returns the minimum without using up a draw.
    if (maxExclusive <= minInclusive) return minInclusive;
    // Unbiased bounded integers by multiply-and-reject.
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
    // The high 32 bits of the product are the pick: with span 6, a draw of 2^31 gives 3.
    uint64_t m = uint64_t{NextUInt()} * span;
    uint32_t low = static_cast<uint32_t>(m);
    // The threshold is always below span, so the costly modulo is needed only in this case.
    if (low < span) {
        // Equals 2^32 mod span, 4 for span 6; products with a lower low half are redrawn, so each
        // result has equally many draws.
        uint32_t threshold = (0u - span) % span;
        while (low < threshold) {
            m = uint64_t{NextUInt()} * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(m >> 32));
}

float value() {
    // Dividing by 2^32 - 1 makes both 0 and 1 possible.
    return static_cast<float>(NextUInt() / 4294967295.0);
}

// Both ends can occur, and they may be given in reverse. With int arguments the other overload is
// chosen, where Range(0, 1) is always 0.
float Range(float minInclusive, float maxInclusive) {
    float v = minInclusive + (maxInclusive - minInclusive) * value();
    // Rounding may step just past an end.
    if (minInclusive <= maxInclusive)
        return v < minInclusive ? minInclusive : (v > maxInclusive ? maxInclusive : v);
    return v > minInclusive ? minInclusive : (v < maxInclusive ? maxInclusive : v);
}

} // namespace Random
