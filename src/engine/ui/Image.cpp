#include "engine/ui/Image.h"

#include "engine/render/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct Uv {
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1; // v0 top, v1 bottom
};

Uv UvOf(const Sprite* s) {
    if (!s || !s->texture()) return {};
    return {s->u0(), s->v0(), s->u1(), s->v1()};
}

// A convex polygon in local coordinates, textured by mapping `frame` onto the sprite's uv rect.
void AddPolygon(DrawList& list, const Texture* tex, const Affine2D& m, Rect frame, Uv uv,
                const std::vector<Vector2>& points, Color color) {
    if (points.size() < 3 || frame.width == 0 || frame.height == 0) return;
    std::vector<DrawVertex> verts;
    verts.reserve(points.size());
    for (Vector2 p : points) {
        float fx = (p.x - frame.x) / frame.width, fy = (p.y - frame.y) / frame.height;
        verts.push_back({m.Apply(p), color, {uv.u0 + (uv.u1 - uv.u0) * fx, uv.v1 + (uv.v0 - uv.v1) * fy}});
    }
    std::vector<int> idx;
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        idx.push_back(0);
        idx.push_back(static_cast<int>(i));
        idx.push_back(static_cast<int>(i + 1));
    }
    list.AddTriangles(tex, verts, idx);
}

// Where a ray from the centre at `angle` (radians, in the rect's unit-square space) leaves the rect.
Vector2 EdgePoint(Rect r, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    float k = 1.0f / std::max(std::abs(c), std::abs(s));
    Vector2 unit{c * k, s * k}; // on the square [-1, 1]^2
    Vector2 mid = r.center();
    return {mid.x + unit.x * r.width / 2, mid.y + unit.y * r.height / 2};
}

} // namespace

void Image::SetSprite(const Sprite* sprite) {
    spriteOwner.reset();
    spritePtr = sprite;
}

void Image::SetSprite(std::shared_ptr<const Sprite> sprite) {
    spritePtr = sprite.get();
    spriteOwner = std::move(sprite);
}

void Image::SetFillAmount(float a) {
    amount = std::clamp(a, 0.f, 1.f);
}

void Image::SetNativeSize() {
    RectTransform* r = rectTransform();
    if (!r || !spritePtr) return;
    Vector2 s = spritePtr->size();
    // With stretched anchors the size is the parent's share plus sizeDelta; keep that meaning.
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, s.x);
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, s.y);
}

Rect Image::DrawRect() const {
    RectTransform* rt = rectTransform();
    Rect r = rt ? rt->rect() : Rect{};
    if (!keepAspect || !spritePtr || imageType == Type::Sliced) return r;
    Vector2 s = spritePtr->size();
    if (s.x <= 0 || s.y <= 0 || r.width <= 0 || r.height <= 0) return r;
    float spriteRatio = s.x / s.y, rectRatio = r.width / r.height;
    Vector2 pivot = rt->pivot();
    if (spriteRatio > rectRatio) {
        float h = r.width / spriteRatio;
        return {r.x, r.y + (r.height - h) * pivot.y, r.width, h};
    }
    float w = r.height * spriteRatio;
    return {r.x + (r.width - w) * pivot.x, r.y, w, r.height};
}

void Image::Populate(const GraphicDrawContext& ctx) {
    const Sprite* s = ctx.grey ? UiDetail::GreySprite(spritePtr) : spritePtr;
    Rect r = DrawRect();
    switch (imageType) {
    case Type::Simple:
        ctx.list.AddSprite(s, ctx.toCanvas, r, ctx.color);
        break;
    case Type::Sliced:
        ctx.list.AddSliced(s, ctx.toCanvas, r, ctx.color, centerFill);
        break;
    case Type::Filled:
        PopulateFilled(ctx, s, r);
        break;
    }
}

void Image::PopulateFilled(const GraphicDrawContext& ctx, const Sprite* s, Rect r) {
    if (amount <= 0) return;
    if (amount >= 1) {
        ctx.list.AddSprite(s, ctx.toCanvas, r, ctx.color);
        return;
    }
    const Texture* tex = s ? s->texture() : nullptr;
    Uv uv = UvOf(s);
    std::vector<Vector2> pts;
    if (method == FillMethod::Horizontal) {
        float w = r.width * amount;
        float x0 = origin == ORIGIN_RIGHT ? r.xMax() - w : r.xMin();
        pts = {{x0, r.yMin()}, {x0, r.yMax()}, {x0 + w, r.yMax()}, {x0 + w, r.yMin()}};
    } else if (method == FillMethod::Vertical) {
        float h = r.height * amount;
        float y0 = origin == ORIGIN_TOP ? r.yMax() - h : r.yMin();
        pts = {{r.xMin(), y0}, {r.xMin(), y0 + h}, {r.xMax(), y0 + h}, {r.xMax(), y0}};
    } else {
        // The sweep starts at the origin's edge midpoint and turns clockwise (or not) by amount * 360
        // degrees; the polygon is the centre, the start point, the corners passed, the end point.
        constexpr float PI = std::numbers::pi_v<float>;
        float start = origin == ORIGIN_360_RIGHT  ? 0
                      : origin == ORIGIN_360_TOP  ? PI / 2
                      : origin == ORIGIN_360_LEFT ? PI
                                                  : -PI / 2;
        float sweep = amount * 2 * PI * (clockwise ? -1.f : 1.f);
        float end = start + sweep;
        // A fan around the centre through the start point, the corners passed (at odd multiples of
        // 45 degrees in the unit-square space) and the end point; consecutive points are at most a
        // quarter turn apart, so every triangle is proper even past a half turn.
        pts.push_back(r.center());
        pts.push_back(EdgePoint(r, start));
        constexpr float STEP = PI / 2, EPS = 1e-5f;
        if (clockwise) {
            for (float c = std::ceil((start - PI / 4) / STEP - EPS) * STEP + PI / 4 - STEP; c > end + EPS;
                 c -= STEP)
                if (c < start - EPS) pts.push_back(EdgePoint(r, c));
        } else {
            for (float c = std::floor((start - PI / 4) / STEP + EPS) * STEP + PI / 4 + STEP; c < end - EPS;
                 c += STEP)
                if (c > start + EPS) pts.push_back(EdgePoint(r, c));
        }
        pts.push_back(EdgePoint(r, end));
    }
    AddPolygon(ctx.list, tex, ctx.toCanvas, r, uv, pts, ctx.color);
}

void RawImage::SetTexture(const Texture* texture) {
    textureOwner.reset();
    texturePtr = texture;
}

void RawImage::SetTexture(std::shared_ptr<const Texture> texture) {
    texturePtr = texture.get();
    textureOwner = std::move(texture);
}

void RawImage::SetNativeSize() {
    RectTransform* r = rectTransform();
    if (!r || !texturePtr) return;
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, texturePtr->width() * uv.width);
    r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, texturePtr->height() * uv.height);
}

void RawImage::Populate(const GraphicDrawContext& ctx) {
    RectTransform* rt = rectTransform();
    Rect r = rt->rect();
    const Texture* tex = ctx.grey ? UiDetail::GreyTexture(texturePtr) : texturePtr;
    const Affine2D& m = ctx.toCanvas;
    Vector2 corners[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
                          m.Apply({r.xMax(), r.yMax()}), m.Apply({r.xMax(), r.yMin()})};
    // AddQuad: corners bottom-left, top-left, top-right, bottom-right; v0 is the top.
    ctx.list.AddQuad(tex, corners, uv.x, uv.y, uv.x + uv.width, uv.y + uv.height, ctx.color);
}
