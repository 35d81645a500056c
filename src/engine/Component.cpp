/*
 * Reaches the transform through the owning object, and tells a behaviour to bring its active state
 * in line when its enabled flag really changes.
 */
#include "engine/EngineInternal.h"
#include "engine/Transform.h"

Transform* Component::transform() const {
    return owner ? owner->transform() : nullptr;
}

void Behaviour::SetEnabled(bool enabled) {
    if (enabledFlag == enabled) return;
    enabledFlag = enabled;
    SyncActiveState();
}

bool Behaviour::isActiveAndEnabled() const {
    // A behaviour without an owner counts as inactive.
    return enabledFlag && gameObject() && gameObject()->activeInHierarchy() && !IsPendingDestroy();
}
