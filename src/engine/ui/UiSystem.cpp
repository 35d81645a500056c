#include "engine/ui/UiSystem.h"

#include "engine/EngineInternal.h"
#include "engine/Scene.h"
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

int Depth(const GameObject* g) {
    int d = 0;
    for (const GameObject* p = g->parent(); p; p = p->parent())
        ++d;
    return d;
}

// Scene rank, then sibling indices from the root: the hierarchy order of an object.
std::vector<int> HierarchyPath(GameObject* g) {
    std::vector<int> path;
    for (GameObject* o = g; o; o = o->parent())
        path.push_back(o->transform()->GetSiblingIndex());
    int rank = SceneManager::sceneCount();
    for (int i = 0; i < SceneManager::sceneCount(); ++i)
        if (SceneManager::GetSceneAt(i) == g->scene()) rank = i;
    path.push_back(rank);
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

void UiDetail::DriveRootCanvas(Canvas* c) {
    RectTransform* rt = c->rectTransform();
    if (!rt) return;
    rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rt->SetPivot({0.5f, 0.5f});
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

template <class T>
std::vector<T*> LiveSorted(std::vector<Ref<T>>& list, RectTransform* root, bool deepestFirst) {
    std::erase_if(list, [](const Ref<T>& r) { return !r; });
    std::vector<std::pair<int, T*>> items;
    for (auto& r : list) {
        T* c = r.Get();
        if (!c->isActiveAndEnabled()) continue;
        if (root && !c->transform()->IsChildOf(root)) continue;
        items.push_back({Depth(c->gameObject()), c});
    }
    std::stable_sort(items.begin(), items.end(), [deepestFirst](auto& a, auto& b) {
        return deepestFirst ? a.first > b.first : a.first < b.first;
    });
    std::vector<T*> out;
    out.reserve(items.size());
    for (auto& [d, c] : items)
        out.push_back(c);
    return out;
}

void RunLayout(RectTransform* root) {
    for (ContentSizeFitter* f : LiveSorted(UiDetail::Fitters(), root, true))
        f->Fit();
    std::vector<LayoutGroup*> groups = LiveSorted(UiDetail::LayoutGroups(), root, false);
    for (LayoutGroup* g : groups)
        g->Arrange();
    stats.layoutGroups = static_cast<int>(groups.size());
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
                       drawOwn});
    }
    std::vector<UiSystem::LaidOut> out;
};

} // namespace

namespace UiWalk {

State StateAbove(GameObject* g) {
    std::vector<GameObject*> chain;
    for (GameObject* p = g->parent(); p; p = p->parent())
        chain.push_back(p);
    State s;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        Enter(*it, s);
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
    return {{p.x, p.y}, {c * sc.x, s * sc.x}, {-s * sc.y, c * sc.y}};
}

Affine2D Compose(const Affine2D& m, const Affine2D& l) {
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
    std::reverse(v.hits.begin(), v.hits.end());
    return v.hits;
}

} // namespace UiDetail

namespace UiSystem {

std::vector<Canvas*> SortingCanvasesInOrder() {
    struct Entry {
        Canvas* canvas;
        int layer, order;
        std::vector<int> path;
    };
    std::vector<Entry> entries;
    for (Canvas* c : UiDetail::Canvases()) {
        if (!c->isActiveAndEnabled() || c->sortingCanvas() != c) continue;
        entries.push_back({c, c->sortingLayer(), c->sortingOrder(), {}});
    }
    // Hierarchy paths only matter for ties; computing them for every canvas is cheap at UI sizes.
    if (entries.size() > 1)
        for (auto& e : entries)
            e.path = HierarchyPath(e.canvas->gameObject());
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.path < b.path;
    });
    std::vector<Canvas*> out;
    out.reserve(entries.size());
    for (auto& e : entries)
        out.push_back(e.canvas);
    return out;
}

void UpdateLayout() {
    for (Canvas* c : std::vector<Canvas*>(UiDetail::Canvases()))
        if (c->isActiveAndEnabled() && c->isRootCanvas()) UiDetail::DriveRootCanvas(c);
    RunLayout(nullptr);
}

void RebuildLayout(RectTransform* root) {
    if (!root) return;
    RunLayout(root);
}

void CollectDrawItems(DrawList& out) {
    UpdateLayout();
    DrawVisitor v(out);
    std::vector<Canvas*> order = SortingCanvasesInOrder();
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
}

} // namespace UiDetail
