#pragma once
// The base of game behaviours. The engine calls, in this order:
//   Awake      once, when the behaviour is on an object active in the hierarchy for the first time
//              (at AddComponent, or when the object becomes active), even if it is disabled
//   OnEnable   each time it becomes active and enabled (right after Awake the first time)
//   Start      once, at the start of the first frame after it became active and enabled, before
//              any FixedUpdate or Update of that frame
//   FixedUpdate, Update, LateUpdate   each frame while active and enabled; a behaviour that becomes
//              active during a frame starts updating on the next frame
//   OnDisable  each time it stops being active and enabled (also before OnDestroy)
//   OnDestroy  once, when destroyed, if it was awoken
//   OnApplicationPause(paused), OnApplicationQuit   to every awoken behaviour on an active object
// Once Destroy was asked for (the behaviour or its object), it gets no more updates and its routines
// are not resumed; OnDisable and OnDestroy follow at the end of the frame.
// An exception escaping a callback is logged with Debug::LogError and does not stop the frame.
#include "engine/GameObject.h"
#include "engine/Routine.h"
#include "engine/Transform.h"

class MonoBehaviour : public Behaviour {
  public:
    // Runs the routine at once up to its first suspension. Fails (logged, empty result, routine
    // destroyed) when the object is inactive in the hierarchy or the behaviour is being destroyed.
    Coroutine StartCoroutine(Routine routine);
    // Stops a routine started by this behaviour; unknown or finished ones are ignored.
    void StopCoroutine(Coroutine coroutine);
    void StopAllCoroutines();

    bool awoken() const { return wasAwoken; }
    bool started() const { return wasStarted; }

  protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}

    void SyncActiveState() override;

  public:
    ~MonoBehaviour() override;

  private:
    friend struct EngineAccess;
    bool wasAwoken = false;
    bool wasStarted = false;
    bool isEnabledState = false; // OnEnable called and OnDisable not yet
    bool wasDestroyed = false;   // OnDestroy called
    bool inSync = false;         // re-entry guard for SyncActiveState
    int updateSlot = -1;         // index in the engine's update list while enabled
    int runningRoutines = 0;     // routines started here and not yet ended
    int64_t enabledFrame = 0;    // frame in which it last became enabled
};
