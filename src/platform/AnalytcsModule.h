#pragma once
// Analytics: events of the StatEvent catalogue and user properties, handed to the host's
// "reportEvent", and the start of the maker's log service (KelvoCenter) with this application's
// identity. The module has no state of its own and saves nothing.
#include "core/BaseModule.h"
#include "platform/KelvoCenter.h"
#include "platform/StatValue.h"

#include <string>

class AnalytcsModule : public BaseModule {
  public:
    // The log service's view of the application: the build's KelvoAppID, the device id, the host's
    // package type, "<VersionCode>.<patch version>" and the host's device information.
    class KelvoConfig : public ::KelvoConfig {
      public:
        std::string AppID() const override;
        std::string UDID() const override;
        std::string PkgType() const override;
        std::string PkgVersion() const override;
        JObjectPtr DeviceInfo() const override;
    };

    // The user property of the first start's frame rate, and how long it is measured (real seconds).
    static constexpr const char* FIRST_OPEN_FPS = "FirstOpen_FPS";
    static constexpr float FPS_MEASURE_SECONDS = 10;

    // Asks the host for tracking permission (the answer is not used), starts the log service with
    // the device id as its account, and routes the client configuration's user-property reports
    // through UserProperty.
    void Init(JsonLiteDB& db, const JObjectPtr& json, std::function<void()> cb) override;
    // Measures the frame rate of the first start over FPS_MEASURE_SECONDS and reports it once.
    void Update(float deltaTime) override;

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

    static void SetAccount(const std::string& id, const std::string& name) {
        KelvoCenter::SetAccount(id, name);
    }
    // A level was won. The session log does nothing with it.
    static void SetValid() { KelvoCenter::SetValid(); }
    // Application resumed / paused. Nothing to do for events (the log service follows the
    // application through its own object).
    void OnStart() {}
    void OnEnd() {}
    void OnApplicationPause(bool paused) override {
        if (paused)
            OnEnd();
        else
            OnStart();
    }

  private:
    bool measuring = false;
    int fpsFrames = 0;
    double fpsSeconds = 0;
};
