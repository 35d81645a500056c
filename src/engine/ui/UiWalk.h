#pragma once
// The walk over a canvas that drawing and raycasting share: objects in drawing order (depth-first,
// sibling order), with what the objects above hand down. Internal to the UI.
#include "engine/render/DrawList.h"

#include <vector>

class Canvas;
class GameObject;
class Graphic;
struct RaycastResult;

namespace UiWalk {

struct State {
    Affine2D toCanvas;
    float alpha = 1;
    bool blocksRaycasts = true;
    bool grey = false;
    bool clipped = false;
    Rect clip; // canvas units, when clipped
};

class Visitor {
  public:
    virtual ~Visitor() = default;
    // `drawOwn` is false for a mask's hidden graphic (it still catches the pointer).
    virtual void OnGraphic(Graphic* g, const State& s, bool drawOwn) = 0;
    virtual void PushClip(Rect) {}
    virtual void PopClip() {}
};

// The state handed down to `g` by its ancestors.
State StateAbove(GameObject* g);
// Applies `g` (its transform, group, greying, mask) to the state; true when it starts a clip.
bool Enter(GameObject* g, State& s);
// Walks a sorting canvas's objects, skipping nested canvases that sort on their own.
void WalkCanvas(Canvas* unit, Visitor& v);

} // namespace UiWalk

namespace UiDetail {
// Every raycast target under the point, topmost first (layout brought up to date first).
std::vector<RaycastResult> RaycastAll(Vector2 canvasPoint);
} // namespace UiDetail
