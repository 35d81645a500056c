/*
 * Runs tweens and sequences from one list that a per-frame engine hook walks. UpdateAll advances a
 * playing tween's clock through Seek, which splits the move into loops and calls Render; a
 * property tween applies a value there, while a sequence maps the time onto Seek calls of its
 * children. Top-level tweens belong to the list until a sequence adopts them. Killing only marks a
 * tween and makes its handles read null; the memory goes later, when no walk is running. Callbacks
 * may restart or kill the tween that runs them, so code after one checks `killed` or `seekEpoch`
 * before going on.
 */
#include "engine/tween/Tween.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/tween/TweenInternal.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <exception>
#include <limits>

namespace {

// The generation rises when a tween is created, killed and destroyed. A first tween gets 1, its
// kill makes it 2 and its destruction 3, so the next tween in the slot gets 4 and an old handle
// holding 1 never matches.
struct Slot {
    Tween* tween = nullptr;
    uint32_t generation = 0;
};

struct TweenState {
    // Handles: generation-checked, so a TweenRef of a killed tween reads null and a reused slot
    // never aliases an older tween.
    std::vector<Slot> slots{Slot{}}; // slot 0 is never used: an empty TweenRef
    // Filled by the destructor, not by a kill, so a slot is not reused while its killed tween is
    // still in memory.
    std::vector<uint32_t> freeSlots;
    // Top-level tweens in creation order. Entries are nulled (adopted by a sequence) or killed in
    // place and squeezed out after a walk, so walks by index stay valid.
    std::vector<std::unique_ptr<Tween>> active;
    // A depth rather than a flag: a callback inside UpdateAll may call Kill, which walks the list
    // again.
    int walking = 0;
    bool hooked = false;
};

TweenState& S() {
    static TweenState state;
    return state;
}

// Erasing destroys tweens and shifts the rest, which would break the indices and raw pointers of a
// running walk. Only UpdateAll calls this, so tweens killed elsewhere wait in the list until then.
void Compact() {
    auto& s = S();
    if (s.walking > 0) return;
    std::erase_if(s.active, [](const std::unique_ptr<Tween>& t) { return !t || !t->IsActive(); });
}

void EnsureTweensHooked() {
    auto& s = S();
    if (s.hooked) return;
    s.hooked = true;
    Engine::AddPhaseHook(EnginePhase::Tweens,
                         [] { Tween::UpdateAll(Time::deltaTime(), Time::unscaledDeltaTime()); });
    // The engine forgets its hooks at shutdown; the next tween after the next Init hooks again.
    Engine::AddPhaseHook(EnginePhase::Shutdown, [] {
        auto& st = S();
        // The list is emptied before the tweens are destroyed, so anything their destructors reach
        // sees no half-destroyed entries. The destructors still hand their slots back to the
        // state.
        std::vector<std::unique_ptr<Tween>> dying;
        dying.swap(st.active);
        dying.clear(); // every object is gone: no callbacks
        st.hooked = false;
    });
}

// A game object also matches tweens that target one of its components, but a component does not
// match tweens on its game object. A null or gone target matches nothing.
bool Matches(const Tween* t, const Object* target) {
    Object* o = t->target();
    if (!o || !target) return false;
    if (o == target) return true;
    if (auto* g = dynamic_cast<const GameObject*>(target))
        if (auto* c = dynamic_cast<Component*>(o)) return c->gameObject() == g;
    return false;
}

// Logs whatever a user callback throws and carries on; the tween stays alive, unlike in
// PropertyTween::Guarded.
template <class F> void Guard(const char* what, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Tween ") + what + " callback threw: " + e.what());
    } catch (...) {
        Debug::LogError(std::string("Tween ") + what + " callback threw an unknown exception");
    }
}

// Indexed by the `which` of Fire, so the order must follow the CB_ constants.
const char* CALLBACK_NAMES[] = {"OnStart", "OnUpdate", "OnStepComplete", "OnComplete",
                                "OnKill",  "OnPause",  "OnPlay"};

constexpr double INF = std::numeric_limits<double>::infinity();

} // namespace

// ---- Tween: life and handles

Tween::Tween() {
    auto& s = S();
    if (!s.freeSlots.empty()) {
        slot = s.freeSlots.back();
        s.freeSlots.pop_back();
    } else {
        slot = static_cast<uint32_t>(s.slots.size());
        s.slots.emplace_back();
    }
    // The reference is taken after emplace_back, which may move the whole vector.
    Slot& e = s.slots[slot];
    // Generation 0 is what an empty TweenRef holds, so a counter that wraps round skips it.
    if (++e.generation == 0) e.generation = 1;
    e.tween = this;
    generation = e.generation;
}

Tween::~Tween() {
    auto& s = S();
    if (slot < s.slots.size() && s.slots[slot].tween == this) {
        s.slots[slot].tween = nullptr;
        if (++s.slots[slot].generation == 0) s.slots[slot].generation = 1;
        s.freeSlots.push_back(slot);
    }
}

// A null or killed tween leaves the handle empty instead of pointing at a slot that may be reused.
TweenRef::TweenRef(Tween* tween) {
    if (!tween || !tween->IsActive()) return;
    slot = tween->slot;
    generation = tween->generation;
}

// A killed tween whose memory still exists also reads null, because KillNow has already raised the
// generation.
Tween* TweenRef::Get() const {
    if (generation == 0) return nullptr;
    auto& s = S();
    if (slot >= s.slots.size()) return nullptr;
    const Slot& e = s.slots[slot];
    return e.generation == generation ? e.tween : nullptr;
}

Tween* TweenRef::operator->() const {
    Tween* t = Get();
    assert(t && "TweenRef used after its tween was killed");
    // assert disappears in builds with NDEBUG; this check reports the dead handle there too.
    if (!t) EngineDetail::DeadHandle("TweenRef used after its tween was killed");
    return t;
}

// `killed` is set before anything else, so a Kill from inside OnKill returns at once and the
// callback fires only once. Raising `seekEpoch` stops a seek of this tween that is still on the
// call stack. Children die first and silently, and handles already read null when OnKill runs.
void Tween::KillNow(bool runOnKill) {
    if (killed) return;
    killed = true;
    playing = false;
    seekEpoch++;
    auto& s = S();
    if (s.slots[slot].tween == this) {
        // The handle dies now; the memory lives until the list is squeezed.
        if (++s.slots[slot].generation == 0) s.slots[slot].generation = 1;
    }
    KillChildren();
    if (runOnKill) Fire(CB_KILL);
}

// ---- Tween: settings

void Tween::SetEaseImpl(Ease e, EaseParams p) {
    easeKind = e;
    easeParams = p;
    // EaseAt asks the custom curve first, so one left behind would hide the new ease.
    customCurve = nullptr;
}

void Tween::SetCurveImpl(std::function<float(float)> curve) {
    customCurve = std::move(curve);
}

void Tween::SetDelayImpl(float seconds) {
    if (started) {
        Debug::LogWarning("Tween::SetDelay: the tween has already started; ignored");
        return;
    }
    // Negative, NaN and infinite delays become 0. The timeline is measured from the end of the
    // delay, which is why a change after the start would make the values jump.
    delaySeconds = seconds > 0 && std::isfinite(seconds) ? seconds : 0;
}

void Tween::SetLoopsImpl(int loops, LoopType type) {
    if (parent && loops < 0) {
        Debug::LogWarning("Tween::SetLoops: a tween inside a sequence cannot loop forever; one loop");
        loops = 1;
    }
    // Any negative count is stored as -1, meaning endless, and 0 becomes 1.
    loopCount = loops < 0 ? -1 : std::max(1, loops);
    loopType = type;
}

void Tween::SetTargetImpl(const Object* target) {
    targetRef = const_cast<Object*>(target);
    // Kept apart from the reference, which reads null both for a tween without a target and for
    // one whose target is gone. TargetState needs to tell these apart.
    hasTarget = target != nullptr;
}

void Tween::SetCallback(int which, TweenAction action) {
    // The array is allocated with the first real callback; clearing one on a tween that has none
    // costs nothing.
    if (!callbacks) {
        if (!action) return;
        callbacks = std::make_unique<TweenAction[]>(CB_COUNT);
    }
    callbacks[which] = std::move(action);
}

// Returns whether the tween survived the callback; a caller with more work to do must stop on
// false.
bool Tween::Fire(int which) {
    if (callbacks && callbacks[which]) {
        // A copy: the callback may replace itself.
        TweenAction action = callbacks[which];
        Guard(CALLBACK_NAMES[which], action);
    }
    return !killed;
}

// 0 means no target was set, 1 that it is alive, 2 that it is gone or about to be destroyed.
int Tween::TargetState() const {
    if (!hasTarget) return 0;
    Object* o = targetRef.Get();
    return o && !o->IsPendingDestroy() ? 1 : 2;
}

float Tween::EaseAt(float p) const {
    // The ends are pinned as in Easing::Evaluate. A result that is not finite falls back to linear
    // progress, while a curve that throws leaves 0 for this step.
    if (customCurve) {
        if (p <= 0) return 0;
        if (p >= 1) return 1;
        float v = 0;
        Guard("ease curve", [&] { v = customCurve(p); });
        return std::isfinite(v) ? v : p;
    }
    return Easing::Evaluate(easeKind, p, easeParams);
}

// ---- Tween: timeline

double Tween::FullDuration() const {
    double d = LoopDuration();
    if (loopCount < 0) return d > 0 ? INF : delaySeconds; // an endless loop of nothing ends at once
    return delaySeconds + d * loopCount;
}

float Tween::Position() const {
    return static_cast<float>(std::max(0.0, elapsedTime - delaySeconds));
}

float Tween::Duration(bool includeLoops) const {
    double d = LoopDuration();
    if (!includeLoops) return static_cast<float>(d);
    if (loopCount < 0) return d > 0 ? std::numeric_limits<float>::infinity() : 0.f;
    return static_cast<float>(d * loopCount);
}

int Tween::CompletedLoops() const {
    if (complete && loopCount > 0) return loopCount;
    // During OnStepComplete `curLoop` has not moved on yet, but `curLocal` already sits at the
    // loop's end, so the finished loop is counted here.
    return curLocal >= 0 && curLocal >= LoopDuration() ? curLoop + 1 : curLoop;
}

// A `curLocal` of -1 tells Render that the loop has not been drawn yet. `captured` and `started`
// are left alone, so a restart keeps the first start values and does not fire OnStart again.
void Tween::ResetTimeline() {
    elapsedTime = 0;
    curLoop = 0;
    curLocal = -1;
    complete = false;
    touched = false;
}

void Tween::Seek(double elapsed, bool callbacks) {
    if (killed) return;
    double full = FullDuration();
    // Written as a negation so that NaN becomes 0 as well.
    if (!(elapsed > 0)) elapsed = 0;
    if (elapsed > full) elapsed = full;
    // An untouched tween goes forward whatever its clock says: there is no rendered position to go
    // back from.
    if (!touched || elapsed >= elapsedTime) {
        SeekForward(elapsed, callbacks);
        return;
    }
    // Backwards (a yoyo sequence playing a child in reverse, or Goto): within the current loop the
    // loop is rendered backwards; across loops the values are rebuilt from the start, silently.
    double D = LoopDuration();
    double t = elapsed - delaySeconds;
    if (t >= 0 && D > 0) {
        int loop = static_cast<int>(std::floor(t / D));
        double local = t - loop * D;
        // Rounding in the division can yield one loop too many; that is shown as the end of the
        // last loop.
        if (loopCount >= 0 && loop >= loopCount) {
            loop = loopCount - 1;
            local = D;
        }
        if (loop == curLoop) {
            rendering = true;
            Render(curLoop, curLocal, local, callbacks);
            rendering = false;
            if (killed) return;
            curLocal = local;
            elapsedTime = elapsed;
            // Cleared so that the tween can complete again when it is played forward.
            complete = false;
            return;
        }
    }
    // With loops of 1 second, going from 2.5 back to 1.2 restores the start values, renders loop 0
    // to its end and then loop 1 up to 0.2.
    if (captured) RewindValues();
    ResetTimeline();
    if (elapsed > 0)
        SeekForward(elapsed, false);
    else
        elapsedTime = 0;
}

void Tween::SeekForward(double elapsed, bool callbacks) {
    // Restart, Rewind, Goto, Complete and Kill raise the epoch. If a callback uses one of them,
    // this older seek must end without writing its loop and position over the new ones.
    const uint32_t epoch = seekEpoch;
    auto stopped = [&] { return killed || seekEpoch != epoch; };
    auto fire = [&](int which) {
        if (callbacks) Fire(which);
        return !stopped();
    };
    elapsedTime = elapsed;
    // During the delay only the clock moves; `touched` stays false and no start value is read.
    if (elapsed < delaySeconds) return;
    // Capturing after the delay means the tween starts from the value the property has at that
    // moment.
    if (!captured) {
        captured = true;
        Capture();
        if (stopped()) return;
    }
    if (!started) {
        // Set even on a silent seek, so after a Goto OnStart no longer fires.
        started = true;
        if (!fire(CB_START)) return;
    }
    double D = LoopDuration();
    // An endless loop of zero length counts as one loop, in line with FullDuration.
    int loops = loopCount < 0 && D <= 0 ? 1 : loopCount;
    double t = elapsed - delaySeconds;
    // The end is where Seek clamps to: compared as is, so rounding in t cannot keep a tween from
    // completing.
    bool atEnd = loops >= 0 && elapsed >= FullDuration();
    int targetLoop;
    double targetLocal;
    if (atEnd) {
        targetLoop = loops - 1;
        targetLocal = D > 0 ? D : 0;
    } else if (D <= 0) {
        targetLoop = 0;
        targetLocal = 0;
    } else {
        // Converting a double beyond the int range is undefined, hence the cap; it also leaves
        // room for curLoop + 1. With a delay of 0.5 and loops of 2 seconds, an elapsed 5.5 gives t
        // = 5, loop 2 and local time 1.
        targetLoop = static_cast<int>(std::min(std::floor(t / D), 2147483646.0));
        targetLocal = t - targetLoop * D;
        if (loops >= 0 && targetLoop >= loops) {
            targetLoop = loops - 1;
            targetLocal = D;
        }
        targetLocal = std::clamp(targetLocal, 0.0, D);
    }
    // Each loop that a large step passes over is rendered to its end. With loops of 1 second, a
    // step from 0.5 to 2.25 finishes loops 0 and 1, fires OnStepComplete twice and then renders
    // loop 2 up to 0.25.
    while (curLoop < targetLoop) {
        // While this is set, Restart, Rewind, Goto and Complete from inside a setter are refused.
        // A kill is not, so `stopped` is checked after the render.
        rendering = true;
        Render(curLoop, curLocal, D, callbacks);
        rendering = false;
        if (stopped()) return;
        curLocal = D;
        touched = true;
        if (!fire(CB_STEP)) return;
        curLoop++;
        curLocal = -1;
    }
    rendering = true;
    Render(curLoop, curLocal, targetLocal, callbacks);
    rendering = false;
    if (stopped()) return;
    curLocal = targetLocal;
    touched = true;
    if (!fire(CB_UPDATE)) return;
    // The last loop's OnStepComplete comes here, just before OnComplete. Removing the tween is
    // left to UpdateAll or Complete, which look at `keepAlive`.
    if (atEnd && !complete) {
        complete = true;
        if (!fire(CB_STEP)) return;
        fire(CB_COMPLETE);
    }
}

// ---- Tween: control

void Tween::Play() {
    if (killed || playing) return;
    playing = true;
    Fire(CB_PLAY);
}

// UpdateAll skips a paused tween, but a sequence seeks its children without looking at `playing`.
void Tween::Pause() {
    if (killed || !playing) return;
    playing = false;
    Fire(CB_PAUSE);
}

// Back to the start values and the start of the timeline; false (logged) while the tween renders its
// own step or once it is killed.
bool Tween::SeekToStart(const char* operation) {
    if (killed) return false;
    if (rendering) {
        Debug::LogWarning(std::string("Tween::") + operation +
                          " while the tween renders its own step; ignored");
        return false;
    }
    seekEpoch++;
    if (captured) RewindValues();
    ResetTimeline();
    return true;
}

void Tween::Restart(bool includeDelay) {
    if (!SeekToStart("Restart")) return;
    // Only the clock skips the delay; the tween stays untouched, so the next Seek goes forward
    // from the first loop.
    if (!includeDelay) elapsedTime = delaySeconds;
    playing = true;
}

void Tween::Rewind() {
    if (SeekToStart("Rewind")) playing = false;
}

void Tween::Goto(float position, bool andPlay) {
    if (killed) return;
    if (rendering) {
        Debug::LogWarning("Tween::Goto while the tween renders its own step; ignored");
        return;
    }
    seekEpoch++;
    // The position excludes the delay: with a delay of 1, Goto(0.5) seeks to 1.5. The seek is
    // silent, so a tween sent to its end is killed by the next UpdateAll without OnComplete,
    // unless it is kept alive.
    double target = delaySeconds + std::max(0.0, static_cast<double>(position));
    // A goto counts as started: the delay is behind it.
    Seek(std::max(target, static_cast<double>(delaySeconds)), false);
    playing = andPlay;
}

void Tween::Complete() {
    if (killed || complete) {
        if (!killed && !keepAlive && !parent) KillNow(true);
        return;
    }
    if (rendering) {
        Debug::LogWarning("Tween::Complete while the tween renders its own step; ignored");
        return;
    }
    seekEpoch++;
    double D = LoopDuration();
    if (loopCount < 0 && D > 0) {
        // Endless: the current loop runs to its end value, and the tween ends there.
        if (!touched) Seek(delaySeconds, true);
        if (killed) return;
        rendering = true;
        Render(curLoop, curLocal, D, true);
        rendering = false;
        if (killed) return;
        curLocal = D;
        // Loop 3 of 2-second loops after a delay of 0.5 ends at 0.5 + 2 * 4 = 8.5.
        elapsedTime = delaySeconds + D * (curLoop + 1);
        complete = true;
        if (!Fire(CB_STEP)) return;
        if (!Fire(CB_COMPLETE)) return;
    } else {
        Seek(FullDuration(), true);
    }
    // A child stays alive because its sequence may still seek it backwards.
    if (!killed && !keepAlive && !parent) KillNow(true);
}

void Tween::Kill(bool completeFirst) {
    if (killed) return;
    if (completeFirst) Complete();
    // Complete has usually killed the tween already; this covers kept-alive tweens, children and a
    // completion refused during a render.
    if (!killed) KillNow(true);
}

// ---- the engine's list

int Tween::Kill(const Object* target, bool complete) {
    auto& s = S();
    int n = 0;
    s.walking++;
    // The count is fixed first, so tweens created by callbacks are not visited. Children of a
    // sequence are not in this list and are reached only through the sequence.
    size_t count = s.active.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = s.active[i].get();
        if (!t || !t->IsActive() || !Matches(t, target)) continue;
        t->Kill(complete);
        ++n;
    }
    s.walking--;
    return n;
}

int Tween::KillAll(bool complete) {
    auto& s = S();
    int n = 0;
    s.walking++;
    size_t count = s.active.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = s.active[i].get();
        if (!t || !t->IsActive()) continue;
        t->Kill(complete);
        ++n;
    }
    s.walking--;
    return n;
}

bool Tween::IsTweening(const Object* target) {
    // Paused and delayed tweens count; a completed one that is merely kept alive does not.
    for (auto& t : S().active)
        if (t && t->IsActive() && !t->IsComplete() && Matches(t.get(), target)) return true;
    return false;
}

int Tween::ActiveCount() {
    int n = 0;
    for (auto& t : S().active)
        n += t && t->IsActive();
    return n;
}

void Tween::UpdateAll(float scaledDelta, float unscaledDelta) {
    auto& s = S();
    if (!(scaledDelta > 0)) scaledDelta = 0;
    if (!(unscaledDelta > 0)) unscaledDelta = 0;
    s.walking++;
    // A tween created by a callback during this walk lies past the count and gets its first step
    // in the next update.
    size_t count = s.active.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = s.active[i].get();
        if (!t || t->killed) continue;
        // Checked before the seek so that no setter runs on a lost target; OnKill does not fire in
        // this case.
        if (t->TargetLost()) {
            t->KillNow(false);
            continue;
        }
        if (!t->complete && t->playing) {
            double dt = static_cast<double>(t->unscaled ? unscaledDelta : scaledDelta) * t->timeScale;
            t->Seek(t->elapsedTime + dt, true);
        }
        // Also catches tweens that were completed outside this walk, paused or not.
        if (!t->killed && t->complete && !t->keepAlive) t->KillNow(true);
    }
    s.walking--;
    Compact();
}

// ---- factories' plumbing

PropertyTween* TweenAccess::Make(std::unique_ptr<TweenValue> value, float duration, const Object* target) {
    EnsureTweensHooked();
    auto* t = new PropertyTween(std::move(value), duration);
    t->SetTargetImpl(target);
    S().active.emplace_back(t);
    return t;
}

Sequence* TweenAccess::MakeSequence() {
    EnsureTweensHooked();
    auto* t = new Sequence();
    S().active.emplace_back(t);
    return t;
}

// Gives a factory a killed tween to return after an error, so chained calls still have an object
// to act on. Adopt turns it away and Compact frees it.
PropertyTween* TweenAccess::Dead(std::string_view what) {
    Debug::LogError(std::string(what));
    auto* t = new PropertyTween(nullptr, 0);
    S().active.emplace_back(t);
    t->KillNow(false);
    return t;
}

// Hands ownership to the caller, or returns null when the tween is not in the top-level list.
std::unique_ptr<Tween> TweenAccess::Detach(Tween* tween) {
    for (auto& p : S().active)
        if (p.get() == tween) return std::move(p); // leaves a hole, squeezed after the walk
    return nullptr;
}

// ---- PropertyTween

PropertyTween::PropertyTween(std::unique_ptr<TweenValue> v, float d)
    : value(std::move(v)), duration(d > 0 && std::isfinite(d) ? d : 0) {}

PropertyTween::~PropertyTween() = default;

PropertyTween* PropertyTween::SetRelative(bool on) {
    // `relative` is read once, by Capture, so a later change would have no effect.
    if (captured) {
        Debug::LogWarning("Tween::SetRelative: the tween has already started; ignored");
        return this;
    }
    relative = on;
    return this;
}

// A getter or setter that throws is logged and its tween killed (no callbacks), so one broken
// setter cannot leave the frame's walk half done.
template <class F> void PropertyTween::Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Tween value threw: ") + e.what() + "; the tween is killed");
        KillNow(false);
    } catch (...) {
        Debug::LogError("Tween value threw an unknown exception; the tween is killed");
        KillNow(false);
    }
}

void PropertyTween::Capture() {
    if (value && TargetState() != 2) Guarded([&] { value->Capture(relative); });
}

void PropertyTween::Render(int loop, double, double toLocal, bool) {
    if (!value || TargetState() == 2) return;
    // A tween without duration goes straight to its end value.
    float p = duration > 0 ? static_cast<float>(toLocal / duration) : 1.f;
    // Time is mirrored before the ease: a quarter into an odd loop, p = 0.25 becomes 0.75, so the
    // way back retraces the curve of the way out.
    if (loopType == LoopType::Yoyo && loop % 2 == 1) p = 1 - p;
    float e = EaseAt(p);
    int offset = loopType == LoopType::Incremental ? loop : 0;
    Guarded([&] { value->Apply(e, offset); });
}

void PropertyTween::RewindValues() {
    if (value && TargetState() != 2) Guarded([&] { value->Apply(0, 0); });
}

// ---- Sequence

Sequence::Sequence() {
    // Linear, so children keep their own timing unless an ease is set on the sequence itself.
    easeKind = Ease::Linear;
}

Sequence::~Sequence() = default;

Sequence* Sequence::Create() {
    return TweenAccess::MakeSequence();
}

// Decides whether the tween may be added. Callers detach it only on true, so a refused live tween
// stays in the top-level list and plays by itself.
bool Sequence::Adopt(Tween* t, const char* operation) {
    std::string where = std::string("Sequence::") + operation + ": ";
    if (killed) return false;
    if (started || touched) {
        Debug::LogError(where + "the sequence has already started; the tween runs on its own");
        return false;
    }
    if (!t) {
        Debug::LogError(where + "null tween");
        return false;
    }
    if (!t->IsActive()) return false; // a dead tween (a factory given a null target) adds nothing
    if (t->parent) {
        Debug::LogError(where + "the tween is already in a sequence");
        return false;
    }
    // Walks up through the parents, so a sequence cannot be put into one of its own descendants
    // either.
    for (Tween* a = this; a; a = a->parent)
        if (a == t) {
            Debug::LogError(where + "a sequence cannot contain itself");
            return false;
        }
    if (t->started || t->touched) {
        Debug::LogError(where + "the tween has already started; it runs on its own");
        return false;
    }
    if (t->loopCount < 0) {
        Debug::LogWarning(where + "a tween inside a sequence cannot loop forever; one loop");
        // Place adds the child's full duration to the length, which must stay finite.
        t->loopCount = 1;
    }
    return true;
}

void Sequence::Place(double position, std::unique_ptr<Tween> tween, TweenAction action) {
    Item item;
    item.start = std::max(0.0, position);
    item.order = nextOrder++;
    double end = item.start;
    if (tween) {
        tween->parent = this;
        tween->playing = true;
        // The duration is read here once, so a child's delay and loops should be set before it is
        // added. A child at 3 with a delay of 0.5 and two loops of 1 second ends at 5.5.
        end += tween->FullDuration();
    }
    item.tween = std::move(tween);
    item.action = std::move(action);
    // Callbacks pass through here too, so a Join after AppendCallback starts at the callback's
    // time.
    lastStart = item.start;
    length = std::max(length, end);
    bounds.clear();
    // upper_bound puts an item after those with the same start, so the list stays sorted and ties
    // keep the order in which they were added.
    auto at = std::upper_bound(items.begin(), items.end(), item.start,
                               [](double s, const Item& i) { return s < i.start; });
    items.insert(at, std::move(item));
}

Sequence* Sequence::Append(Tween* t) {
    // `length` is the latest end so far, including intervals, so a long joined tween pushes the
    // next Append back.
    if (Adopt(t, "Append")) Place(length, TweenAccess::Detach(t), nullptr);
    return this;
}

Sequence* Sequence::Join(Tween* t) {
    if (Adopt(t, "Join")) Place(lastStart, TweenAccess::Detach(t), nullptr);
    return this;
}

Sequence* Sequence::Insert(float position, Tween* t) {
    if (Adopt(t, "Insert")) Place(position, TweenAccess::Detach(t), nullptr);
    return this;
}

Sequence* Sequence::AppendInterval(float seconds) {
    if (started || touched) {
        Debug::LogError("Sequence::AppendInterval: the sequence has already started; ignored");
        return this;
    }
    // Only the length grows; a following Join still starts together with the last placed item.
    if (seconds > 0 && std::isfinite(seconds)) length += seconds;
    return this;
}

Sequence* Sequence::PrependInterval(float seconds) {
    if (started || touched) {
        Debug::LogError("Sequence::PrependInterval: the sequence has already started; ignored");
        return this;
    }
    if (!(seconds > 0) || !std::isfinite(seconds)) return this;
    // All items move by the same amount, so the order holds. The cached bounds are stale, and
    // `lastStart` moves along to keep Join aligned.
    for (auto& i : items)
        i.start += seconds;
    bounds.clear();
    length += seconds;
    lastStart += seconds;
    return this;
}

Sequence* Sequence::AppendCallback(TweenAction action) {
    return InsertCallback(static_cast<float>(length), std::move(action));
}

Sequence* Sequence::JoinCallback(TweenAction action) {
    return InsertCallback(static_cast<float>(lastStart), std::move(action));
}

Sequence* Sequence::InsertCallback(float position, TweenAction action) {
    if (started || touched) {
        Debug::LogError("Sequence::InsertCallback: the sequence has already started; ignored");
        return this;
    }
    if (!action) return this;
    Place(position, nullptr, std::move(action));
    return this;
}

// Marks the children without firing their OnKill; nested sequences pass it on to their own
// children. The items keep the memory.
void Sequence::KillChildren() {
    for (auto& item : items)
        if (item.tween) item.tween->KillNow(false);
}

// Without a target of its own, a sequence is alive as long as one child's target is. It counts as
// lost only when some child lost its target and none has a live one.
int Sequence::TargetState() const {
    if (hasTarget) return Tween::TargetState();
    int state = 0;
    for (auto& i : items) {
        if (!i.tween) continue;
        int s = i.tween->TargetState();
        if (s == 1) return 1;
        if (s == 2) state = 2;
    }
    return state;
}

void Sequence::RewindValues() {
    // Last to first, so the start value of the first step on a property wins.
    for (size_t i = items.size(); i-- > 0;) {
        Tween* c = items[i].tween.get();
        if (!c || c->killed) continue;
        if (c->captured) c->RewindValues();
        c->ResetTimeline();
    }
}

void Sequence::Render(int loop, double fromLocal, double toLocal, bool callbacks) {
    double D = length;
    bool backwards = loopType == LoopType::Yoyo && loop % 2 == 1;
    // Turns loop time into a position on the sequence's timeline. With a length of 4 and linear
    // ease, local time 1 of a backwards loop gives p = 0.75 and position 3.
    auto map = [&](double local) {
        float p = D > 0 ? static_cast<float>(local / D) : 1.f;
        if (backwards) p = 1 - p;
        return D * EaseAt(p);
    };
    double from;
    if (fromLocal < 0) {
        if (loop == 0) {
            // Before any item start, so callbacks placed exactly at 0 count as crossed.
            from = -1;
        } else if (loopType == LoopType::Yoyo) {
            // Starting at 0 rather than -1 keeps a callback at 0 from running again, since the
            // backwards loop ran it on arrival.
            from = backwards ? D : 0; // a yoyo loop goes on from where the previous one ended
        } else {
            // Other loop types begin each further loop with the children reset to their start
            // values.
            RewindValues();
            from = -1;
        }
    } else {
        from = map(fromLocal);
    }
    RenderTimeline(from, map(toLocal), callbacks);
}

void Sequence::RenderTimeline(double from, double to, bool callbacks) {
    // The sorted starts and ends of all items, built on first use and cleared when the items
    // change. Moving from 0.5 to 1.5 across a bound at 1 becomes two slices, so a tween ending at
    // 1 finishes before the one starting there captures its value.
    if (bounds.empty()) {
        for (auto& i : items) {
            bounds.push_back(i.start);
            if (i.tween) bounds.push_back(i.start + i.tween->FullDuration());
        }
        std::sort(bounds.begin(), bounds.end());
        bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
    }
    double cursor = from;
    if (to >= from) {
        for (double b : bounds) {
            if (b <= cursor) continue;
            // A bound equal to the destination is left to the final slice below, so it is not
            // rendered twice.
            if (b >= to) break;
            if (!RenderSlice(cursor, b, callbacks)) return;
            cursor = b;
        }
    } else {
        for (size_t i = bounds.size(); i-- > 0;) {
            double b = bounds[i];
            if (b >= cursor) continue;
            if (b <= to) break;
            if (!RenderSlice(cursor, b, callbacks)) return;
            cursor = b;
        }
    }
    RenderSlice(cursor, to, callbacks);
}

// Moves the children and callbacks across one slice. False means a callback killed or reseeked
// this sequence, and the caller must drop the remaining slices.
bool Sequence::RenderSlice(double from, double to, bool callbacks) {
    const uint32_t epoch = seekEpoch;
    auto stopped = [&] { return killed || seekEpoch != epoch; };
    auto run = [&](Item& item) {
        TweenAction action = item.action;
        Guard("sequence", action);
    };
    if (to >= from) {
        for (size_t i = 0; i < items.size(); ++i) {
            Item& item = items[i];
            if (!item.tween) {
                // Open at the start, closed at the end: a callback at 1 runs in the slice 0.5 to 1
                // and not again in 1 to 1.5.
                if (callbacks && from < item.start && item.start <= to) {
                    run(item);
                    if (stopped()) return false;
                }
                continue;
            }
            Tween* c = item.tween.get();
            if (c->killed || c->TargetLost()) continue;
            // A child whose turn has not come stays untouched, so it captures its start value only
            // when reached.
            if (!c->touched && item.start > to) continue;
            // A child at 1 lasting 2 seconds gets local time 2 when the slice ends at 4, and so
            // lands exactly on its end.
            double local = std::clamp(to - item.start, 0.0, c->FullDuration());
            // A child already at this time is not sought again, which spares a finished one
            // repeated OnUpdate calls.
            if (c->touched && local == c->elapsedTime) continue;
            c->Seek(local, callbacks);
            if (stopped()) return false;
        }
    } else {
        // Last to first, so where two children change the same property the earlier one is undone
        // last.
        for (size_t i = items.size(); i-- > 0;) {
            Item& item = items[i];
            if (!item.tween) {
                // The mirrored rule: going back, a callback at 1 runs in the slice 1.5 to 1 and
                // not in 1 to 0.5.
                if (callbacks && to <= item.start && item.start < from) {
                    run(item);
                    if (stopped()) return false;
                }
                continue;
            }
            Tween* c = item.tween.get();
            // An untouched child has changed nothing, so there is nothing to take back.
            if (c->killed || !c->touched || c->TargetLost()) continue;
            double local = std::clamp(to - item.start, 0.0, c->FullDuration());
            if (local == c->elapsedTime) continue;
            c->Seek(local, callbacks);
            if (stopped()) return false;
        }
    }
    return true;
}
