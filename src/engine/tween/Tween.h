#pragma once
// Value animations over time: moves, scales, rotations, fades, punches, shakes and sequences.
//
//   Tween::Move(transform, target, 0.3f)->SetEase(Ease::OutBack)->SetDelay(0.1f)->OnComplete(fn);
//   TweenRef tw = Tween::ShakePosition(button, 1.0f, 20, 20, 50, true);   // null once it ends
//   Sequence* seq = Sequence::Create();
//   seq->Append(Tween::Scale(hand, {1.2f, 1.2f, 1}, 0.5f))->AppendCallback(showClick)->SetLoops(-1);
//
// Time. A tween's value is a pure function of its position on its own timeline: a delay, then
// `loops` runs of `duration` seconds. The engine's Tweens phase advances every playing tween by the
// frame's scaled delta (or the unscaled one after SetUpdate(true)) times its own time scale; Goto
// puts a tween at any position at once, which is how tests read values at chosen times. A
// property tween reads its start value when it starts (after its delay), not when it is created.
// Created tweens play at once; the first frame advances them by that frame's delta.
//
// Targets. Tweens on engine objects hold them by Ref; when the target is destroyed the tween dies
// at its next update without any callback (its callbacks may assume the target). Kill(target) and
// KillAll find tweens by target; the tween of a generic getter/setter has no target unless given
// one with SetTarget.
//
// Life. A tween that completes is killed (OnComplete, then OnKill) unless SetKeepAlive(true).
// Kill() stops it where it is: no completion callbacks, only OnKill. Kill(true) and Complete()
// first jump to the end, running every callback on the way. A killed tween reads as null through
// a TweenRef at once; its memory stays valid until the end of the next Tweens phase, so a raw
// pointer may still be used (as a no-op) in the code that killed it. Store TweenRef, never the raw
// pointer.
//
// Callbacks run on the main thread from the Tweens phase (or from the call that caused them:
// Complete, Kill). A callback may kill, create or complete any tween, itself included; each frame
// walks a snapshot, so tweens created inside a callback start on the next frame. Restart, Rewind,
// Goto and Complete of a sequence from a callback inside its own step (a child's OnComplete) are
// logged and ignored; Kill works from anywhere.
//
// Default ease: OutQuad for property tweens, Linear for sequences, punches and shakes.
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/tween/Ease.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CanvasGroup;
class Graphic;
class PropertyTween;
class Sequence;
class Slider;
class Transform;

enum class LoopType {
    // Every loop runs from the start value to the end value.
    Restart,
    // Odd loops run backwards, from the end value to the start value.
    Yoyo,
    // Every loop starts where the previous one ended (a move by d then moves by d again). A
    // sequence treats it as Restart.
    Incremental,
};

using TweenAction = std::function<void()>;

class Tween {
  public:
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween();

    // ---- Transform (positions in world units, or local ones in the parent's space; angles in degrees)
    static PropertyTween* Move(Transform* target, Vector3 to, float duration);
    static PropertyTween* MoveX(Transform* target, float to, float duration);
    static PropertyTween* MoveY(Transform* target, float to, float duration);
    static PropertyTween* MoveZ(Transform* target, float to, float duration);
    static PropertyTween* MoveLocal(Transform* target, Vector3 to, float duration);
    static PropertyTween* MoveLocalX(Transform* target, float to, float duration);
    static PropertyTween* MoveLocalY(Transform* target, float to, float duration);
    static PropertyTween* MoveLocalZ(Transform* target, float to, float duration);
    // Local scale.
    static PropertyTween* Scale(Transform* target, Vector3 to, float duration);
    // All three axes to `to`.
    static PropertyTween* Scale(Transform* target, float to, float duration);
    static PropertyTween* ScaleX(Transform* target, float to, float duration);
    static PropertyTween* ScaleY(Transform* target, float to, float duration);
    // World (Rotate) or local (RotateLocal) Euler z. The angle runs straight from the start to the
    // target, without wrapping: from 0 to -360 is one full turn.
    static PropertyTween* Rotate(Transform* target, float zDegrees, float duration);
    static PropertyTween* RotateLocal(Transform* target, float zDegrees, float duration);

    // Punches: the local value swings from rest towards rest + punch and back, `vibrato` times
    // over the duration with a decaying amplitude; `elasticity` (0..1) scales the swings past rest
    // to the other side (0: never past rest). They end exactly at the rest value they started from.
    static PropertyTween* PunchPosition(Transform* target, Vector3 punch, float duration, int vibrato = 10,
                                        float elasticity = 1);
    // Local Euler angles; only z is composed (a 2D game).
    static PropertyTween* PunchRotation(Transform* target, Vector3 punchDegrees, float duration,
                                        int vibrato = 10, float elasticity = 1);
    static PropertyTween* PunchScale(Transform* target, Vector3 punch, float duration, int vibrato = 10,
                                     float elasticity = 1);

    // Shakes: the local position (in the x/y plane; z by strength.z) jumps between random offsets
    // up to `strength`, about `vibrato` times per second. Each offset turns from the previous one's
    // opposite direction by up to `randomness` degrees (0: a strict back-and-forth, 180: any
    // direction). `snapping` rounds the shaken value to whole units; `fadeOut` shrinks the offsets
    // to nothing over the duration. They end exactly at the rest value they started from. The
    // offsets come from the shared random generator when the shake starts.
    static PropertyTween* ShakePosition(Transform* target, float duration, Vector3 strength, int vibrato = 10,
                                        float randomness = 90, bool snapping = false, bool fadeOut = true);
    // Strength on x and y.
    static PropertyTween* ShakePosition(Transform* target, float duration, float strength = 1,
                                        int vibrato = 10, float randomness = 90, bool snapping = false,
                                        bool fadeOut = true);
    // The local Euler z, by up to `strengthDegrees`.
    static PropertyTween* ShakeRotation(Transform* target, float duration, float strengthDegrees = 90,
                                        int vibrato = 10, float randomness = 90, bool snapping = false,
                                        bool fadeOut = true);

    // ---- UI: Image, RawImage and Text are Graphics.
    static PropertyTween* Fade(Graphic* target, float alpha, float duration);
    static PropertyTween* Fade(CanvasGroup* target, float alpha, float duration);
    static PropertyTween* ColorTo(Graphic* target, Color to, float duration);
    // Through Slider::SetValue, so onValueChanged runs.
    static PropertyTween* SliderValue(Slider* target, float to, float duration);

    // ---- Any value by getter and setter (no target unless SetTarget).
    static PropertyTween* To(std::function<float()> getter, std::function<void(float)> setter, float to,
                             float duration);
    static PropertyTween* To(std::function<Vector2()> getter, std::function<void(Vector2)> setter, Vector2 to,
                             float duration);
    static PropertyTween* To(std::function<Vector3()> getter, std::function<void(Vector3)> setter, Vector3 to,
                             float duration);
    static PropertyTween* To(std::function<Color()> getter, std::function<void(Color)> setter, Color to,
                             float duration);
    // A timer: nothing but the callbacks (a delay, an interval with OnComplete).
    static PropertyTween* Interval(float duration);

    // ---- Every tween
    // Kills the live top-level tweens whose target is `target` (or, for a GameObject, any of its
    // components); with `complete`, each first jumps to its end. Returns how many were killed.
    static int Kill(const Object* target, bool complete = false);
    // Every live tween (scene changes). Returns how many were killed.
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object* target);
    // Live top-level tweens (sequences count as one).
    static int ActiveCount();
    // What the Tweens phase runs each frame; callable by hand where no engine runs.
    static void UpdateAll(float scaledDelta, float unscaledDelta);

    // ---- This tween
    void Play();
    void Pause();
    // Back to the start values and plays again from the start (of the delay, unless
    // `includeDelay` is false). OnStart does not run again.
    void Restart(bool includeDelay = true);
    // Back to the start values, paused.
    void Rewind();
    // Jumps to the end, running the callbacks passed on the way and OnComplete; then killed
    // unless kept alive. An endless tween ends its current loop.
    void Complete();
    // Stops (OnKill only); with `complete`, Complete() first.
    void Kill(bool complete = false);
    // Puts the tween at `position` seconds on its timeline after the delay (0 = start of the first
    // loop, Duration() = the end), running no callbacks (the tween counts as started, so OnStart
    // will not run). Stays paused unless `andPlay`; a tween put at its end is killed at the next
    // update unless kept alive.
    void Goto(float position, bool andPlay = false);

    bool IsActive() const { return !killed; }
    bool IsPlaying() const { return !killed && playing && !complete; }
    bool IsComplete() const { return complete; }
    // Seconds after the delay, loops included.
    float Position() const;
    // One loop's seconds, or all loops' (infinity for endless ones).
    float Duration(bool includeLoops = true) const;
    float delay() const { return delaySeconds; }
    int loops() const { return loopCount; }
    int CompletedLoops() const;
    Object* target() const { return targetRef.Get(); }
    bool isUnscaled() const { return unscaled; }
    bool isInSequence() const { return parent != nullptr; }

  protected:
    Tween();

    void SetEaseImpl(Ease e, EaseParams p);
    void SetCurveImpl(std::function<float(float)> curve);
    void SetDelayImpl(float seconds);
    void SetLoopsImpl(int loops, LoopType type);
    void SetTargetImpl(const Object* target);
    void SetCallback(int which, TweenAction action);

    // Applies the loop `loop` of this tween, moving from `fromLocal` (-1: the loop is new) to
    // `toLocal` seconds inside it.
    virtual void Render(int loop, double fromLocal, double toLocal, bool callbacks) = 0;
    // Reads the start values (first start only).
    virtual void Capture() {}
    // Puts every value back at the start of the first loop.
    virtual void RewindValues() = 0;
    virtual double LoopDuration() const = 0;
    // 0: no target, 1: the target lives, 2: the target is gone (or being destroyed). A sequence
    // without a target of its own asks its children.
    virtual int TargetState() const;
    bool TargetLost() const { return TargetState() == 2; }
    // A sequence kills its children with itself.
    virtual void KillChildren() {}
    // Marks the tween dead and its handle null; OnKill when asked.
    void KillNow(bool runOnKill);
    // Eased progress of a loop at `p` (0..1).
    float EaseAt(float p) const;

    enum Callback { CB_START, CB_UPDATE, CB_STEP, CB_COMPLETE, CB_KILL, CB_PAUSE, CB_PLAY, CB_COUNT };
    // Runs one callback, logging an exception; false when the tween was killed, restarted or moved
    // by the callback (the caller stops what it was doing).
    bool Fire(int which);

    Ease easeKind = Ease::OutQuad;
    EaseParams easeParams;
    std::function<float(float)> customCurve;
    LoopType loopType = LoopType::Restart;
    Ref<Object> targetRef;
    bool hasTarget = false;
    Sequence* parent = nullptr;
    bool unscaled = false;
    bool keepAlive = false;
    float timeScale = 1;
    bool started = false;
    bool captured = false;

  private:
    bool SeekToStart(const char* operation);
    friend class Sequence;
    friend class TweenRef;
    friend struct TweenAccess;
    template <class Self> friend class TweenSettings;

    // Moves to `elapsed` seconds from the start of the delay.
    void Seek(double elapsed, bool callbacks);
    void SeekForward(double elapsed, bool callbacks);
    void ResetTimeline();
    double FullDuration() const;

    uint32_t slot = 0;
    uint32_t generation = 0;
    double elapsedTime = 0; // from the start of the delay
    int curLoop = 0;
    double curLocal = -1; // seconds inside curLoop; -1: not rendered yet
    float delaySeconds = 0;
    int loopCount = 1;    // -1: endless
    bool touched = false; // rendered at least once since the last rewind (sequence children)
    bool playing = true;
    bool complete = false;
    bool killed = false;
    bool rendering = false;
    uint32_t seekEpoch = 0; // moves on Restart/Rewind/Goto/Kill so a running Seek can stop
    std::unique_ptr<TweenAction[]> callbacks;
};

// The fluent setters, returning the tween's own type so chains keep their methods.
template <class Self> class TweenSettings : public Tween {
  public:
    Self* SetEase(Ease ease, EaseParams params = {}) {
        SetEaseImpl(ease, params);
        return self();
    }
    // A custom curve of normalised time (0..1) to progress; it should map 0 to 0 and 1 to 1.
    Self* SetEase(std::function<float(float)> curve) {
        SetCurveImpl(std::move(curve));
        return self();
    }
    Self* SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return self();
    }
    // `loops` runs (-1: endless; 0 counts as 1).
    Self* SetLoops(int loops, LoopType type = LoopType::Restart) {
        SetLoopsImpl(loops, type);
        return self();
    }
    // true: advanced by unscaled time (runs while the game is paused by timeScale 0).
    Self* SetUpdate(bool unscaledTime) {
        unscaled = unscaledTime;
        return self();
    }
    // Multiplies the frame delta of this tween (not below 0).
    Self* SetTimeScale(float scale) {
        timeScale = scale > 0 ? scale : 0;
        return self();
    }
    // The tween dies with `object` and Tween::Kill(object) finds it (replaces the natural target).
    Self* SetTarget(const Object* object) {
        SetTargetImpl(object);
        return self();
    }
    // Not killed when complete: it stays at its end and may be restarted.
    Self* SetKeepAlive(bool keep = true) {
        keepAlive = keep;
        return self();
    }
    // Once, when the tween first starts (after its delay).
    Self* OnStart(TweenAction a) { return On(CB_START, std::move(a)); }
    // Each time it is advanced.
    Self* OnUpdate(TweenAction a) { return On(CB_UPDATE, std::move(a)); }
    // At the end of every loop.
    Self* OnStepComplete(TweenAction a) { return On(CB_STEP, std::move(a)); }
    Self* OnComplete(TweenAction a) { return On(CB_COMPLETE, std::move(a)); }
    // When it is killed for any reason other than the loss of its target.
    Self* OnKill(TweenAction a) { return On(CB_KILL, std::move(a)); }
    Self* OnPause(TweenAction a) { return On(CB_PAUSE, std::move(a)); }
    // When Play resumes it after a pause.
    Self* OnPlay(TweenAction a) { return On(CB_PLAY, std::move(a)); }

  protected:
    TweenSettings() = default;

  private:
    Self* self() { return static_cast<Self*>(this); }
    Self* On(int which, TweenAction a) {
        SetCallback(which, std::move(a));
        return self();
    }
};

struct TweenValue;

// A tween of one value (what the Tween:: factories make).
class PropertyTween final : public TweenSettings<PropertyTween> {
  public:
    // The target value is an offset from the start value.
    PropertyTween* SetRelative(bool relative = true);
    ~PropertyTween() override;

  protected:
    void Render(int loop, double fromLocal, double toLocal, bool callbacks) override;
    void Capture() override;
    void RewindValues() override;
    double LoopDuration() const override { return duration; }

  private:
    friend struct TweenAccess;
    PropertyTween(std::unique_ptr<TweenValue> value, float duration);
    template <class F> void Guarded(F&& f);
    std::unique_ptr<TweenValue> value;
    float duration;
    bool relative = false;
};

// Tweens and callbacks placed on one timeline. A child is placed by its whole span (its delay and
// its loops; an endless child counts as one loop); its own update mode, time scale and pause are
// ignored, as the sequence drives it. Build a sequence before its first frame: a child added to a
// sequence that has started is refused (logged) and keeps running on its own.
//
// Children start when the timeline reaches them, so a child reads its start value from what the
// children before it left. Moving forward, children and callbacks run in timeline order (same time:
// insertion order); a large frame delta passes through every step, so chains do not drift.
// Callbacks also run when a yoyo loop passes them backwards.
//
// A sequence dies with its target (SetTarget). Without one, it dies when every child that has a
// target has lost it (a sequence of callbacks and intervals only never does).
class Sequence final : public TweenSettings<Sequence> {
  public:
    static Sequence* Create();

    // After everything placed so far.
    Sequence* Append(Tween* tween);
    // At the start of the last appended, joined or inserted tween (0 in an empty sequence).
    Sequence* Join(Tween* tween);
    // At `position` seconds.
    Sequence* Insert(float position, Tween* tween);
    Sequence* AppendInterval(float seconds);
    // Moves everything placed so far later by `seconds`.
    Sequence* PrependInterval(float seconds);
    Sequence* AppendCallback(TweenAction action);
    Sequence* JoinCallback(TweenAction action);
    Sequence* InsertCallback(float position, TweenAction action);

    ~Sequence() override;

  protected:
    void Render(int loop, double fromLocal, double toLocal, bool callbacks) override;
    void RewindValues() override;
    double LoopDuration() const override { return length; }
    int TargetState() const override;
    void KillChildren() override;

  private:
    friend struct TweenAccess;
    Sequence();
    struct Item {
        double start = 0;
        std::unique_ptr<Tween> tween; // null for a callback
        TweenAction action;
        int order = 0;
    };
    bool Adopt(Tween* tween, const char* operation);
    void Place(double position, std::unique_ptr<Tween> tween, TweenAction action);
    // Moves the timeline from `from` to `to` (seconds; from -1: before the start), one slice
    // between consecutive starts and ends at a time, so callbacks run in time order.
    void RenderTimeline(double from, double to, bool callbacks);
    // False when a callback stopped the sequence.
    bool RenderSlice(double from, double to, bool callbacks);

    std::vector<Item> items;    // sorted by (start, order)
    std::vector<double> bounds; // every start and end, ascending; built at the first render
    double length = 0;
    double lastStart = 0;
    int nextOrder = 0;
};

// Weak handle to a tween: null once the tween was killed (after completing too, unless kept
// alive). Copyable; never dangles.
class TweenRef {
  public:
    TweenRef() = default;
    TweenRef(std::nullptr_t) {}
    TweenRef(Tween* tween);

    Tween* Get() const;
    explicit operator bool() const { return Get() != nullptr; }
    // Using an empty or dead handle is a programmer error: check it first.
    Tween* operator->() const;
    bool operator==(const TweenRef& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

  private:
    uint32_t slot = 0;
    uint32_t generation = 0;
};
