/*
 * Sets up what UI tests share: static builders that create canvases, plain rects and images
 * through the engine's own components, and two recording behaviours for pointer and drag events. A
 * test builds a tree from a canvas downwards, feeds raw input, then steps frames so the engine
 * works through it. The recorders write into a journal owned elsewhere, so events from several
 * objects end up in one list in the order they were delivered.
 */
#pragma once
// A headless engine with a root canvas, and small builders for UI tests. Canvas units: the root
// canvas spans (0, 0) to (1080, 1920), y up.
#include "EngineFixture.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Input.h"
#include "engine/ui/RectTransform.h"

class UiTest : public EngineTest {
  protected:
    // The step is fixed, so durations turn into frame counts: a 0.2 second scroll takes 12 frames,
    // and 30 frames are half a second.
    static void Frame(int n = 1) { Engine::RunFrames(n, 1.0 / 60); }

    static GameObject* MakeCanvas(std::string name = "Canvas", int order = 0, GameObject* parent = nullptr) {
        GameObject* g = RectTransform::CreateObject(std::move(name), parent);
        g->AddComponent<Canvas>()->SetSortingOrder(order);
        return g;
    }

    // A rect placed by its bottom-left corner in its parent's rect (anchors and pivot at (0, 0)).
    static GameObject* MakeRect(std::string name, GameObject* parent, Rect r) {
        GameObject* g = RectTransform::CreateObject(std::move(name), parent);
        RectTransform* t = RectTransform::Of(g);
        // With both anchors on one point the size delta is the size itself, and with the pivot in
        // the corner the anchored position is that corner. {200, 0, 100, 100} thus spans x 200 to
        // 300 from the parent's left edge.
        t->SetAnchors({0, 0}, {0, 0});
        t->SetPivot({0, 0});
        t->SetSizeDelta(r.size());
        t->SetAnchoredPosition(r.position());
        return g;
    }

    static Rect WorldRectOf(GameObject* g) { return RectTransform::Of(g)->worldRect(); }

    static GameObject* MakeImage(std::string name, GameObject* parent, Rect r) {
        GameObject* g = MakeRect(std::move(name), parent, r);
        // The image is what makes the rect a raycast target; a bare MakeRect lets the pointer
        // through.
        g->AddComponent<Image>();
        return g;
    }
};

// Records the pointer events it receives as "tag.Event" in a journal.
class PointerLog : public MonoBehaviour,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerClickHandler {
  public:
    // The journal is held by reference and must outlive the component.
    PointerLog(Journal& j, std::string t) : journal(j), tag(std::move(t)) {}
    void OnPointerEnter(PointerEventData&) override { journal.Add(tag + ".Enter"); }
    void OnPointerExit(PointerEventData&) override { journal.Add(tag + ".Exit"); }
    void OnPointerDown(PointerEventData&) override { journal.Add(tag + ".Down"); }
    void OnPointerUp(PointerEventData&) override { journal.Add(tag + ".Up"); }
    void OnPointerClick(PointerEventData&) override { journal.Add(tag + ".Click"); }

  private:
    Journal& journal;
    std::string tag;
};

// Kept apart from PointerLog so that a parent can take drags while a child takes the press.
class DragLog : public MonoBehaviour,
                public IInitializePotentialDragHandler,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler {
  public:
    DragLog(Journal& j, std::string t) : journal(j), tag(std::move(t)) {}
    void OnInitializePotentialDrag(PointerEventData&) override { journal.Add(tag + ".InitDrag"); }
    void OnBeginDrag(PointerEventData&) override { journal.Add(tag + ".BeginDrag"); }
    void OnDrag(PointerEventData&) override { journal.Add(tag + ".Drag"); }
    void OnEndDrag(PointerEventData&) override { journal.Add(tag + ".EndDrag"); }

  private:
    Journal& journal;
    std::string tag;
};
