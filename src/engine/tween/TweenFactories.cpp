// The values tweens drive and the factories that make them: transforms, UI components and
// getter/setter pairs.
#include "engine/Random.h"
#include "engine/Transform.h"
#include "engine/tween/TweenInternal.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace {

// Apply calls Lerp by one name for all four value types, so each needs an overload here. None of
// them may clamp t: eases that overshoot give progress outside 0..1, and later incremental loops
// pass the loop number plus the progress.
float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
Vector2 Lerp(Vector2 a, Vector2 b, float t) {
    return Vector2::LerpUnclamped(a, b, t);
}
Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    return Vector3::LerpUnclamped(a, b, t);
}
Color Lerp(Color a, Color b, float t) {
    return Color::LerpUnclamped(a, b, t);
}

// Adds a relative target to the captured start value. These overloads exist so that
// LerpValue<T>::Capture can treat Color like the other types.
float Plus(float a, float b) {
    return a + b;
}
Vector2 Plus(Vector2 a, Vector2 b) {
    return a + b;
}
Vector3 Plus(Vector3 a, Vector3 b) {
    return a + b;
}
// Alpha is summed like the other channels, and nothing is clamped here, so a relative colour can
// go above 1 or below 0.
Color Plus(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// Wraps a getter and setter pair in a LerpValue and hands it to TweenAccess. The getter is not
// called here, because the start value is read in Capture, once the tween starts. The target is
// passed separately: values are read and written through the two functions alone.
template <class T>
PropertyTween* MakeLerp(std::function<T()> get, std::function<void(T)> set, T to, float duration,
                        const Object* target) {
    return TweenAccess::Make(std::make_unique<LerpValue<T>>(std::move(get), std::move(set), to), duration,
                             target);
}

// A Vector3 property of a transform.
PropertyTween* TransformVector(Transform* t, const char* what, Vector3 (Transform::*get)() const,
                               void (Transform::*set)(Vector3), Vector3 to, float duration) {
    // The null check comes before anything is allocated or bound. The public factory's name goes
    // into the message, since many factories share this helper.
    if (!t) return TweenAccess::Dead(std::string("Tween::") + what + ": null target");
    // Both lambdas keep a copy of this Ref instead of the raw pointer, because the tween can
    // outlive the transform. Each call tests it again: a lost transform reads as a zero vector and
    // writes do nothing.
    Ref<Transform> r(t);
    return MakeLerp<Vector3>([r, get] { return r ? (r.Get()->*get)() : Vector3{}; },
                             [r, set](Vector3 v) {
                                 if (r) (r.Get()->*set)(v);
                             },
                             to, duration, t);
}

// One axis (0 x, 1 y, 2 z) of a Vector3 property of a transform.
PropertyTween* TransformAxis(Transform* t, const char* what, Vector3 (Transform::*get)() const,
                             void (Transform::*set)(Vector3), int axis, float to, float duration) {
    if (!t) return TweenAccess::Dead(std::string("Tween::") + what + ": null target");
    Ref<Transform> r(t);
    // Returns a reference, so the same lambda serves to read the axis in the getter and to
    // overwrite it in the setter. An index other than 0 or 1 selects z.
    auto pick = [axis](Vector3& v) -> float& { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    return MakeLerp<float>(
        [r, get, pick] {
            if (!r) return 0.f;
            Vector3 v = (r.Get()->*get)();
            return pick(v);
        },
        [r, get, set, pick](float value) {
            if (!r) return;
            // The whole vector is read again on each write and only one axis is replaced. This
            // lets MoveX and MoveY run together on one transform; a vector stored at the start
            // would undo the other tween's movement each frame.
            Vector3 v = (r.Get()->*get)();
            pick(v) = value;
            (r.Get()->*set)(v);
        },
        to, duration, t);
}

// Common last step of Punch and Shake, which have already rejected a null transform and filled in
// their own settings. The accessors must be in place before the tween starts, because
// OffsetValue::Capture calls get.
PropertyTween* MakeOffset(std::unique_ptr<OffsetValue> value, Transform* t, Vector3 (Transform::*get)() const,
                          void (Transform::*set)(Vector3), float duration) {
    Ref<Transform> r(t);
    value->get = [r, get] { return r ? (r.Get()->*get)() : Vector3{}; };
    value->set = [r, set](Vector3 v) {
        if (r) (r.Get()->*set)(v);
    };
    PropertyTween* tween = TweenAccess::Make(std::move(value), duration, t);
    // Swings and knots are spaced evenly over the progress, so a linear ease keeps their rhythm
    // steady. With OutQuad, three quarters of them would be over at half the time. A later SetEase
    // on the returned tween still replaces this default.
    TweenAccess::SetEaseDefault(tween, Ease::Linear);
    return tween;
}

PropertyTween* Punch(Transform* t, const char* what, Vector3 (Transform::*get)() const,
                     void (Transform::*set)(Vector3), Vector3 punch, float duration, int vibrato,
                     float elasticity) {
    if (!t) return TweenAccess::Dead(std::string("Tween::") + what + ": null target");
    auto v = std::make_unique<PunchValue>();
    v->punch = punch;
    // With zero swings the sine in PunchValue::Offset would stay at 0 and nothing would move.
    v->vibrato = std::max(1, vibrato);
    // A negative elasticity would turn the backward swings forward, and one above 1 would make
    // them larger than the forward ones.
    v->elasticity = std::clamp(elasticity, 0.f, 1.f);
    return MakeOffset(std::move(v), t, get, set, duration);
}

PropertyTween* Shake(Transform* t, const char* what, Vector3 (Transform::*get)() const,
                     void (Transform::*set)(Vector3), bool zOnly, float duration, Vector3 strength,
                     int vibrato, float randomness, bool snapping, bool fadeOut) {
    if (!t) return TweenAccess::Dead(std::string("Tween::") + what + ": null target");
    auto v = std::make_unique<ShakeValue>();
    v->strength = strength;
    // The value needs its own copy of the duration, because Prepare works out the number of knots
    // from seconds times vibrato.
    v->duration = duration;
    v->vibrato = std::max(1, vibrato);
    // 180 degrees to either side already covers the full circle, so a larger range would add no
    // new directions.
    v->randomness = std::clamp(randomness, 0.f, 180.f);
    v->snapping = snapping;
    v->fadeOut = fadeOut;
    v->zOnly = zOnly;
    return MakeOffset(std::move(v), t, get, set, duration);
}

} // namespace

// ---- values

template <class T> void LerpValue<T>::Capture(bool relative) {
    // The given target stays untouched and the result goes into end. With a start of 3 and a given
    // value of 2, a relative tween ends at 5 and an absolute one at 2.
    start = get();
    end = relative ? Plus(start, given) : given;
}

// Progress e may lie outside 0..1 when the ease overshoots. The loop number shifts the value by
// whole distances: from 10 to 15, loop 2 at e 0.5 gives 10 + 5 * 2.5 = 22.5. The end points are
// set directly because start + (end - start) * 1 can miss end by a float rounding error.
template <class T> void LerpValue<T>::Apply(float e, int loop) {
    // Exact end points: a finished tween sits exactly on its target.
    if (loop == 0 && e == 0) {
        set(start);
    } else if (loop == 0 && e == 1) {
        set(end);
    } else {
        set(Lerp(start, end, static_cast<float>(loop) + e));
    }
}

// The bodies of Capture and Apply are in this source file, so these lines generate them for the
// four supported types. Another type would also need its own Lerp and Plus overloads above.
template struct LerpValue<float>;
template struct LerpValue<Vector2>;
template struct LerpValue<Vector3>;
template struct LerpValue<Color>;

// The relative flag is ignored because offsets are added to the rest value anyway. Rest is
// whatever the property holds at this moment, and every later write is built from it, so movement
// by other code during the tween is overwritten.
void OffsetValue::Capture(bool) {
    rest = get();
    Prepare();
}

// The loop number is ignored, so each loop swings around the same rest value and nothing
// accumulates.
void OffsetValue::Apply(float e, int) {
    // Both ends write rest itself, skipping the offset and the rounding. A snapping shake that
    // started at 10.4 therefore returns to 10.4 and not to 10. An ease that overshoots past either
    // end also holds at rest.
    if (e <= 0 || e >= 1) {
        set(rest);
        return;
    }
    Vector3 v = rest + Offset(e);
    // Rounds the final value, not the offset: rest 10.4 with an offset of 0.3 becomes 11.
    if (snapping) v = {std::round(v.x), std::round(v.y), std::round(v.z)};
    set(v);
}

Vector3 PunchValue::Offset(float e) const {
    // `vibrato` swings, alternating sides, under an amplitude falling linearly to zero.
    float s = std::sin(std::numbers::pi_v<float> * static_cast<float>(vibrato) * e);
    // Only the swings to the far side are scaled. With vibrato 10 and elasticity 0.5, the second
    // swing at e 0.15 reaches -1 * 0.5 * 0.85, about -0.43 of the punch.
    if (s < 0) s *= elasticity;
    return punch * (s * (1 - e));
}

// Draws the whole random path in advance, so Offset gives the same result for the same progress
// however often or in whatever order it is asked.
void ShakeValue::Prepare() {
    // The number of segments is seconds times vibrato: 0.5 s at 10 gives 5 segments and 6 knots.
    // At least two are needed, as a single segment would have only its two zero end knots and the
    // shake would not move.
    int n = std::max(2, static_cast<int>(std::lround(duration * static_cast<float>(vibrato))));
    // All knots start at zero and the loop below fills only the inner ones. The first and last
    // stay zero, so the path leaves rest and returns to it without a jump.
    knots.assign(static_cast<size_t>(n) + 1, Vector3{});
    // A shake in the plane begins in a random direction. A z shake begins at angle 0, where the
    // cosine is 1, so its first knot has the full faded strength on the positive side.
    float angle = zOnly ? 0.f : Random::Range(0.f, 360.f);
    for (int i = 1; i < n; ++i) {
        // The fade follows the knot number: with 5 segments the inner knots get 0.8, 0.6, 0.4 and
        // 0.2 of the strength.
        float fade = fadeOut ? 1 - static_cast<float>(i) / static_cast<float>(n) : 1.f;
        float a = angle * std::numbers::pi_v<float> / 180;
        if (zOnly) {
            // With one axis only, the angle sets sign and size through its cosine. With randomness
            // 0 the knots alternate strictly between plus and minus; with 60 the second lies
            // between -1 and -0.5 of its faded strength.
            knots[static_cast<size_t>(i)] = {0, 0, strength.z * fade * std::cos(a)};
        } else {
            // In a shake of the plane, z takes no part in the random angle: it just changes side
            // at every knot, positive on odd ones.
            float zSign = i % 2 == 1 ? 1.f : -1.f;
            knots[static_cast<size_t>(i)] = {strength.x * fade * std::cos(a), strength.y * fade * std::sin(a),
                                             strength.z * fade * zSign};
        }
        // Roughly the opposite way each time, turned by up to `randomness`.
        angle += 180 + (randomness > 0 ? Random::Range(-randomness, randomness) : 0.f);
    }
}

// Moves in straight lines between neighbouring knots. With 5 segments, e 0.5 gives x 2.5, which is
// halfway between knots 2 and 3.
Vector3 ShakeValue::Offset(float e) const {
    int n = static_cast<int>(knots.size()) - 1;
    // Before Prepare has run there are no knots, n is -1, and the offset is zero.
    if (n < 1) return {};
    float x = e * static_cast<float>(n);
    // Progress just below 1 can round up to n when multiplied, so the index is capped to keep knot
    // i + 1 inside the array.
    int i = std::clamp(static_cast<int>(std::floor(x)), 0, n - 1);
    return Vector3::LerpUnclamped(knots[static_cast<size_t>(i)], knots[static_cast<size_t>(i) + 1],
                                  x - static_cast<float>(i));
}

// ---- transform factories

PropertyTween* Tween::Move(Transform* t, Vector3 to, float d) {
    return TransformVector(t, "Move", &Transform::position, &Transform::SetPosition, to, d);
}
PropertyTween* Tween::MoveX(Transform* t, float to, float d) {
    return TransformAxis(t, "MoveX", &Transform::position, &Transform::SetPosition, 0, to, d);
}
PropertyTween* Tween::MoveY(Transform* t, float to, float d) {
    return TransformAxis(t, "MoveY", &Transform::position, &Transform::SetPosition, 1, to, d);
}
PropertyTween* Tween::MoveZ(Transform* t, float to, float d) {
    return TransformAxis(t, "MoveZ", &Transform::position, &Transform::SetPosition, 2, to, d);
}
PropertyTween* Tween::MoveLocal(Transform* t, Vector3 to, float d) {
    return TransformVector(t, "MoveLocal", &Transform::localPosition, &Transform::SetLocalPosition, to, d);
}
PropertyTween* Tween::MoveLocalX(Transform* t, float to, float d) {
    return TransformAxis(t, "MoveLocalX", &Transform::localPosition, &Transform::SetLocalPosition, 0, to, d);
}
PropertyTween* Tween::MoveLocalY(Transform* t, float to, float d) {
    return TransformAxis(t, "MoveLocalY", &Transform::localPosition, &Transform::SetLocalPosition, 1, to, d);
}
PropertyTween* Tween::MoveLocalZ(Transform* t, float to, float d) {
    return TransformAxis(t, "MoveLocalZ", &Transform::localPosition, &Transform::SetLocalPosition, 2, to, d);
}
PropertyTween* Tween::Scale(Transform* t, Vector3 to, float d) {
    return TransformVector(t, "Scale", &Transform::localScale, &Transform::SetLocalScale, to, d);
}
PropertyTween* Tween::Scale(Transform* t, float to, float d) {
    // One number becomes a full vector, so z is scaled too and all three axes are written.
    return TransformVector(t, "Scale", &Transform::localScale, &Transform::SetLocalScale, {to, to, to}, d);
}
PropertyTween* Tween::ScaleX(Transform* t, float to, float d) {
    return TransformAxis(t, "ScaleX", &Transform::localScale, &Transform::SetLocalScale, 0, to, d);
}
PropertyTween* Tween::ScaleY(Transform* t, float to, float d) {
    return TransformAxis(t, "ScaleY", &Transform::localScale, &Transform::SetLocalScale, 1, to, d);
}
// Only z is interpolated, as a plain number, and x and y are written back as read. A start read as
// 350 with a target of 10 turns back through 340 degrees, not forward through 20.
PropertyTween* Tween::Rotate(Transform* t, float z, float d) {
    return TransformAxis(t, "Rotate", &Transform::eulerAngles, &Transform::SetEulerAngles, 2, z, d);
}
PropertyTween* Tween::RotateLocal(Transform* t, float z, float d) {
    return TransformAxis(t, "RotateLocal", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles, 2,
                         z, d);
}

PropertyTween* Tween::PunchPosition(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    return Punch(t, "PunchPosition", &Transform::localPosition, &Transform::SetLocalPosition, punch, d,
                 vibrato, elasticity);
}
PropertyTween* Tween::PunchRotation(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    return Punch(t, "PunchRotation", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles, punch, d,
                 vibrato, elasticity);
}
PropertyTween* Tween::PunchScale(Transform* t, Vector3 punch, float d, int vibrato, float elasticity) {
    return Punch(t, "PunchScale", &Transform::localScale, &Transform::SetLocalScale, punch, d, vibrato,
                 elasticity);
}

PropertyTween* Tween::ShakePosition(Transform* t, float d, Vector3 strength, int vibrato, float randomness,
                                    bool snapping, bool fadeOut) {
    return Shake(t, "ShakePosition", &Transform::localPosition, &Transform::SetLocalPosition, false, d,
                 strength, vibrato, randomness, snapping, fadeOut);
}
PropertyTween* Tween::ShakePosition(Transform* t, float d, float strength, int vibrato, float randomness,
                                    bool snapping, bool fadeOut) {
    // Z strength is 0 here, so this overload leaves local z at rest unless snapping rounds it.
    return ShakePosition(t, d, Vector3{strength, strength, 0}, vibrato, randomness, snapping, fadeOut);
}
PropertyTween* Tween::ShakeRotation(Transform* t, float d, float strength, int vibrato, float randomness,
                                    bool snapping, bool fadeOut) {
    // The strength goes into z because Prepare reads only that component when zOnly is set.
    // Snapping then rounds to whole degrees.
    return Shake(t, "ShakeRotation", &Transform::localEulerAngles, &Transform::SetLocalEulerAngles, true, d,
                 Vector3{0, 0, strength}, vibrato, randomness, snapping, fadeOut);
}

// ---- UI factories

PropertyTween* Tween::Fade(Graphic* g, float alpha, float d) {
    if (!g) return TweenAccess::Dead("Tween::Fade: null graphic");
    Ref<Graphic> r(g);
    return MakeLerp<float>([r] { return r ? r->alpha() : 0.f; },
                           [r](float a) {
                               if (r) r->SetAlpha(a);
                           },
                           alpha, d, g);
}

PropertyTween* Tween::Fade(CanvasGroup* g, float alpha, float d) {
    if (!g) return TweenAccess::Dead("Tween::Fade: null canvas group");
    Ref<CanvasGroup> r(g);
    return MakeLerp<float>([r] { return r ? r->alpha() : 0.f; },
                           [r](float a) {
                               if (r) r->SetAlpha(a);
                           },
                           alpha, d, g);
}

// Alpha is tweened along with the other channels, so a caller that wants only a new tint must pass
// the current alpha in the target colour.
PropertyTween* Tween::ColorTo(Graphic* g, Color to, float d) {
    if (!g) return TweenAccess::Dead("Tween::ColorTo: null graphic");
    Ref<Graphic> r(g);
    return MakeLerp<Color>([r] { return r ? r->color() : Color{}; },
                           [r](Color c) {
                               if (r) r->SetColor(c);
                           },
                           to, d, g);
}

PropertyTween* Tween::SliderValue(Slider* s, float to, float d) {
    if (!s) return TweenAccess::Dead("Tween::SliderValue: null slider");
    Ref<Slider> r(s);
    return MakeLerp<float>([r] { return r ? r->value() : 0.f; },
                           [r](float v) {
                               if (r) r->SetValue(v);
                           },
                           to, d, s);
}

// ---- getter / setter

PropertyTween* Tween::To(std::function<float()> get, std::function<void(float)> set, float to, float d) {
    // Calling an empty std::function throws, so both are checked now, while the caller is still on
    // the stack, and not at the tween's first update.
    if (!get || !set) return TweenAccess::Dead("Tween::To: empty getter or setter");
    // No target is passed, so nothing ends this tween when objects captured by the two functions
    // go away. The caller must use SetTarget or kill the tween before then.
    return MakeLerp<float>(std::move(get), std::move(set), to, d, nullptr);
}
PropertyTween* Tween::To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to,
                         float d) {
    if (!get || !set) return TweenAccess::Dead("Tween::To: empty getter or setter");
    return MakeLerp<Vector2>(std::move(get), std::move(set), to, d, nullptr);
}
PropertyTween* Tween::To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to,
                         float d) {
    if (!get || !set) return TweenAccess::Dead("Tween::To: empty getter or setter");
    return MakeLerp<Vector3>(std::move(get), std::move(set), to, d, nullptr);
}
PropertyTween* Tween::To(std::function<Color()> get, std::function<void(Color)> set, Color to, float d) {
    if (!get || !set) return TweenAccess::Dead("Tween::To: empty getter or setter");
    return MakeLerp<Color>(std::move(get), std::move(set), to, d, nullptr);
}

// There is no value object at all, only a timeline, so code that uses a PropertyTween's value must
// accept null.
PropertyTween* Tween::Interval(float d) {
    return TweenAccess::Make(nullptr, d, nullptr);
}
