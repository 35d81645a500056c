#pragma once
// Routes the host's answers back to the client: one-shot results by callback id, and named events.
//
// Threads: the HostCallback object (HostSink) may be called from any thread. A one-shot result is
// handed to the main loop and runs there one frame later (at the start of the next frame); an event
// that arrives on the main thread runs at once, one that arrives on a host thread runs at the start
// of the next frame. Nothing runs against game state on a host thread. Answers that reach the main
// loop after the delegate is gone are dropped.
#include "json/JToken.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class HostCallback;

// A host answer: the parsed JSON object, or null for "no result" (empty text, not an object, or
// not JSON at all). Every caller treats no result as failure.
using NativeCallback = std::function<void(const JObjectPtr&)>;

class NativeDelegate : public std::enable_shared_from_this<NativeDelegate> {
  public:
    static std::shared_ptr<NativeDelegate> Create();

    // Stores `cb` under a new id (the last id + 1) and returns it; -1 and nothing stored when `cb`
    // is empty. Ids increase for the whole process and are never reused, so an answer for an id
    // handed out before a restart cannot reach a callback of the new client.
    int AddCallback(NativeCallback cb);
    // A second callback for the same name runs after the first.
    void AddEvent(const std::string& evt, NativeCallback cb);

    // Main thread. Runs the callback stored under `id` with the parsed content and removes it; an id
    // that is not stored (never issued, -1, or already answered) is ignored.
    void DeliverCallback(int id, std::string_view content);
    // Main thread. Runs every callback registered for `evt`, in registration order.
    void DeliverEvent(const std::string& evt, std::string_view content);

    // The object registered with the host ("setCallback"). It keeps only a weak handle to this
    // delegate.
    std::shared_ptr<HostCallback> HostSink();

    // Host content as an object: null for empty text, for text that is not a JSON object (logged with
    // `what`), for JSON nested deeper than the reader allows or longer than MAX_CONTENT_BYTES.
    static JObjectPtr ParseContent(std::string_view content, std::string_view what);
    static constexpr size_t MAX_CONTENT_BYTES = 1 << 20;

    // The last id handed out in this process (0 before the first).
    static int LastID();
    int PendingCallbacks() const { return static_cast<int>(cbList.size()); }
    // Callbacks registered for the event `evt`.
    int EventCount(const std::string& evt) const {
        auto it = evtList.find(evt);
        return it == evtList.end() ? 0 : static_cast<int>(it->second.size());
    }

  private:
    NativeDelegate() = default;

    std::map<std::string, std::vector<NativeCallback>> evtList;
    std::map<int, NativeCallback> cbList;
    std::shared_ptr<HostCallback> sink;
};
