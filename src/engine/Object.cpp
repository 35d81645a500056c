#include "engine/EngineInternal.h"
#include "engine/Transform.h"

#include <stdexcept>
#include <vector>

namespace {

// A null object means the slot is free. The generation stays in the entry between owners, so that
// the next owner gets a different one.
struct SlotEntry {
    Object* object = nullptr;
    uint32_t generation = 0;
};

// Lives for the whole process: a Ref must be checkable even after Engine::Shutdown.
struct SlotTable {
    std::vector<SlotEntry> entries;
    std::vector<uint32_t> freeList;
    int64_t nextId = 1;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

} // namespace

Object::Object() {
    auto& t = Table();
    instanceId = t.nextId++;
    // Freed slots are reused last in, first out, so the table grows only to the highest number of
    // objects alive at once.
    if (!t.freeList.empty()) {
        slot = t.freeList.back();
        t.freeList.pop_back();
    } else {
        slot = static_cast<uint32_t>(t.entries.size());
        t.entries.emplace_back();
    }
    auto& e = t.entries[slot];
    // A new slot goes from 0 to 1; freeing it gives 2 and the next owner gets 3, so a handle
    // holding 1 no longer matches.
    if (++e.generation == 0) e.generation = 1; // 0 marks an empty Ref
    e.object = this;
    generation = e.generation;
}

Object::~Object() {
    EngineDetail::InvalidateSlot(this);
}

bool Object::IsPendingDestroy() const {
    return destroyRequested || tearingDown;
}

bool Component::IsPendingDestroy() const {
    // A component is also pending when its object or an ancestor of that object is, though its own
    // flags are still clear.
    return destroyRequested || tearingDown || EngineDetail::GameObjectPending(gameObject());
}

bool GameObject::IsPendingDestroy() const {
    return EngineDetail::GameObjectPending(this);
}

void Object::Destroy(Object* object) {
    if (!object) {
        Debug::LogWarning("Destroy: null object ignored");
        return;
    }
    if (dynamic_cast<Transform*>(object)) {
        Debug::LogError("Destroy: a Transform cannot be destroyed on its own; destroy its GameObject ('" +
                        static_cast<Component*>(object)->gameObject()->name + "')");
        return;
    }
    // Looks at the object's own flags only, so it is queued at most once by this path, but a child
    // of an object already pending is still queued itself.
    if (object->destroyRequested || object->tearingDown) return;
    object->destroyRequested = true;
    EngineDetail::QueueDestroy(object);
}

void Object::DestroyImmediate(Object* object) {
    if (!object) {
        Debug::LogWarning("DestroyImmediate: null object ignored");
        return;
    }
    if (dynamic_cast<Transform*>(object)) {
        Debug::LogError(
            "DestroyImmediate: a Transform cannot be destroyed on its own; destroy its GameObject ('" +
            static_cast<Component*>(object)->gameObject()->name + "')");
        return;
    }
    EngineDetail::DestroyNow(object);
}

void Object::DontDestroyOnLoad(GameObject* object) {
    if (!object) {
        Debug::LogWarning("DontDestroyOnLoad: null object ignored");
        return;
    }
    GameObject* root = object;
    while (root->parent())
        root = root->parent();
    if (root != object)
        Debug::LogWarning("DontDestroyOnLoad: '" + object->name + "' is not a root; its root '" + root->name +
                          "' is made persistent");
    Scene* from = root->scene();
    Scene& to = EngineDetail::PersistentScene();
    if (from == &to) return;
    auto& fromRoots = EngineAccess::Roots(*from);
    for (auto it = fromRoots.begin(); it != fromRoots.end(); ++it) {
        if (it->get() != root) continue;
        std::unique_ptr<GameObject> owned = std::move(*it);
        fromRoots.erase(it);
        EngineAccess::Roots(to).push_back(std::move(owned));
        EngineAccess::SetScene(root, &to);
        EngineDetail::HierarchyChanged();
        return;
    }
}

namespace EngineDetail {

void DeadHandle(const char* what) {
    Debug::LogError(what);
    throw std::logic_error(what);
}

Object* ResolveSlot(uint32_t slot, uint32_t generation) {
    auto& t = Table();
    if (slot >= t.entries.size()) return nullptr;
    const auto& e = t.entries[slot];
    return e.generation == generation ? e.object : nullptr;
}

void InvalidateSlot(Object* o) {
    auto& t = Table();
    auto& e = t.entries[o->slotIndex()];
    // Needed because the slot may be invalidated before the destructor runs and may even have a
    // new owner by then; without this test the destructor would clear that owner's entry or free
    // the slot twice.
    if (e.object != o) return; // already invalidated
    e.object = nullptr;
    if (++e.generation == 0) e.generation = 1;
    t.freeList.push_back(o->slotIndex());
}

bool GameObjectPending(const GameObject* g) {
    // Walks up to the root, so the cost grows with depth; a null object gives false.
    for (; g; g = g->parent())
        if (EngineAccess::Requested(g) || EngineAccess::TearingDown(g)) return true;
    return false;
}

} // namespace EngineDetail
