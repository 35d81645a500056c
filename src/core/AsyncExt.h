#pragma once
// Walks a list one element at a time where each step may finish later: `block(element, next)` is
// called for the current element and `next` moves on; after the last element `cb` runs. An empty list
// calls `cb` at once.
#include <functional>
#include <memory>

namespace AsyncExt {

template <class List, class Block> void ForEachAsync(List& list, Block block, std::function<void()> cb) {
    using Iter = decltype(std::begin(list));
    struct Walk {
        Iter it;
        Iter end;
        Block block;
        std::function<void()> cb;
    };
    auto walk =
        std::make_shared<Walk>(Walk{std::begin(list), std::end(list), std::move(block), std::move(cb)});
    auto step = std::make_shared<std::function<void()>>();
    // `next` holds the walk through a weak handle to the step so the walk frees itself when it ends.
    *step = [walk, weakStep = std::weak_ptr<std::function<void()>>(step)]() {
        if (walk->it == walk->end) {
            if (walk->cb) walk->cb();
            return;
        }
        auto& element = *walk->it;
        ++walk->it;
        auto self = weakStep.lock();
        // A step that reports done twice must not skip the element after it.
        walk->block(element, [self, done = std::make_shared<bool>(false)]() {
            if (*done) return;
            *done = true;
            if (self) (*self)();
        });
    };
    (*step)();
}

} // namespace AsyncExt
