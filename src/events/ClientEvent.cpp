#include "events/ClientEvent.h"

#include "core/Client.h"
#include "events/EventModule.h"

namespace {
int NextEventId() {
    static int counter = 0;
    return ++counter;
}

EventModule* Bus() {
    Client* client = Client::Ins.Get();
    return client ? client->Event : nullptr;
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
