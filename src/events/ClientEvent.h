#pragma once
// A notification owned by the class whose state it announces ("EventOn..." static fields). Listeners
// are kept by the event bus of the running client (its EventModule, which installs itself as the
// active bus); without one, registering and triggering do nothing.
#include "events/Delegate.h"

#include <any>
#include <vector>

class ClientEvent;
using EventArgs = std::vector<std::any>;
using EventListener = Delegate<void(ClientEvent&, const EventArgs&)>;

// Where listeners live; the client's event module is the one implementation.
class EventBus {
  public:
    virtual void Register(ClientEvent& evt, const EventListener& listener) = 0;
    virtual void Remove(ClientEvent& evt, const EventListener& listener) = 0;
    virtual void Trigger(ClientEvent& evt, const EventArgs& args) = 0;

  protected:
    ~EventBus() = default;
};

class ClientEvent {
  public:
    // The bus of the running client; null when there is none.
    static inline EventBus* ActiveBus = nullptr;

    ClientEvent();
    ClientEvent(const ClientEvent&) = delete;
    ClientEvent& operator=(const ClientEvent&) = delete;

    const int ID;

    void Register(const EventListener& listener);
    void Remove(const EventListener& listener);
    // Register with `on`, Remove without: what a screen does as it becomes active and inactive.
    void Listen(const EventListener& listener, bool on) {
        if (on)
            Register(listener);
        else
            Remove(listener);
    }
    void Trigger(const EventArgs& args = {});
};
