/*
 * Keeps a list of listeners per event ID and calls them synchronously when the event is triggered.
 * Register appends, Remove searches from the back and Trigger runs over a copy, all sharing one
 * map keyed by the ID alone. A list emptied by Remove stays in the map, so lookups treat a missing
 * list and an empty one alike.
 */
#include "core/EventModule.h"

#include "engine/Debug.h"

#include <algorithm>
#include <exception>

void EventModule::Init(JsonLiteDB&, const JObjectPtr&, std::function<void()> cb) {
    cb();
}

void EventModule::Register(ClientEvent& evt, const EventListener& listener) {
    listeners[evt.ID].push_back(listener);
}

void EventModule::Remove(ClientEvent& evt, const EventListener& listener) {
    auto it = listeners.find(evt.ID);
    if (it == listeners.end()) return;
    auto& list = it->second;
    auto last = std::find(list.rbegin(), list.rend(), listener);
    // base() points one element past the one a reverse iterator refers to, hence the std::next:
    // removing A from A, B, A erases index 2 and leaves A, B.
    if (last != list.rend()) list.erase(std::next(last).base());
}

void EventModule::Trigger(ClientEvent& evt, const EventArgs& args) {
    auto it = listeners.find(evt.ID);
    if (it == listeners.end() || it->second.empty()) return;
    // Listeners may register or remove listeners while they run; the ones called are those
    // registered when the trigger began.
    const std::vector<EventListener> snapshot = it->second;
    for (const auto& listener : snapshot) {
        try {
            listener(evt, args);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("Event ") + std::to_string(evt.ID) + " listener failed: " + e.what());
            return;
        } catch (...) {
            Debug::LogError("Event " + std::to_string(evt.ID) + " listener failed");
            return;
        }
    }
}

int EventModule::ListenerCount(const ClientEvent& evt) const {
    auto it = listeners.find(evt.ID);
    return it == listeners.end() ? 0 : static_cast<int>(it->second.size());
}

bool EventModule::IsRegistered(const ClientEvent& evt, const EventListener& listener) const {
    auto it = listeners.find(evt.ID);
    return it != listeners.end() &&
           std::find(it->second.begin(), it->second.end(), listener) != it->second.end();
}
