#pragma once
// A screen stack: pages of screen groups. Covering pushes a new page (the screens of the page below
// get OnUIPause(true) and are hidden); overlaying adds a group to the top page (the group below gets
// OnUIPause(false) and stays visible). Back closes the topmost group and resumes what it had paused
// (OnUIResume(false) for the group below, or the page below shown again with OnUIResume(true));
// BackTo closes groups until a given one is the topmost.
//
// Callbacks a screen receives: OnUISpawned when taken from the pool, OnUIShow(args) (then its typed
// OnUIShowArgs) when its group is shown, OnUIPause / OnUIResume as above, OnUIClose when its group
// is closed, OnUIDespawn when returned to the pool.
//
// Drawing order: each visible screen of the top page gets its own canvas with override sorting, at
// ThisCanvas's order + CanvasSortOffset x its index among the visible screens (groups in order, and
// their screens in order), so later groups draw above earlier ones.
//
// Callbacks may open and close screens on the same stack. Every walk goes over a snapshot, and an
// operation applies its own change to the history before it sends any callback; when a callback
// changed the history in the meantime, the steps that depended on the old state (resuming what lies
// below) are skipped, as the nested operation already told those screens where they stand.
#include "ui/UIBehaviour.h"
#include "ui/UIGroup.h"
#include "ui/UIPool.h"

#include <cstdint>
#include <memory>
#include <vector>

class Canvas;

class UIStack : public UIPool {
  public:
    using Templates = std::vector<std::shared_ptr<const Template>>;

    // Give each group its own container object "Group", stretched over the stack.
    bool CreateGroupContainer = true;
    // Give each screen its own canvas with its own drawing order.
    bool CreateCanvasPerObject = true;
    int CanvasSortOffset = 20;
    // Base drawing order and layer; the stack object's canvas unless set before it wakes.
    Ref<Canvas> ThisCanvas;

    // A new page with one group of the templates' screens. `destroyBefore` has no effect. Null
    // (logged, nothing changed) when a template is missing.
    std::shared_ptr<UIGroup> Cover(const Templates& templates, bool destroyBefore = false,
                                   const UIArgs& args = {});
    // A group of the templates' screens added to the top page. Null (logged) when a template is
    // missing.
    std::shared_ptr<UIGroup> Overlay(const Templates& templates, const UIArgs& args = {});
    // Closes the topmost group; `destroy` destroys its instances instead of pooling them. With an
    // empty history it logs "没有任何界面可以回退" and changes nothing.
    void Back(bool destroy);
    // Closes groups until `group` is the topmost. With an empty history it logs "fail"; a group that
    // is not on this stack's history is logged and nothing is closed.
    void BackTo(const std::shared_ptr<UIGroup>& group, bool destroy);

    const std::vector<UIPage>& Pages() const { return pages; }
    // The topmost group, or null with an empty history.
    std::shared_ptr<UIGroup> TopGroup() const;
    // Whether `object` is, or lies inside, a screen of the topmost group.
    bool IsInTopGroup(const GameObject* object) const;

  protected:
    void Awake() override;
    void OnDestroy() override;
    // Runs when a group has been made, before it joins the history.
    virtual void OnGroupCreated(UIGroup& group) {}

  private:
    std::shared_ptr<UIGroup> MakeGroup(const Templates& templates);
    // Takes the group off the history bookkeeping: leave callbacks, despawn, container destroyed.
    void CloseGroup(const std::shared_ptr<UIGroup>& group, bool destroy);
    void UpdateDrawingOrder();
    bool AllPresent(const Templates& templates, const char* operation) const;
    bool Contains(const UIGroup* group) const;

    std::vector<UIPage> pages; // back() is the top
    // Moves on with every change of the history, so an operation can tell whether a callback it
    // sent opened or closed something.
    uint64_t version = 0;
};
