#pragma once
// A host for tests: it answers every call from a script and records every call.
//
// Supports: every function of the table under its own name (GetFunc(id) gives the table name unless
// overridden), scripted return values, answers to a call's callback ids (its Integer arguments) at
// once or later from any thread, and host events. Without a script a call returns None and leaves
// its callback ids unanswered (the test answers them with Answer).
#include "platform/host/HostBridge.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TestHost : public HostBridge {
  public:
    struct Reply {
        HostValue result;
        // Content for the call's callback ids in argument order; nullopt (or a missing entry) leaves
        // that id unanswered. Answers are sent during the call, on the calling thread.
        std::vector<std::optional<std::string>> answers;
    };

    struct Record {
        std::string function; // the table name ("" when the method is not one of the table's)
        std::string method;   // the method name the client called
        std::vector<HostValue> args;
        // The Integer arguments other than -1 (the callback ids of every function of the table).
        std::vector<int> CallbackIds() const;
    };

    TestHost();

    // Function `id` is called `method` by this host; an empty name makes the host not know it.
    void SetFuncName(int id, std::string method);
    // The name GetV(2) gives; empty means the host has no bridge.
    void SetBridgeClass(std::string name);

    // Queued replies for `function`, used one per call in order; after the queue the default.
    void Script(std::string_view function, Reply reply);
    void SetDefault(std::string_view function, Reply reply);
    // Shorthands: every call of `function` returns `value` / answers all its callback ids with
    // `content`.
    void Returns(std::string_view function, HostValue value);
    void AnswersWith(std::string_view function, std::string content);

    // Sends a result / an event to the registered callback object. Thread-safe; logged and dropped
    // when no callback object is registered.
    void Answer(int id, const std::string& content);
    void SendEvent(const std::string& evt, const std::string& content);
    bool HasCallbackObject() const;

    std::vector<Record> Calls() const;
    std::vector<Record> CallsOf(std::string_view function) const;
    int CountOf(std::string_view function) const;
    std::optional<Record> LastCall(std::string_view function) const;
    int LoadAllCount() const;
    void ClearCalls();

    void LoadAll() override;
    std::string GetV(int key) override;
    std::string GetFunc(int funcId) override;
    HostValue Call(const std::string& method, const std::vector<HostValue>& args) override;

  private:
    mutable std::mutex mutex;
    std::map<int, std::string> funcNames;
    std::string bridgeClass = "TestHostBridge";
    std::map<std::string, std::vector<Reply>, std::less<>> scripts;
    std::map<std::string, Reply, std::less<>> defaults;
    std::vector<Record> calls;
    std::shared_ptr<HostCallback> callback;
    int loadAllCount = 0;
};
