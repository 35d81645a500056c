#pragma once
// A game module: plain state owned by the client root for the life of the process. `Init` is handed
// the configuration database and the whole save document and must call `cb` exactly once, at once
// or later (the next module waits for it).
#include "json/JToken.h"

#include <functional>
#include <string>

class JsonLiteDB;

class BaseModule {
  public:
    virtual ~BaseModule() = default;

    virtual void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) = 0;
    virtual void Ready() {}
    virtual void Destroy() {}
    // Once per frame after start-up, in module order; `deltaTime` is the scaled frame time in
    // seconds (0 while the game's time scale is 0).
    virtual void Update(float deltaTime) {}
    // The application went to the background (true) or came back (false), in module order; only
    // after start-up.
    virtual void OnApplicationPause(bool paused) {}
    // The application is quitting, in module order; only after start-up.
    virtual void OnApplicationQuit() {}
    // The module's member of the save document; empty when it saves nothing.
    virtual std::string ToJsonKey() const { return {}; }
    // The member's value; null when there is nothing to save this time.
    virtual JObjectPtr ToJsonValue() { return nullptr; }
};
