#pragma once
#include "core/BaseModule.h"
#include "events/ClientEvent.h"

#include <unordered_map>

// The event bus: listeners per event, called in registration order.
class EventModule : public BaseModule {
public:
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;

    // The same listener registered twice is called twice.
    void Register(ClientEvent& evt, const EventListener& listener);
    // Removes the last registration of the listener, if any.
    void Remove(ClientEvent& evt, const EventListener& listener);
    // A listener that throws is logged and ends this trigger: the listeners after it are skipped.
    void Trigger(ClientEvent& evt, const EventArgs& args);

    int ListenerCount(const ClientEvent& evt) const;

private:
    std::unordered_map<int, std::vector<EventListener>> listeners;
};
