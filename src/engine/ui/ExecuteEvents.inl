// Template bodies of ExecuteEvents (included by EventSystem.h).
#pragma once
#include "engine/GameObject.h"

namespace ExecuteEventsDetail {
bool Usable(const Component* c);
void LogHandlerError(const GameObject* target, const char* what);
} // namespace ExecuteEventsDetail

template <class H> GameObject* ExecuteEvents::GetEventHandler(GameObject* start) {
    for (GameObject* g = start; g; g = g->parent()) {
        if (!g->activeInHierarchy()) continue;
        for (int i = 0; i < g->componentCount(); ++i) {
            Component* c = g->GetComponentAt(i);
            if (dynamic_cast<H*>(c) && ExecuteEventsDetail::Usable(c)) return g;
        }
    }
    return nullptr;
}

template <class H>
bool ExecuteEvents::Execute(GameObject* target, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
    if (!target) return false;
    // Snapshot by Ref: a handler may destroy or add components.
    std::vector<Ref<Component>> handlers;
    for (int i = 0; i < target->componentCount(); ++i) {
        Component* c = target->GetComponentAt(i);
        if (dynamic_cast<H*>(c) && ExecuteEventsDetail::Usable(c)) handlers.emplace_back(c);
    }
    for (auto& r : handlers) {
        Component* c = r.Get();
        if (!c || !ExecuteEventsDetail::Usable(c)) continue;
        try {
            (dynamic_cast<H*>(c)->*fn)(data);
        } catch (const std::exception& e) {
            ExecuteEventsDetail::LogHandlerError(c->gameObject(), e.what());
        } catch (...) {
            ExecuteEventsDetail::LogHandlerError(c->gameObject(), "unknown exception");
        }
    }
    return !handlers.empty();
}

template <class H>
GameObject* ExecuteEvents::ExecuteHierarchy(GameObject* start, PointerEventData& data,
                                            void (H::*fn)(PointerEventData&)) {
    GameObject* target = GetEventHandler<H>(start);
    if (!target) return nullptr;
    Ref<GameObject> keep(target);
    Execute<H>(target, data, fn);
    return keep.Get();
}
