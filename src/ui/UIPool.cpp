/*
 * Lends out screen instances and takes them back, using one map from template to its list and
 * another from instance id to the list it came from. Spawn records and activates the instance
 * before notifying it; Despawn removes the record, notifies, then releases to the same list.
 */
#include "ui/UIPool.h"
#include "ui/UIButtonFeedback.h"

#include "engine/Debug.h"
#include "engine/template/Template.h"
#include "ui/UIBehaviour.h"

#include <exception>
#include <string>

namespace {
// Catches per call, so one failing hook neither stops the remaining behaviours nor aborts the
// spawn or despawn.
template <class F> void Guarded(GameObject* instance, const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogError(std::string(what) + " of '" + instance->name + "' failed: " + e.what());
    } catch (...) {
        Debug::LogError(std::string(what) + " of '" + instance->name + "' failed");
    }
}

// Gathered before any hook runs, so components added by a hook don't disturb the index loop.
std::vector<IUIPoolBehaviour*> PoolBehaviours(GameObject* instance) {
    std::vector<IUIPoolBehaviour*> out;
    for (int i = 0; i < instance->componentCount(); ++i)
        if (auto* b = dynamic_cast<IUIPoolBehaviour*>(instance->GetComponentAt(i))) out.push_back(b);
    return out;
}
} // namespace

GameObject* UIPool::Spawn(const std::shared_ptr<const Template>& templ) {
    return Spawn(templ, transform());
}

GameObject* UIPool::Spawn(const std::shared_ptr<const Template>& templ, Transform* parent) {
    if (!templ) {
        Debug::LogError("UIPool.Spawn: no template");
        return nullptr;
    }
    auto& list = _templateToList[templ.get()];
    // The list shares ownership of the template, which keeps the raw pointer used as the map key
    // valid as long as the entry exists.
    if (!list) list = std::make_unique<UIPoolObjList>(templ, transform());
    int stale = 0;
    GameObject* instance = list->pool.Get(parent, &stale);
    for (int i = 0; i < stale; ++i)
        Debug::LogError("生成物体:" + templ->name() +
                        "时出错，回收池中的一个实例为空，你是否手动的销毁了该物体");
    if (!instance) return nullptr;
    // Every button of a screen answers a press the same way unless its template says otherwise.
    UIButtonFeedback::AddDefaultsToAll(instance);
    // Drops records of instances destroyed without going through Despawn, which would otherwise
    // pile up.
    std::erase_if(_insToList, [](const auto& entry) { return !entry.second.instance; });
    _insToList[instance->GetInstanceID()] = Spawned{instance, list.get()};
    if (!instance->activeSelf()) instance->SetActive(true);
    for (IUIPoolBehaviour* b : PoolBehaviours(instance))
        Guarded(instance, "OnUISpawned", [b] { b->OnUISpawned(); });
    return instance;
}

void UIPool::Despawn(GameObject* instance, bool destroy) {
    if (!instance) return;
    auto it = _insToList.find(instance->GetInstanceID());
    // The id alone isn't enough: the record must still refer to this very object.
    if (it == _insToList.end() || it->second.instance.Get() != instance) return;
    UIPoolObjList* list = it->second.list;
    // Erased before the hooks, so a nested Despawn of the same instance from OnUIDespawn returns
    // early and it isn't released twice.
    _insToList.erase(it);
    for (IUIPoolBehaviour* b : PoolBehaviours(instance))
        Guarded(instance, "OnUIDespawn", [b] { b->OnUIDespawn(); });
    list->pool.Release(instance, destroy);
}

void UIPool::Clean(bool destroy) {
    for (auto& [templ, list] : _templateToList)
        list->pool.Clear(destroy);
    // Records hold raw pointers to the lists, so both maps are emptied together.
    _templateToList.clear();
    _insToList.clear();
}

bool UIPool::IsSpawned(const GameObject* instance) const {
    if (!instance) return false;
    auto it = _insToList.find(instance->GetInstanceID());
    return it != _insToList.end() && it->second.instance.Get() == instance;
}

const UIPoolObjList* UIPool::ListOf(const Template* templ) const {
    auto it = _templateToList.find(templ);
    return it == _templateToList.end() ? nullptr : it->second.get();
}
