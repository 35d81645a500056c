#pragma once
// Shared by the tween engine's source files: the values a PropertyTween drives and the way
// factories hand new tweens to the engine. Not for game code.
#include "engine/tween/Tween.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

// What a PropertyTween animates. Capture reads the start (and, relative, the end) when the tween
// first starts; Apply writes the value at eased progress `e` of loop offset `loop` (Incremental
// loops add whole runs). Apply(0, 0) puts the start value back.
struct TweenValue {
    virtual ~TweenValue() = default;
    virtual void Capture(bool relative) = 0;
    virtual void Apply(float e, int loop) = 0;
};

// A value moving from its start to an end in a straight line.
template <class T> struct LerpValue final : TweenValue {
    std::function<T()> get;
    std::function<void(T)> set;
    T given{};
    T start{};
    T end{};

    LerpValue(std::function<T()> g, std::function<void(T)> s, T to)
        : get(std::move(g)), set(std::move(s)), given(to) {}
    void Capture(bool relative) override;
    void Apply(float e, int loop) override;
};

// Punches and shakes: offsets from the rest value read at the start, back at rest exactly at the end.
struct OffsetValue : TweenValue {
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    Vector3 rest;
    bool snapping = false;

    void Capture(bool relative) override;
    void Apply(float e, int loop) override;
    // Offset at progress 0 < e < 1.
    virtual Vector3 Offset(float e) const = 0;
    virtual void Prepare() {}
};

struct PunchValue final : OffsetValue {
    Vector3 punch;
    int vibrato = 10;
    float elasticity = 1;
    Vector3 Offset(float e) const override;
};

struct ShakeValue final : OffsetValue {
    Vector3 strength;
    float duration = 1;
    int vibrato = 10;
    float randomness = 90;
    bool fadeOut = true;
    // Only z (rotation shakes): the offsets are signed lengths along z.
    bool zOnly = false;
    std::vector<Vector3> knots; // offsets at i / (size - 1); first and last are zero
    void Prepare() override;
    Vector3 Offset(float e) const override;
};

struct TweenAccess {
    // Hands a new top-level tween to the engine (and hooks the engine's phases on first use).
    static PropertyTween* Make(std::unique_ptr<TweenValue> value, float duration, const Object* target);
    static Sequence* MakeSequence();
    // A tween that does nothing, already killed: what a factory given a null target returns, so a
    // chain of setters on it stays safe. Logs `what`.
    static PropertyTween* Dead(std::string_view what);
    // Takes a top-level tween out of the engine's list (a sequence adopts it).
    static std::unique_ptr<Tween> Detach(Tween* tween);
    static void SetEaseDefault(PropertyTween* t, Ease e) { t->easeKind = e; }
};
