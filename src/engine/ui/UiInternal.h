#pragma once
// Glue between the UI's source files. Not for game code.
#include "engine/render/DrawList.h"
#include "engine/ui/RectTransform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Canvas;
class ContentSizeFitter;
class LayoutGroup;
class Sprite;
class Texture;

// The one place that reaches into RectTransform's private links.
struct UiLinks {
    static Canvas*& CanvasOf(RectTransform* r) { return r->canvasLink; }
    static CanvasGroup*& GroupOf(RectTransform* r) { return r->groupLink; }
    static Graphic*& GraphicOf(RectTransform* r) { return r->graphicLink; }
    static RectMask2D*& MaskOf(RectTransform* r) { return r->maskLink; }
    static Selectable*& SelectableOf(RectTransform* r) { return r->selectableLink; }
    static LayoutGroup*& LayoutOf(RectTransform* r) { return r->layoutLink; }
    static LayoutElement*& ElementOf(RectTransform* r) { return r->elementLink; }
    static ContentSizeFitter*& FitterOf(RectTransform* r) { return r->fitterLink; }
    // The layout group / size fitter on the rect must run in the next layout pass.
    static bool& GroupDirty(RectTransform* r) { return r->groupDirty; }
    static bool& FitterDirty(RectTransform* r) { return r->fitterDirty; }
};

namespace UiDetail {

// Enabled canvases on active objects, in the order they became so.
std::vector<Canvas*>& Canvases();
std::vector<Ref<LayoutGroup>>& LayoutGroups();
std::vector<Ref<ContentSizeFitter>>& Fitters();

// Holds a root canvas's rect at the reference screen.
void DriveRootCanvas(Canvas* c);

// Something an arrangement reads changed at `at` (its rect, children, active flag, text, layout
// properties): the layout groups and size fitters on it and on every rect above it run in the next
// layout pass. Between changes the pass leaves the layout alone.
void MarkLayoutDirty(Transform* at);
// A canvas's sorting inputs changed (enabled, sorting layer or order, override flag): the drawing
// order of the canvases is computed again when next asked for. Tree order changes are seen through
// the engine's hierarchy version.
void MarkCanvasOrderDirty();

// Local and world (canvas) affine maps of a transform.
Affine2D LocalAffine(const Transform* t);
Affine2D Compose(const Affine2D& parent, const Affine2D& local);
Affine2D WorldAffine(const Transform* t);
// Inverse map; false when degenerate.
bool Invert(const Affine2D& m, Vector2 canvasPoint, Vector2& local);

// Greyscale copies for the greyed look, cached per source texture (and its pixel version).
const Sprite* GreySprite(const Sprite* sprite);
const Texture* GreyTexture(const Texture* texture);
void ClearGreyCache();

// The layout has been updated in the current frame (pointer dispatch runs it once per frame).
void EnsureLayoutThisFrame();
void ResetUi();

// UTF-8 helpers.
std::u32string DecodeUtf8(std::string_view s);
std::string EncodeUtf8(std::u32string_view s);
void AppendUtf8(std::string& out, char32_t c);

} // namespace UiDetail
