/*
 * Reuses instances of one template instead of building a new one each time. Get takes an instance
 * from `idle` or instantiates one and records it in `inUse`; Release moves it back or destroys it.
 * Both lists hold Refs, so instances destroyed elsewhere turn up as dead entries, which the
 * methods skip or sweep out.
 */
#include "engine/template/TemplatePool.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/template/Template.h"

#include <algorithm>

TemplatePool::TemplatePool(std::shared_ptr<const Template> t, Transform* homeParent)
    : templ(std::move(t)), home(homeParent) {}

// The instances belong to their scene; a pool that goes away leaves them where they are.
TemplatePool::~TemplatePool() = default;

GameObject* TemplatePool::Get(Transform* parent, int* staleSkipped) {
    if (staleSkipped) *staleSkipped = 0;
    if (!templ) return nullptr;
    // Without a parent and without a live home the instance becomes a scene root.
    Transform* to = parent ? parent : home.Get();
    while (!idle.empty()) {
        // Copied before the erase, which would invalidate a reference; the longest idle instance
        // goes first.
        Ref<GameObject> r = idle.front();
        idle.erase(idle.begin());
        GameObject* g = r.Get();
        // With two destroyed entries ahead of a live one, both are dropped and staleSkipped ends
        // at 2.
        if (!g || g->IsPendingDestroy()) {
            if (staleSkipped) ++*staleSkipped;
            continue;
        }
        if (g->transform()->parent() != to) g->transform()->SetParent(to, false);
        // Parent and list are settled before activation, so code run by SetActive sees the final
        // state.
        inUse.push_back(r);
        g->SetActive(true);
        return g;
    }
    GameObject* g = templ->Instantiate(to);
    // A template whose root says "active": false still comes out active.
    if (!g->activeSelf()) g->SetActive(true);
    inUse.emplace_back(g);
    return g;
}

bool TemplatePool::Release(GameObject* instance, bool destroy) {
    if (!instance) return false;
    auto it = std::find_if(inUse.begin(), inUse.end(),
                           [instance](const Ref<GameObject>& r) { return r == instance; });
    // Refuses foreign instances and a second Release, which would otherwise put one object into
    // `idle` twice.
    if (it == inUse.end()) return false;
    inUse.erase(it);
    // Sweeps out instances destroyed without being released, so the list does not keep growing.
    std::erase_if(inUse, [](const Ref<GameObject>& r) { return !r; });
    if (destroy) {
        Object::Destroy(instance);
        return true;
    }
    instance->SetActive(false);
    // Without a live home the instance stays, inactive, under its current parent.
    if (Transform* h = home.Get(); h && instance->transform()->parent() != h)
        instance->transform()->SetParent(h, false);
    idle.emplace_back(instance);
    return true;
}

// Unless alsoInUse is set, instances handed out stay tracked and can still be released.
void TemplatePool::Clear(bool alsoInUse) {
    auto destroyAll = [](std::vector<Ref<GameObject>>& list) {
        for (auto& r : list)
            if (GameObject* g = r.Get(); g && !g->IsPendingDestroy()) Object::Destroy(g);
        list.clear();
    };
    destroyAll(idle);
    if (alsoInUse) destroyAll(inUse);
}

bool TemplatePool::Owns(const GameObject* instance) const {
    // Dead Refs resolve to null, so a null argument would match them.
    if (!instance) return false;
    auto has = [instance](const std::vector<Ref<GameObject>>& list) {
        return std::any_of(list.begin(), list.end(),
                           [instance](const Ref<GameObject>& r) { return r.Get() == instance; });
    };
    return has(idle) || has(inUse);
}

// Can be less than the list's size, because dead entries stay until Get or Clear removes them.
int TemplatePool::idleCount() const {
    return static_cast<int>(std::count_if(
        idle.begin(), idle.end(), [](const Ref<GameObject>& r) { return r && !r->IsPendingDestroy(); }));
}

int TemplatePool::inUseCount() const {
    return static_cast<int>(
        std::count_if(inUse.begin(), inUse.end(), [](const Ref<GameObject>& r) { return bool(r); }));
}
