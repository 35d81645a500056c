#pragma once
// The host application as the client sees it. The client names host functions by fixed ids, asks
// the host for the method name of an id ("getFunc") and then calls methods by those names with
// arguments in the contract's order. Results that come later arrive through one HostCallback object
// the client registers ("setCallback").
//
// Threads: every HostBridge method is called on the main thread. A host may call the HostCallback
// from any thread; the client hands everything it receives to the main loop.
#include "platform/host/HostValue.h"

#include <string>
#include <vector>

// Implemented by the client and handed to the host. Both methods are thread-safe.
class HostCallback {
  public:
    virtual ~HostCallback() = default;
    // The one-shot result of an earlier call that was given callback id `id`; `content` is JSON text.
    virtual void onCallback(int id, const std::string& content) = 0;
    // A named event pushed by the host; `content` is JSON text.
    virtual void onEvent(const std::string& evt, const std::string& content) = 0;
};

class HostBridge {
  public:
    virtual ~HostBridge() = default;

    // The entry's start-up ("loadAll"): called once, before anything else.
    virtual void LoadAll() = 0;
    // The entry's named values ("getV"): 2 gives the name of the bridge class, 3 the name of the
    // callback interface. Empty when the host has no such value.
    virtual std::string GetV(int key) = 0;
    // The bridge class's "getFunc": the host's method name for a function id; empty when the host does
    // not know the id.
    virtual std::string GetFunc(int funcId) = 0;
    // Calls a method of the bridge object by the name GetFunc gave. The result is None for methods
    // without one.
    virtual HostValue Call(const std::string& method, const std::vector<HostValue>& args) = 0;
};
