/*
 * Moves a content rect inside a viewport by changing the content's anchoredPosition, driven by
 * drags, the wheel, inertia, edge springs and timed scrolls. Both rects are measured in the
 * viewport's local space, and CalculateOffset turns them into the correction that brings the
 * content back to its edges. Drag events place the content directly, while LateUpdate advances
 * timed scrolls, springs and coasting and samples the drag speed used after release. StartSmooth
 * is the shared entry for item and page scrolls, and playerDriven must be set before calling it,
 * since it decides whether a page change is reported. Notify reports a new normalized position
 * once.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiInternal.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Positions and deltas are taken in the viewport's local space and applied to the content's
// anchoredPosition unchanged: the content is a child of the viewport (or of a rect with the same
// orientation and scale), as every list is built.

namespace {

// Maps the distance pulled past an edge to the smaller distance shown, which grows ever more
// slowly and stays below viewSize. Pulling 100 past the edge of a 1000 view shows 1000 * (1 - 1 /
// 1.055), about 52. The sign follows the input.
float RubberDelta(float overStretching, float viewSize) {
    if (viewSize <= 0) return 0;
    float a = std::abs(overStretching);
    return (1 - 1 / (a * 0.55f / viewSize + 1)) * viewSize * (overStretching < 0 ? -1.f : 1.f);
}

// Critically damped spring towards `target`: the position after `dt`, with `velocity` updated.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * dt;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // True when the step reached or crossed the target from the side it started on; it then lands
    // exactly on the target with no speed left, so the spring does not swing past.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = dt > 0 ? (out - target) / dt : 0;
    }
    return out;
}

float Get(Vector2 v, int axis) {
    return axis == 0 ? v.x : v.y;
}
float& At(Vector2& v, int axis) {
    return axis == 0 ? v.x : v.y;
}

// Takes the rect's world corners back through the inverse of `toView` and returns their
// axis-aligned bounds. If the transform cannot be inverted, the result is an empty rect.
Rect BoundsIn(const Affine2D& toView, const RectTransform* r) {
    Vector3 corners[4];
    r->GetWorldCorners(corners);
    // Starting from inverted extremes lets the first corner set all four limits.
    float x0 = std::numeric_limits<float>::max(), y0 = x0, x1 = -x0, y1 = -x0;
    for (auto& c : corners) {
        Vector2 p;
        if (!UiDetail::Invert(toView, {c.x, c.y}, p)) return {};
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

float EaseOutQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}

} // namespace

// Measurements go through here, so a ScrollRect without a viewport scrolls inside its own rect.
RectTransform* ScrollRect::ViewRect() const {
    if (RectTransform* v = viewportRef.Get()) return v;
    return RectTransform::Of(gameObject());
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* v = ViewRect();
    if (!v) return {};
    Rect r = v->rect();
    return {{r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* c = contentRef.Get();
    RectTransform* v = ViewRect();
    if (!c || !v) return {};
    Rect r = BoundsIn(UiDetail::WorldAffine(v), c);
    Bounds b{{r.xMin(), r.yMin()}, {r.xMax(), r.yMax()}};
    // Content smaller than the view counts as view-sized, placed by its pivot (a short list keeps
    // to its top when its pivot is at the top).
    Bounds view = ViewBounds();
    Vector2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis) {
        float size = Get(b.max, axis) - Get(b.min, axis);
        float vsize = Get(view.max, axis) - Get(view.min, axis);
        // A view from -200 to 200 with content from 100 to 200 and pivot y 1 has an excess of 300,
        // all added below: the bounds become -200 to 200 and there is nothing to scroll. With
        // pivot 0.5, 150 would go on each side.
        if (size < vsize) {
            float excess = vsize - size;
            At(b.min, axis) -= excess * Get(pivot, axis);
            At(b.max, axis) += excess * (1 - Get(pivot, axis));
        }
    }
    return b;
}

// Returns the correction to add after the content has moved by `delta`; zero means no edge has
// come inside the view. With the view at -200 to 200 and content at -600 to 200, a delta of -50
// opens a gap of 50 at the top, so offset.y is 50. The 0.001 margin keeps rounding noise from
// waking the spring.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
    Vector2 offset;
    if (movement == MovementType::Unrestricted) return offset;
    Bounds c = ContentBounds(), v = ViewBounds();
    if (horizontalFlag) {
        float minOffset = v.min.x - (c.min.x + delta.x);
        float maxOffset = v.max.x - (c.max.x + delta.x);
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (verticalFlag) {
        float minOffset = v.min.y - (c.min.y + delta.y);
        float maxOffset = v.max.y - (c.max.y + delta.y);
        // The top edge is looked at first here, as the left edge is for the horizontal axis.
        // ContentBounds is at least view-sized, so apart from rounding only one side can show a
        // gap.
        if (maxOffset > 0.001f)
            offset.y = maxOffset;
        else if (minOffset < -0.001f)
            offset.y = minOffset;
    }
    return offset;
}

// The single place where scrolling writes the content's position. An axis that is switched off
// keeps its current value whatever the caller computed, and an unchanged position skips the layout
// call.
void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
    RectTransform* c = contentRef.Get();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    if (!horizontalFlag) p.x = cur.x;
    if (!verticalFlag) p.y = cur.y;
    if (p != cur) c->SetAnchoredPosition(p);
}

Vector2 ScrollRect::PointerInView(Vector2 canvasPoint) const {
    Vector2 local;
    if (RectTransform* v = ViewRect()) UiDetail::Invert(UiDetail::WorldAffine(v), canvasPoint, local);
    return local;
}

void ScrollRect::StopMovement() {
    velocityValue = {0, 0};
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds c = ContentBounds(), v = ViewBounds();
    Vector2 out;
    for (int axis = 0; axis < 2; ++axis) {
        // The length of content that does not fit in the view. A view from -200 to 200 and content
        // from -600 to 200 hide 400, and (-200 + 600) / 400 = 1 means the top is showing.
        float hidden = (Get(c.max, axis) - Get(c.min, axis)) - (Get(v.max, axis) - Get(v.min, axis));
        // With nothing to scroll, dividing by `hidden` would be meaningless, so the result is just
        // 1 or 0, depending on whether the content's lower edge lies below the view's.
        if (hidden <= 0.001f)
            At(out, axis) = Get(v.min, axis) > Get(c.min, axis) ? 1.f : 0.f;
        else
            At(out, axis) = (Get(v.min, axis) - Get(c.min, axis)) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vector2 p) {
    RectTransform* content = contentRef.Get();
    if (!content) return;
    Bounds c = ContentBounds(), v = ViewBounds();
    Vector2 pos = content->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        float hidden = (Get(c.max, axis) - Get(c.min, axis)) - (Get(v.max, axis) - Get(v.min, axis));
        // The lower content edge that gives the wanted position: for p = 1 with 400 hidden and the
        // view starting at -200, it is -600. The content then moves by the difference from its
        // present edge. Input outside 0..1 is clamped.
        float wantMin = Get(v.min, axis) - std::clamp(Get(p, axis), 0.f, 1.f) * std::max(0.f, hidden);
        At(pos, axis) += wantMin - Get(c.min, axis);
    }
    SetContentAnchoredPosition(pos);
    Notify();
}

void ScrollRect::SetHorizontalNormalizedPosition(float v) {
    // The other axis is passed its current value, because SetNormalizedPosition writes both.
    SetNormalizedPosition({v, normalizedPosition().y});
}
void ScrollRect::SetVerticalNormalizedPosition(float v) {
    SetNormalizedPosition({normalizedPosition().x, v});
}

// Needs a content and a view, and an up-to-date layout, since the item's corners are measured
// where they are now. The result is an anchoredPosition for the content, not a distance.
Vector2 ScrollRect::TargetForItem(RectTransform* item, Align align) const {
    RectTransform* content = contentRef.Get();
    RectTransform* view = ViewRect();
    Rect it = BoundsIn(UiDetail::WorldAffine(view), item);
    Bounds v = ViewBounds();
    Vector2 d;
    if (horizontalFlag) {
        d.x = align == Align::Start    ? v.min.x - it.xMin()
              : align == Align::Center ? (v.min.x + v.max.x) / 2 - it.center().x
                                       : v.max.x - it.xMax();
    }
    if (verticalFlag) {
        d.y = align == Align::Start    ? v.max.y - it.yMax()
              : align == Align::Center ? (v.min.y + v.max.y) / 2 - it.center().y
                                       : v.min.y - it.yMin();
    }
    // Near the end of a list the item cannot reach the asked edge, so the move is shortened to the
    // content's range. Unrestricted movement gets no such correction.
    d += CalculateOffset(d);
    return content->anchoredPosition() + d;
}

void ScrollRect::ScrollToItem(RectTransform* item, float duration, Align align) {
    RectTransform* content = contentRef.Get();
    if (!content || !item || !item->IsChildOf(content) || item == content) {
        Debug::LogError("ScrollRect '" + gameObject()->name +
                        "': ScrollToItem needs an item inside the content");
        return;
    }
    // The target is computed from current corners, so sizes and positions still waiting for a
    // layout pass must be settled first.
    UiSystem::RebuildLayout(content);
    // Cleared so that pages passed on the way are recorded without onPageChanged.
    playerDriven = false;
    StartSmooth(TargetForItem(item, align), duration, false, -1);
}

void ScrollRect::ScrollToIndex(int index, float duration, Align align) {
    RectTransform* content = contentRef.Get();
    if (!content) {
        Debug::LogError("ScrollRect '" + gameObject()->name + "': ScrollToIndex without a content");
        return;
    }
    int seen = 0;
    for (int i = 0; i < content->childCount(); ++i) {
        Transform* c = content->GetChild(i);
        if (!c->gameObject()->activeSelf()) continue;
        // Inactive children use up no index: with the first child inactive, index 0 is the second
        // one. A negative index matches nothing and ends in the error below.
        if (seen++ == index) {
            if (auto* r = dynamic_cast<RectTransform*>(c)) ScrollToItem(r, duration, align);
            return;
        }
    }
    Debug::LogError("ScrollRect '" + gameObject()->name + "': ScrollToIndex " + std::to_string(index) +
                    " out of range for " + std::to_string(seen) + " items");
}

int ScrollRect::pageCount() const {
    RectTransform* content = contentRef.Get();
    if (!content) return 0;
    int n = 0;
    for (int i = 0; i < content->childCount(); ++i)
        if (content->GetChild(i)->gameObject()->activeSelf()) ++n;
    return n;
}

Vector2 ScrollRect::PageCenterInView(int page) const {
    RectTransform* content = contentRef.Get();
    int seen = 0;
    for (int i = 0; i < content->childCount(); ++i) {
        Transform* c = content->GetChild(i);
        if (!c->gameObject()->activeSelf()) continue;
        if (seen++ != page) continue;
        if (auto* r = dynamic_cast<RectTransform*>(c))
            return BoundsIn(UiDetail::WorldAffine(ViewRect()), r).center();
    }
    return {};
}

// Compares distances only along the enabled axes and returns -1 when there are no pages. A later
// page must be closer by more than 0.001, so on a tie the earlier page wins and rounding cannot
// make the result flicker.
int ScrollRect::NearestPage() const {
    int n = pageCount();
    if (n == 0) return -1;
    Bounds v = ViewBounds();
    Vector2 center = (v.min + v.max) * 0.5f;
    int best = 0;
    float bestDist = std::numeric_limits<float>::max();
    for (int i = 0; i < n; ++i) {
        Vector2 c = PageCenterInView(i);
        float d =
            (horizontalFlag ? std::abs(c.x - center.x) : 0) + (verticalFlag ? std::abs(c.y - center.y) : 0);
        if (d < bestDist - 1e-3f) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

int ScrollRect::currentPage() const {
    return contentRef ? NearestPage() : -1;
}

Vector2 ScrollRect::TargetForPage(int page) const {
    Bounds v = ViewBounds();
    Vector2 center = (v.min + v.max) * 0.5f;
    Vector2 c = PageCenterInView(page);
    Vector2 d{horizontalFlag ? center.x - c.x : 0, verticalFlag ? center.y - c.y : 0};
    // A first or last page narrower than the view may not be able to reach the centre; the content
    // then stops at its edge.
    d += CalculateOffset(d);
    return contentRef->anchoredPosition() + d;
}

void ScrollRect::ScrollToPage(int page, float duration) {
    int n = pageCount();
    // Also covers a missing content, for which pageCount is 0, so the uses of contentRef below
    // have an object.
    if (n == 0) return;
    UiSystem::RebuildLayout(contentRef.Get());
    page = std::clamp(page, 0, n - 1);
    playerDriven = false;
    StartSmooth(TargetForPage(page), duration, true, page);
}

void ScrollRect::StartSmooth(Vector2 target, float duration, bool pageSnap, int page) {
    velocityValue = {0, 0};
    smoothIsPage = pageSnap;
    smoothPage = page;
    // Written as a negation so that a NaN duration also takes the immediate path.
    if (!(duration > 0)) {
        smoothActive = false;
        // The content is moved before any event runs, so handlers see the final position.
        SetContentAnchoredPosition(target);
        if (pageSnap) {
            // Compared before lastPage is overwritten; afterwards the change could no longer be
            // detected.
            if (playerDriven && page != lastPage) onPageChanged.Invoke(page);
            lastPage = page;
            playerDriven = false;
            onSnapEnded.Invoke(page);
        }
        Notify();
        return;
    }
    RectTransform* content = contentRef.Get();
    smoothFrom = content->anchoredPosition();
    smoothTo = target;
    smoothElapsed = 0;
    smoothDuration = duration;
    smoothActive = true;
}

// Compares with the last reported value, so it can be called after each possible move and handlers
// hear only of real changes. LateUpdate calls it too, which also reports moves made from outside
// and changes of the content's size.
void ScrollRect::Notify() {
    Vector2 p = normalizedPosition();
    if (p == lastNotified) return;
    lastNotified = p;
    onValueChanged.Invoke(p);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    // A touch stops a coasting list; a page settle runs on unless the touch turns into a drag.
    velocityValue = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!contentRef || !isActiveAndEnabled()) return;
    UiSystem::RebuildLayout(contentRef.Get());
    // A drag takes over from a timed scroll, which would otherwise pull against the pointer after
    // release.
    smoothActive = false;
    dragging = true;
    // OnDrag works from these two starting points and not from the previous event, so rounding
    // does not build up and the content stays under the finger.
    pointerStart = PointerInView(e.position);
    contentStart = contentRef->anchoredPosition();
    dragStartPage = snapFlag ? NearestPage() : -1;
    // Fills in the page on the very first drag, so that merely starting it is not reported as a
    // page change.
    if (lastPage < 0) lastPage = dragStartPage;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging || !contentRef) return;
    Vector2 pointerDelta = PointerInView(e.position) - pointerStart;
    Vector2 position = contentStart + pointerDelta;
    // CalculateOffset measures from where the content is now, so it is given the step from there
    // and not the distance since the drag began.
    Vector2 offset = CalculateOffset(position - contentRef->anchoredPosition());
    position += offset;
    if (movement == MovementType::Elastic) {
        Bounds v = ViewBounds();
        // Adding the offset put the content exactly on its edge; this lets it out again by the
        // damped distance. An offset of -100 in a 1000 view leaves it about 52 past the edge.
        // Clamped movement skips this and stays on the edge.
        if (offset.x != 0) position.x -= RubberDelta(offset.x, v.max.x - v.min.x);
        if (offset.y != 0) position.y -= RubberDelta(offset.y, v.max.y - v.min.y);
    }
    SetContentAnchoredPosition(position);
    if (snapFlag) {
        int p = NearestPage();
        if (p != lastPage) {
            lastPage = p;
            onPageChanged.Invoke(p);
        }
    }
    Notify();
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    if (!dragging) return;
    dragging = false;
    if (!snapFlag || !contentRef || pageCount() == 0) return;
    int n = pageCount();
    int target = NearestPage();
    // Read before StartSmooth, which sets the velocity to zero.
    float v = horizontalFlag ? velocityValue.x : velocityValue.y;
    // A flick counts only while the starting page is still the nearest. Once the drag itself has
    // crossed to another page, settling there is enough, and a further step would skip a page.
    // Starting on page 2 with a speed of -600 and a limit of 400, the target is page 3.
    if (std::abs(v) > flickSpeed && target == dragStartPage) {
        // Content moving left (or up, for a vertical list) brings the next page in.
        int step = horizontalFlag ? (v < 0 ? 1 : -1) : (v > 0 ? 1 : -1);
        target = std::clamp(dragStartPage + step, 0, n - 1);
    }
    // Set before StartSmooth, whose immediate path already reads it.
    playerDriven = true;
    StartSmooth(TargetForPage(target), snapSeconds, true, target);
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!contentRef || !isActiveAndEnabled()) return;
    Vector2 d = e.scrollDelta;
    // A list with one scrolling axis also accepts a wheel that moves mainly along the other one:
    // (3, 1) on a vertical list becomes (0, 3).
    if (verticalFlag && !horizontalFlag && std::abs(d.x) > std::abs(d.y)) d = {0, d.x};
    if (horizontalFlag && !verticalFlag && std::abs(d.y) > std::abs(d.x)) d = {d.y, 0};
    if (snapFlag) {
        // Only the sign matters when snapping: a wheel event moves one page however large its
        // delta is.
        float along = horizontalFlag ? d.x : d.y;
        if (along == 0) return;
        int page = currentPage() + (along > 0 ? -1 : 1);
        UiSystem::RebuildLayout(contentRef.Get());
        page = std::clamp(page, 0, std::max(0, pageCount() - 1));
        playerDriven = true;
        StartSmooth(TargetForPage(page), snapSeconds, true, page);
        return;
    }
    // Wheel up shows what is above: the content moves down (and left for a horizontal wheel).
    Vector2 position = contentRef->anchoredPosition() + Vector2{-d.x * sensitivity, -d.y * sensitivity};
    // Only Clamped stops at the edge here. Elastic may run past it, and the spring in LateUpdate
    // brings it back.
    if (movement == MovementType::Clamped)
        position += CalculateOffset(position - contentRef->anchoredPosition());
    velocityValue = {0, 0};
    smoothActive = false;
    SetContentAnchoredPosition(position);
    Notify();
}

void ScrollRect::OnDisable() {
    // Finishes a timed scroll in one jump, so the content is not left halfway between two items or
    // pages.
    if (smoothActive) SetContentAnchoredPosition(smoothTo);
    smoothActive = false;
    dragging = false;
    velocityValue = {0, 0};
    playerDriven = false;
}

// Runs one of two movers per frame, either the timed scroll or spring and inertia; both pause
// during a drag. Velocity sampling, page tracking and Notify come afterwards because they need the
// frame's final position.
void ScrollRect::LateUpdate() {
    RectTransform* content = contentRef.Get();
    if (!content) return;
    float dt = Time::unscaledDeltaTime();
    if (smoothActive && !dragging) {
        smoothElapsed += dt;
        float t = smoothDuration > 0 ? std::min(1.f, smoothElapsed / smoothDuration) : 1.f;
        // Halfway through the time, t = 0.5 eases to 0.75, so the scroll starts fast and slows
        // towards its target.
        SetContentAnchoredPosition(Vector2::LerpUnclamped(smoothFrom, smoothTo, EaseOutQuad(t)));
        if (t >= 1) {
            // Cleared before the events, so that a new scroll started by a handler is not switched
            // off again.
            smoothActive = false;
            if (smoothIsPage) {
                // Copied because a handler of onPageChanged may start another scroll and overwrite
                // smoothPage.
                int page = smoothPage;
                if (playerDriven && page != lastPage) onPageChanged.Invoke(page);
                lastPage = page;
                playerDriven = false;
                onSnapEnded.Invoke(page);
            }
        }
    } else if (!dragging && dt > 0) {
        // A zero delta asks how far the content is past its edge right now.
        Vector2 offset = CalculateOffset({0, 0});
        if (offset != Vector2{0, 0} || velocityValue != Vector2{0, 0}) {
            Vector2 pos = content->anchoredPosition();
            for (int axis = 0; axis < 2; ++axis) {
                // Each axis picks its own mover: past an edge the spring wins over inertia, while
                // the other axis may go on coasting.
                if (movement == MovementType::Elastic && Get(offset, axis) != 0) {
                    float speed = Get(velocityValue, axis);
                    At(pos, axis) = SmoothDamp(Get(pos, axis), Get(pos, axis) + Get(offset, axis), speed,
                                               elasticityValue, dt);
                    if (std::abs(speed) < 1) speed = 0;
                    At(velocityValue, axis) = speed;
                } else if (inertiaFlag) {
                    // The power of dt makes the slowdown independent of the frame rate: with a
                    // rate of 0.135, a speed of 1000 is 135 after one second whether that took 30
                    // frames or 60. Speeds below 1 are cut to zero so that the list comes to rest.
                    float v = Get(velocityValue, axis) * std::pow(deceleration, dt);
                    if (std::abs(v) < 1) v = 0;
                    At(velocityValue, axis) = v;
                    At(pos, axis) += v * dt;
                } else {
                    At(velocityValue, axis) = 0;
                }
            }
            if (movement == MovementType::Clamped) pos += CalculateOffset(pos - content->anchoredPosition());
            SetContentAnchoredPosition(pos);
        }
    }
    if (dragging && inertiaFlag && dt > 0) {
        Vector2 newVelocity = (content->anchoredPosition() - prevPosition) / dt;
        // Blends in the newest speed by dt * 10, about a sixth at 60 frames per second, which
        // evens out jerky input. Holding the finger still before release lets the speed die away,
        // so the list does not shoot off.
        velocityValue = Vector2::LerpUnclamped(velocityValue, newVelocity, std::min(1.f, dt * 10));
    }
    // Stored in frames without a drag too, so the first sample of the next drag has a valid
    // starting point.
    prevPosition = content->anchoredPosition();
    if (snapFlag && !dragging) {
        int p = NearestPage();
        if (p != lastPage) {
            // Reports pages crossed while settling after a release or a wheel step. Otherwise
            // lastPage just follows silently, so a later drag compares against the right page.
            if (playerDriven) onPageChanged.Invoke(p);
            lastPage = p;
        }
    }
    Notify();
}
