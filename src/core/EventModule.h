#pragma once
#include "core/BaseModule.h"
#include "events/ClientEvent.h"

#include <unordered_map>

// The event bus: listeners per event, called in registration order.
// Created with the client's modules, it becomes the active bus at once and stops being it when it
// is destroyed (a client restarted meanwhile has installed its own).
class EventModule : public BaseModule, public EventBus {
  public:
    EventModule() { ClientEvent::ActiveBus = this; }
    ~EventModule() override {
        if (ClientEvent::ActiveBus == this) ClientEvent::ActiveBus = nullptr;
    }

    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;

    // The same listener registered twice is called twice.
    void Register(ClientEvent& evt, const EventListener& listener) override;
    // Removes the last registration of the listener, if any.
    void Remove(ClientEvent& evt, const EventListener& listener) override;
    // A listener that throws is logged and ends this trigger: the listeners after it are skipped.
    void Trigger(ClientEvent& evt, const EventArgs& args) override;

    int ListenerCount(const ClientEvent& evt) const;
    bool IsRegistered(const ClientEvent& evt, const EventListener& listener) const;

  private:
    std::unordered_map<int, std::vector<EventListener>> listeners;
};
