#pragma once
// Instances of one template kept for reuse. Get hands out an idle instance (or builds a new one),
// Release takes it back inactive. An instance is reused as it was left: the pool resets nothing.
// Instances destroyed by other code while idle are skipped (and counted), never handed out.
#include "engine/Object.h"

#include <memory>
#include <vector>

class GameObject;
class Template;
class Transform;

class TemplatePool {
  public:
    // `home`: where released instances wait (null: they stay where they are).
    explicit TemplatePool(std::shared_ptr<const Template> templ, Transform* home = nullptr);
    ~TemplatePool();
    TemplatePool(const TemplatePool&) = delete;
    TemplatePool& operator=(const TemplatePool&) = delete;

    // An active instance under `parent` (null: the home, else a scene root), keeping its local
    // layout. `staleSkipped` receives how many destroyed idle instances were passed over. nullptr
    // only when the pool has no template.
    GameObject* Get(Transform* parent = nullptr, int* staleSkipped = nullptr);
    // Deactivates the instance and moves it under the home; with `destroy`, destroys it instead.
    // An instance that is gone or not handed out by this pool is ignored (false).
    bool Release(GameObject* instance, bool destroy = false);
    // Destroys the idle instances (and with `alsoInUse` the handed-out ones) and forgets them.
    void Clear(bool alsoInUse = false);

    bool Owns(const GameObject* instance) const;
    int idleCount() const;
    int inUseCount() const;
    const std::shared_ptr<const Template>& source() const { return templ; }

  private:
    std::shared_ptr<const Template> templ;
    Ref<Transform> home;
    std::vector<Ref<GameObject>> idle;
    std::vector<Ref<GameObject>> inUse;
};
