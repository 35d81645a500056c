/*
 * Plays the host's side of the bridge from scripted replies and keeps a log of the calls. Call is
 * the centre: it maps the method name back to a table function, records the call, picks the next
 * scripted reply or the default, answers the callback ids and returns the result. The other
 * methods prepare those replies, send answers and events to the callback object, or read the log.
 * One non-recursive mutex guards the shared state, so no method may hold it while calling another
 * that locks it or while running the client's callback.
 */
#include "platform/host/TestHost.h"

#include "engine/Debug.h"
#include "platform/host/HostFunctions.h"

// The arguments Integer(5), Integer(-1), String and Integer(9) give [5, 9]. A Long is left out
// because the kind is tested, not just the value.
std::vector<int> TestHost::Record::CallbackIds() const {
    std::vector<int> ids;
    for (const auto& arg : args)
        if (arg.kind() == HostValue::Kind::Integer && arg.AsLong() != -1)
            ids.push_back(static_cast<int>(arg.AsLong()));
    return ids;
}

TestHost::TestHost() {
    for (const auto& [name, id] : HostFunctions::Table())
        funcNames[id] = std::string(name);
}

void TestHost::SetFuncName(int id, std::string method) {
    std::lock_guard lock(mutex);
    funcNames[id] = std::move(method);
}

void TestHost::SetBridgeClass(std::string name) {
    std::lock_guard lock(mutex);
    bridgeClass = std::move(name);
}

// Replies join the end of the queue and Call takes them from the front. The lookup compares the
// string_view directly, so a key string is built only for a function's first reply.
void TestHost::Script(std::string_view function, Reply reply) {
    std::lock_guard lock(mutex);
    auto it = scripts.find(function);
    if (it == scripts.end()) it = scripts.emplace(std::string(function), std::vector<Reply>{}).first;
    it->second.push_back(std::move(reply));
}

void TestHost::SetDefault(std::string_view function, Reply reply) {
    std::lock_guard lock(mutex);
    defaults.insert_or_assign(std::string(function), std::move(reply));
}

// Replaces the whole default, including answers set by AnswersWith, and the reverse holds too. A
// function that needs both a result and answers takes one SetDefault with a full Reply.
void TestHost::Returns(std::string_view function, HostValue value) {
    SetDefault(function, Reply{std::move(value), {}});
}

void TestHost::AnswersWith(std::string_view function, std::string content) {
    // Enough entries for every callback id a function of the table takes.
    SetDefault(function, Reply{{}, {content, content, content}});
}

void TestHost::Answer(int id, const std::string& content) {
    // The pointer is copied under the lock and used after its release, so the callback can call
    // this host again without a deadlock. The copy also keeps the object alive if another one is
    // registered meanwhile.
    std::shared_ptr<HostCallback> cb;
    {
        std::lock_guard lock(mutex);
        cb = callback;
    }
    if (!cb) {
        Debug::LogWarning("[TestHost] no callback object registered: answer " + std::to_string(id) +
                          " dropped");
        return;
    }
    cb->onCallback(id, content);
}

void TestHost::SendEvent(const std::string& evt, const std::string& content) {
    // Copied out before use for the same reasons as in Answer.
    std::shared_ptr<HostCallback> cb;
    {
        std::lock_guard lock(mutex);
        cb = callback;
    }
    if (!cb) {
        Debug::LogWarning("[TestHost] no callback object registered: event " + evt + " dropped");
        return;
    }
    cb->onEvent(evt, content);
}

bool TestHost::HasCallbackObject() const {
    std::lock_guard lock(mutex);
    return static_cast<bool>(callback);
}

std::vector<TestHost::Record> TestHost::Calls() const {
    std::lock_guard lock(mutex);
    return calls;
}

std::vector<TestHost::Record> TestHost::CallsOf(std::string_view function) const {
    std::lock_guard lock(mutex);
    std::vector<Record> out;
    for (const auto& c : calls)
        if (c.function == function) out.push_back(c);
    return out;
}

int TestHost::CountOf(std::string_view function) const {
    // Takes no lock itself, since CallsOf does and the mutex cannot be locked twice by one thread.
    return static_cast<int>(CallsOf(function).size());
}

std::optional<TestHost::Record> TestHost::LastCall(std::string_view function) const {
    auto of = CallsOf(function);
    if (of.empty()) return std::nullopt;
    return of.back();
}

int TestHost::LoadAllCount() const {
    std::lock_guard lock(mutex);
    return loadAllCount;
}

// Clears the log only; scripts, defaults, the callback object and the LoadAll count stay.
void TestHost::ClearCalls() {
    std::lock_guard lock(mutex);
    calls.clear();
}

void TestHost::LoadAll() {
    std::lock_guard lock(mutex);
    ++loadAllCount;
}

std::string TestHost::GetV(int key) {
    std::lock_guard lock(mutex);
    if (key == 2) return bridgeClass;
    if (key == 3) return "TestHostCallback";
    return {};
}

std::string TestHost::GetFunc(int funcId) {
    std::lock_guard lock(mutex);
    auto it = funcNames.find(funcId);
    return it == funcNames.end() ? std::string() : it->second;
}

HostValue TestHost::Call(const std::string& method, const std::vector<HostValue>& args) {
    Reply reply;
    Record record{{}, method, args};
    {
        std::lock_guard lock(mutex);
        // The map is ordered by id, so when two functions share a method name the lowest id wins.
        // A method that matches no entry keeps an empty function name and is still recorded.
        for (const auto& [id, name] : funcNames) {
            if (name == method) {
                record.function = std::string(HostFunctions::Name(id));
                break;
            }
        }
        if (record.function == "setCallback" && !args.empty()) callback = args[0].AsCallback();
        // Recorded before any answer is sent, so a callback that inspects Calls already finds this
        // call.
        calls.push_back(record);
        auto script = scripts.find(record.function);
        // With two scripted replies, the first two calls use them up and the third gets the
        // default. Without a default, the reply stays empty.
        if (script != scripts.end() && !script->second.empty()) {
            reply = std::move(script->second.front());
            script->second.erase(script->second.begin());
        } else if (auto def = defaults.find(record.function); def != defaults.end()) {
            reply = def->second;
        }
    }
    // Runs after the lock is released because Answer takes it again. Ids [5, 9] with answers
    // [nullopt, "x"] send "x" to 9 only. The client's callback has run before the caller receives
    // the result.
    std::vector<int> ids = record.CallbackIds();
    for (size_t i = 0; i < ids.size() && i < reply.answers.size(); ++i)
        if (reply.answers[i]) Answer(ids[i], *reply.answers[i]);
    return reply.result;
}
