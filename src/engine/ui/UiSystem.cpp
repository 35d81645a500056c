#include "engine/ui/UiSystem.h"

#include "engine/EngineInternal.h"
#include "engine/Scene.h"
#include "engine/render/Font.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiWalk.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

UiSystem::Stats stats;

// Some layout group or size fitter is marked; the pass has nothing to do until one is.
bool layoutPending = true;
// The script the texts were last laid out for: texts without a font of their own change with it.
FontScript layoutScript = FontScript::Latin;

// The drawing order of the sorting canvases, kept until a canvas or the tree order changes.
struct CanvasOrder {
    struct Entry {
        Canvas* canvas = nullptr;
        int layer = 0, order = 0, rank = 0; // rank: the canvas list's order, for equal paths
        std::vector<int> path;
    };
    std::vector<Entry> entries; // grown only, so the paths keep their storage
    std::vector<Canvas*> sorted;
    bool dirty = true;
    uint64_t hierarchy = 0;
};
CanvasOrder canvasOrder;

int Depth(const GameObject* g) {
    int d = 0;
    for (const GameObject* p = g->parent(); p; p = p->parent())
        ++d;
    return d;
}

// Scene rank, then sibling indices from the root: the hierarchy order of an object.
void HierarchyPath(GameObject* g, std::vector<int>& path) {
    path.clear();
    for (GameObject* o = g; o; o = o->parent())
        path.push_back(o->transform()->GetSiblingIndex());
    int rank = SceneManager::sceneCount();
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        if (SceneManager::GetSceneAt(i) == g->scene()) rank = i;
    path.push_back(rank);
    std::reverse(path.begin(), path.end());
}

} // namespace

void UiDetail::MarkLayoutDirty(Transform* at) {
    // A plain Transform ends the chain: layouts read rect children only, so nothing below it counts
    // for a layout above it.
    for (RectTransform* r = RectTransform::AsRect(at); r; r = RectTransform::AsRect(r->parent())) {
        if (UiLinks::LayoutOf(r)) {
            UiLinks::GroupDirty(r) = true;
            layoutPending = true;
        }
        if (UiLinks::FitterOf(r)) {
            UiLinks::FitterDirty(r) = true;
            layoutPending = true;
        }
    }
}

void UiDetail::MarkCanvasOrderDirty() {
    canvasOrder.dirty = true;
}

void UiDetail::DriveRootCanvas(Canvas* c) {
    RectTransform* rt = c->rectTransform();
    if (!rt) return;
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
    // With the anchors in one point the size delta is the size itself, whatever the parent
    // measures.
    rt->SetSizeDelta({Canvas::REFERENCE_WIDTH, Canvas::REFERENCE_HEIGHT});
    if (rt->localScale() != Vector3::one()) rt->SetLocalScale(Vector3::one());
    if (rt->eulerAngles().z != 0) rt->SetEulerAngles({0, 0, 0});
    Vector3 p = rt->position();
    Vector3 want{Canvas::REFERENCE_WIDTH / 2, Canvas::REFERENCE_HEIGHT / 2, p.z};
    if (std::abs(p.x - want.x) > 1e-3f || std::abs(p.y - want.y) > 1e-3f) rt->SetPosition(want);
}

namespace {

// The axis-aligned bounds, on the canvas, of a rect local to a transform: its least and greatest x
// and y.
struct Extent {
    float x0, y0, x1, y1;
};
template <class Affine> Extent CanvasBounds(const Rect& r, const Affine& toCanvas) {
    const Vector2 c[4] = {toCanvas.Apply({r.xMin(), r.yMin()}), toCanvas.Apply({r.xMin(), r.yMax()}),
                          toCanvas.Apply({r.xMax(), r.yMax()}), toCanvas.Apply({r.xMax(), r.yMin()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vector2& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1, y1};
}

struct Queued {
    int depth = 0, rank = 0; // rank: the registration order, which breaks depth ties
    MonoBehaviour* item = nullptr;
};

// The live, active components of `list` at or below `root` (all when null) into `out`, by depth
// (deepest first or outermost first), ties in registration order.
template <class T>
void LiveSorted(std::vector<Ref<T>>& list, RectTransform* root, bool deepestFirst, std::vector<Queued>& out) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    out.clear();
    int rank = 0;
    for (auto& r : list) {
        T* c = r.Get();
        ++rank;
        if (!c->isActiveAndEnabled()) continue;
        if (root && !c->transform()->IsChildOf(root)) continue;
        out.push_back({Depth(c->gameObject()), rank, c});
    }
    std::sort(out.begin(), out.end(), [deepestFirst](const Queued& a, const Queued& b) {
        if (a.depth != b.depth) return deepestFirst ? a.depth > b.depth : a.depth < b.depth;
        return a.rank < b.rank;
    });
}

// Fitters (deepest first), then groups (outermost first): those marked since they last ran, or
// every one at or below `root`. A mark is taken off before the component runs, so what its own
// changes mark (a fitted size, a child placed) runs again in the next pass, as far as it moves.
void RunLayout(RectTransform* root) {
    if (!root) {
        if (Font::Script() != layoutScript) {
            layoutScript = Font::Script();
            for (auto& g : UiDetail::LayoutGroups())
                if (g) UiDetail::MarkLayoutDirty(g->transform());
            for (auto& f : UiDetail::Fitters())
                if (f) UiDetail::MarkLayoutDirty(f->transform());
        }
        if (!layoutPending) return;
        layoutPending = false;
    }
    // A layout callback that lays out again (re-entry) gets buffers of its own.
    static std::vector<Queued> sharedBuffer;
    static bool inUse = false;
    std::vector<Queued> ownBuffer;
    std::vector<Queued>& queue = inUse ? ownBuffer : sharedBuffer;
    const bool shared = !inUse;
    inUse = true;

    LiveSorted(UiDetail::Fitters(), root, true, queue);
    for (const Queued& q : queue) {
        auto* f = static_cast<ContentSizeFitter*>(q.item);
        RectTransform* r = RectTransform::Of(f->gameObject());
        if (!r || (!root && !UiLinks::FitterDirty(r))) continue;
        UiLinks::FitterDirty(r) = false;
        f->Fit();
    }
    LiveSorted(UiDetail::LayoutGroups(), root, false, queue);
    for (const Queued& q : queue) {
        auto* g = static_cast<LayoutGroup*>(q.item);
        RectTransform* r = RectTransform::Of(g->gameObject());
        if (!r || (!root && !UiLinks::GroupDirty(r))) continue;
        UiLinks::GroupDirty(r) = false;
        g->Arrange();
    }
    stats.layoutGroups = static_cast<int>(queue.size());
    if (shared) inUse = false;
}

class DrawVisitor final : public UiWalk::Visitor {
  public:
    explicit DrawVisitor(DrawList& out) : list(out) {}
    void OnGraphic(Graphic* g, const UiWalk::State& s, bool drawOwn) override {
        if (!drawOwn) return;
        g->Draw(list, s.toCanvas, s.alpha, s.grey);
        ++drawn;
    }
    void PushClip(Rect r) override { list.PushClip(r); }
    void PopClip() override { list.PopClip(); }
    DrawList& list;
    int drawn = 0;
};

class HitVisitor final : public UiWalk::Visitor {
  public:
    explicit HitVisitor(Vector2 p) : point(p) {}
    // The drawOwn flag is ignored: a mask whose graphic is hidden can still be hit.
    void OnGraphic(Graphic* g, const UiWalk::State& s, bool) override {
        if (!g->raycastTarget() || !s.blocksRaycasts) return;
        if (s.clipped && !s.clip.Contains(point)) return;
        Vector2 local;
        if (!UiDetail::Invert(s.toCanvas, point, local) || !g->HitTestLocal(local)) return;
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.graphic = g;
        r.canvas = current;
        r.screenPosition = point;
        // Hits are gathered in paint order, back to front; RaycastAll turns them round.
        hits.push_back(r);
    }
    Vector2 point;
    Canvas* current = nullptr;
    std::vector<RaycastResult> hits;
};

class LaidOutVisitor final : public UiWalk::Visitor {
  public:
    void OnGraphic(Graphic* g, const UiWalk::State& s, bool drawOwn) override {
        RectTransform* rt = g->rectTransform();
        if (!rt) return;
        Rect r = rt->rect();
        auto [x0, y0, x1, y1] = CanvasBounds(r, s.toCanvas);
        if (s.clipped) {
            x0 = std::max(x0, s.clip.xMin());
            y0 = std::max(y0, s.clip.yMin());
            x1 = std::min(x1, s.clip.xMax());
            y1 = std::min(y1, s.clip.yMax());
        }
        out.push_back({g,
                       {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)},
                       s.toCanvas,
                       s.clipped,
                       s.clip,
                       g->color().a * s.alpha,
                       drawOwn,
                       s.blocksRaycasts});
    }
    std::vector<UiSystem::LaidOut> out;
};

} // namespace

namespace UiWalk {

namespace {
void EnterFromRoot(GameObject* g, State& s) {
    if (!g) return;
    EnterFromRoot(g->parent(), s);
    Enter(g, s);
}
} // namespace

State StateAbove(GameObject* g) {
    State s;
    EnterFromRoot(g->parent(), s);
    return s;
}

bool Enter(GameObject* g, State& s) {
    s.toCanvas = UiDetail::Compose(s.toCanvas, UiDetail::LocalAffine(g->transform()));
    RectTransform* rt = RectTransform::Of(g);
    if (!rt) return false;
    if (CanvasGroup* group = UiLinks::GroupOf(rt); group && group->enabled()) {
        if (group->ignoreParentGroups()) {
            s.alpha = group->alpha();
            s.blocksRaycasts = group->blocksRaycasts();
        } else {
            s.alpha *= group->alpha();
            s.blocksRaycasts = s.blocksRaycasts && group->blocksRaycasts();
        }
    }
    if (Selectable* sel = UiLinks::SelectableOf(rt);
        sel && sel->enabled() && sel->greyWhenDisabled() && !sel->interactable())
        s.grey = true;
    if (RectMask2D* mask = UiLinks::MaskOf(rt); mask && mask->enabled()) {
        Rect r = rt->rect();
        auto [x0, y0, x1, y1] = CanvasBounds(r, s.toCanvas);
        if (s.clipped) {
            float ix0 = std::max(x0, s.clip.xMin()), iy0 = std::max(y0, s.clip.yMin());
            float ix1 = std::min(x1, s.clip.xMax()), iy1 = std::min(y1, s.clip.yMax());
            s.clip = {ix0, iy0, std::max(0.f, ix1 - ix0), std::max(0.f, iy1 - iy0)};
        } else {
            s.clip = {x0, y0, x1 - x0, y1 - y0};
        }
        s.clipped = true;
        return true;
    }
    return false;
}

namespace {

// The state is passed by value, so what one child adds does not reach its siblings. unitRoot
// exempts the canvas being walked from the check that skips self-sorting canvases.
void Visit(GameObject* g, State s, Visitor& v, bool unitRoot) {
    if (!g->activeInHierarchy()) return;
    RectTransform* rt = RectTransform::Of(g);
    if (rt && !unitRoot) {
        Canvas* c = UiLinks::CanvasOf(rt);
        if (c && c->enabled() && c->overrideSorting()) return; // sorts on its own
    }
    State before = s;
    bool clips = Enter(g, s);
    if (rt) {
        if (Graphic* graphic = UiLinks::GraphicOf(rt); graphic && graphic->enabled()) {
            // The mask's own graphic is inside its rect already; it is not clipped by itself.
            State own = s;
            own.clip = before.clip;
            own.clipped = before.clipped;
            bool drawOwn = true;
            if (auto* m = dynamic_cast<Mask*>(UiLinks::MaskOf(rt));
                m && m->enabled() && !m->showMaskGraphic())
                drawOwn = false;
            v.OnGraphic(graphic, own, drawOwn);
        }
    }
    if (clips) v.PushClip(s.clip);
    for (auto& child : EngineAccess::Children(g))
        Visit(child.get(), s, v, false);
    if (clips) v.PopClip();
}

} // namespace

void WalkCanvas(Canvas* unit, Visitor& v) {
    GameObject* g = unit->gameObject();
    State s = StateAbove(g);
    // The masks above the canvas are outside this walk, so their combined clip is pushed here.
    if (s.clipped) v.PushClip(s.clip);
    Visit(g, s, v, true);
    if (s.clipped) v.PopClip();
}

} // namespace UiWalk

namespace UiDetail {

std::vector<Canvas*>& Canvases() {
    static std::vector<Canvas*> list;
    return list;
}
std::vector<Ref<LayoutGroup>>& LayoutGroups() {
    static std::vector<Ref<LayoutGroup>> list;
    return list;
}
std::vector<Ref<ContentSizeFitter>>& Fitters() {
    static std::vector<Ref<ContentSizeFitter>> list;
    return list;
}

Affine2D LocalAffine(const Transform* t) {
    Vector3 p = t->localPosition();
    Vector3 sc = t->localScale();
    float z = t->localEulerAngles().z;
    if (z == 0) return {{p.x, p.y}, {sc.x, 0}, {0, sc.y}};
    float r = z * 3.14159265358979323846f / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    // At 90 degrees with scale (2, 3) the axes become about (0, 2) and (-3, 0).
    return {{p.x, p.y}, {c * sc.x, s * sc.x}, {-s * sc.y, c * sc.y}};
}

Affine2D Compose(const Affine2D& m, const Affine2D& l) {
    // Only the origin takes the parent's translation; the axes are directions and get just
    // rotation and scale.
    return {m.Apply(l.origin),
            {m.axisX.x * l.axisX.x + m.axisY.x * l.axisX.y, m.axisX.y * l.axisX.x + m.axisY.y * l.axisX.y},
            {m.axisX.x * l.axisY.x + m.axisY.x * l.axisY.y, m.axisX.y * l.axisY.x + m.axisY.y * l.axisY.y}};
}

Affine2D WorldAffine(const Transform* t) {
    Affine2D local = LocalAffine(t);
    Transform* p = t->parent();
    return p ? Compose(WorldAffine(p), local) : local;
}

bool Invert(const Affine2D& m, Vector2 p, Vector2& local) {
    float det = m.axisX.x * m.axisY.y - m.axisY.x * m.axisX.y;
    if (std::abs(det) < 1e-12f) return false;
    Vector2 d = p - m.origin;
    // Cramer's rule: origin (10, 0), axes (2, 0) and (0, 4) and point (14, 8) give d = (4, 8), det
    // = 8 and local (2, 2).
    local = {(d.x * m.axisY.y - m.axisY.x * d.y) / det, (m.axisX.x * d.y - d.x * m.axisX.y) / det};
    return true;
}

std::vector<RaycastResult> RaycastAll(Vector2 point) {
    UiSystem::UpdateLayout();
    HitVisitor v(point);
    for (Canvas* c : UiSystem::SortingCanvasesInOrder()) {
        v.current = c;
        UiWalk::WalkCanvas(c, v);
    }
    // What is painted last lies on top, so the reversed list starts with the frontmost hit.
    std::reverse(v.hits.begin(), v.hits.end());
    return v.hits;
}

} // namespace UiDetail

namespace UiSystem {

const std::vector<Canvas*>& SortingCanvasesInOrder() {
    CanvasOrder& o = canvasOrder;
    if (!o.dirty && o.hierarchy == EngineDetail::HierarchyVersion()) return o.sorted;
    o.dirty = false;
    o.hierarchy = EngineDetail::HierarchyVersion();
    size_t n = 0;
    int rank = 0;
    for (Canvas* c : UiDetail::Canvases()) {
        ++rank;
        if (!c->isActiveAndEnabled() || c->sortingCanvas() != c) continue;
        if (n == o.entries.size()) o.entries.emplace_back();
        CanvasOrder::Entry& e = o.entries[n++];
        e.canvas = c;
        e.layer = c->sortingLayer();
        e.order = c->sortingOrder();
        e.rank = rank;
        e.path.clear();
    }
    // Hierarchy paths only matter for ties.
    if (n > 1)
        for (size_t i = 0; i < n; ++i)
            HierarchyPath(o.entries[i].canvas->gameObject(), o.entries[i].path);
    std::sort(o.entries.begin(), o.entries.begin() + static_cast<std::ptrdiff_t>(n),
              [](const CanvasOrder::Entry& a, const CanvasOrder::Entry& b) {
                  if (a.layer != b.layer) return a.layer < b.layer;
                  if (a.order != b.order) return a.order < b.order;
                  if (a.path != b.path) return a.path < b.path;
                  return a.rank < b.rank;
              });
    o.sorted.clear();
    for (size_t i = 0; i < n; ++i)
        o.sorted.push_back(o.entries[i].canvas);
    return o.sorted;
}

void UpdateLayout() {
    // By index: holding a rect at the screen can enable no canvas, but the list stays valid if it did.
    auto& canvases = UiDetail::Canvases();
    for (size_t i = 0; i < canvases.size(); ++i)
        if (Canvas* c = canvases[i]; c->isActiveAndEnabled() && c->isRootCanvas())
            UiDetail::DriveRootCanvas(c);
    RunLayout(nullptr);
}

void RebuildLayout(RectTransform* root) {
    // A null root would mean the whole UI to RunLayout.
    if (!root) return;
    RunLayout(root);
}

void CollectDrawItems(DrawList& out) {
    UpdateLayout();
    DrawVisitor v(out);
    const std::vector<Canvas*>& order = SortingCanvasesInOrder();
    for (Canvas* c : order)
        UiWalk::WalkCanvas(c, v);
    stats.canvases = static_cast<int>(order.size());
    stats.graphicsDrawn = v.drawn;
}

std::vector<LaidOut> LaidOutGraphics() {
    UpdateLayout();
    LaidOutVisitor v;
    for (Canvas* c : SortingCanvasesInOrder())
        UiWalk::WalkCanvas(c, v);
    return std::move(v.out);
}

const Stats& lastStats() {
    return stats;
}

} // namespace UiSystem

namespace UiDetail {

void ResetUi() {
    Canvases().clear();
    LayoutGroups().clear();
    Fitters().clear();
    ClearGreyCache();
    stats = {};
    layoutPending = true;
    layoutScript = Font::Script();
    canvasOrder = {};
}

} // namespace UiDetail
