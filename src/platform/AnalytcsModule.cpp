#include "platform/AnalytcsModule.h"

#include "config/ClientConfig.h"
#include "core/Client.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "platform/NativeModule.h"
#include "platform/UpdateManager.h"
#include "storage/PlayerPrefsAES.h"

#include <cstdio>

namespace {

const ClientConfig* Config() {
    return Client::Ins && Client::Ins->Config ? Client::Ins->Config.get() : nullptr;
}

} // namespace

std::string AnalytcsModule::KelvoConfig::AppID() const {
    const ClientConfig* config = Config();
    return config ? config->KelvoAppID : std::string();
}

std::string AnalytcsModule::KelvoConfig::UDID() const {
    return NativeModule::GetDeviceID();
}

std::string AnalytcsModule::KelvoConfig::PkgType() const {
    return NativeModule::GetPkgType();
}

std::string AnalytcsModule::KelvoConfig::PkgVersion() const {
    const ClientConfig* config = Config();
    return std::to_string(config ? config->VersionCode : 0) + "." +
           std::to_string(UpdateManager::Ins().PatchVersionCode());
}

JObjectPtr AnalytcsModule::KelvoConfig::DeviceInfo() const {
    return NativeModule::GetDeviceInfo();
}

void AnalytcsModule::Init(JsonLiteDB&, const JObjectPtr&, std::function<void()> cb) {
    NativeModule::RequestTracking([](const JObjectPtr&) {});
    ClientConfig::ReportUserProperties = [](const std::vector<ClientConfig::UserProperty>& properties) {
        for (const auto& [name, value] : properties)
            UserProperty(name, StatValue(value));
    };
    const ClientConfig* config = Config();
    KelvoCenter::SetBaseURL(config ? config->LogServiceURL : std::string());
    KelvoCenter::Init(std::make_shared<KelvoConfig>());
    KelvoCenter::SetAccount(NativeModule::GetDeviceID(), "none");
    measuring = !PlayerPrefsAES::HasKey(FIRST_OPEN_FPS);
    if (cb) cb();
}

void AnalytcsModule::Update(float) {
    if (!measuring) return;
    ++fpsFrames;
    fpsSeconds += Time::unscaledDeltaTime();
    if (fpsSeconds < FPS_MEASURE_SECONDS) return;
    measuring = false;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", fpsFrames / fpsSeconds);
    PlayerPrefsAES::SetString(FIRST_OPEN_FPS, text);
    UserProperty(FIRST_OPEN_FPS, StatValue(std::string(text)));
}

StatMap AnalytcsModule::ConvertParams(const StatMap& param) {
    StatMap copy;
    copy.reserve(param.size());
    // Appending keeps the entries in their given order, repeated keys included.
    for (const auto& [key, value] : param) {
        if (value.IsText() || value.IsNumber())
            copy.emplace_back(key, value);
        else
            copy.emplace_back(key, StatValue(value.ToText()));
    }
    return copy;
}

void AnalytcsModule::Event(const std::string& id, const std::string&, const StatMap& param,
                           const std::string& platform) {
    NativeModule::ReportEvent(platform, id, ConvertParams(param));
}
