#pragma once
// The pieces of a screen stack's history: a screen (UIItem), the screens shown together (UIGroup,
// for example a dimming backdrop and its dialog) and the groups of one page (UIPage), the last
// group being the topmost.
#include "engine/Object.h"

#include <list>
#include <memory>
#include <vector>

class Canvas;
class Component;
class GameObject;
class IUIStackBehaviour;
class Template;
class UIStack;

struct UIItem {
    std::shared_ptr<const ::Template> Template;
    Ref<GameObject> Instance;
    // Its own canvas (with the stack's drawing order), or null when the stack gives none.
    Ref<Canvas> InstanceCanvas;
    // The stack behaviours on the instance's root object, collected once when it was spawned.
    std::vector<Ref<Component>> UiStackBehaviours;

    // Those of UiStackBehaviours still alive.
    std::vector<IUIStackBehaviour*> LiveStackBehaviours() const;
};

class UIGroup {
  public:
    std::vector<UIItem> Items;
    // The "Group" object the instances sit under, or null without group containers.
    Ref<GameObject> Container;
    Ref<UIStack> Stack;

    // On its stack's history (false once closed).
    bool IsOpen() const { return open; }

  private:
    friend class UIStack;
    bool open = false;
};

struct UIPage {
    std::list<std::shared_ptr<UIGroup>> Groups;
};
