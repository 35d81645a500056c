#pragma once
// The UI's frame work: layout before drawing and raycasting, and the draw items of every canvas.
// The renderer calls CollectDrawItems once per frame it draws; Input's frame hook runs the layout
// before it dispatches pointer events.
#include "engine/Math.h"
#include "engine/render/DrawList.h"

#include <vector>

class Canvas;
class DrawList;
class Graphic;
class RectTransform;

namespace UiSystem {

// Root canvases held at the reference screen, size fitters (deepest first), then layout groups
// (outermost first), over every active canvas.
void UpdateLayout();
// The same for the layout components at or below `root` only (the content of a list just filled).
void RebuildLayout(RectTransform* root);
// UpdateLayout, then the draw items of every active canvas in drawing order (appended to `out`).
void CollectDrawItems(DrawList& out);
// Active, enabled canvases that sort on their own (roots and overrideSorting ones), in drawing
// order. Kept between calls and computed again only after a canvas or the tree order changed; the
// list is valid until the next call.
const std::vector<Canvas*>& SortingCanvasesInOrder();

// A graphic as the last layout placed it: its rect's bounds in canvas units (cut by the masks above
// it), the alpha it is drawn with (its colour's times the groups' above), and whether it draws at
// all (a mask's hidden graphic does not). For checks over whole screens (overlap, occlusion).
struct LaidOut {
    Graphic* graphic = nullptr;
    Rect bounds;
    Affine2D toCanvas; // the graphic's local rect coordinates to canvas units
    bool clipped = false;
    Rect clip; // canvas units, when clipped
    float alpha = 1;
    bool drawn = true;
    // No canvas group above lets taps through it (a raycast target here can take a tap).
    bool blocksRaycasts = true;
};
// UpdateLayout, then every graphic of every active canvas, in drawing order.
std::vector<LaidOut> LaidOutGraphics();

struct Stats {
    int canvases = 0;
    int graphicsDrawn = 0;
    int layoutGroups = 0;
};
// Of the last CollectDrawItems / UpdateLayout.
const Stats& lastStats();

} // namespace UiSystem
