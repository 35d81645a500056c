#pragma once
// A node of the scene tree: a name, an active flag, a Transform and any number of components.
// Parents own their children, a scene owns its roots, an object owns its components.
#include "engine/Component.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Scene;
class Transform;

class GameObject final : public Object {
  public:
    // Creates an active object with a plain Transform. A null parent makes it a root of the active
    // scene. Components added later get their callbacks as the object's activity allows.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);
    // Same, with a Transform subclass (a UI rect) instead of the plain Transform.
    static GameObject* Create(std::string name, GameObject* parent, std::unique_ptr<Transform> transform);

    std::string name;

    // Activation runs Awake (first time) and OnEnable of the behaviours that become active, and
    // OnDisable of those that stop being active, in tree order (this object, then its children).
    // Deactivation also stops the routines of every behaviour below.
    void SetActive(bool active);
    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }

    Transform* transform() const { return transformComponent; }
    GameObject* parent() const { return parentObject; }
    // The scene the object's root belongs to.
    Scene* scene() const { return owningScene; }

    template <class T, class... Args> T* AddComponent(Args&&... args);

    // First component of type T (or derived), or nullptr.
    template <class T> T* GetComponent() const;
    template <class T> std::vector<T*> GetComponents() const;
    // Depth-first over this object and its descendants; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // The descendant at a "a/b/c" path of child names (inactive ones included), or nullptr.
    GameObject* Find(std::string_view path) const;

    // Also true while an ancestor is pending destruction.
    bool IsPendingDestroy() const override;

    int componentCount() const { return static_cast<int>(componentList.size()); }
    Component* GetComponentAt(int index) const;

    ~GameObject() override;

  private:
    friend class Transform;
    friend struct EngineAccess;
    GameObject(std::string name);

    Component* Attach(std::unique_ptr<Component> component);

    bool selfActive = true;
    bool hierarchyActive = false;
    Scene* owningScene = nullptr;
    GameObject* parentObject = nullptr;
    Transform* transformComponent = nullptr;
    std::vector<std::unique_ptr<GameObject>> childObjects; // sibling order
    std::vector<std::unique_ptr<Component>> componentList; // [0] is the transform
};

template <class T, class... Args> T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(!std::is_base_of_v<Transform, T>, "an object has exactly one Transform, given at Create");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component));
    return raw;
}

template <class T> T* GameObject::GetComponent() const {
    for (auto& c : componentList)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : componentList)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}

template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !hierarchyActive) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (auto& child : childObjects)
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T> std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !hierarchyActive) return out;
    for (T* t : GetComponents<T>())
        out.push_back(t);
    for (auto& child : childObjects)
        for (T* t : child->GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <class T> T* Component::GetComponent() const {
    return gameObject()->GetComponent<T>();
}
