/*
 * Forwards each call to the bus active at that moment; without one the call is dropped, not
 * queued.
 */
#include "events/ClientEvent.h"

namespace {
// The function-local counter is ready even for events constructed during static initialisation.
int NextEventId() {
    static int counter = 0;
    return ++counter;
}

EventBus* Bus() {
    return ClientEvent::ActiveBus;
}
} // namespace

ClientEvent::ClientEvent() : ID(NextEventId()) {}

void ClientEvent::Register(const EventListener& listener) {
    if (auto* bus = Bus()) bus->Register(*this, listener);
}

void ClientEvent::Remove(const EventListener& listener) {
    if (auto* bus = Bus()) bus->Remove(*this, listener);
}

void ClientEvent::Trigger(const EventArgs& args) {
    if (auto* bus = Bus()) bus->Trigger(*this, args);
}
