#include "time/Utility.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "time/SUtility.h"

#include <algorithm>

namespace {
Utility* Instance(const char* operation) {
    Utility* utility = Utility::Ins.Get();
    if (!utility)
        Debug::LogWarning(std::string("Utility.") + operation + ": no Utility in the scene; ignored");
    return utility;
}

void RemoveOne(std::vector<Action>& list, const Action& act) {
    auto it = std::find(list.begin(), list.end(), act);
    if (it != list.end()) list.erase(it);
}
} // namespace

void Utility::Awake() {
    Ins = this;
    Ref<Utility> self(this);
    delayHook = Engine::AddPhaseHook(EnginePhase::Delays, [self]() {
        if (self) self->RunDelays();
    });
}

void Utility::OnDestroy() {
    Engine::RemovePhaseHook(delayHook);
    delays.clear();
    if (Ins.Get() == this) Ins = nullptr;
}

void Utility::Delay(Action action, float delay) {
    if (Utility* u = Instance("Delay")) u->delays.push_back({Time::time() + delay, std::move(action)});
}

Subscription Utility::After(float delay, Action action) {
    return Subscription::Guarded(
        std::move(action), [delay](const Action& a) { Delay(a, delay); }, nullptr);
}

Subscription Utility::At(int64_t date, Action act) {
    return Subscription::Guarded(
        std::move(act), [date](const Action& a) { AddTimer(date, a); },
        [date](const Action& a) { RemoveTimer(date, a); });
}

Subscription Utility::Every(float time, Action act) {
    return Subscription::Guarded(
        std::move(act), [time](const Action& a) { AddUpdateTimer(time, a); },
        [time](const Action& a) { RemoveUpdateTimer(time, a); });
}

void Utility::AddTimer(int64_t date, Action act) {
    if (Utility* u = Instance("AddTimer")) u->listTimer[date].push_back(std::move(act));
}

void Utility::RemoveTimer(int64_t date, Action act) {
    Utility* u = Ins.Get();
    if (!u) return;
    auto it = u->listTimer.find(date);
    if (it == u->listTimer.end()) return;
    RemoveOne(it->second, act);
    if (it->second.empty()) u->listTimer.erase(it);
}

void Utility::AddUpdateTimer(float time, Action act) {
    if (Utility* u = Instance("AddUpdateTimer")) u->listUpdateTimer[time].func.push_back(std::move(act));
}

void Utility::RemoveUpdateTimer(float time, Action act) {
    Utility* u = Ins.Get();
    if (!u) return;
    auto it = u->listUpdateTimer.find(time);
    if (it == u->listUpdateTimer.end()) return;
    RemoveOne(it->second.func, act);
    if (it->second.func.empty()) u->listUpdateTimer.erase(it);
}

void Utility::Update() {
    if (!Modules || !Modules->ModulesReady()) return;
    const float now = RealTime::time();
    if (now - lastUpdateTimer > checkTime) {
        lastUpdateTimer = now;
        RunDateTimers();
        RunUpdateTimers();
    }
    Modules->UpdateModules(Time::deltaTime());
}

void Utility::RunDateTimers() {
    const int64_t now = SUtility::Stamp_NowDateTime();
    // Callbacks may add or remove timers: each due entry is taken out before its callbacks run.
    while (!listTimer.empty()) {
        auto first = listTimer.begin();
        if (first->first > now) break;
        std::vector<Action> callbacks = std::move(first->second);
        listTimer.erase(first);
        for (const auto& callback : callbacks)
            if (callback) callback();
    }
}

void Utility::RunUpdateTimers() {
    const float now = RealTime::time();
    // The intervals and each timer's callbacks are walked as they stood, as callbacks may add or
    // remove timers; the copies reuse kept storage, so a steady set of timers ticks without allocating.
    std::vector<float> intervals = intervalSnapshot.Take();
    for (const auto& [interval, timer] : listUpdateTimer)
        intervals.push_back(interval);
    for (float interval : intervals) {
        auto it = listUpdateTimer.find(interval);
        if (it == listUpdateTimer.end() || !(interval < now - it->second.lastUpdateTime)) continue;
        it->second.lastUpdateTime = now;
        CallSnapshot(it->second.func, callbackSnapshot);
    }
    intervalSnapshot.Return(std::move(intervals));
}

void Utility::RunDelays() {
    if (delays.empty()) return;
    const double now = Time::time();
    std::vector<Action> due;
    auto keep = std::stable_partition(delays.begin(), delays.end(),
                                      [now](const PendingDelay& d) { return d.due > now; });
    for (auto it = keep; it != delays.end(); ++it)
        due.push_back(std::move(it->action));
    delays.erase(keep, delays.end());
    for (const auto& action : due)
        if (action) action();
}
