#include "platform/NativeDelegate.h"

#include "engine/Debug.h"
#include "engine/MainThread.h"
#include "platform/host/HostBridge.h"

namespace {

int lastCallbackId = 0;

// Log excerpts of host content are short: the content comes from outside.
std::string Excerpt(std::string_view content) {
    constexpr size_t LIMIT = 120;
    if (content.size() <= LIMIT) return std::string(content);
    return std::string(content.substr(0, LIMIT)) + "... (" + std::to_string(content.size()) + " bytes)";
}

// The object the host holds. It may be called on any thread and outlive the delegate, so it only
// posts to the main loop, where the delegate is looked up again.
class Sink final : public HostCallback {
  public:
    explicit Sink(std::weak_ptr<NativeDelegate> owner) : owner(std::move(owner)) {}

    void onCallback(int id, const std::string& content) override {
        // Always through the queue: the result runs at the start of the next frame, also when the
        // host answers on the main thread during the call.
        MainThread::Post([owner = owner, id, content]() {
            if (auto delegate = owner.lock()) delegate->DeliverCallback(id, content);
        });
    }

    void onEvent(const std::string& evt, const std::string& content) override {
        if (MainThread::IsMainThread()) {
            if (auto delegate = owner.lock()) delegate->DeliverEvent(evt, content);
            return;
        }
        MainThread::Post([owner = owner, evt, content]() {
            if (auto delegate = owner.lock()) delegate->DeliverEvent(evt, content);
        });
    }

  private:
    std::weak_ptr<NativeDelegate> owner;
};

} // namespace

std::shared_ptr<NativeDelegate> NativeDelegate::Create() {
    std::shared_ptr<NativeDelegate> delegate(new NativeDelegate());
    delegate->sink = std::make_shared<Sink>(delegate);
    return delegate;
}

int NativeDelegate::LastID() {
    return lastCallbackId;
}

int NativeDelegate::AddCallback(NativeCallback cb) {
    if (!cb) return -1;
    int id = ++lastCallbackId;
    cbList.emplace(id, std::move(cb));
    return id;
}

void NativeDelegate::AddEvent(const std::string& evt, NativeCallback cb) {
    if (!cb) return;
    evtList[evt].push_back(std::move(cb));
}

void NativeDelegate::DeliverCallback(int id, std::string_view content) {
    auto it = cbList.find(id);
    if (it == cbList.end()) return;
    NativeCallback cb = std::move(it->second);
    cbList.erase(it);
    JObjectPtr result = ParseContent(content, "the answer to callback " + std::to_string(id));
    // Keeps the delegate alive while its callback runs, even if the callback ends the client.
    auto self = shared_from_this();
    cb(result);
}

void NativeDelegate::DeliverEvent(const std::string& evt, std::string_view content) {
    auto it = evtList.find(evt);
    if (it == evtList.end()) return;
    JObjectPtr payload = ParseContent(content, "the event " + evt);
    auto self = shared_from_this();
    // A callback may register more callbacks for this name: those run from the next event on.
    std::vector<NativeCallback> callbacks = it->second;
    for (const auto& cb : callbacks)
        cb(payload);
}

std::shared_ptr<HostCallback> NativeDelegate::HostSink() {
    return sink;
}

JObjectPtr NativeDelegate::ParseContent(std::string_view content, std::string_view what) {
    if (content.empty()) return nullptr;
    if (content.size() > MAX_CONTENT_BYTES) {
        Debug::LogWarning("[Native] " + std::string(what) + " is too long (" +
                          std::to_string(content.size()) + " bytes): no result");
        return nullptr;
    }
    try {
        JObjectPtr object = JObject::Parse(content);
        if (!object)
            Debug::LogWarning("[Native] " + std::string(what) + " is not a JSON object: no result (" +
                              Excerpt(content) + ")");
        return object;
    } catch (const JsonException& e) {
        Debug::LogWarning("[Native] " + std::string(what) + " is not JSON (" + e.what() + "): no result (" +
                          Excerpt(content) + ")");
        return nullptr;
    }
}
