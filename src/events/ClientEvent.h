#pragma once
// A notification owned by the class whose state it announces ("EventOn..." static fields). Listeners
// are kept by the event bus of the running client; without a client, registering and triggering do
// nothing.
#include "events/Delegate.h"

#include <any>
#include <vector>

class ClientEvent;
using EventArgs = std::vector<std::any>;
using EventListener = Delegate<void(ClientEvent&, const EventArgs&)>;

class ClientEvent {
public:
    ClientEvent();
    ClientEvent(const ClientEvent&) = delete;
    ClientEvent& operator=(const ClientEvent&) = delete;

    const int ID;

    void Register(const EventListener& listener);
    void Remove(const EventListener& listener);
    void Trigger(const EventArgs& args = {});
};
