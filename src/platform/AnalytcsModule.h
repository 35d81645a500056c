#pragma once
// Analytics: events of the StatEvent catalogue and user properties, handed to the host's
// "reportEvent". The module has no state of its own and saves nothing.
#include "core/BaseModule.h"
#include "platform/StatValue.h"

#include <string>

class AnalytcsModule : public BaseModule {
  public:
    // Asks the host for tracking permission (the answer is not used) and routes the client
    // configuration's user-property reports through UserProperty.
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;

    // Reports one event. `label` is not used. Texts and numbers are kept as they are; every other
    // value (booleans, JSON) is replaced by its text ("True"/"False", compact JSON). The host gets
    // `platform` ("" for every caller), the id and the converted map (empty when there are none).
    static void Event(const std::string& id, const std::string& label, const StatMap& param,
                      const std::string& platform);
    // The value conversion of Event.
    static StatMap ConvertParams(const StatMap& param);

    // Reports the user property `name` = `value`: the event "UserProperty" with exactly that pair
    // (defined in StatEvent.cpp, beside the catalogue).
    static void UserProperty(const std::string& name, const StatValue& value);

    // A level was won. The session log does nothing with it.
    void SetValid() {}
    // Application resumed / paused. Nothing to do for events.
    void OnStart() {}
    void OnEnd() {}
    void OnApplicationPause(bool paused) override {
        if (paused)
            OnEnd();
        else
            OnStart();
    }
};
