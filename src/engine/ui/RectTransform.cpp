#include "engine/ui/RectTransform.h"

#include "engine/GameObject.h"
#include "engine/ui/UiInternal.h"

#include <algorithm>
#include <memory>

namespace {

Vector2 Lerp(Vector2 a, Vector2 b, Vector2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

// The point of the parent's rect the pivot is placed relative to.
Vector2 AnchorReference(Rect parent, Vector2 ancMin, Vector2 ancMax, Vector2 pivot) {
    // With a parent at x -200 and 400 wide, anchors 0 to 1 and pivot 0.25, the fraction is 0.25
    // and the point is x = -100.
    Vector2 anchor = Lerp(ancMin, ancMax, pivot);
    return {parent.x + parent.width * anchor.x, parent.y + parent.height * anchor.y};
}

} // namespace

GameObject* RectTransform::CreateObject(std::string name, GameObject* parent) {
    GameObject* g = GameObject::Create(std::move(name), parent, std::make_unique<RectTransform>());
    // Laid out here as well so that an object without a parent also gets its position and counts
    // as laid out.
    static_cast<RectTransform*>(g->transform())->Apply(true);
    return g;
}

RectTransform* RectTransform::Of(const GameObject* object) {
    return object ? AsRect(object->transform()) : nullptr;
}

Rect RectTransform::ParentRect() const {
    if (auto* p = AsRect(parent())) return p->rect();
    return {};
}

Rect RectTransform::rect() const {
    return {-pivotValue.x * rectSize.x, -pivotValue.y * rectSize.y, rectSize.x, rectSize.y};
}

void RectTransform::Apply(bool force) {
    Rect before = rect();
    Rect pr = ParentRect();
    rectSize = {pr.width * (ancMax.x - ancMin.x) + sizeDeltaValue.x,
                pr.height * (ancMax.y - ancMin.y) + sizeDeltaValue.y};
    Vector2 lp = AnchorReference(pr, ancMin, ancMax, pivotValue) + anchoredPos;
    Vector3 cur = localPosition();
    if (cur.x != lp.x || cur.y != lp.y) {
        applying = true;
        SetLocalPosition({lp.x, lp.y, cur.z});
        applying = false;
    }
    laidOut = true;
    UiDetail::MarkLayoutDirty(this);
    if (!force && before == rect()) return;
    int n = childCount();
    for (int i = 0; i < n; ++i)
        if (auto* c = AsRect(GetChild(i))) c->Apply();
}

// The inverse of the position step in Apply: what remains after taking the anchor point off the
// local position is anchoredPos.
void RectTransform::AnchoredFromLocal() {
    Vector3 lp = localPosition();
    anchoredPos = Vector2(lp.x, lp.y) - AnchorReference(ParentRect(), ancMin, ancMax, pivotValue);
}

void RectTransform::OnLocalTransformChanged() {
    if (applying) return;
    const Vector2 before = anchoredPos;
    AnchoredFromLocal();
    // A turn or a scale moves nothing a layout reads.
    if (anchoredPos != before) UiDetail::MarkLayoutDirty(this);
}

void RectTransform::OnActiveSelfChanged() {
    UiDetail::MarkLayoutDirty(this);
}

void RectTransform::OnTransformParentChanged() {
    Apply(true);
}

void RectTransform::OnTransformChildrenChanged() {
    UiDetail::MarkLayoutDirty(this);
    // A child created under this rect (always appended) gets its first layout here.
    int n = childCount();
    if (n == 0) return;
    if (auto* c = AsRect(GetChild(n - 1)); c && !c->laidOut) c->Apply(true);
}

void RectTransform::SetAnchorMin(Vector2 v) {
    SetAnchors(v, ancMax);
}
void RectTransform::SetAnchorMax(Vector2 v) {
    SetAnchors(ancMin, v);
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    if (min == ancMin && max == ancMax) return;
    ancMin = min;
    ancMax = max;
    Apply();
}
void RectTransform::SetPivot(Vector2 v) {
    if (v == pivotValue) return;
    pivotValue = v;
    Apply();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    // An equal value may be skipped only after a first layout; before that, Apply still has to
    // place the rect.
    if (v == anchoredPos && laidOut) return;
    anchoredPos = v;
    Apply();
}
void RectTransform::SetSizeDelta(Vector2 v) {
    if (v == sizeDeltaValue && laidOut) return;
    sizeDeltaValue = v;
    Apply();
}

// With anchoredPosition 10, sizeDelta 100 and pivot 0.5 on an axis, offsetMin is -40 and offsetMax
// is 60.
Vector2 RectTransform::offsetMin() const {
    return anchoredPos - Vector2(sizeDeltaValue.x * pivotValue.x, sizeDeltaValue.y * pivotValue.y);
}
Vector2 RectTransform::offsetMax() const {
    return anchoredPos +
           Vector2(sizeDeltaValue.x * (1 - pivotValue.x), sizeDeltaValue.y * (1 - pivotValue.y));
}
void RectTransform::SetOffsetMin(Vector2 v) {
    // Moves one corner and leaves offsetMax alone. Raising offsetMin from -40 to -20 in the
    // example above makes sizeDelta 80 and anchoredPos 20, and offsetMax is still 20 + 40 = 60.
    Vector2 delta = v - offsetMin();
    sizeDeltaValue -= delta;
    anchoredPos += Vector2(delta.x * (1 - pivotValue.x), delta.y * (1 - pivotValue.y));
    Apply();
}
void RectTransform::SetOffsetMax(Vector2 v) {
    // The mirror case: the growth is shared out by the pivot so that offsetMin keeps its value.
    Vector2 delta = v - offsetMax();
    sizeDeltaValue += delta;
    anchoredPos += Vector2(delta.x * pivotValue.x, delta.y * pivotValue.y);
    Apply();
}

// In a parent 400 wide with anchors 0 to 1, a size of 300 is stored as sizeDelta -100. The size is
// not locked: with spread anchors it changes again when the parent resizes.
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    Rect pr = ParentRect();
    Vector2 d = sizeDeltaValue;
    if (axis == Axis::Horizontal)
        d.x = size - pr.width * (ancMax.x - ancMin.x);
    else
        d.y = size - pr.height * (ancMax.y - ancMin.y);
    SetSizeDelta(d);
}

void RectTransform::Stretch() {
    ancMin = {0, 0};
    ancMax = {1, 1};
    anchoredPos = {0, 0};
    sizeDeltaValue = {0, 0};
    Apply();
}

void RectTransform::GetLocalCorners(Vector3 (&corners)[4]) const {
    Rect r = rect();
    corners[0] = {r.xMin(), r.yMin(), 0};
    corners[1] = {r.xMin(), r.yMax(), 0};
    corners[2] = {r.xMax(), r.yMax(), 0};
    corners[3] = {r.xMax(), r.yMin(), 0};
}

void RectTransform::GetWorldCorners(Vector3 (&corners)[4]) const {
    Affine2D m = UiDetail::WorldAffine(this);
    Vector3 local[4];
    GetLocalCorners(local);
    for (int i = 0; i < 4; ++i) {
        Vector2 p = m.Apply({local[i].x, local[i].y});
        corners[i] = {p.x, p.y, 0};
    }
}

// For a rotated rect this is larger than the rect itself: a 100 x 100 square turned by 45 degrees
// gives about 141 x 141.
Rect RectTransform::worldRect() const {
    Vector3 c[4];
    GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vector2 RectTransform::worldCenter() const {
    return UiDetail::WorldAffine(this).Apply(rect().center());
}

// Tests in local space, so a rotated rect is hit by its true shape and not by its worldRect
// bounds. A transform that cannot be inverted contains no point.
bool RectTransform::ContainsWorldPoint(Vector2 worldPoint) const {
    Vector2 local;
    if (!UiDetail::Invert(UiDetail::WorldAffine(this), worldPoint, local)) return false;
    return rect().Contains(local);
}
