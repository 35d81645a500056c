/*
 * Turns normalised time into eased progress by indexing one table of plain functions with the enum
 * value. Evaluate answers the two ends and unknown curves itself, so through it a table function
 * sees only times strictly between 0 and 1. Name and Parse read the same rows, which keeps names
 * and curves together. Nothing here holds state between calls.
 */
#include "engine/tween/Ease.h"

#include <cmath>
#include <iterator>
#include <numbers>

namespace {

using Curve = float (*)(float t, const EaseParams& p);

// Four pieces of one parabola, the later three shifted and raised so that both their ends reach 1.
// For t = 0.5 the second applies: t becomes about -0.045, and 7.5625 * 0.002066 + 0.75 gives about
// 0.7656.
float OutBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

// Phase shift that makes an elastic curve of amplitude `a` pass through its end point.
float ElasticShift(float& a, float period) {
    // asin(1 / a) has no value for a below 1. The reference raises the caller's copy too, since
    // the curve has to use the same amplitude as the shift.
    if (a < 1) {
        a = 1;
        return period / 4;
    }
    return period / (2 * std::numbers::pi_v<float>)*std::asin(1 / a);
}

float OutElastic(float t, float a, float period) {
    float s = ElasticShift(a, period);
    // At t = 0 the sine is -1 / a, so the sum starts at 0. With amplitude 1 and period 0.3 the
    // shift is 0.075.
    return a * std::pow(2.f, -10 * t) * std::sin((t - s) * (2 * std::numbers::pi_v<float>) / period) + 1;
}

float InElastic(float t, float a, float period) {
    float s = ElasticShift(a, period);
    t -= 1;
    return -(a * std::pow(2.f, 10 * t) * std::sin((t - s) * (2 * std::numbers::pi_v<float>) / period));
}

struct Entry {
    const char* name;
    Curve curve;
};

// Indexed by Ease; the order must follow the enumeration.
const Entry TABLE[] = {
    {"Linear", [](float t, const EaseParams&) { return t; }},
    {"InQuad", [](float t, const EaseParams&) { return t * t; }},
    {"OutQuad", [](float t, const EaseParams&) { return 1 - (1 - t) * (1 - t); }},
    {"InOutQuad",
     [](float t, const EaseParams&) { return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2; }},
    {"InCubic", [](float t, const EaseParams&) { return t * t * t; }},
    {"OutCubic", [](float t, const EaseParams&) { return 1 - std::pow(1 - t, 3.f); }},
    {"InOutCubic",
     [](float t, const EaseParams&) { return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2; }},
    {"InQuart", [](float t, const EaseParams&) { return t * t * t * t; }},
    {"OutQuart", [](float t, const EaseParams&) { return 1 - std::pow(1 - t, 4.f); }},
    {"InOutQuart",
     [](float t, const EaseParams&) {
         return t < 0.5f ? 8 * std::pow(t, 4.f) : 1 - std::pow(-2 * t + 2, 4.f) / 2;
     }},
    {"InQuint", [](float t, const EaseParams&) { return std::pow(t, 5.f); }},
    {"OutQuint", [](float t, const EaseParams&) { return 1 - std::pow(1 - t, 5.f); }},
    {"InOutQuint",
     [](float t, const EaseParams&) {
         return t < 0.5f ? 16 * std::pow(t, 5.f) : 1 - std::pow(-2 * t + 2, 5.f) / 2;
     }},
    {"InSine", [](float t, const EaseParams&) { return 1 - std::cos(t * std::numbers::pi_v<float> / 2); }},
    {"OutSine", [](float t, const EaseParams&) { return std::sin(t * std::numbers::pi_v<float> / 2); }},
    {"InOutSine",
     [](float t, const EaseParams&) { return -(std::cos(std::numbers::pi_v<float> * t) - 1) / 2; }},
    {"InExpo", [](float t, const EaseParams&) { return std::pow(2.f, 10 * t - 10); }},
    {"OutExpo", [](float t, const EaseParams&) { return 1 - std::pow(2.f, -10 * t); }},
    {"InOutExpo",
     [](float t, const EaseParams&) {
         return t < 0.5f ? std::pow(2.f, 20 * t - 10) / 2 : (2 - std::pow(2.f, -20 * t + 10)) / 2;
     }},
    {"InCirc", [](float t, const EaseParams&) { return 1 - std::sqrt(1 - t * t); }},
    {"OutCirc", [](float t, const EaseParams&) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
    {"InOutCirc",
     [](float t, const EaseParams&) {
         return t < 0.5f ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                         : (std::sqrt(1 - std::pow(-2 * t + 2, 2.f)) + 1) / 2;
     }},
    {"InBack",
     [](float t, const EaseParams& p) {
         // The result is negative while t < s / (s + 1), about 0.63 for the default overshoot;
         // with s = 0 this is InCubic.
         float s = p.overshoot;
         return (s + 1) * t * t * t - s * t * t;
     }},
    {"OutBack",
     [](float t, const EaseParams& p) {
         float s = p.overshoot;
         float u = t - 1;
         return 1 + (s + 1) * u * u * u + s * u * u;
     }},
    {"InOutBack",
     [](float t, const EaseParams& p) {
         float s = p.overshoot * 1.525f;
         // Whatever s is, both branches give 0.5 at t = 0.5, so the halves join without a jump.
         if (t < 0.5f) return (4 * t * t * ((s + 1) * 2 * t - s)) / 2;
         float u = 2 * t - 2;
         return (u * u * ((s + 1) * u + s) + 2) / 2;
     }},
    {"InElastic", [](float t, const EaseParams& p) { return InElastic(t, p.amplitude, p.period); }},
    {"OutElastic", [](float t, const EaseParams& p) { return OutElastic(t, p.amplitude, p.period); }},
    {"InOutElastic",
     [](float t, const EaseParams& p) {
         // Each half is a whole in or out curve squeezed into half the time.
         float period = p.period * 1.5f;
         return t < 0.5f ? InElastic(2 * t, p.amplitude, period) / 2
                         : (OutElastic(2 * t - 1, p.amplitude, period) + 1) / 2;
     }},
    {"InBounce", [](float t, const EaseParams&) { return 1 - OutBounce(1 - t); }},
    {"OutBounce", [](float t, const EaseParams&) { return OutBounce(t); }},
    {"InOutBounce",
     [](float t, const EaseParams&) {
         // t = 0.25 gives (1 - OutBounce(0.5)) / 2, about 0.117.
         return t < 0.5f ? (1 - OutBounce(1 - 2 * t)) / 2 : (1 + OutBounce(2 * t - 1)) / 2;
     }},
};

// Catches a missing or extra row but not two swapped ones, and relies on InOutBounce staying the
// last enumerator.
static_assert(std::size(TABLE) == static_cast<size_t>(Ease::InOutBounce) + 1, "one table entry per ease");

} // namespace

namespace Easing {

float Evaluate(Ease ease, float t, EaseParams params) {
    // The ends are not left to the curves because some miss them slightly: InExpo would give 2^-10
    // at 0.
    if (!(t > 0)) return 0; // NaN too
    if (t >= 1) return 1;
    auto index = static_cast<size_t>(ease);
    // A value cast from outside the enumeration behaves as linear; a negative one becomes a huge
    // index and lands here too.
    if (index >= std::size(TABLE)) return t;
    // The elastic curves divide by the period. `params` is a copy, so the caller's struct keeps
    // its value.
    if (params.period <= 0) params.period = 0.3f;
    return TABLE[index].curve(t, params);
}

std::string_view Name(Ease ease) {
    auto index = static_cast<size_t>(ease);
    // The view points at a string literal, so it stays valid for the whole run.
    return index < std::size(TABLE) ? TABLE[index].name : "Linear";
}

std::optional<Ease> Parse(std::string_view name) {
    for (size_t i = 0; i < std::size(TABLE); ++i)
        if (name == TABLE[i].name) return static_cast<Ease>(i);
    return std::nullopt;
}

} // namespace Easing
