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
    // The module's member of the save document; empty when it saves nothing.
    virtual std::string ToJsonKey() const { return {}; }
    // The member's value; null when there is nothing to save this time.
    virtual JObjectPtr ToJsonValue() { return nullptr; }
};
