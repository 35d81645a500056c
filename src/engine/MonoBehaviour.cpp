#include "engine/MonoBehaviour.h"

#include "engine/EngineInternal.h"

MonoBehaviour::~MonoBehaviour() {
    // Normally already done by the teardown; this covers objects freed without one (children created
    // during their parent's OnDestroy), so no routine or update entry outlives the behaviour.
    EngineDetail::StopRoutinesOf(this);
    if (updateSlot >= 0) EngineDetail::UnregisterEnabled(this);
}

void MonoBehaviour::SyncActiveState() {
    // Callbacks may change what they depend on (OnEnable disabling itself, Awake deactivating the
    // object). A nested call returns at once; this loop looks again after every callback, until
    // nothing is left to do.
    if (inSync) return;
    inSync = true;
    Ref<MonoBehaviour> self(this);
    for (int round = 0;; ++round) {
        if (round == 32) {
            Debug::LogError("'" + gameObject()->name +
                            "': OnEnable/OnDisable keep toggling each other; stopped");
            break;
        }
        GameObject* g = gameObject();
        bool objectActive = g && g->activeInHierarchy() && !tearingDown && !wasDestroyed;
        if (objectActive && !wasAwoken) {
            wasAwoken = true;
            EngineDetail::Guarded("Awake", g, [this] { Awake(); });
            if (!self) return; // destroyed by its own callback
            continue;
        }
        bool shouldEnable = objectActive && enabled();
        if (shouldEnable && !isEnabledState) {
            isEnabledState = true;
            enabledFrame = EngineDetail::Time().frameCount;
            EngineDetail::RegisterEnabled(this);
            EngineDetail::Guarded("OnEnable", g, [this] { OnEnable(); });
            if (!self) return;
            continue;
        }
        if (!shouldEnable && isEnabledState) {
            isEnabledState = false;
            EngineDetail::UnregisterEnabled(this);
            EngineDetail::Guarded("OnDisable", g, [this] { OnDisable(); });
            if (!self) return;
            continue;
        }
        // Deactivating the object (not merely disabling the behaviour) ends its routines.
        if (!objectActive) EngineDetail::StopRoutinesOf(this);
        break;
    }
    inSync = false;
}
