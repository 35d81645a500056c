#include "events/Subscription.h"

#include <utility>

Subscription::Subscription(Subscription&& other) noexcept : end(std::exchange(other.end, nullptr)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        end = std::exchange(other.end, nullptr);
    }
    return *this;
}

void Subscription::Reset() {
    // Taken out first: ending may run code that looks at or resets this handle again.
    std::function<void()> ending = std::exchange(end, nullptr);
    if (ending) ending();
}

Subscription Subscription::To(ClientEvent& evt, EventListener listener) {
    auto live = std::make_shared<bool>(true);
    EventListener guarded([live, listener = std::move(listener)](ClientEvent& e, const EventArgs& args) {
        if (*live && listener) listener(e, args);
    });
    evt.Register(guarded);
    return Subscription([live, &evt, guarded] {
        *live = false;
        evt.Remove(guarded);
    });
}

Subscription Subscription::Guarded(Action callback, const std::function<void(const Action&)>& add,
                                   std::function<void(const Action&)> remove) {
    auto live = std::make_shared<bool>(true);
    Action guarded([live, callback = std::move(callback)] {
        if (*live && callback) callback();
    });
    if (add) add(guarded);
    return Subscription([live, guarded, remove = std::move(remove)] {
        *live = false;
        if (remove) remove(guarded);
    });
}

void Subscriptions::Clear() {
    std::vector<Subscription> ending = std::move(held);
    held.clear();
    while (!ending.empty())
        ending.pop_back();
}
