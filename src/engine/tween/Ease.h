#pragma once
// Easing curves: maps of normalised time 0..1 to progress. Every curve gives 0 at 0 and 1 at 1;
// back and elastic overshoot in between. In curves start slow, Out curves end slow, InOut do both.
#include <optional>
#include <string_view>

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// Shape parameters of back and elastic curves.
struct EaseParams {
    // Back: how far the curve overshoots (1.70158 gives about 10%).
    float overshoot = 1.70158f;
    // Elastic: the height of the first swing past the target relative to the distance (below 1
    // counts as 1).
    float amplitude = 1;
    // Elastic: the period of one swing as a share of the duration.
    float period = 0.3f;
};

namespace Easing {

// `t` is clamped to 0..1; Evaluate(e, 0) == 0 and Evaluate(e, 1) == 1 exactly for every curve.
float Evaluate(Ease ease, float t, EaseParams params = {});
// "OutQuad", ... (the enumerator's name).
std::string_view Name(Ease ease);
// The curve of that name (case-sensitive enumerator names), for templates and tools.
std::optional<Ease> Parse(std::string_view name);

} // namespace Easing
