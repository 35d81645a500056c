#pragma once
// A Transform with a rectangle laid out inside its parent's rectangle. Units are canvas units
// (reference pixels of the 1080 x 1920 portrait screen, y up).
//
// The rect's size is the parent's size times (anchorMax - anchorMin) plus sizeDelta; the pivot
// (0..1 inside the rect) sits at the anchor point (the anchors' box at the pivot's fraction) plus
// anchoredPosition. Layout is eager: every setter, a parent resize and a re-parent bring the local
// position (and the children that depend on this rect) up to date at once, so position() is always
// right. Moving the Transform (SetLocalPosition, SetPosition, a tween) moves anchoredPosition with
// it. Under a parent that has no rect, the parent's rect counts as a zero-size rect at its origin.
// SetParent(p, false) keeps the layout values (anchors, anchoredPosition, sizeDelta);
// SetParent(p, true) keeps the world position. Every change that a layout group or size fitter
// reads marks them for the next layout pass (UiDetail::MarkLayoutDirty).
#include "engine/Transform.h"

#include <string>

class Canvas;
class CanvasGroup;
class GameObject;
class Graphic;
class ContentSizeFitter;
class LayoutElement;
class LayoutGroup;
class RectMask2D;
class Selectable;

class RectTransform : public Transform {
  public:
    enum class Axis { Horizontal, Vertical };

    RectTransform() : Transform(RectKind{}) {}

    // A GameObject with a RectTransform (centre anchors, 100 x 100), laid out in its parent.
    static GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // The object's RectTransform, or nullptr when it has a plain Transform.
    static RectTransform* Of(const GameObject* object);
    // The transform as a RectTransform, or nullptr (for a plain one or null).
    static RectTransform* AsRect(Transform* t) {
        return t && t->isRect() ? static_cast<RectTransform*>(t) : nullptr;
    }

    Vector2 anchorMin() const { return ancMin; }
    Vector2 anchorMax() const { return ancMax; }
    Vector2 pivot() const { return pivotValue; }
    Vector2 anchoredPosition() const { return anchoredPos; }
    Vector2 sizeDelta() const { return sizeDeltaValue; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    void SetAnchors(Vector2 min, Vector2 max);
    // Keeps anchoredPosition, so the rect moves around the new pivot.
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);

    // Lower-left and upper-right corners relative to the anchor box corners.
    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // In local space: (x, y) = -pivot * size.
    Rect rect() const;
    Vector2 size() const { return rectSize; }
    // Changes sizeDelta so the rect gets `size` along the axis with the current anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors over the whole parent, zero offsets.
    void Stretch();

    // Bottom-left, top-left, top-right, bottom-right.
    void GetLocalCorners(Vector3 (&corners)[4]) const;
    void GetWorldCorners(Vector3 (&corners)[4]) const;
    // Bounds of the world corners.
    Rect worldRect() const;
    // The world point at the rect's centre: where a tap on this rect lands.
    Vector2 worldCenter() const;
    bool ContainsWorldPoint(Vector2 worldPoint) const;

  protected:
    void OnTransformParentChanged() override;
    void OnTransformChildrenChanged() override;
    void OnLocalTransformChanged() override;
    void OnActiveSelfChanged() override;

  private:
    friend struct UiLinks;
    // Recomputes size and local position from the layout values and the parent's rect; the
    // children follow when the size changed (or `force`).
    void Apply(bool force = false);
    Rect ParentRect() const;
    void AnchoredFromLocal();

    Vector2 ancMin{0.5f, 0.5f};
    Vector2 ancMax{0.5f, 0.5f};
    Vector2 pivotValue{0.5f, 0.5f};
    Vector2 anchoredPos;
    Vector2 sizeDeltaValue{100, 100};
    Vector2 rectSize{100, 100};
    bool applying = false;
    bool laidOut = false;
    bool groupDirty = true;
    bool fitterDirty = true;

    // UI components on this object, set by them so walks need no component search.
    Canvas* canvasLink = nullptr;
    CanvasGroup* groupLink = nullptr;
    Graphic* graphicLink = nullptr;
    RectMask2D* maskLink = nullptr;
    Selectable* selectableLink = nullptr;
    LayoutGroup* layoutLink = nullptr;
    LayoutElement* elementLink = nullptr;
    ContentSizeFitter* fitterLink = nullptr;
};
