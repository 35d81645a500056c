/*
 * Keeps a history of pages, each a list of groups, and tells screens when they are shown, paused,
 * resumed or closed. Cover hides the current page and pushes a new one, Overlay adds a group to
 * the current page, and Back and BackTo remove groups from the end. Hooks may themselves open or
 * close screens, so the history is updated before show and close hooks run. `version` rises as
 * groups open and close; Back and BackTo compare it with a saved mark to avoid resuming screens on
 * outdated assumptions.
 */
#include "ui/UIStack.h"

#include "engine/Debug.h"
#include "engine/template/Template.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <exception>
#include <string>

std::vector<IUIStackBehaviour*> UIItem::LiveStackBehaviours() const {
    std::vector<IUIStackBehaviour*> out;
    // The cast needs no null check: MakeGroup stores only components that passed the same cast.
    for (const Ref<Component>& c : UiStackBehaviours)
        if (Component* live = c.Get()) out.push_back(dynamic_cast<IUIStackBehaviour*>(live));
    return out;
}

namespace {

using GroupPtr = std::shared_ptr<UIGroup>;

template <class F> void Guarded(const GameObject* instance, const char* what, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        Debug::LogError(std::string(what) + " of '" + instance->name + "' failed: " + e.what());
    } catch (...) {
        Debug::LogError(std::string(what) + " of '" + instance->name + "' failed");
    }
}

// Calls `f` on every stack behaviour of every living screen of the group, over a snapshot.
template <class F> void Send(const GroupPtr& group, const char* what, F&& f) {
    const std::vector<UIItem> items = group->Items;
    for (const UIItem& item : items) {
        GameObject* instance = item.Instance.Get();
        if (!instance) continue;
        for (IUIStackBehaviour* b : item.LiveStackBehaviours())
            Guarded(instance, what, [&] { f(*b); });
    }
}

// The open check comes before each screen, so the behaviours of the screen that closed the group
// still finish. OnUIShow and the argument call are guarded separately; an exception in the first
// doesn't skip the second.
void SendEnter(const GroupPtr& group, const UIArgs& args) {
    const std::vector<UIItem> items = group->Items;
    for (const UIItem& item : items) {
        // A screen of the group may close it from its own OnUIShow: the rest is not shown then.
        if (!group->IsOpen()) return;
        GameObject* instance = item.Instance.Get();
        if (!instance) continue;
        for (IUIStackBehaviour* b : item.LiveStackBehaviours()) {
            Guarded(instance, "OnUIShow", [&] { b->OnUIShow(args); });
            if (auto* ui = dynamic_cast<UIBehaviour*>(b); ui && ui->HasShowArgs())
                Guarded(instance, "OnUIShowArgs", [&] { ui->InvokeShowArgs(args); });
        }
    }
}

void SetActive(const GroupPtr& group, bool active) {
    for (const UIItem& item : group->Items)
        if (GameObject* instance = item.Instance.Get()) instance->SetActive(active);
}

} // namespace

void UIStack::Awake() {
    if (!ThisCanvas) ThisCanvas = GetComponent<Canvas>();
}

void UIStack::OnDestroy() {
    for (UIPage& page : pages)
        for (const GroupPtr& g : page.Groups)
            g->open = false;
    pages.clear();
}

// Runs before any pause or spawn, so a refused call leaves the stack as it was.
bool UIStack::AllPresent(const Templates& templates, const char* operation) const {
    if (templates.empty()) {
        Debug::LogError(std::string(operation) + " on '" + gameObject()->name + "': no screen given");
        return false;
    }
    for (const auto& t : templates)
        if (!t) {
            Debug::LogError(std::string(operation) + " on '" + gameObject()->name +
                            "': a screen template is missing, nothing is shown");
            return false;
        }
    return true;
}

// Relies on `open` and the owner instead of searching the pages, so code that adds or removes a
// group must keep the flag in step.
bool UIStack::Contains(const UIGroup* group) const {
    return group && group->open && group->Stack.Get() == this;
}

std::shared_ptr<UIGroup> UIStack::TopGroup() const {
    if (pages.empty() || pages.back().Groups.empty()) return nullptr;
    return pages.back().Groups.back();
}

bool UIStack::IsInTopGroup(const GameObject* object) const {
    GroupPtr top = TopGroup();
    if (!object || !top) return false;
    for (const UIItem& item : top->Items)
        if (GameObject* instance = item.Instance.Get();
            instance && object->transform()->IsChildOf(instance->transform()))
            return true;
    return false;
}

// Builds the group without opening it; the caller sets `open` and adds it to a page. Spawning has
// already activated the instances and run OnUISpawned, so that hook comes before OnUIShow.
std::shared_ptr<UIGroup> UIStack::MakeGroup(const Templates& templates) {
    auto group = std::make_shared<UIGroup>();
    group->Stack = this;
    Transform* parent = transform();
    if (CreateGroupContainer) {
        GameObject* container = RectTransform::CreateObject("Group", gameObject());
        RectTransform::Of(container)->Stretch();
        group->Container = container;
        parent = container->transform();
    }
    for (const auto& templ : templates) {
        GameObject* instance = UIPool::Spawn(templ, parent);
        // A failed spawn is left out, so the group can hold fewer items than there were templates.
        if (!instance) continue;
        UIItem item;
        item.Template = templ;
        item.Instance = instance;
        if (CreateCanvasPerObject) {
            Canvas* canvas = instance->GetComponent<Canvas>();
            // A reused instance may still have the canvas from an earlier spawn.
            if (!canvas) canvas = instance->AddComponent<Canvas>();
            item.InstanceCanvas = canvas;
        }
        for (int i = 0; i < instance->componentCount(); ++i) {
            Component* c = instance->GetComponentAt(i);
            if (dynamic_cast<IUIStackBehaviour*>(c)) item.UiStackBehaviours.emplace_back(c);
        }
        group->Items.push_back(std::move(item));
    }
    OnGroupCreated(*group);
    return group;
}

// Order matters: OnUIClose runs while the instances are still in place, and Despawn takes them
// back before the container goes, since destroying it first would take its children along.
void UIStack::CloseGroup(const GroupPtr& group, bool destroy) {
    Send(group, "OnUIClose", [](IUIStackBehaviour& b) { b.OnUIClose(); });
    for (const UIItem& item : group->Items)
        Despawn(item.Instance.Get(), destroy);
    if (GameObject* container = group->Container.Get(); container && !container->IsPendingDestroy())
        Object::Destroy(container);
}

std::shared_ptr<UIGroup> UIStack::Cover(const Templates& templates, bool, const UIArgs& args) {
    if (!AllPresent(templates, "Cover")) return nullptr;
    if (!pages.empty()) {
        // A copy, because a pause hook may change the page's own list.
        const std::vector<GroupPtr> below(pages.back().Groups.begin(), pages.back().Groups.end());
        // The whole page is paused before any of it is hidden, so the hooks run while the screens
        // are still up.
        for (const GroupPtr& g : below)
            Send(g, "OnUIPause", [](IUIStackBehaviour& b) { b.OnUIPause(true); });
        for (const GroupPtr& g : below)
            if (g->open) SetActive(g, false);
    }
    GroupPtr group = MakeGroup(templates);
    // Must precede SendEnter, which shows nothing for a group that isn't open.
    group->open = true;
    pages.push_back(UIPage{{group}});
    ++version;
    UpdateDrawingOrder();
    // Comes last, so show hooks find the group on top with its drawing order set. A hook may close
    // it, so the returned group can already be closed.
    SendEnter(group, args);
    return group;
}

std::shared_ptr<UIGroup> UIStack::Overlay(const Templates& templates, const UIArgs& args) {
    if (!AllPresent(templates, "Overlay")) return nullptr;
    // Only the top group is paused, and it stays active; the false argument marks it as overlaid
    // rather than covered.
    if (GroupPtr below = TopGroup())
        Send(below, "OnUIPause", [](IUIStackBehaviour& b) { b.OnUIPause(false); });
    GroupPtr group = MakeGroup(templates);
    // On an empty stack the overlay starts the first page.
    if (pages.empty()) pages.emplace_back();
    group->open = true;
    pages.back().Groups.push_back(group);
    ++version;
    UpdateDrawingOrder();
    SendEnter(group, args);
    return group;
}

// With pages [A] and [B, C], the first Back closes C and resumes B with false. The second closes
// B, drops its page, reactivates A and resumes it with true.
void UIStack::Back(bool destroy) {
    while (!pages.empty() && pages.back().Groups.empty())
        pages.pop_back();
    if (pages.empty()) {
        Debug::LogError("没有任何界面可以回退");
        return;
    }
    GroupPtr group = pages.back().Groups.back();
    // Taken out before the close hooks, so a Back called from OnUIClose acts on the next group
    // instead of this one.
    pages.back().Groups.pop_back();
    group->open = false;
    const bool pageEmptied = pages.back().Groups.empty();
    if (pageEmptied) pages.pop_back();
    const uint64_t mark = ++version;

    CloseGroup(group, destroy);
    // A different version means a close hook opened or closed something, so the group or page
    // below may no longer be the one to resume.
    if (version == mark) {
        if (!pageEmptied) {
            Send(pages.back().Groups.back(), "OnUIResume", [](IUIStackBehaviour& b) { b.OnUIResume(false); });
        } else if (!pages.empty()) {
            const std::vector<GroupPtr> uncovered(pages.back().Groups.begin(), pages.back().Groups.end());
            for (const GroupPtr& g : uncovered)
                SetActive(g, true);
            // Checked again because reactivating the screens may itself have changed the stack.
            if (version == mark)
                for (const GroupPtr& g : uncovered)
                    Send(g, "OnUIResume", [](IUIStackBehaviour& b) { b.OnUIResume(true); });
        }
    }
    UpdateDrawingOrder();
}

// With pages [A, B] and [C], BackTo(A) closes C and drops its page, closes B, then stops with A on
// top. Nothing is resumed in between.
void UIStack::BackTo(const std::shared_ptr<UIGroup>& group, bool destroy) {
    if (pages.empty()) {
        Debug::LogError("fail");
        return;
    }
    // Closing everything for a group that is not here would leave the player on an empty screen.
    if (!Contains(group.get())) {
        Debug::LogError("BackTo on '" + gameObject()->name +
                        "': the group is not open on this stack, nothing closed");
        return;
    }
    bool popped = false;
    // Tested on every turn because a close hook may close the target itself. While the target is
    // open it sits on some page, so pages.back() is valid.
    while (Contains(group.get())) {
        if (pages.back().Groups.empty()) {
            pages.pop_back();
            popped = true;
            continue;
        }
        if (pages.back().Groups.back() == group) break;
        GroupPtr closing = pages.back().Groups.back();
        pages.back().Groups.pop_back();
        closing->open = false;
        if (pages.back().Groups.empty()) {
            pages.pop_back();
            // A dropped page means the target's page had been covered, so it needs reactivating
            // and an uncovered resume.
            popped = true;
        }
        ++version;
        CloseGroup(closing, destroy);
    }
    // A close hook closed the target, so there is nothing to resume.
    if (!Contains(group.get())) {
        UpdateDrawingOrder();
        return;
    }
    // Taken after the closing loop, so it detects only changes made while resuming.
    const uint64_t mark = version;
    if (popped) {
        SetActive(group, true);
        const std::vector<GroupPtr> page(pages.back().Groups.begin(), pages.back().Groups.end());
        for (const GroupPtr& g : page)
            Send(g, "OnUIResume", [](IUIStackBehaviour& b) { b.OnUIResume(true); });
    }
    if (version == mark) Send(group, "OnUIResume", [](IUIStackBehaviour& b) { b.OnUIResume(false); });
    UpdateDrawingOrder();
}

// Numbers the screens of the last page from bottom to top. With a base order of 100 and an offset
// of 10, three screens get 100, 110 and 120; an inactive or destroyed one takes no slot.
void UIStack::UpdateDrawingOrder() {
    if (!CreateCanvasPerObject || pages.empty()) return;
    const Canvas* base = ThisCanvas.Get();
    const int baseOrder = base ? base->sortingOrder() : 0;
    const int layer = base ? base->sortingLayer() : 0;
    int visible = 0;
    for (const GroupPtr& g : pages.back().Groups)
        for (const UIItem& item : g->Items) {
            GameObject* instance = item.Instance.Get();
            Canvas* canvas = item.InstanceCanvas.Get();
            if (!instance || !instance->activeSelf() || !canvas) continue;
            canvas->SetOverrideSorting(true);
            canvas->SetSortingLayer(layer);
            canvas->SetSortingOrder(baseOrder + CanvasSortOffset * visible);
            ++visible;
        }
}
