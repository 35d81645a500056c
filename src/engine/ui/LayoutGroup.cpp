#include "engine/ui/LayoutGroup.h"

#include "engine/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInternal.h"

#include <algorithm>
#include <cmath>

namespace {

// Horizontal fraction (0 left .. 1 right) and vertical fraction (0 top .. 1 bottom) of an anchor.
float AlignFraction(TextAnchor a, int axis) {
    // Relies on the enum listing the nine anchors row by row from the upper left: value 5 gives 5
    // % 3 = 2, so 1.0 (right), and 5 / 3 = 1, so 0.5 (middle).
    int i = static_cast<int>(a);
    return axis == 0 ? (i % 3) * 0.5f : (i / 3) * 0.5f;
}

// Places a child with its top-left corner `pos` (from the parent's top-left, x right, y down) and,
// when `size` >= 0, that size along the axis.
void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) {
    // With both anchors on the parent's top-left corner, sizeDelta is the child's size and
    // anchoredPosition is the pivot's offset from that corner.
    child->SetAnchors({0, 1}, {0, 1});
    Vector2 sd = child->sizeDelta();
    if (size >= 0) {
        (axis == 0 ? sd.x : sd.y) = size;
        child->SetSizeDelta(sd);
    }
    Vector2 ap = child->anchoredPosition();
    Vector2 pivot = child->pivot();
    // Moves from the child's corner to its pivot. For pos 10, size 40 and pivot 0.5, x becomes 30
    // and y becomes -30, as rect y points up.
    if (axis == 0)
        ap.x = pos + sd.x * pivot.x;
    else
        ap.y = -(pos + sd.y * (1 - pivot.y));
    child->SetAnchoredPosition(ap);
}

// Returns -1 when there is no enabled LayoutElement, the same value as an unset one, so Arrange
// can apply its default to both.
float Flexible(RectTransform* r, int axis) {
    if (LayoutElement* e = UiLinks::ElementOf(r); e && e->enabled())
        return axis == 0 ? e->flexibleWidth() : e->flexibleHeight();
    return -1;
}

} // namespace

// Starts from the current size, replaces it with that of an active group or, failing that, an
// active Text, and finally lets a LayoutElement override each axis on its own. With only a
// preferred width of 80 set, the height still comes from the group or Text. A null rect gives
// zero.
Vector2 LayoutPreferredSize(RectTransform* rect) {
    if (!rect) return {};
    Vector2 size = rect->size();
    if (LayoutGroup* g = UiLinks::LayoutOf(rect); g && g->isActiveAndEnabled()) {
        size = g->PreferredSize();
    } else if (auto* t = dynamic_cast<Text*>(UiLinks::GraphicOf(rect)); t && t->isActiveAndEnabled()) {
        size = {t->preferredWidth(), t->preferredHeight()};
    }
    if (LayoutElement* e = UiLinks::ElementOf(rect); e && e->enabled()) {
        if (e->preferredWidth() >= 0) size.x = e->preferredWidth();
        if (e->preferredHeight() >= 0) size.y = e->preferredHeight();
    }
    return size;
}

namespace {

void FillLayoutChildren(const Transform* t, std::vector<RectTransform*>& out) {
    out.clear();
    int n = t->childCount();
    for (int i = 0; i < n; ++i) {
        Transform* c = t->GetChild(i);
        if (!c->gameObject()->activeSelf()) continue;
        RectTransform* r = RectTransform::AsRect(c);
        if (!r) continue;
        if (LayoutElement* e = UiLinks::ElementOf(r); e && e->enabled() && e->ignoreLayout()) continue;
        out.push_back(r);
    }
}

} // namespace

// Links the group to its rect for LayoutPreferredSize and adds it to the shared list of layout
// groups.
void LayoutGroup::Awake() {
    if (RectTransform* r = RectTransform::Of(gameObject())) UiLinks::LayoutOf(r) = this;
    UiDetail::LayoutGroups().emplace_back(this);
}

void LayoutGroup::OnEnable() {
    MarkLayoutDirty();
}

void LayoutGroup::OnDisable() {
    MarkLayoutDirty();
}

void LayoutGroup::OnDestroy() {
    if (RectTransform* r = RectTransform::Of(gameObject()); r && UiLinks::LayoutOf(r) == this)
        UiLinks::LayoutOf(r) = nullptr;
    MarkLayoutDirty();
}

void LayoutGroup::MarkLayoutDirty() {
    UiDetail::MarkLayoutDirty(transform());
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    FillLayoutChildren(transform(), out);
    return out;
}

std::vector<RectTransform*>& LayoutGroup::ChildrenBuffer() const {
    FillLayoutChildren(transform(), childBuffer);
    return childBuffer;
}

// Shares out the space left around the block by the alignment fraction. Width 200, padding 10 on
// both sides and a block of 100 leave 80; centred, the start is 10 + 40 = 50. A block larger than
// the space makes the remainder negative, so a centred one sticks out on both sides.
float LayoutGroup::AlignedStart(int axis, float blockSize) const {
    auto* r = RectTransform::Of(gameObject());
    Vector2 size = r ? r->size() : Vector2{};
    float available = axis == 0 ? size.x - paddingValue.horizontal() : size.y - paddingValue.vertical();
    float lead = axis == 0 ? paddingValue.left : paddingValue.top;
    return lead + (available - blockSize) * AlignFraction(alignment, axis);
}

Vector2 HorizontalOrVerticalLayoutGroup::PreferredSize() const {
    const std::vector<RectTransform*>& children = ChildrenBuffer();
    int along = isVertical ? 1 : 0;
    float sumAlong = 0, maxAcross = 0;
    for (RectTransform* c : children) {
        Vector2 s = LayoutPreferredSize(c);
        bool controlAlong = along == 0 ? controlWidth : controlHeight;
        bool controlAcross = along == 0 ? controlHeight : controlWidth;
        Vector2 cur = c->size();
        float a = controlAlong ? (along == 0 ? s.x : s.y) : (along == 0 ? cur.x : cur.y);
        float b = controlAcross ? (along == 0 ? s.y : s.x) : (along == 0 ? cur.y : cur.x);
        sumAlong += a;
        maxAcross = std::max(maxAcross, b);
    }
    if (children.size() > 1) sumAlong += spacingValue * static_cast<float>(children.size() - 1);
    RectOffset p = padding();
    if (isVertical) return {maxAcross + p.horizontal(), sumAlong + p.vertical()};
    return {sumAlong + p.horizontal(), maxAcross + p.vertical()};
}

void HorizontalOrVerticalLayoutGroup::Arrange() {
    std::vector<RectTransform*>& children = ChildrenBuffer();
    if (children.empty()) return;
    if (reverse) std::reverse(children.begin(), children.end());
    auto* self = RectTransform::Of(gameObject());
    if (!self) return;
    int along = isVertical ? 1 : 0, across = 1 - along;
    bool controlAlong = along == 0 ? controlWidth : controlHeight;
    bool controlAcross = across == 0 ? controlWidth : controlHeight;
    bool expandAlong = along == 0 ? expandWidth : expandHeight;
    bool expandAcross = across == 0 ? expandWidth : expandHeight;
    RectOffset p = padding();
    float availAlong = along == 0 ? self->size().x - p.horizontal() : self->size().y - p.vertical();
    float availAcross = across == 0 ? self->size().x - p.horizontal() : self->size().y - p.vertical();

    sizes.clear();
    flex.clear();
    float total = 0, flexTotal = 0;
    for (RectTransform* c : children) {
        Vector2 pref = controlAlong ? LayoutPreferredSize(c) : c->size();
        float s = along == 0 ? pref.x : pref.y;
        float f = Flexible(c, along);
        if (f < 0) f = expandAlong ? 1.f : 0.f;
        sizes.push_back(s);
        flex.push_back(f);
        total += s;
        flexTotal += f;
    }
    total += spacingValue * static_cast<float>(children.size() - 1);
    float extra = availAlong - total;
    if (controlAlong && extra > 0 && flexTotal > 0) {
        for (size_t i = 0; i < sizes.size(); ++i)
            sizes[i] += extra * flex[i] / flexTotal;
        total = availAlong;
    }
    float pos = (expandAlong && controlAlong) ? (along == 0 ? p.left : p.top) : AlignedStart(along, total);
    for (size_t i = 0; i < children.size(); ++i) {
        RectTransform* c = children[i];
        float acrossSize;
        if (controlAcross) {
            float pref = across == 0 ? LayoutPreferredSize(c).x : LayoutPreferredSize(c).y;
            acrossSize = expandAcross ? availAcross : std::min(pref, availAcross);
        } else {
            acrossSize = across == 0 ? c->size().x : c->size().y;
        }
        SetChildAlongAxis(c, along, pos, controlAlong ? sizes[i] : -1);
        SetChildAlongAxis(c, across, AlignedStart(across, acrossSize), controlAcross ? acrossSize : -1);
        pos += sizes[i] + spacingValue;
    }
}

// Works out columns and rows for n cells. The result is at least 1 for both, even for n = 0, so
// Arrange can divide by them.
void GridLayoutGroup::GridShape(int n, int& columns, int& rows) const {
    auto* self = RectTransform::Of(gameObject());
    Vector2 size = self ? self->size() : Vector2{};
    RectOffset p = padding();
    // n cells need only n - 1 gaps, so one spacing is added before dividing: width 320, cell 100
    // and spacing 10 give 330 / 110 = 3. The small 0.001 keeps rounding error from losing an exact
    // fit, and the lower bound on the divisor prevents division by zero.
    int fitX = std::max(1, static_cast<int>(std::floor((size.x - p.horizontal() + spacingValue.x + 0.001f) /
                                                       std::max(1e-3f, cell.x + spacingValue.x))));
    int fitY = std::max(1, static_cast<int>(std::floor((size.y - p.vertical() + spacingValue.y + 0.001f) /
                                                       std::max(1e-3f, cell.y + spacingValue.y))));
    int cx = fitX, cy = fitY;
    if (constraintKind == Constraint::FixedColumnCount) {
        cx = count;
        cy = std::max(1, (n + cx - 1) / cx);
    } else if (constraintKind == Constraint::FixedRowCount) {
        cy = count;
        cx = std::max(1, (n + cy - 1) / cy);
    }
    // Cells run along the start axis; the other axis gets as many lines as the cells need (a
    // flexible grid in a short rect grows past it, as a scroll content does).
    if (axis == Axis::Horizontal) {
        // No more columns than cells, so a short row is aligned by its real width. The row count
        // rounds up: 7 cells in 3 columns need (7 + 2) / 3 = 3 rows.
        columns = std::clamp(cx, 1, std::max(1, n));
        rows = std::max(1, (n + cx - 1) / cx);
    } else {
        rows = std::clamp(cy, 1, std::max(1, n));
        columns = std::max(1, (n + cy - 1) / cy);
    }
}

Vector2 GridLayoutGroup::PreferredSize() const {
    int n = static_cast<int>(ChildrenBuffer().size());
    int columns = 1, rows = 1;
    GridShape(n, columns, rows);
    if (n == 0) columns = rows = 0;
    RectOffset p = padding();
    float w = p.horizontal() + columns * cell.x + std::max(0, columns - 1) * spacingValue.x;
    float h = p.vertical() + rows * cell.y + std::max(0, rows - 1) * spacingValue.y;
    return {w, h};
}

void GridLayoutGroup::Arrange() {
    const std::vector<RectTransform*>& children = ChildrenBuffer();
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    int columns = 1, rows = 1;
    GridShape(n, columns, rows);
    float needW = columns * cell.x + (columns - 1) * spacingValue.x;
    float needH = rows * cell.y + (rows - 1) * spacingValue.y;
    float startX = AlignedStart(0, needW), startY = AlignedStart(1, needH);
    bool right = corner == Corner::UpperRight || corner == Corner::LowerRight;
    bool lower = corner == Corner::LowerLeft || corner == Corner::LowerRight;
    for (int i = 0; i < n; ++i) {
        int x, y;
        if (axis == Axis::Horizontal) {
            x = i % columns;
            y = i / columns;
        } else {
            x = i / rows;
            y = i % rows;
        }
        if (right) x = columns - 1 - x;
        if (lower) y = rows - 1 - y;
        SetChildAlongAxis(children[static_cast<size_t>(i)], 0, startX + (cell.x + spacingValue.x) * x,
                          cell.x);
        SetChildAlongAxis(children[static_cast<size_t>(i)], 1, startY + (cell.y + spacingValue.y) * y,
                          cell.y);
    }
}

void LayoutElement::Awake() {
    if (RectTransform* r = RectTransform::Of(gameObject())) UiLinks::ElementOf(r) = this;
    MarkLayoutDirty();
}

void LayoutElement::OnEnable() {
    MarkLayoutDirty();
}

void LayoutElement::OnDisable() {
    MarkLayoutDirty();
}

void LayoutElement::OnDestroy() {
    if (RectTransform* r = RectTransform::Of(gameObject()); r && UiLinks::ElementOf(r) == this)
        UiLinks::ElementOf(r) = nullptr;
    MarkLayoutDirty();
}

void LayoutElement::MarkLayoutDirty() {
    UiDetail::MarkLayoutDirty(transform());
}

// Links the fitter to its rect and adds it to the shared list of fitters.
void ContentSizeFitter::Awake() {
    if (RectTransform* r = RectTransform::Of(gameObject())) UiLinks::FitterOf(r) = this;
    UiDetail::Fitters().emplace_back(this);
}

void ContentSizeFitter::OnEnable() {
    MarkLayoutDirty();
}

void ContentSizeFitter::OnDisable() {
    MarkLayoutDirty();
}

void ContentSizeFitter::OnDestroy() {
    if (RectTransform* r = RectTransform::Of(gameObject()); r && UiLinks::FitterOf(r) == this)
        UiLinks::FitterOf(r) = nullptr;
    MarkLayoutDirty();
}

void ContentSizeFitter::MarkLayoutDirty() {
    UiDetail::MarkLayoutDirty(transform());
}

// Sets the size on the axes in PreferredSize mode and leaves the others. A rect without a group,
// Text or LayoutElement prefers its current size, so fitting does not change it.
void ContentSizeFitter::Fit() {
    RectTransform* r = RectTransform::Of(gameObject());
    if (!r) return;
    if (fitH == FitMode::PreferredSize)
        r->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, LayoutPreferredSize(r).x);
    // The height of wrapped text depends on the width just set.
    if (fitV == FitMode::PreferredSize)
        r->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, LayoutPreferredSize(r).y);
}
