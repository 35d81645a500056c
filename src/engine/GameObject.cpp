#include "engine/EngineInternal.h"
#include "engine/Transform.h"

#include <algorithm>
#include <cassert>

namespace {

// Destroy requests waiting for the end of the frame, in request order.
std::vector<Ref<Object>>& DestroyQueue() {
    static std::vector<Ref<Object>> queue;
    return queue;
}

void CollectSubtree(GameObject* g, std::vector<Ref<GameObject>>& out) {
    out.emplace_back(g);
    for (auto& child : EngineAccess::Children(g))
        CollectSubtree(child.get(), out);
}

// Callbacks can add or remove components, which would break a direct walk over the component list,
// so callers walk this copy and skip entries that became null.
std::vector<Ref<Component>> ComponentSnapshot(GameObject* g) {
    std::vector<Ref<Component>> out;
    out.reserve(EngineAccess::Components(g).size());
    for (auto& c : EngineAccess::Components(g))
        out.emplace_back(c.get());
    return out;
}

// Takes `g` out of its parent's children or its scene's roots and hands over ownership.
std::unique_ptr<GameObject> Detach(GameObject* g) {
    GameObject* parent = g->parent();
    auto& list = parent ? EngineAccess::Children(parent) : EngineAccess::Roots(*g->scene());
    auto it = std::find_if(list.begin(), list.end(), [g](auto& p) { return p.get() == g; });
    if (it == list.end()) return nullptr;
    std::unique_ptr<GameObject> owned = std::move(*it);
    list.erase(it);
    EngineAccess::Parent(g) = nullptr;
    return owned;
}

// A behaviour that never awoke gets no OnDestroy. The flag is set before the callback, so a
// destroy requested from inside it cannot run it a second time.
void CallOnDestroy(MonoBehaviour* b) {
    if (!EngineAccess::Awoken(b) || EngineAccess::Destroyed(b)) return;
    EngineAccess::Destroyed(b) = true;
    EngineDetail::StopRoutinesOf(b);
    EngineDetail::Guarded("OnDestroy", b->gameObject(), [b] { EngineAccess::OnDestroy(b); });
}

void DestroyComponentNow(Component* c) {
    if (EngineAccess::TearingDown(c)) return;
    GameObject* g = c->gameObject();
    Ref<Component> ref(c);
    EngineAccess::TearingDown(c) = true;
    EngineAccess::Sync(c); // OnDisable
    if (auto* b = dynamic_cast<MonoBehaviour*>(c); b && ref) CallOnDestroy(b);
    if (!ref) return; // destroyed by its own callbacks
    // Searched only now, because the callbacks above may have shifted or removed entries.
    auto& list = EngineAccess::Components(g);
    auto it = std::find_if(list.begin(), list.end(), [c](auto& p) { return p.get() == c; });
    if (it == list.end()) return;
    std::unique_ptr<Component> owned = std::move(*it);
    list.erase(it);
    // Refs must read null before the destructor starts, so nothing it calls can reach the
    // half-destroyed component through one.
    EngineDetail::InvalidateSlot(c);
    owned.reset();
}

void DestroyObjectNow(GameObject* g) {
    if (EngineAccess::TearingDown(g)) return;
    std::vector<Ref<GameObject>> subtree;
    CollectSubtree(g, subtree);
    // The whole subtree is flagged before any callback runs, so a nested destroy aimed at an
    // object or component in it returns at once instead of freeing it under these loops.
    for (auto& r : subtree) {
        EngineAccess::TearingDown(r.Get()) = true;
        for (auto& c : EngineAccess::Components(r.Get()))
            EngineAccess::TearingDown(c.get()) = true;
    }
    // Deactivation first (OnDisable, routines stopped), then OnDestroy, both in tree order.
    for (auto& r : subtree) {
        if (!r) continue;
        EngineAccess::HierarchyActive(r.Get()) = false;
        for (auto& c : ComponentSnapshot(r.Get()))
            if (c) EngineAccess::Sync(c.Get());
    }
    for (auto& r : subtree) {
        if (!r) continue;
        // A fresh snapshot also covers components added during the OnDisable pass; a Ref that went
        // null casts to null and is skipped.
        for (auto& c : ComponentSnapshot(r.Get()))
            if (auto* b = dynamic_cast<MonoBehaviour*>(c.Get())) CallOnDestroy(b);
    }
    Ref<GameObject> self(g);
    if (!self) return;
    GameObject* oldParent = g->parent();
    std::unique_ptr<GameObject> owned = Detach(g);
    assert(owned && "a live object is always in its parent's or scene's list");
    if (!owned)
        Debug::LogError("Destroying '" + g->name + "': it is in neither its parent's nor a scene's list");
    EngineDetail::InvalidateTree(g);
    owned.reset();
    if (oldParent) {
        EngineAccess::ChildrenChanged(oldParent->transform());
    }
}

} // namespace

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
    EngineDetail::InvalidateTree(this);
    // Children first, then components from last to first, the transform last.
    childObjects.clear();
    while (!componentList.empty())
        componentList.pop_back();
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    return Create(std::move(name), parent, std::make_unique<Transform>());
}

GameObject* GameObject::Create(std::string name, GameObject* parent, std::unique_ptr<Transform> transform) {
    if (!transform) transform = std::make_unique<Transform>();
    std::unique_ptr<GameObject> owned(new GameObject(std::move(name)));
    GameObject* g = owned.get();
    g->transformComponent = transform.get();
    EngineAccess::SetOwner(transform.get(), g);
    g->componentList.push_back(std::move(transform));
    if (parent) {
        g->parentObject = parent;
        g->owningScene = parent->owningScene;
        // Activity is inherited: under an inactive parent the new object has activeSelf true but
        // activeInHierarchy false.
        g->hierarchyActive = parent->hierarchyActive;
        parent->childObjects.push_back(std::move(owned));
        EngineAccess::ChildrenChanged(parent->transform());
    } else {
        Scene& scene = EngineDetail::ActiveScene();
        g->owningScene = &scene;
        g->hierarchyActive = true;
        EngineAccess::Roots(scene).push_back(std::move(owned));
    }
    return g;
}

// The component is owned and listed before Sync, so callbacks triggered there can already find it
// on its object. One added during teardown takes over the flag first, so Sync runs with it already
// set.
Component* GameObject::Attach(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    EngineAccess::SetOwner(raw, this);
    componentList.push_back(std::move(component));
    if (tearingDown) EngineAccess::TearingDown(raw) = true;
    EngineAccess::Sync(raw);
    return raw;
}

void GameObject::SetActive(bool active) {
    if (selfActive == active) return;
    selfActive = active;
    EngineAccess::ActiveSelfChanged(transformComponent);
    EngineDetail::RefreshActivity(this);
}

Component* GameObject::GetComponentAt(int index) const {
    if (index < 0 || index >= componentCount()) return nullptr;
    return componentList[static_cast<size_t>(index)].get();
}

GameObject* GameObject::Find(std::string_view path) const {
    Transform* t = transformComponent->Find(path);
    return t ? t->gameObject() : nullptr;
}

void EngineAccess::SetScene(GameObject* g, Scene* s) {
    g->owningScene = s;
    for (auto& child : g->childObjects)
        SetScene(child.get(), s);
}

namespace EngineDetail {

void RefreshActivity(GameObject* g) {
    // First every flag of the subtree, so callbacks see the final state of all objects; then the
    // callbacks in tree order, each behaviour re-reading the current state (callbacks may change it).
    std::vector<Ref<GameObject>> changed;
    auto recompute = [&](auto& self, GameObject* o) -> void {
        GameObject* p = o->parent();
        bool now = o->activeSelf() && (p ? p->activeInHierarchy() : true) && !EngineAccess::TearingDown(o);
        // An unchanged object ends the descent, since its children's activity depends on it and on
        // their own flags. Example: with A active, its child B switched off and C under B,
        // deactivating A changes A, finds B already false and never visits C.
        if (now == o->activeInHierarchy()) return;
        EngineAccess::HierarchyActive(o) = now;
        changed.emplace_back(o);
        for (auto& child : EngineAccess::Children(o))
            self(self, child.get());
    };
    recompute(recompute, g);
    for (auto& r : changed) {
        if (!r) continue;
        for (auto& c : ComponentSnapshot(r.Get()))
            if (c) EngineAccess::Sync(c.Get());
    }
}

void InvalidateTree(GameObject* g) {
    InvalidateSlot(g);
    for (auto& c : EngineAccess::Components(g))
        InvalidateSlot(c.get());
    for (auto& child : EngineAccess::Children(g))
        InvalidateTree(child.get());
}

// Held as a Ref, so an object requested twice, or destroyed immediately in the meantime, reads
// null when its turn comes and is skipped.
void QueueDestroy(Object* o) {
    DestroyQueue().emplace_back(o);
}

void DestroyNow(Object* o) {
    if (auto* g = dynamic_cast<GameObject*>(o)) {
        DestroyObjectNow(g);
    } else if (auto* c = dynamic_cast<Component*>(o)) {
        DestroyComponentNow(c);
    }
}

void ProcessDestroyQueue() {
    // OnDestroy may ask for more destroys; they are done in this same pass. The bound only stops a
    // callback that keeps creating and destroying objects forever.
    // The batch's storage is kept for the next pass (a pass inside an OnDestroy makes its own), so
    // a frame that destroys an object allocates nothing for the queue.
    static std::vector<Ref<Object>> spare;
    for (int round = 0; round < 100 && !DestroyQueue().empty(); ++round) {
        std::vector<Ref<Object>> batch = std::move(spare);
        batch.clear();
        batch.swap(DestroyQueue());
        for (auto& r : batch)
            if (Object* o = r.Get()) DestroyNow(o);
        batch.clear();
        spare = std::move(batch);
    }
    if (!DestroyQueue().empty())
        Debug::LogError(
            "Destroy: OnDestroy callbacks keep requesting destroys; the rest waits for the next frame");
}

void ClearDestroyQueue() {
    DestroyQueue().clear();
}

} // namespace EngineDetail
