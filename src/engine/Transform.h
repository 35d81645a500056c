#pragma once
// Position, rotation and scale relative to the parent, and the place in the tree. Rotation is
// composed around the z axis only (a 2D game); the x and y Euler angles are kept but not composed.
// World values are computed from the parent chain on demand.
#include "engine/Component.h"
#include "engine/Math.h"

#include <string_view>

class Transform : public Component {
  public:
    Transform() = default;

    // A UI rect (RectTransform), known without a cast: the UI asks it of every object it walks.
    bool isRect() const { return rectKind; }

    Transform* parent() const;
    // A null parent makes the object a root of its current scene. With worldPositionStays the
    // world position, z rotation and scale are kept; otherwise the local values are. Parenting to
    // itself or to a descendant is refused (logged).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();

    int childCount() const;
    // nullptr (logged) when out of range.
    Transform* GetChild(int index) const;
    // Among the parent's children, or the scene's roots for a root.
    int GetSiblingIndex() const;
    // Clamped to the valid range.
    void SetSiblingIndex(int index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    // Descendant by "a/b/c" path of child names, inactive ones included; nullptr when missing.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

    Vector3 localPosition() const { return localPos; }
    void SetLocalPosition(Vector3 p);
    Vector3 localEulerAngles() const { return localEuler; }
    void SetLocalEulerAngles(Vector3 degrees);
    Vector3 localScale() const { return localScl; }
    void SetLocalScale(Vector3 s);

    Vector3 position() const;
    void SetPosition(Vector3 world);
    // World z rotation in degrees (x, y: the local values).
    Vector3 eulerAngles() const;
    void SetEulerAngles(Vector3 degrees);
    Vector3 lossyScale() const;

    Vector3 TransformPoint(Vector3 local) const;
    // A zero scale on the chain maps that axis to 0.
    Vector3 InverseTransformPoint(Vector3 world) const;

  protected:
    struct RectKind {};
    explicit Transform(RectKind) : rectKind(true) {}

    // Hooks for derived transforms (a UI rect recomputes its layout here).
    virtual void OnTransformParentChanged() {}
    virtual void OnTransformChildrenChanged() {}
    virtual void OnLocalTransformChanged() {}
    // The object's own active flag was switched (whatever its parents are).
    virtual void OnActiveSelfChanged() {}

  private:
    friend class GameObject;
    friend struct EngineAccess;
    Vector3 localPos;
    Vector3 localEuler;
    Vector3 localScl = Vector3::one();
    bool rectKind = false;
};
