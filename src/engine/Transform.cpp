#include "engine/Transform.h"

#include "engine/EngineInternal.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float DEG_TO_RAD = 3.14159265358979323846f / 180.0f;

// Positive degrees turn x towards y: (1, 0) by 90 becomes about (0, 1). z passes through.
Vector3 RotateZ(Vector3 v, float degrees) {
    if (degrees == 0) return v;
    float r = degrees * DEG_TO_RAD;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// A zero divisor gives 0 rather than infinity or NaN, which would spread to everything computed
// from the result.
float SafeDiv(float a, float b) {
    return b == 0 ? 0 : a / b;
}

// Returns the list that owns g, by reference. The choice follows g's current parent, so fetch it
// before changing that link.
std::vector<std::unique_ptr<GameObject>>& SiblingList(GameObject* g) {
    return g->parent() ? EngineAccess::Children(g->parent()) : EngineAccess::Roots(*g->scene());
}

uint64_t hierarchyVersion = 0;

} // namespace

uint64_t EngineDetail::HierarchyVersion() {
    return hierarchyVersion;
}
void EngineDetail::HierarchyChanged() {
    ++hierarchyVersion;
}

void EngineAccess::ActiveSelfChanged(Transform* t) {
    t->OnActiveSelfChanged();
}

void EngineAccess::ChildrenChanged(Transform* t) {
    t->OnTransformChildrenChanged();
}
void EngineAccess::ParentChanged(Transform* t) {
    t->OnTransformParentChanged();
}

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parent();
    return p ? p->transform() : nullptr;
}

Transform* Transform::root() {
    Transform* t = this;
    while (Transform* p = t->parent())
        t = p;
    return t;
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* g = gameObject();
    Transform* oldParent = parent();
    if (newParent == oldParent) return;
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("SetParent: '" + g->name +
                        "' cannot become a child of itself or of its descendant '" +
                        newParent->gameObject()->name + "'");
        return;
    }
    if (tearingDown || EngineAccess::TearingDown(g) ||
        (newParent && EngineAccess::TearingDown(newParent->gameObject()))) {
        Debug::LogWarning("SetParent: '" + g->name + "' is being destroyed; not moved");
        return;
    }
    Vector3 worldPos = position();
    Vector3 worldEuler = eulerAngles();
    Vector3 worldScale = lossyScale();

    auto& from = SiblingList(g);
    auto it = std::find_if(from.begin(), from.end(), [g](auto& p) { return p.get() == g; });
    std::unique_ptr<GameObject> owned = std::move(*it);
    from.erase(it);
    if (newParent) {
        GameObject* pg = newParent->gameObject();
        EngineAccess::Parent(g) = pg;
        EngineAccess::Children(pg).push_back(std::move(owned));
        EngineAccess::SetScene(g, pg->scene());
    } else {
        EngineAccess::Parent(g) = nullptr;
        EngineAccess::Roots(*g->scene()).push_back(std::move(owned));
    }

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetEulerAngles(worldEuler);
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        localScl = {SafeDiv(worldScale.x, ps.x), SafeDiv(worldScale.y, ps.y), SafeDiv(worldScale.z, ps.z)};
        OnLocalTransformChanged();
    }
    EngineDetail::HierarchyChanged();
    Ref<Transform> self(this);
    OnTransformParentChanged();
    if (oldParent) oldParent->OnTransformChildrenChanged();
    if (newParent) newParent->OnTransformChildrenChanged();
    if (self) EngineDetail::RefreshActivity(g);
}

int Transform::childCount() const {
    return static_cast<int>(EngineAccess::Children(gameObject()).size());
}

Transform* Transform::GetChild(int index) const {
    auto& children = EngineAccess::Children(gameObject());
    if (index < 0 || index >= static_cast<int>(children.size())) {
        Debug::LogError("GetChild: index " + std::to_string(index) + " out of range for '" +
                        gameObject()->name + "' with " + std::to_string(children.size()) + " children");
        return nullptr;
    }
    return children[static_cast<size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
    GameObject* g = gameObject();
    auto& list = SiblingList(g);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == g) return static_cast<int>(i);
    return -1;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* g = gameObject();
    auto& list = SiblingList(g);
    int current = GetSiblingIndex();
    int target = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (current < 0 || current == target) return;
    std::unique_ptr<GameObject> owned = std::move(list[static_cast<size_t>(current)]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + target, std::move(owned));
    EngineDetail::HierarchyChanged();
    if (Transform* p = parent()) p->OnTransformChildrenChanged();
}

void Transform::SetAsFirstSibling() {
    SetSiblingIndex(0);
}
void Transform::SetAsLastSibling() {
    SetSiblingIndex(static_cast<int>(SiblingList(gameObject()).size()) - 1);
}

// An empty path returns this transform. At each level the first child with a matching name is
// taken and there is no backtracking, so a later sibling with the same name is not searched.
Transform* Transform::Find(std::string_view path) const {
    const Transform* t = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue; // "a//b" and a trailing slash are tolerated
        const Transform* next = nullptr;
        for (auto& child : EngineAccess::Children(t->gameObject())) {
            if (child->name == part) {
                next = child->transform();
                break;
            }
        }
        if (!next) return nullptr;
        t = next;
    }
    return const_cast<Transform*>(t);
}

void Transform::SetLocalPosition(Vector3 p) {
    localPos = p;
    OnLocalTransformChanged();
}

void Transform::SetLocalEulerAngles(Vector3 degrees) {
    localEuler = degrees;
    OnLocalTransformChanged();
}

void Transform::SetLocalScale(Vector3 s) {
    localScl = s;
    OnLocalTransformChanged();
}

// Applies scale, rotation, then translation, and hands the result to the parent. With scale 2,
// rotation 90 and position (5, 0), the point (1, 0) becomes (2, 0), (0, 2), then (5, 2).
Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 q = RotateZ(Vector3::Scale(local, localScl), localEuler.z) + localPos;
    Transform* p = parent();
    return p ? p->TransformPoint(q) : q;
}

// Undoes TransformPoint in reverse, starting from the outermost ancestor: (5, 2) in that example
// goes back through (0, 2) and (2, 0) to (1, 0).
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Transform* p = parent();
    Vector3 q = (p ? p->InverseTransformPoint(world) : world) - localPos;
    q = RotateZ(q, -localEuler.z);
    return {SafeDiv(q.x, localScl.x), SafeDiv(q.y, localScl.y), SafeDiv(q.z, localScl.z)};
}

Vector3 Transform::position() const {
    Transform* p = parent();
    // localPos is already in the parent's space, so this object's own rotation and scale play no
    // part.
    return p ? p->TransformPoint(localPos) : localPos;
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = parent();
    localPos = p ? p->InverseTransformPoint(world) : world;
    OnLocalTransformChanged();
}

Vector3 Transform::eulerAngles() const {
    float z = 0;
    // The sum is not wrapped: 300 under a parent at 90 reads 390.
    for (const Transform* t = this; t; t = t->parent())
        z += t->localEuler.z;
    return {localEuler.x, localEuler.y, z};
}

void Transform::SetEulerAngles(Vector3 degrees) {
    Transform* p = parent();
    float parentZ = p ? p->eulerAngles().z : 0;
    // A world angle of 90 under a parent at 30 is stored as 60.
    localEuler = {degrees.x, degrees.y, degrees.z - parentZ};
    OnLocalTransformChanged();
}

// Multiplies the scales axis by axis and ignores rotation, so a parent turned by 90 still applies
// its x scale to the child's x.
Vector3 Transform::lossyScale() const {
    Vector3 s = localScl;
    for (const Transform* t = parent(); t; t = t->parent())
        s = Vector3::Scale(s, t->localScl);
    return s;
}
