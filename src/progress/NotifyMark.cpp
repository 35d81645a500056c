/*
 * Keeps a tree of on/off flags in step by passing each change upwards. ChangeNotify tells the
 * parents first, each parent adjusts its count in OnSubNotifyChange and may change in turn, and
 * only then do this mark's own listeners run.
 */
#include "progress/NotifyMark.h"

#include <algorithm>

void NotifyMark::ChangeNotify(bool value) {
    if (isNotify == value) return;
    // Stored before anyone is told, so callbacks that read IsNotify see the new value and a
    // repeated call with it returns at once.
    isNotify = value;
    // A snapshot: a parent's listener may rearrange the tree.
    const std::vector<NotifyMark*> notified = parents;
    for (NotifyMark* parent : notified)
        parent->OnSubNotifyChange(value);
    const std::vector<Listener> heard = listeners;
    for (const Listener& listener : heard)
        if (listener) listener(value);
}

void NotifyMark::OnSubNotifyChange(bool notify) {
    // With two children on, one turning off takes the count from 2 to 1 and the flag stays on.
    subNotifyCount += notify ? 1 : -1;
    ChangeNotify(subNotifyCount > 0);
}

void NotifyMark::AddParent(NotifyMark& parent) {
    if (&parent == this || std::find(parents.begin(), parents.end(), &parent) != parents.end()) return;
    parents.push_back(&parent);
    if (isNotify) parent.OnSubNotifyChange(true);
}

void NotifyMark::RemoveParent(NotifyMark& parent) {
    auto at = std::find(parents.begin(), parents.end(), &parent);
    if (at == parents.end()) return;
    parents.erase(at);
    if (isNotify) parent.OnSubNotifyChange(false);
}

void NotifyMark::AddListener(const Listener& listener) {
    if (!listener) return;
    listeners.push_back(listener);
    listener(isNotify);
}

void NotifyMark::RemoveListener(const Listener& listener) {
    auto at = std::find(listeners.begin(), listeners.end(), listener);
    if (at != listeners.end()) listeners.erase(at);
}
