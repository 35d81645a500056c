#pragma once
// Components live on a GameObject and die with it. A Behaviour can be switched off on its own; a
// MonoBehaviour (MonoBehaviour.h) adds the per-frame and lifecycle callbacks.
#include "engine/Object.h"

class GameObject;
class Transform;

class Component : public Object {
  public:
    GameObject* gameObject() const { return owner; }
    Transform* transform() const;
    // Shortcut for gameObject()->GetComponent<T>() (defined in GameObject.h).
    template <class T> T* GetComponent() const;
    // Also true while its object is pending destruction.
    bool IsPendingDestroy() const override;

  protected:
    Component() = default;
    // Called by the engine whenever something that decides this component's active state changed
    // (its object's activity in the hierarchy, its enabled flag, its destruction). Components that
    // react to activation (behaviours) bring their state in line here; it must be idempotent.
    virtual void SyncActiveState() {}

  private:
    friend class GameObject;
    friend struct EngineAccess;
    GameObject* owner = nullptr;
};

class Behaviour : public Component {
  public:
    bool enabled() const { return enabledFlag; }
    // Disabling calls OnDisable (when it was enabled and active) but keeps running routines, as
    // only deactivating the object or destroying the behaviour stops them.
    void SetEnabled(bool enabled);
    // Enabled, on an object active in the hierarchy, and not being destroyed.
    bool isActiveAndEnabled() const;

  private:
    bool enabledFlag = true;
};
