#include "screens/ballsort/BallEvents.h"

std::map<std::string, std::vector<EventManager::Handler>>& EventManager::Events() {
    static std::map<std::string, std::vector<Handler>> events;
    return events;
}

void EventManager::AddEvent(const std::string& name, Handler handler) {
    Events()[name].push_back(std::move(handler));
}

void EventManager::DeleteEvent(const std::string& name, const void* target, const std::string& method) {
    auto it = Events().find(name);
    if (it == Events().end()) return;
    auto& list = it->second;
    for (auto h = list.begin(); h != list.end(); ++h)
        if (h->target == target && h->method == method) {
            list.erase(h);
            return;
        }
}

void EventManager::SendEvent(const std::string& name, const std::any& payload) {
    auto it = Events().find(name);
    if (it == Events().end()) return;
    std::vector<Handler> snapshot = it->second;
    for (const Handler& h : snapshot)
        if (h.fn) h.fn(payload);
}
