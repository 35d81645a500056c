#pragma once
// The scene behaviour that drives time outside the modules: date timers on the local-time stamp,
// repeating interval timers on real time (checked about once a second), one-shot delays on game time,
// and the per-frame step of the client's modules, through the driver the client installs.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"
#include "events/Delegate.h"
#include "events/SnapshotBuffer.h"
#include "events/Subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct UpdateTimer {
    float lastUpdateTime = 0; // real time of the last firing
    std::vector<Action> func;
};

// What the timer hub drives besides its own timers: the running client's modules.
class ModuleDriver {
  public:
    // Start-up has completed; timers and module steps run only then.
    virtual bool ModulesReady() const = 0;
    // Runs every module's per-frame step in module order.
    virtual void UpdateModules(float deltaTime) = 0;

  protected:
    ~ModuleDriver() = default;
};

class Utility : public MonoBehaviour {
  public:
    static inline Ref<Utility> Ins;
    // Installed by the client while it exists.
    static inline ModuleDriver* Modules = nullptr;

    // After `delay` seconds of game time (scaled), call `action`. Dropped with the Utility object.
    static void Delay(Action action, float delay);
    // Fire `act` once the local-time stamp reaches `date`.
    static void AddTimer(int64_t date, Action act);
    static void RemoveTimer(int64_t date, Action act);
    // Fire `act` every `time` seconds of real time, also while the game's time scale is 0.
    static void AddUpdateTimer(float time, Action act);
    static void RemoveUpdateTimer(float time, Action act);
    // The same three as subscriptions: the callback runs only while the handle lives, and ending
    // the handle removes the timer (a pending delay is dropped when it falls due).
    static Subscription After(float delay, Action action);
    static Subscription At(int64_t date, Action act);
    static Subscription Every(float time, Action act);

    // A rewarded video; the reward is granted in `finishCb`, called only when the video was watched
    // to the end. `startCb` runs when the video starts.
    static void Ads_ShowVideo(std::function<void()> finishCb, const std::string& placement = "",
                              std::function<void()> startCb = nullptr);
    // The client exists and a rewarded video is ready.
    static bool IsAdsReady();

    std::map<int64_t, std::vector<Action>> listTimer;
    std::map<float, UpdateTimer> listUpdateTimer;
    float checkTime = 1;
    float lastUpdateTimer = 0;

    int PendingDelays() const { return static_cast<int>(delays.size()); }

  protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

  private:
    struct PendingDelay {
        double due; // game time
        Action action;
    };

    void RunDateTimers();
    void RunUpdateTimers();
    void RunDelays();

    std::vector<PendingDelay> delays;
    int delayHook = 0;
    SnapshotBuffer<float> intervalSnapshot;
    SnapshotBuffer<Action> callbackSnapshot;
};
