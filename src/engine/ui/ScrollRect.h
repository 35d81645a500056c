#pragma once
// A scrolling view: the content rect moves inside the viewport (default: the ScrollRect's own rect)
// when dragged, keeps moving with inertia after release, and springs back (Elastic) or stops
// (Clamped) at its edges. Positions are canvas units; time is unscaled, so paused play does not
// freeze a list.
//
// Page snapping: with snapToPages, each active child of the content is a page; a release settles on
// the page whose centre is nearest the viewport's centre (a flick goes one page on in its
// direction), over snapDuration. onPageChanged runs when the centred page changes through the
// player (dragging or the settle that follows); onSnapEnded runs whenever a page scroll ends,
// ScrollToPage included.
#include "engine/MonoBehaviour.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"

class ScrollRect : public MonoBehaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    enum class MovementType { Unrestricted, Elastic, Clamped };
    enum class Align { Start, Center, End };

    // Normalized position: (0, 0) bottom-left, (1, 1) top-right of the scrollable range.
    UiEvent<Vector2> onValueChanged;
    UiEvent<int> onPageChanged;
    UiEvent<int> onSnapEnded;

    RectTransform* content() const { return contentRef.Get(); }
    void SetContent(RectTransform* r) { contentRef = r; }
    // nullptr: the ScrollRect's own rect.
    RectTransform* viewport() const { return viewportRef.Get(); }
    void SetViewport(RectTransform* r) { viewportRef = r; }
    bool horizontal() const { return horizontalFlag; }
    void SetHorizontal(bool v) { horizontalFlag = v; }
    bool vertical() const { return verticalFlag; }
    void SetVertical(bool v) { verticalFlag = v; }
    MovementType movementType() const { return movement; }
    void SetMovementType(MovementType m) { movement = m; }
    // Seconds the spring takes back to the edge.
    float elasticity() const { return elasticityValue; }
    void SetElasticity(float v) { elasticityValue = v; }
    bool inertia() const { return inertiaFlag; }
    void SetInertia(bool v) { inertiaFlag = v; }
    // Share of the velocity left after one second.
    float decelerationRate() const { return deceleration; }
    void SetDecelerationRate(float v) { deceleration = v; }
    // Canvas units per wheel step.
    float scrollSensitivity() const { return sensitivity; }
    void SetScrollSensitivity(float v) { sensitivity = v; }
    Vector2 velocity() const { return velocityValue; }
    void SetVelocity(Vector2 v) { velocityValue = v; }
    void StopMovement();

    // 0..1 along each axis (1 = top for vertical, as a list starts at its top).
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void SetHorizontalNormalizedPosition(float v);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float v);

    // Moves the content so `item` (a descendant of the content) is in view: its start edge (top
    // for vertical, left for horizontal) at the viewport's start, or its centre / end edge, clamped
    // to the content's range. Smooth over `duration` seconds (0: at once). The content's layout is
    // brought up to date first.
    void ScrollToItem(RectTransform* item, float duration = 0.3f, Align align = Align::Start);
    // The same for the content's `index`-th active child; out of range is logged and ignored.
    void ScrollToIndex(int index, float duration = 0.3f, Align align = Align::Start);
    bool isScrollingTo() const { return smoothActive; }

    bool snapToPages() const { return snapFlag; }
    void SetSnapToPages(bool v) { snapFlag = v; }
    float snapDuration() const { return snapSeconds; }
    void SetSnapDuration(float v) { snapSeconds = v; }
    // Release speed (canvas units per second) above which a flick moves one page on.
    float flickVelocity() const { return flickSpeed; }
    void SetFlickVelocity(float v) { flickSpeed = v; }
    int pageCount() const;
    // The page nearest the viewport's centre.
    int currentPage() const;
    // Centres page `page` (clamped) over `duration` (0: at once); onSnapEnded follows.
    void ScrollToPage(int page, float duration);

    bool isDragging() const { return dragging; }

    void OnInitializePotentialDrag(PointerEventData& e) override;
    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    void OnScroll(PointerEventData& e) override;

  protected:
    void OnDisable() override;
    void LateUpdate() override;

  private:
    struct Bounds {
        Vector2 min, max;
    };
    RectTransform* ViewRect() const;
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    Vector2 CalculateOffset(Vector2 delta) const;
    void SetContentAnchoredPosition(Vector2 p);
    Vector2 PointerInView(Vector2 canvasPoint) const;
    Vector2 TargetForItem(RectTransform* item, Align align) const;
    Vector2 TargetForPage(int page) const;
    Vector2 PageCenterInView(int page) const;
    int NearestPage() const;
    void StartSmooth(Vector2 target, float duration, bool pageSnap, int page);
    void Notify();

    Ref<RectTransform> contentRef;
    Ref<RectTransform> viewportRef;
    bool horizontalFlag = true;
    bool verticalFlag = true;
    MovementType movement = MovementType::Elastic;
    float elasticityValue = 0.1f;
    bool inertiaFlag = true;
    float deceleration = 0.135f;
    float sensitivity = 50;
    Vector2 velocityValue;

    bool dragging = false;
    Vector2 pointerStart;
    Vector2 contentStart;
    Vector2 prevPosition;

    bool smoothActive = false;
    Vector2 smoothFrom, smoothTo;
    float smoothElapsed = 0, smoothDuration = 0;
    bool smoothIsPage = false;
    int smoothPage = -1;

    bool snapFlag = false;
    float snapSeconds = 0.2f;
    float flickSpeed = 400;
    int lastPage = -1;
    int dragStartPage = -1;
    bool playerDriven = false;
    Vector2 lastNotified{-1, -1};
};
