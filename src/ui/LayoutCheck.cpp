#include "ui/LayoutCheck.h"

#include "engine/GameObject.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace LayoutCheck {

namespace {

// Graphics fainter than this are not seen; graphics at least this opaque hide what lies under them.
constexpr float INVISIBLE = 0.05f;
constexpr float OPAQUE = 0.5f;
// A cover fainter than this shows what it covers, dimmed (a dialog's backdrop).
constexpr float SEE_THROUGH = 0.9f;
// A graphic hides what it contains only when it is a panel or a backdrop (this share of the
// canvas at least), so a toast or a badge over a button is a collision, not a cover.
constexpr float COVER_SHARE = 0.12f;
// The share of an element a cover must hide for the element to count as covered.
constexpr float HIDDEN_SHARE = 0.8f;

float Overlap(float a0, float a1, float b0, float b1) {
    return std::min(a1, b1) - std::max(a0, b0);
}

bool Overlaps(const Rect& a, const Rect& b) {
    return Overlap(a.xMin(), a.xMax(), b.xMin(), b.xMax()) > TOLERANCE &&
           Overlap(a.yMin(), a.yMax(), b.yMin(), b.yMax()) > TOLERANCE;
}

bool Contains(const Rect& outer, const Rect& inner, float slack) {
    return inner.xMin() >= outer.xMin() - slack && inner.xMax() <= outer.xMax() + slack &&
           inner.yMin() >= outer.yMin() - slack && inner.yMax() <= outer.yMax() + slack;
}

bool Within(const std::string& path, const std::string& ancestor) {
    return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 &&
           path[ancestor.size()] == '/';
}

bool Matches(const Allowed& rule, const Element& a, const Element& b) {
    auto has = [](const Element& e, const std::string& part) {
        return e.path.find(part) != std::string::npos;
    };
    if (rule.b.empty()) return has(a, rule.a) || has(b, rule.a);
    return (has(a, rule.a) && has(b, rule.b)) || (has(a, rule.b) && has(b, rule.a));
}

std::string PathOf(const GameObject* g) {
    std::string path = g->name;
    for (const GameObject* p = g->parent(); p; p = p->parent())
        path = p->name + "/" + path;
    return path;
}

Rect Bounds(const Affine2D& m, const Rect& r) {
    Vector2 c[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
                    m.Apply({r.xMax(), r.yMax()}), m.Apply({r.xMax(), r.yMin()})};
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (auto& p : c) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.xMin(), b.xMin()), y0 = std::max(a.yMin(), b.yMin());
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

Rect Union(const Rect& a, const Rect& b) {
    float x0 = std::min(a.xMin(), b.xMin()), y0 = std::min(a.yMin(), b.yMin());
    float x1 = std::max(a.xMax(), b.xMax()), y1 = std::max(a.yMax(), b.yMax());
    return {x0, y0, x1 - x0, y1 - y0};
}

// A label's ink (where its lines are drawn, not the often wider box it is laid out in), its box,
// both in canvas units, and how the lines fail to fit the box (see Element::misfit).
struct LabelFit {
    Rect ink, box;
    std::string misfit;
};

// The block's extent without the leading above the first line and below the last: a line box is
// the font's line skip tall, of which the letters take about the font size.
Rect InkOfLines(const TextBlock& block, const Rect& lines) {
    if (block.lines.empty()) return lines;
    const float lineSkip = block.height - (block.lines.size() - 1) * block.lineHeight;
    const float leading = std::max(0.f, (lineSkip - block.pixelSize) / 2);
    return {lines.xMin(), lines.yMin() + leading, lines.width, std::max(0.f, lines.height - 2 * leading)};
}

LabelFit MeasureLabel(const Text* text, const UiSystem::LaidOut& item) {
    TextSettings settings = text->settings();
    TextBlock block = TextLayout::Layout(settings, 1);
    Rect r = text->rectTransform()->rect();
    Rect ink{r.xMin() + block.offsetX, r.yMax() - block.offsetY - block.height, block.width, block.height};
    LabelFit fit;
    fit.ink = Bounds(item.toCanvas, ink);
    if (item.clipped) fit.ink = Intersect(fit.ink, item.clip);
    fit.box = Bounds(item.toCanvas, r);
    if (block.droppedLines > 0)
        fit.misfit = "is cut (" + std::to_string(block.droppedLines) + " line" +
                     (block.droppedLines == 1 ? "" : "s") + " dropped below its box)";
    else if (block.wordBreaks > 0)
        fit.misfit = "breaks a word across lines";
    else if (!Contains(r, InkOfLines(block, ink), TOLERANCE))
        fit.misfit = "runs past its box";
    return fit;
}

// A control a player taps: a selectable, but not a slider (bars and gauges), nor a full-screen
// backdrop that closes its dialog on a tap.
bool IsButton(const GameObject* g) {
    const Selectable* sel = g->GetComponent<Selectable>();
    if (!sel || !sel->enabled() || dynamic_cast<const Slider*>(sel)) return false;
    const RectTransform* rt = RectTransform::Of(g);
    if (!rt) return false;
    const Vector2 size = rt->rect().size();
    return size.x * size.y < 0.5f * Canvas::REFERENCE_WIDTH * Canvas::REFERENCE_HEIGHT;
}

} // namespace

std::string Collision::Describe() const {
    auto rect = [](const Rect& r) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "[%.0f,%.0f %.0fx%.0f]", r.xMin(), r.yMin(), r.width, r.height);
        return std::string(buf);
    };
    if (what == "outside")
        return a->path + " " + rect(a->bounds) + " reaches past its button " + rect(b->bounds);
    if (what == "misfit") return a->path + " " + rect(a->bounds) + " " + a->misfit + " " + rect(a->box);
    if (what == "over")
        return a->path + " " + rect(a->bounds) + " is drawn over its button's text " + b->path + " " +
               rect(b->bounds);
    if (what == "off centre") {
        char off[32];
        std::snprintf(off, sizeof off, "%+.0f", a->bounds.center().x - b->bounds.center().x);
        return a->path + " " + rect(a->bounds) + " stands " + off + " across from the middle of its button " +
               rect(b->bounds);
    }
    if (what == "over tiles")
        return a->path + " " + rect(a->bounds) + " lies over the tappable tile " + b->path + " " +
               rect(b->bounds);
    return a->path + " " + rect(a->bounds) + " overlaps " + b->path + " " + rect(b->bounds);
}

bool Allows(const std::vector<Allowed>& allowed, const Element& a, const Element& b) {
    return std::any_of(allowed.begin(), allowed.end(), [&](const Allowed& r) { return Matches(r, a, b); });
}

std::vector<Collision> Find(const std::vector<Element>& elements, const std::vector<Allowed>& allowed) {
    std::vector<Collision> out;
    auto allowedPair = [&](const Element& a, const Element& b) {
        return std::any_of(allowed.begin(), allowed.end(),
                           [&](const Allowed& r) { return Matches(r, a, b); });
    };
    std::map<std::string, const Element*> buttons;
    for (const Element& e : elements)
        if (e.kind == Kind::Button && !e.covered) buttons.emplace(e.unit, &e);
    auto placed = [](const Element& e) { return e.kind == Kind::Bubble || e.kind == Kind::Tile; };
    // A bubble over a tile: the tile shows through the lesson's dim, so a tile counts covered or not.
    for (const Element& bubble : elements) {
        if (bubble.kind != Kind::Bubble || bubble.covered) continue;
        for (const Element& tile : elements)
            if (tile.kind == Kind::Tile && Overlaps(bubble.bounds, tile.bounds) && !allowedPair(bubble, tile))
                out.push_back({&bubble, &tile, "over tiles"});
    }
    // The one label of a button, centred by its template, stands in the button's middle unless a
    // picture of the button sits beside it (a glyph and its label share the width).
    for (const auto& [unit, button] : buttons) {
        const Element* label = nullptr;
        int labels = 0;
        bool beside = false;
        for (const Element& e : elements) {
            if (e.unit != unit || e.covered) continue;
            if (e.kind == Kind::Text) {
                label = &e;
                ++labels;
            }
        }
        if (labels != 1 || !label->centred) continue;
        for (const Element& e : elements)
            beside = beside || (e.unit == unit && e.kind == Kind::Picture && !e.covered &&
                                Overlap(e.bounds.yMin(), e.bounds.yMax(), label->bounds.yMin(),
                                        label->bounds.yMax()) > TOLERANCE);
        if (beside || std::fabs(label->bounds.center().x - button->bounds.center().x) <= OFF_CENTRE ||
            allowedPair(*label, *button))
            continue;
        out.push_back({label, button, "off centre"});
    }
    // A counter over one dimmed under a dialog's backdrop: the same counter seen twice.
    for (const Element& low : elements) {
        if (low.kind != Kind::Counter || !low.covered || !low.dimmed) continue;
        for (const Element& high : elements)
            if (high.kind == Kind::Counter && !high.covered && high.unit != low.unit &&
                Overlaps(low.bounds, high.bounds) && !allowedPair(low, high))
                out.push_back({&high, &low, "overlap"});
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        if (a.covered) continue;
        if (!a.misfit.empty()) out.push_back({&a, nullptr, "misfit"});
        if (placed(a)) continue;
        if (a.kind == Kind::Picture) {
            auto own = buttons.find(a.unit);
            if (own != buttons.end() && !Contains(own->second->bounds, a.bounds, TOLERANCE) &&
                !allowedPair(a, *own->second))
                out.push_back({&a, own->second, "outside"});
            // A picture drawn over a text of its own button (a padlock on the number).
            for (size_t j = 0; j < i; ++j) {
                const Element& t = elements[j];
                if (t.kind != Kind::Text || t.covered || t.unit != a.unit || a.unit.empty()) continue;
                if (Within(t.path, a.path) || !Overlaps(a.bounds, t.bounds) || allowedPair(a, t)) continue;
                out.push_back({&a, &t, "over"});
            }
            continue;
        }
        for (size_t j = i + 1; j < elements.size(); ++j) {
            const Element& b = elements[j];
            if (b.covered || b.kind == Kind::Picture || placed(b)) continue;
            if (!a.unit.empty() && a.unit == b.unit) continue;
            if (Within(a.path, b.path) || Within(b.path, a.path)) continue;
            if (!Overlaps(a.bounds, b.bounds) || allowedPair(a, b)) continue;
            out.push_back({&a, &b, "overlap"});
        }
    }
    return out;
}

void HideStackedCounters(std::vector<Element>& elements) {
    auto same = [](const Rect& a, const Rect& b) {
        return std::fabs(a.xMin() - b.xMin()) <= TOLERANCE && std::fabs(a.xMax() - b.xMax()) <= TOLERANCE &&
               std::fabs(a.yMin() - b.yMin()) <= TOLERANCE && std::fabs(a.yMax() - b.yMax()) <= TOLERANCE;
    };
    std::set<std::string> hidden;
    for (size_t i = 0; i < elements.size(); ++i) {
        const Element& a = elements[i];
        if (a.kind != Kind::Counter || (a.covered && !a.dimmed)) continue;
        for (size_t j = i + 1; j < elements.size(); ++j) {
            const Element& b = elements[j];
            if (b.kind == Kind::Counter && !b.covered && b.unit != a.unit && same(a.bounds, b.bounds)) {
                hidden.insert(a.unit);
                break;
            }
        }
    }
    for (Element& e : elements)
        if (!e.unit.empty() && hidden.count(e.unit)) {
            e.covered = true;
            e.dimmed = false;
        }
}

std::vector<Element> Collect(const Roles& roles) {
    const auto& isCounter = roles.isCounter;
    const std::vector<UiSystem::LaidOut> items = UiSystem::LaidOutGraphics();
    const float canvasArea = static_cast<float>(Canvas::REFERENCE_WIDTH) * Canvas::REFERENCE_HEIGHT;

    // The outermost button or counter above (or at) an object.
    auto unitOf = [&](const GameObject* g, Kind& kind) -> const GameObject* {
        const GameObject* unit = nullptr;
        for (const GameObject* p = g; p; p = p->parent()) {
            if (isCounter(p)) {
                unit = p;
                kind = Kind::Counter;
            } else if (IsButton(p)) {
                unit = p;
                kind = Kind::Button;
            }
        }
        return unit;
    };

    std::vector<Element> out;
    std::vector<size_t> drawIndex;         // of each element, into items
    std::vector<const GameObject*> owners; // of each element: its unit, else its own object
    std::map<const GameObject*, size_t> unitElement;
    std::set<const GameObject*> drawnParts; // buttons bounded by the union of their pictures
    std::map<const GameObject*, size_t> tileElement;
    for (size_t i = 0; i < items.size(); ++i) {
        const UiSystem::LaidOut& item = items[i];
        if (!item.drawn || item.alpha < INVISIBLE) continue;
        GameObject* g = item.graphic->gameObject();
        if (roles.isBubble && roles.isBubble(g)) {
            out.push_back({Kind::Bubble, PathOf(g), item.bounds, std::string(), false, true});
            drawIndex.push_back(i);
            owners.push_back(g);
        }
        const GameObject* tile = nullptr;
        for (const GameObject* p = g; p && !tile && roles.isTile; p = p->parent())
            if (roles.isTile(p)) tile = p;
        if (tile) {
            if (auto found = tileElement.find(tile); found != tileElement.end()) {
                out[found->second].bounds = Union(out[found->second].bounds, item.bounds);
            } else {
                tileElement.emplace(tile, out.size());
                out.push_back({Kind::Tile, PathOf(tile), item.bounds, std::string(), false, true});
                drawIndex.push_back(i);
                owners.push_back(tile);
            }
        }
        Kind unitKind = Kind::Text;
        const GameObject* unit = unitOf(g, unitKind);
        // Paths repeat (the cells of a list): the unit names its object too.
        const std::string unitPath =
            unit ? PathOf(unit) + "#" + std::to_string(unit->GetInstanceID()) : std::string();
        if (auto* text = dynamic_cast<Text*>(item.graphic)) {
            if (TextLayout::StripTags(text->text()).find_first_not_of(" \n") == std::string::npos) continue;
            const TextAnchor align = text->alignment();
            const bool centred = align == TextAnchor::UpperCenter || align == TextAnchor::MiddleCenter ||
                                 align == TextAnchor::LowerCenter;
            LabelFit fit = MeasureLabel(text, item);
            out.push_back(
                {Kind::Text, PathOf(g), fit.ink, unitPath, false, centred, fit.box, std::move(fit.misfit)});
            drawIndex.push_back(i);
            owners.push_back(unit ? unit : g);
        }
        if (!unit) continue;
        auto found = unitElement.find(unit);
        if (found == unitElement.end()) {
            // A button is its own graphic's rect; a counter, and a button whose own graphic is not
            // seen (a figure made of its pictures), the union of what it draws.
            if (unitKind == Kind::Button && g != unit) drawnParts.insert(unit);
            unitElement.emplace(unit, out.size());
            out.push_back({unitKind, PathOf(unit), item.bounds, unitPath, false, {}, {}});
            drawIndex.push_back(i);
            owners.push_back(unit);
        } else if (unitKind == Kind::Counter || drawnParts.count(unit)) {
            out[found->second].bounds = Union(out[found->second].bounds, item.bounds);
        } else if (unitKind == Kind::Button && g != unit && dynamic_cast<Image*>(item.graphic)) {
            out.push_back({Kind::Picture, PathOf(g), item.bounds, unitPath, false, {}, {}});
            drawIndex.push_back(i);
            owners.push_back(unit);
        }
    }
    // Covered: a panel or backdrop drawn later, outside the element's own unit, hides it (all but a
    // sliver at an edge, HIDDEN_SHARE of its area at least: a button under a drawer that only a few
    // pixels peek past is not beside the drawer's contents).
    for (size_t e = 0; e < out.size(); ++e) {
        Element& el = out[e];
        for (size_t i = drawIndex[e] + 1; i < items.size() && !el.covered; ++i) {
            const UiSystem::LaidOut& item = items[i];
            if (!item.drawn || item.alpha < OPAQUE || dynamic_cast<Text*>(item.graphic)) continue;
            if (item.bounds.width * item.bounds.height < COVER_SHARE * canvasArea) continue;
            if (item.graphic->transform()->IsChildOf(owners[e]->transform())) continue;
            const Rect hidden = Intersect(item.bounds, el.bounds);
            const float area = el.bounds.width * el.bounds.height;
            const bool under =
                Contains(item.bounds, el.bounds, 0) || (area > 0 && hidden.width > 0 && hidden.height > 0 &&
                                                        hidden.width * hidden.height >= HIDDEN_SHARE * area);
            if (!under) continue;
            // A dim over the whole canvas shows what lies under it; look on for a panel that hides it.
            if (item.alpha < SEE_THROUGH && item.bounds.width * item.bounds.height >= 0.5f * canvasArea) {
                el.dimmed = true;
                continue;
            }
            el.covered = true;
            el.dimmed = false;
        }
        if (el.dimmed) el.covered = true;
    }
    // What a mask cuts away entirely is not seen.
    std::vector<Element> seen;
    for (Element& el : out)
        if (el.bounds.width > 0 && el.bounds.height > 0) seen.push_back(std::move(el));
    HideStackedCounters(seen);
    return seen;
}

} // namespace LayoutCheck
