#pragma once
// Storage for walking a snapshot of a callback list that the callbacks may change (add to it, remove
// from it, end their own subscription). The copy is made into storage kept from the last walk, so a
// walk over a list that kept its size allocates nothing; only a longer list than before makes the
// storage grow. A walk started inside another one takes storage of its own.
#include "events/Delegate.h"

#include <utility>
#include <vector>

template <class T> class SnapshotBuffer {
  public:
    // An empty vector holding the kept storage; hand it back with Return once the walk is over.
    std::vector<T> Take() {
        std::vector<T> out;
        out.swap(kept);
        return out;
    }
    // Drops the elements now and keeps the larger of the two storages.
    void Return(std::vector<T>&& used) {
        used.clear();
        if (used.capacity() > kept.capacity()) kept.swap(used);
    }

  private:
    std::vector<T> kept;
};

// Calls every non-empty action of `list` as the list stood when the call began.
inline void CallSnapshot(const std::vector<Action>& list, SnapshotBuffer<Action>& buffer) {
    std::vector<Action> calls = buffer.Take();
    calls.assign(list.begin(), list.end());
    for (const Action& action : calls)
        if (action) action();
    buffer.Return(std::move(calls));
}
