#pragma once
// A subscription that ends with its handle: an event listener or a timer callback that runs only
// while the handle lives. Held as a member, it ends with its owner, so the callback may use the
// owner directly (no weak handle, no check in every lambda).
//
//   onRefresh = Subscription::To(GameModule::EventOnRefreshCoinDiamond,
//                                [this](ClientEvent&, const EventArgs&) { RefreshCoins(); });
//
// Ending it (destruction, Reset, or being assigned over) removes the listener or timer and stops the
// callback at once, also within a trigger or timer walk already under way: the bus walks a snapshot
// of its listeners, so a listener removed by an earlier one in the same trigger would otherwise
// still be called. Moving a handle moves the subscription; the moved-from handle holds nothing.
#include "events/ClientEvent.h"

#include <functional>
#include <memory>
#include <vector>

class Subscription {
  public:
    Subscription() = default;
    ~Subscription() { Reset(); }
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

    // Registers `listener` on `evt` now.
    static Subscription To(ClientEvent& evt, EventListener listener);
    // For the sources with their own add and remove: `add` is given the guarded callback now and
    // `remove` the same callback when the subscription ends (either may be empty).
    static Subscription Guarded(Action callback, const std::function<void(const Action&)>& add,
                                std::function<void(const Action&)> remove);

    // Ends the subscription now; nothing when it holds none.
    void Reset();
    // Whether it holds a subscription that has not ended.
    explicit operator bool() const { return static_cast<bool>(end); }

  private:
    explicit Subscription(std::function<void()> end) : end(std::move(end)) {}
    std::function<void()> end;
};

// The subscriptions of a screen while it is shown: added as it becomes active, ended together as it
// becomes inactive (or dies).
class Subscriptions {
  public:
    void Add(Subscription s) { held.push_back(std::move(s)); }
    // Ends them, the last added first.
    void Clear();
    bool Empty() const { return held.empty(); }

  private:
    std::vector<Subscription> held;
};
