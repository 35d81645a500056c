#pragma once
// A list of listeners a widget calls when something happens to it (a click, a value change).
// Listeners added or removed while the event runs take effect from the next Invoke; a listener
// that throws is logged and the others still run.
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace UiEventDetail {
void LogListenerError(std::string_view what);
}

template <class... Args> class UiEvent {
  public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener listener) {
        if (!listener) return 0;
        int id = ++lastId;
        listeners.push_back({id, std::move(listener)});
        return id;
    }
    // Unknown ids are ignored.
    void RemoveListener(int id) {
        std::erase_if(listeners, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners.clear(); }
    int listenerCount() const { return static_cast<int>(listeners.size()); }

    void Invoke(Args... args) const {
        std::vector<Entry> snapshot = listeners;
        for (auto& e : snapshot) {
            try {
                e.fn(args...);
            } catch (const std::exception& ex) {
                UiEventDetail::LogListenerError(ex.what());
            } catch (...) {
                UiEventDetail::LogListenerError("unknown exception");
            }
        }
    }

  private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners;
    int lastId = 0;
};
