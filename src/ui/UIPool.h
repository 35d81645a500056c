#pragma once
// Instances of screen templates kept for reuse, one list per template, on the engine's
// TemplatePool. Spawning hands out an idle instance (or builds one) and tells its pool behaviours
// (OnUISpawned); despawning tells them (OnUIDespawn) and either destroys the instance or keeps it
// inactive under the pool object for the next spawn. The screen stacks derive from this.
#include "engine/MonoBehaviour.h"
#include "engine/template/TemplatePool.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

class Template;

// The instances of one template: those in use (spawned) and the idle ones (despawned).
class UIPoolObjList {
  public:
    UIPoolObjList(std::shared_ptr<const Template> templ, Transform* home) : pool(std::move(templ), home) {}
    int SpawnedCount() const { return pool.inUseCount(); }
    int DespawnedCount() const { return pool.idleCount(); }
    const std::shared_ptr<const Template>& source() const { return pool.source(); }

  private:
    friend class UIPool;
    TemplatePool pool;
};

class UIPool : public MonoBehaviour {
  public:
    // An active instance under the pool object; nullptr (logged) for a null template.
    GameObject* Spawn(const std::shared_ptr<const Template>& templ);
    // Ignores an instance that is null or was not spawned here (or was despawned already).
    void Despawn(GameObject* instance, bool destroy);
    // Forgets every list: idle instances are destroyed, and so are the ones in use when `destroy`
    // (otherwise they stay where they are, no longer pooled). For a stack with no open group.
    void Clean(bool destroy);

    bool IsSpawned(const GameObject* instance) const;
    // The list of a template, or nullptr when it was never spawned here.
    const UIPoolObjList* ListOf(const Template* templ) const;

  protected:
    // The same, placed under `parent` (keeping its local layout) instead of the pool object.
    GameObject* Spawn(const std::shared_ptr<const Template>& templ, Transform* parent);

  private:
    struct Spawned {
        Ref<GameObject> instance;
        UIPoolObjList* list = nullptr;
    };
    std::map<const Template*, std::unique_ptr<UIPoolObjList>> _templateToList;
    std::unordered_map<int64_t, Spawned> _insToList; // by instance id
};
