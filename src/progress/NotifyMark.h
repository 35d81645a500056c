#pragma once
// A notification flag that features raise for their red dots, in a tree: a parent mark is on while
// at least one of its children is on, so a menu button can show a dot when any entry behind it has
// something new. The red dot on screen (CommonRedPoint) listens to one mark.
//
//   NotifyMark menu, daily, weekly;
//   daily.AddParent(menu); weekly.AddParent(menu);
//   daily.ChangeNotify(true);     // menu.IsNotify() is now true, menu.SubNotifyCount == 1
//
// Marks are owned by the modules that raise them and live as long as those; a child holds plain
// pointers to its parents, so a parent must outlive its children (or be removed with RemoveParent).
#include "events/Delegate.h"

#include <vector>

class NotifyMark {
  public:
    using Listener = Delegate<void(bool)>;

    NotifyMark() = default;
    NotifyMark(const NotifyMark&) = delete;
    NotifyMark& operator=(const NotifyMark&) = delete;

    bool IsNotify() const { return isNotify; }
    // Child marks of this one that are on.
    int SubNotifyCount() const { return subNotifyCount; }
    const std::vector<NotifyMark*>& ParentMarks() const { return parents; }

    // Sets the flag. Nothing happens when it already has that value; otherwise each parent counts
    // the change (OnSubNotifyChange), then the listeners hear the new value.
    void ChangeNotify(bool isNotify);
    // A child turned on (true) or off (false): the count moves by one and the flag follows it
    // (on while the count is above 0).
    void OnSubNotifyChange(bool notify);

    // Makes `parent` aggregate this mark; a mark that is on counts towards it at once. Adding a
    // parent twice, or the mark itself, is ignored.
    void AddParent(NotifyMark& parent);
    // The reverse: a mark that is on stops counting towards it.
    void RemoveParent(NotifyMark& parent);

    // The OnChange event: a listener is called at once with the current value, then on every
    // change. Removing takes the value it was added with; listeners may add or remove listeners
    // while they run (the walk goes over a snapshot).
    void AddListener(const Listener& listener);
    void RemoveListener(const Listener& listener);
    int ListenerCount() const { return static_cast<int>(listeners.size()); }

  private:
    bool isNotify = false;
    int subNotifyCount = 0;
    std::vector<NotifyMark*> parents;
    std::vector<Listener> listeners;
};
